#pragma once
// The thread on which one FTP client's engine runs. Each call is carried into that thread and,
// but for the keepalive and the state, waits there for the engine's answer (a command id, the
// error); the engine's signals come back out as the worker's own.
#include "common/ftp/qftp.h"
#include "common/vey_export.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QMutex>
#include <QtCore/QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

class QFile;

namespace tessarine {

class FtpWorker;

// The worker's object on its own thread, where the calls queued for the engine are run.
class FtpWorkerPort : public QObject {
    Q_OBJECT
public:
    explicit FtpWorkerPort(FtpWorker* worker);
    Q_INVOKABLE void runCalls();

private:
    FtpWorker* worker_;
};

class VEY_EXPORT FtpWorker : public QThread {
    Q_OBJECT
public:
    explicit FtpWorker(QObject* parent = nullptr);
    // Ends the thread's event loop and joins it; the engine goes on its own thread.
    ~FtpWorker() override;

    // Starts the thread and returns once its engine exists.
    void startEngine();

    // The engine's state, counting in every connect and close asked for before.
    int ftpState();
    int connectToHost(const QString& host, quint16 port);
    // Drops what is queued and closes; the close command's id (0 if none was queued).
    int disconnectServer();
    void abort();
    // Queued without waiting.
    void noop();
    int login(const QString& user, const QString& password);
    int list(const QString& path);
    int removeFile(const QString& path);
    int removeDirectory(const QString& path);
    int createDirectory(const QString& path);
    int rename(const QString& from, const QString& to);
    // The device (without a Qt parent, of the calling thread) works on the worker thread until
    // its command has finished, then comes back to the calling thread.
    int put(QIODevice* device, const QString& path, QFtp::TransferType type);
    int get(const QString& path, QIODevice* device, QFtp::TransferType type);
    int getError(QString* errorString);
    // True once the device of the transfer with that id has been handed back to its thread;
    // the caller touches the device only then.
    bool isDeviceHandedBack(int id);

    // How long a data connection may take to open.
    void setDataConnectionTimeout(int milliseconds);

Q_SIGNALS:
    void stateChanged(int state);
    void listInfo(QUrlInfo info);
    void dataTransferProgress(qint64 done, qint64 total);
    void commandStarted(int id);
    void commandFinished(int id, bool error);

protected:
    void run() override;

private Q_SLOTS:
    void onDataTransferProgress(qint64 bytesDone, qint64 bytesTotal);

private:
    // Runs call on the worker thread and waits for its answer.
    template <typename Result, typename Call>
    Result callEngine(Result none, Call call);
    int transfer(QIODevice* device, std::function<int(QFtp&)> queue);
    void onEngineCommandFinished(int id);
    void releaseDroppedTransfer();
    // Keeps the engine's state, with the connects and closes queued, where ftpState() reads it.
    void publishState();
    void handBack();
    // Queues a call for the worker thread and has its port run it.
    void post(std::function<void()> call);
    void runPendingCalls();
    friend class FtpWorkerPort;
    void forwardProgress(qint64 done, qint64 total);
    void flushProgress();

    QFtp* engine_ = nullptr;
    QMutex lock_;
    FtpWorkerPort* port_ = nullptr;
    // Calls waiting for the worker thread, and how many were queued and run so far.
    std::mutex callsLock_;
    std::condition_variable callsDone_;
    std::deque<std::function<void()>> calls_;
    quint64 callsQueued_ = 0;
    quint64 callsRun_ = 0;
    // The id of the transfer whose device was handed back last.
    std::mutex handBackLock_;
    int handedBackId_ = 0;
    std::mutex engineMadeLock_;
    std::condition_variable engineMadeSignal_;
    bool engineMade_ = false;
    // The transfer running now: its command, its device and the bytes that arrived.
    int transferId_ = 0;
    QIODevice* transferDevice_ = nullptr;
    QThread* deviceHome_ = nullptr;
    qint64 transferDone_ = 0;
    int dataConnectionTimeoutMs_ = 30000;
    // Progress not yet forwarded, and when progress was last forwarded (worker thread only).
    std::optional<std::pair<qint64, qint64>> heldProgress_;
    QElapsedTimer progressSent_;
    // The engine's queued state as of its last change; Unconnected without an engine.
    std::atomic<int> publishedState_{QFtp::Unconnected};
};

} // namespace tessarine
