#pragma once
// The source of file systems: the local disk, one server file system per server URL, and the
// file systems the user interface names "local" and "server".
#include "common/vey_export.h"

#include <QtCore/QObject>
#include <QtCore/QUrl>

namespace tessarine {

class FileSystem;

class VEY_EXPORT FileSystemProvider : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The file system of that URL, made on first request; later requests bring the
    // credentials up to date.
    virtual FileSystem* getServerFileSystem(QUrl url, QString username, QString password) = 0;
    // The server file system of the host while it is connected; null otherwise.
    virtual FileSystem* getConnectedServerFileSystem(QString host) = 0;
    virtual FileSystem* getLocalFileSystem() = 0;
    // "local" or "server", in any letter case; null for any other name.
    virtual FileSystem* getFileSystem(QString name) = 0;

Q_SIGNALS:
    void serverFileSystemCreated(tessarine::FileSystem* fileSystem);
};

} // namespace tessarine
