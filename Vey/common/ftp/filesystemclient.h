#pragma once
// The asynchronous client through which the server's file system reaches the media server's
// storage. A request answers at once: false when refused (nothing follows), true when one
// finishing signal will report its end. One request at a time.
#include "common/vey_export.h"

#include <QtCore/QDebug>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSharedPointer>
#include <QtCore/QString>

class QIODevice;

namespace tessarine {

enum ClientFileSystemType { Unknown = 0, File = 1, Directory = 2 };

struct ClientCredentials {
    // Null strings let the engine log in anonymously.
    QString username;
    QString password;
};

struct ClientFileSystemInfo {
    ClientFileSystemType type = Unknown;
    QString name;
    // The listed folder joined with the name, with a final "/" for a folder.
    QString path;
    qint64 size = 0;
    bool isSymLink = false;
};

class VEY_EXPORT FileSystemClient : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isServerConnected READ isServerConnected NOTIFY isServerConnectedChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
public:
    using QObject::QObject;
    ~FileSystemClient() override = default;

    virtual int defaultPort() const = 0;
    virtual bool setCredentials(const ClientCredentials& credentials) = 0;
    virtual const ClientCredentials& credentials() const = 0;
    virtual bool isServerConnected() const = 0;
    virtual bool isLoading() const = 0;
    virtual bool connectToServer(QString host, int port) = 0;
    virtual bool disconnectServer() = 0;
    virtual bool list(QString path) = 0;
    virtual bool remove(QString path) = 0;
    virtual bool create(QString path, ClientFileSystemType type) = 0;
    virtual bool rename(QString path, QString newName) = 0;
    // The device is the client's until the finishing signal; size is not used.
    virtual bool write(QString filePath, QIODevice* device, qint64 size) = 0;
    virtual bool read(QString filePath, QIODevice* device, qint64 size) = 0;
    virtual bool copy(QString fromPath, QString toPath) = 0;
    virtual bool move(QString fromPath, QString toPath) = 0;
    virtual void abort() = 0;
    // Why the request that finished last failed, in the words of the server (its reply) or of
    // the link; empty after one that succeeded. Read inside the finishing signal.
    virtual QString errorString() const { return {}; }

Q_SIGNALS:
    void isServerConnectedChanged(bool isConnected);
    void isLoadingChanged(bool isLoading);
    // An attempt to connect ended before it was logged in: the server did not answer, or
    // (loginRefused) it answered but did not take the credentials. Said for every attempt,
    // retries included.
    void connectionFailed(bool loginRefused);
    void listFinished(QString path, QList<tessarine::ClientFileSystemInfo> result, bool succeeded);
    void removeFinished(QString path, tessarine::ClientFileSystemType type, bool succeeded);
    void createFinished(QString path, tessarine::ClientFileSystemType type, bool succeeded);
    void renameFinished(QString newPath, tessarine::ClientFileSystemType type, bool succeeded);
    void writeFinished(QString filePath, bool succeeded);
    void writeProgressed(QString filePath, qint64 bytesWritten, qint64 totalSize);
    void readFinished(QString filePath, bool succeeded);
    void readProgressed(QString filePath, qint64 bytesRead, qint64 totalSize);
    void copyFinished(QString fromPath, QString toPath, tessarine::ClientFileSystemType type,
                      bool succeeded);
    void moveFinished(QString fromPath, QString toPath, tessarine::ClientFileSystemType type,
                      bool succeeded);
};

class AbstractClientFactory {
public:
    virtual QSharedPointer<FileSystemClient> createFtpClient() = 0;

protected:
    ~AbstractClientFactory() = default;
};

} // namespace tessarine

Q_DECLARE_INTERFACE(tessarine::AbstractClientFactory, "AbstractClientFactory")
Q_DECLARE_METATYPE(tessarine::ClientFileSystemType)
Q_DECLARE_METATYPE(tessarine::ClientFileSystemInfo)
