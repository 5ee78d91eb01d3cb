#pragma once
// The media server's storage as a file system: listings answered from a cache that the remote
// client refreshes, and file operations (uploads, downloads, moves inside the server,
// removals, creations, renames) carried out as client requests.
#include "common/filesystem/filesystem.h"

#include <QtCore/QDateTime>
#include <QtCore/QSharedPointer>
#include <QtCore/QUrl>

#include <functional>

namespace tessarine {

class AbstractClientFactory;
class FileSystemClient;
class ServerFileSystemPrivate;

class VEY_EXPORT ServerFileSystem : public FileSystem {
    Q_OBJECT
    Q_PROPERTY(QString username READ username WRITE setUsername NOTIFY usernameChanged FINAL)
    Q_PROPERTY(QUrl server READ server CONSTANT FINAL)
    Q_PROPERTY(
        bool isConnectedToServer READ isConnectedToServer NOTIFY isConnectedToServerChanged FINAL)
public:
    // The time the listing cache measures its freshness with.
    using Clock = std::function<QDateTime()>;

    // An "ftp" URL gets a client of the factory; any other URL (or no factory) gives a file
    // system that refuses every request.
    ServerFileSystem(QUrl server, AbstractClientFactory* factory, QObject* parent = nullptr);
    ~ServerFileSystem() override;

    QSharedPointer<FileSystemClient> client() const;
    QUrl server() const;
    bool connectToServer();
    bool disconnectServer();
    bool isConnectedToServer() const;

    // The client's credentials; false when unchanged or while connected. The password is no
    // property: it stays out of the meta-object, so neither QML nor a property dump reads it.
    QString username() const;
    QString password() const;
    bool setUsername(const QString& username);
    bool setPassword(const QString& password);

    // "Server files".
    QString fileSystemName() const override;
    QString defaultRootPath() const override;
    bool isReady() const override;
    bool isLoading() const override;
    bool getDirectories(QString directoryPath, QList<FileSystemDirectory>& result) override;
    bool getFiles(QString directoryPath, QList<FileSystemFile>& result) override;
    ItemType getType(QString path) override;
    bool requestMetadata(QString filePath, FileMetadata& result) override;
    bool isValidDirectoryPath(QString directoryPath) const override;
    bool hasFreshListing(const QString& directoryPath) const override;
    OperationVisitor* operationVisitor() override;
    // "SERVER_FS[host]".
    void print(QDebug& debug) const override;

    // Tests make listings stale without waiting.
    void setClock(Clock clock);
    // Operations with a request outstanding on the server.
    qsizetype activeOperationCount() const;

Q_SIGNALS:
    void isConnectedToServerChanged(bool isConnected);
    void usernameChanged();
    void passwordChanged();

private:
    friend class ServerFileSystemPrivate;
    ServerFileSystemPrivate* d;
};

} // namespace tessarine
