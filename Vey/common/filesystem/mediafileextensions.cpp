/*
 * Builds the lists of known file extensions behind a caller's prefix and tests path texts against
 * them. The media list is fixed here and the image list comes from ImageSequenceFormat; both bare
 * lists are built once, on first use, and prefixed anew at each call, with "." as the prefix for
 * the two tests.
 */
#include "common/filesystem/mediafileextensions.h"

#include "glimvane/media/image_sequence.h"

namespace tessarine {

namespace {

QStringList prefixed(const QStringList& extensions, const QString& prefix) {
    QStringList result;
    result.reserve(extensions.size());
    // The two-argument arg() fills both places in one pass, so a "%2" inside the prefix stays
    // plain text. An empty prefix gives the bare extensions.
    for (const QString& extension : extensions)
        result << QStringLiteral("%1%2").arg(prefix, extension);
    return result;
}

} // namespace

QStringList mediaFileExtensions(QString prefix) {
    static const QStringList extensions = {QStringLiteral("zvx"), QStringLiteral("mov"), QStringLiteral("mp4"),
                                           QStringLiteral("mkv"), QStringLiteral("wav"), QStringLiteral("m4a"),
                                           QStringLiteral("m4v"), QStringLiteral("mpeg"), QStringLiteral("mpg"),
                                           QStringLiteral("aac")};
    return prefixed(extensions, prefix);
}

QStringList imageSequenceFileExtensions(QString prefix) {
    static const QStringList extensions = [] {
        QStringList list;
        for (const std::string& extension : ImageSequenceFormat::getSupportedImageExtensions())
            list << QString::fromStdString(extension);
        return list;
    }();
    return prefixed(extensions, prefix);
}

QStringList allFileExtensions(QString prefix) {
    return mediaFileExtensions(prefix) + imageSequenceFileExtensions(prefix);
}

namespace {

bool endsWithOneOf(const QString& path, const QStringList& endings) {
    for (const QString& ending : endings)
        if (path.endsWith(ending, Qt::CaseInsensitive))
            return true;
    return false;
}

} // namespace

// With the dot in the ending, "clip.MOV" matches ".mov" but "clipmov" does not.
bool isMediaFile(const QString& path) {
    return endsWithOneOf(path, mediaFileExtensions(QStringLiteral(".")));
}

bool isImageFile(const QString& path) {
    return endsWithOneOf(path, imageSequenceFileExtensions(QStringLiteral(".")));
}

} // namespace tessarine
