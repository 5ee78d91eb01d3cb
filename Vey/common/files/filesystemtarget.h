#pragma once
// One end of a file operation: a file system and a path on it.
#include "common/vey_export.h"

#include <QtCore/QMetaType>
#include <QtCore/QString>

#include <functional>

namespace tessarine {

class FileSystem;

struct VEY_EXPORT FileSystemTarget {
    Q_GADGET
    Q_PROPERTY(tessarine::FileSystem* fileSystem MEMBER fileSystem)
    Q_PROPERTY(QString fullPath MEMBER fullPath)
    Q_MOC_INCLUDE("common/filesystem/filesystem.h")
public:
    // Not owned.
    FileSystem* fileSystem = nullptr;
    QString fullPath;

    // The same file system object and the same path, letter case included.
    friend bool operator==(const FileSystemTarget& a, const FileSystemTarget& b) {
        return a.fileSystem == b.fileSystem && a.fullPath == b.fullPath;
    }
    friend bool operator!=(const FileSystemTarget& a, const FileSystemTarget& b) {
        return !(a == b);
    }
    // By file-system address, then by path (UTF-16 code units).
    friend bool operator<(const FileSystemTarget& a, const FileSystemTarget& b) {
        if (a.fileSystem != b.fileSystem)
            return std::less<const FileSystem*>()(a.fileSystem, b.fileSystem);
        return a.fullPath < b.fullPath;
    }
};

} // namespace tessarine
