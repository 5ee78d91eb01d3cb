#pragma once
// The values that name the folders and files of a file system.
#include "common/vey_export.h"

#include <QtCore/QMetaType>
#include <QtCore/QString>

namespace tessarine {

struct VEY_EXPORT FileSystemDirectory {
    Q_GADGET
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString fullPath MEMBER fullPath)
public:
    // The last path component (".." for the entry that leads upwards).
    QString name;
    QString fullPath;

    friend bool operator==(const FileSystemDirectory& a, const FileSystemDirectory& b) {
        return a.name == b.name && a.fullPath == b.fullPath;
    }
    friend bool operator!=(const FileSystemDirectory& a, const FileSystemDirectory& b) {
        return !(a == b);
    }
};

struct VEY_EXPORT FileSystemFile {
    Q_GADGET
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(qint64 sizeBytes MEMBER sizeBytes)
    Q_PROPERTY(tessarine::FileSystemDirectory directory MEMBER directory)
public:
    // The directory's path, a "/" unless it ends with one, and the name.
    QString fullPath() const;

    QString name;
    // -1 while the file system does not know it.
    qint64 sizeBytes = -1;
    FileSystemDirectory directory;
};

} // namespace tessarine
