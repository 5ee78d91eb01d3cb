/*
 * Answers isValid and getCategories from what the last parseFile stored, without touching the
 * input again.
 */
#pragma once
// Reads the log categories from the XML file "log_settings.xml" once, when constructed.
// One bad category discards the whole file.
#include "common/logging/inputreader.h"
#include "common/logging/logsettingsreader.h"
#include "common/vey_export.h"

#include <QtCore/QSharedPointer>

class QXmlStreamReader;

namespace tessarine {

class VEY_EXPORT LogXmlSettingsReader : public LogSettingsReader {
public:
    explicit LogXmlSettingsReader(const QString& path);
    LogXmlSettingsReader(const QString& path, QSharedPointer<InputReader> input);
    ~LogXmlSettingsReader() override;

    // Takes effect at the next parseFile; the categories already read stay as they are.
    void setInput(QSharedPointer<InputReader> input) { m_input = std::move(input); }
    QSharedPointer<InputReader> input() const { return m_input; }

    bool isValid() const override { return m_valid; }
    QList<LogCategory> getCategories() override { return m_categories; }

    // Replaces the earlier result, also on failure, which leaves no categories and isValid false.
    void parseFile(const QString& path);

private:
    bool parseCategories(QXmlStreamReader& xml, QList<LogCategory>& categories);
    bool parseCategory(QXmlStreamReader& xml, LogCategory& category);

    // Can be true with no categories: an empty "categories" root is a valid file.
    bool m_valid = false;
    QSharedPointer<InputReader> m_input;
    QList<LogCategory> m_categories;
};

} // namespace tessarine
