#include "common/filesystem/pathutils.h"

#include <filesystem>

namespace tessarine {

namespace {
const QString kPathUtilsSeparator = QStringLiteral("/");
}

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

} // namespace tessarine
