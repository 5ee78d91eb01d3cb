/*
 * Streams item types and file systems into Qt debug output, leaving a file system's wording to its
 * own print().
 */
#include "common/filesystem/filesystem.h"

namespace tessarine {

QDebug operator<<(QDebug debug, FileSystem::ItemType type) {
    const char* text = "?";
    switch (type) {
    case FileSystem::Unknown: text = "UNKNOWN"; break;
    case FileSystem::File: text = "FILE"; break;
    case FileSystem::Directory: text = "DIR"; break;
    }
    // Restores the caller's quoting on return, so noquote() affects this text only.
    QDebugStateSaver saver(debug);
    debug.noquote() << text;
    return debug;
}

QDebug operator<<(QDebug debug, const FileSystem* fileSystem) {
    if (!fileSystem) {
        QDebugStateSaver saver(debug);
        debug.noquote() << "n/a";
        return debug;
    }
    fileSystem->print(debug);
    return debug;
}

} // namespace tessarine

#include "moc_filesystem.cpp"
