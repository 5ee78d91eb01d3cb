#pragma once
// The FTP client of the server's storage: one request at a time through the FTP engine on a
// worker thread of its own, with a keepalive after a minute of silence and reconnection after
// a growing delay.
#include "common/ftp/filesystemclient.h"

namespace tessarine {

class FtpClientPrivate;

class VEY_EXPORT FtpClient : public FileSystemClient {
    Q_OBJECT
public:
    explicit FtpClient(QObject* parent = nullptr);
    ~FtpClient() override;

    // 21.
    int defaultPort() const override;
    bool setCredentials(const ClientCredentials& credentials) override;
    const ClientCredentials& credentials() const override;
    bool isServerConnected() const override;
    bool isLoading() const override;
    bool connectToServer(QString host, int port) override;
    bool disconnectServer() override;
    bool list(QString path) override;
    // Known files and folders only: their kinds come from listings.
    bool remove(QString path) override;
    // Folders only.
    bool create(QString path, ClientFileSystemType type) override;
    // newName is a bare name: the item keeps its folder.
    bool rename(QString path, QString newName) override;
    // Stored under a hidden name beside filePath and renamed to it once whole: an upload that
    // fails or is aborted leaves no file that passes for a whole one (its partial file is
    // removed while the link holds), and a file it replaces stays until then.
    bool write(QString filePath, QIODevice* device, qint64 size) override;
    bool read(QString filePath, QIODevice* device, qint64 size) override;
    // Not offered: always false.
    bool copy(QString fromPath, QString toPath) override;
    bool move(QString fromPath, QString toPath) override;
    void abort() override;
    // The engine's text for the failed step ("Uploading file failed:" and the server's reply).
    QString errorString() const override;

    // Tests shorten the minute of silence before a keepalive, and the wait for a data
    // connection.
    void setKeepaliveInterval(int milliseconds);
    void setDataConnectionTimeout(int milliseconds);

private:
    FtpClientPrivate* d;
};

} // namespace tessarine
