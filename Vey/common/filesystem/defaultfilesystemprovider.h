#pragma once
// The process-wide file-system provider: it owns the local file system and one server file
// system per server URL, connects a server file system whenever the session connects to its
// host, and disconnects server file systems that no unfinished operation needs any more (the
// session's own server excepted).
#include "common/filesystem/filesystemprovider.h"

namespace tessarine {

class ServerFileSystem;

class VEY_EXPORT DefaultFileSystemProvider : public FileSystemProvider {
    Q_OBJECT
public:
    // Made on first use; null once destroyed at exit.
    static DefaultFileSystemProvider* instance();

    FileSystem* getServerFileSystem(QUrl url, QString username, QString password) override;
    FileSystem* getConnectedServerFileSystem(QString host) override;
    FileSystem* getLocalFileSystem() override;
    FileSystem* getFileSystem(QString name) override;

    // The first server file system, in URL order, of that host; null when there is none.
    ServerFileSystem* findServerFileSystem(const QString& host) const;
    // Disconnects every idle server file system but the session's; counts those that were
    // connected.
    qint64 disconnectInactiveServerConnections() const;

protected:
    DefaultFileSystemProvider();
    ~DefaultFileSystemProvider() override;

private Q_SLOTS:
    void handleServerConnect(QString host);
    void handleServerDisconnect(QString host);
    void handleOperationFinished() const;
};

} // namespace tessarine

// The type of the process-wide instance, whose holder may construct and destroy it.
class FileSystemProviderWrapper : public tessarine::DefaultFileSystemProvider {
public:
    FileSystemProviderWrapper() = default;
    ~FileSystemProviderWrapper() override;
};
