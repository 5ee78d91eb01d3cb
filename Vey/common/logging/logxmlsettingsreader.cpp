/*
 * Turns the XML list of log categories into LogCategory values. Construction runs parseFile, which
 * opens the input and passes one stream reader down through parseCategories and parseCategory, so
 * each continues where the other left the stream. Bad content is raised as an error on that
 * stream, and parseFile keeps the list only if the whole pass ends without one.
 */
#include "common/logging/logxmlsettingsreader.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDebug>
#include <QtCore/QXmlStreamReader>

namespace tessarine {

LogSettingsReader::~LogSettingsReader() = default;

namespace {

// A 32-bit decimal integer (non-zero is true), else "true" or "false" in any case.
bool parseBoolean(QStringView text, bool& value) {
    // A number too large for int fails here, matches neither word below and is refused, with value
    // left as it was.
    bool isNumber = false;
    const int number = text.toInt(&isNumber);
    if (isNumber) {
        value = number != 0;
        return true;
    }
    if (text.compare(u"true", Qt::CaseInsensitive) == 0) {
        value = true;
        return true;
    }
    if (text.compare(u"false", Qt::CaseInsensitive) == 0) {
        value = false;
        return true;
    }
    return false;
}

// Returns 0 for an unknown word, which the caller treats as an error. The word is compared
// untrimmed, so " info" with a leading space is unknown.
int levelBit(QStringView word) {
    struct Level {
        const char16_t* word;
        int bit;
    };
    static constexpr Level kLevels[] = {{u"debug", LogCategory::Debug},
                                        {u"info", LogCategory::Info},
                                        {u"warning", LogCategory::Warning},
                                        {u"critical", LogCategory::Critical},
                                        {u"fatal", LogCategory::Fatal}};
    for (const Level& level : kLevels)
        if (word.compare(QStringView(level.word), Qt::CaseInsensitive) == 0)
            return level.bit;
    return 0;
}

QString translated(const char* text) { return QCoreApplication::translate("QObject", text); }

} // namespace

LogXmlSettingsReader::LogXmlSettingsReader(const QString& path)
    : LogXmlSettingsReader(path, QSharedPointer<FileInputReader>::create()) {}

LogXmlSettingsReader::LogXmlSettingsReader(const QString& path, QSharedPointer<InputReader> input)
    : m_input(std::move(input)) {
    parseFile(path);
}

LogXmlSettingsReader::~LogXmlSettingsReader() = default;

void LogXmlSettingsReader::parseFile(const QString& path) {
    // Cleared before the early returns, so a failed second parse does not leave the categories of
    // the first.
    m_categories.clear();
    m_valid = false;
    if (!m_input) {
        qWarning() << "Failed to parse file" << path << "since there are no input available";
        return;
    }
    // The stream reader takes a raw pointer and does not own the device, so this pointer must
    // outlive it.
    const QSharedPointer<QIODevice> device = m_input->read(path);
    if (!device || !device->isOpen() || !device->isReadable()) {
        qWarning() << "Failed to read log settings file:" << path;
        return;
    }
    QXmlStreamReader xml(device.data());
    QList<LogCategory> categories;
    if (xml.readNextStartElement() && parseCategories(xml, categories)) {
        m_categories = categories;
        m_valid = true;
    }
    // Needed even after parseCategories returned true: malformed XML also ends its loop, and only
    // the stream's error tells that from the real end.
    if (xml.hasError()) {
        qWarning() << "Error parsing XML:" << xml.errorString();
        m_categories.clear();
        m_valid = false;
    }
}

bool LogXmlSettingsReader::parseCategories(QXmlStreamReader& xml, QList<LogCategory>& categories) {
    if (xml.name() != QLatin1String("categories")) {
        xml.raiseError(translated("Incorrect XML content"));
        return false;
    }
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("category")) {
            xml.skipCurrentElement();
            continue;
        }
        LogCategory category;
        if (!parseCategory(xml, category))
            return false;
        categories.append(category);
        // Moves past the end tag of this category. Without it the next readNextStartElement would
        // stop at that end tag, return false and end the loop after the first category.
        xml.skipCurrentElement();
    }
    return true;
}

bool LogXmlSettingsReader::parseCategory(QXmlStreamReader& xml, LogCategory& category) {
    const QXmlStreamAttributes attributes = xml.attributes();
    bool ok = false;

    const QString id = attributes.value(QLatin1String("id")).toString();
    if (!id.isEmpty()) {
        category.id = id;
        ok = true;
    } else {
        xml.raiseError(translated("Invalid category name: '%1'").arg(id));
    }

    // An absent or empty attribute keeps the field's default. After the first failure the
    // remaining attributes are not parsed.
    const auto readBoolean = [&](const char* name, bool& field) {
        const QStringView value = attributes.value(QLatin1String(name));
        if (ok && !value.isEmpty())
            ok = parseBoolean(value, field);
    };
    readBoolean("print", category.print);
    readBoolean("printToStdout", category.printToStdout);
    readBoolean("writeToFile", category.writeToFile);

    const QString fileName = attributes.value(QLatin1String("fileName")).toString();
    if (ok && !fileName.isEmpty()) {
        // The name becomes a file inside the run folder; a path could reach any file.
        if (isSafeLogFileName(fileName)) {
            category.fileName = fileName;
        } else {
            ok = false;
            xml.raiseError(translated("Invalid log file name: '%1'").arg(fileName));
        }
    }

    const QString levels = attributes.value(QLatin1String("enabledCategories")).toString();
    // "[debug,info]" loses its brackets and gives Debug | Info. "[]" is not empty text but yields
    // no items, so it sets 0 and turns every level off, while an absent or empty attribute keeps
    // the default.
    if (ok && !levels.isEmpty()) {
        QString list = levels;
        list.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
        int bits = 0;
        for (const QString& item : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const int bit = levelBit(item);
            if (bit == 0) {
                ok = false;
                xml.raiseError(translated("Invalid category type: '%1'").arg(item));
                break;
            }
            bits |= bit;
        }
        category.enabledCategories = bits;
    }

    // A bad boolean has raised no error of its own, so without this parseFile would reject the
    // file with no warning.
    if (!ok)
        xml.raiseError(translated("Invalid category entry. Line %1").arg(xml.lineNumber()));
    return ok;
}

} // namespace tessarine
