#include "common/filesystem/pathutils.h"

#include <QtCore/QRandomGenerator>

#include <filesystem>

namespace tessarine {

namespace {
const QString kPathUtilsSeparator = QStringLiteral("/");
// Characters of the destination's name kept in a partial name: at four bytes each, with the
// dot and the suffix, well within the 255 bytes a name may have.
constexpr qsizetype kPartialNameCharacters = 48;
} // namespace

QString joinPath(const QString& path, const QString& name, bool withSeparator) {
    QString result;
    if (path == kPathUtilsSeparator)
        result = kPathUtilsSeparator + name;
    else if (path.endsWith(kPathUtilsSeparator))
        result = path + name;
    else
        result = path + kPathUtilsSeparator + name;
    if (withSeparator)
        result += kPathUtilsSeparator;
    return result;
}

QString normalizedPath(const QString& path) {
    // The standard library's lexical normal form is exactly the rule wanted, trailing "/"
    // included.
    const QByteArray text = path.toUtf8();
    const std::filesystem::path normal =
        std::filesystem::path(std::string(text.constData(), static_cast<size_t>(text.size())))
            .lexically_normal();
    return QString::fromStdString(normal.string());
}

bool isSameOrBelowPath(const QString& path, const QString& folder) {
    if (path == folder)
        return true;
    const QString prefix =
        folder.endsWith(kPathUtilsSeparator) ? folder : folder + kPathUtilsSeparator;
    return path.startsWith(prefix);
}

QString parentFolderPath(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'), path.size() - 2);
    return slash < 0 ? path : path.left(slash + 1);
}

QString partialTransferPath(const QString& destination) {
    const qsizetype slash = destination.lastIndexOf(QLatin1Char('/'));
    const QString folder = destination.left(slash + 1);
    const QString name = destination.mid(slash + 1).left(kPartialNameCharacters);
    // Joined, not formatted: a name may hold "%1" itself.
    return folder + QLatin1Char('.') + name + QLatin1Char('.') +
           QStringLiteral("%1").arg(QRandomGenerator::global()->generate(), 8, 16,
                                    QLatin1Char('0')) +
           QStringLiteral(".part");
}

} // namespace tessarine
