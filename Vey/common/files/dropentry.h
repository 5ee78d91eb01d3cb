#pragma once
// One item dropped on a file browser, read from the browsers' drag data.
#include "common/filesystem/filesystem.h"

#include <QtCore/QString>

class QDebug;

namespace tessarine {

struct DropEntry {
    QString name;
    // Normalised; a folder ends with "/".
    QString sourcePath;
    // The folder dropped on, normalised; ends with "/".
    QString targetPath;
    FileSystem* sourceFileSystem = nullptr;
    FileSystem* targetFileSystem = nullptr;
    FileSystem::ItemType type = FileSystem::Unknown;
};

VEY_EXPORT QDebug operator<<(QDebug debug, const DropEntry& entry);

} // namespace tessarine
