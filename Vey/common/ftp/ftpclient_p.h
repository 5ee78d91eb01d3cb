#pragma once
// The state of one FTP client: its worker, timers, credentials, the one active command, the
// listing being collected and the kinds of the paths that listings have shown.
#include "common/ftp/filesystemclient.h"
#include "common/ftp/qftp.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QVariant>

class QTimer;

namespace tessarine {

class FtpClient;
class FtpWorker;

class FtpClientPrivate : public QObject {
    Q_OBJECT
public:
    // An upload runs as up to three engine commands: the transfer under a hidden name, the
    // rename to its own name once whole, or the removal of what a failed one left.
    enum class Step { Transfer, Publish, Discard };
    struct ActiveCommand {
        QFtp::Command command = QFtp::None;
        // The engine command running for the request now.
        int id = 0;
        QList<QVariant> parameters;
        bool aborted = false;
        Step step = Step::Transfer;
        // The transfer's own command, whose device the worker hands back.
        int transferId = 0;
    };
    struct ActiveFileListing {
        int id = 0;
        QString path;
        QList<QUrlInfo> entries;
    };

    explicit FtpClientPrivate(FtpClient* client);
    ~FtpClientPrivate() override;

    FtpWorker* worker() const { return worker_; }
    ClientCredentials& credentials() { return credentials_; }
    bool isLoading() const;
    void setCurrentServer(const QString& host, int port);
    void setActiveCommand(QFtp::Command command, int id, const QList<QVariant>& parameters);
    void setActiveCommand(QFtp::Command command, int id, const QVariant& parameter);
    void setActiveFileListing(const QString& path, int id);
    void setReconnect(bool on);
    void abort();
    void finishFileListing(bool succeeded);
    void addPathType(const QString& path, ClientFileSystemType type);
    bool removePathType(const QString& path);
    ClientFileSystemType getPathType(const QString& path) const;
    // Records a command the worker queued; false, with a warning, when it queued nothing.
    bool startCommand(QFtp::Command command, int id, const QList<QVariant>& parameters);
    // The same for an upload whose transfer (command id) stores filePath under partialPath.
    bool startUpload(int id, const QString& filePath, const QString& partialPath);
    const QString& errorText() const { return errorText_; }
    // Has the worker connect and records the attempt; the command's id, 0 if none was queued.
    int connectToHost();
    // Has the worker close, and ends every attempt made so far.
    void closeAttempts();
    // A connect is queued and not yet started: the worker's state does not show it yet.
    bool attemptQueued() const { return !queuedAttempts_.isEmpty(); }

    FtpClient* client;
    QString currentHost;
    int currentPort = 0;
    QTimer* keepaliveTimer;
    QTimer* reconnectTimer;

private Q_SLOTS:
    void onFtpStateChanged(int state);
    void onFtpCommandFinished(int requestId, bool error);
    void onFtpCommandStarted(int requestId);
    void onFtpListInfo(QUrlInfo info);
    void onDataTransferProgressed(qint64 bytesDone, qint64 bytesTotal);
    void onKeepaliveTimer();
    void onReconnectTimer();

private:
    // The finishing signal of a request, carrying its outcome.
    void finishRequest(const ActiveCommand& command, bool succeeded);
    // Takes an upload on to its next engine command after the one that finished; false when
    // the request ends here, with *succeeded its outcome.
    bool continueUpload(bool error, const QString& errorText, bool* succeeded);
    // Queues the removal of a failed upload's partial file; false when none could be queued.
    bool discardUpload(const QString& reason);

    FtpWorker* worker_;
    ClientCredentials credentials_;
    ActiveCommand activeCommand_;
    // The engine's text for the last request that failed; for an upload, its first failed step.
    QString errorText_;
    // A transfer whose connection was lost, until the worker has handed its device back.
    ActiveCommand lostTransfer_;
    ActiveFileListing activeFileListing_;
    QHash<QString, ClientFileSystemType> pathTypes_;
    int lastState_ = QFtp::Unconnected;
    bool reconnect_ = false;
    qint32 reconnectAttempts_ = 0;
    // How far the attempt under way got: the server answered, and it logged in.
    bool attemptAnswered_ = false;
    bool attemptLoggedIn_ = false;
    // The worker's news reaches this thread late: a connection ended by a close asked for may
    // still report itself connected after a new attempt was queued. Each attempt is known by
    // the id of its connect command: those queued and not yet started, the one whose news
    // arrives now, and the first id after the last close asked for (attempts before it are
    // over, whatever their late news says).
    QList<int> queuedAttempts_;
    int attempt_ = 0;
    int attemptsEndedBefore_ = 0;

    friend QDebug operator<<(QDebug debug, const ActiveCommand& command);
};

} // namespace tessarine
