/*
 * Writes a dropped item to a debug stream as one bracketed text, with "-" for a null file system.
 */
#include "common/files/dropentry.h"

#include <QtCore/QDebug>

namespace tessarine {

namespace {
QString nameOf(const FileSystem* fileSystem) {
    return fileSystem ? fileSystem->fileSystemName() : QStringLiteral("-");
}
} // namespace

QDebug operator<<(QDebug debug, const DropEntry& entry) {
    // Restores the caller's spacing on return, since nospace() below switches it off.
    const QDebugStateSaver saver(debug);
    debug.nospace() << "[Drop - From: " << nameOf(entry.sourceFileSystem) << " -> "
                    << entry.sourcePath << ", To: " << nameOf(entry.targetFileSystem) << " -> "
                    << entry.targetPath << "]";
    return debug;
}

} // namespace tessarine
