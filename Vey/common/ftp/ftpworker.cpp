#include "common/ftp/ftpworker.h"

#include <QtCore/QFile>
#include <QtCore/QMetaObject>

namespace tessarine {

namespace {
constexpr qint64 kProgressIntervalMs = 20;
} // namespace

FtpWorker::FtpWorker(QObject* parent) : QThread(parent) {}

FtpWorker::~FtpWorker() {
    // A running thread object must never be destroyed: the loop ends, the engine is deleted on
    // its own thread as run() returns, and the thread is joined.
    quit();
    wait();
}

void FtpWorker::startEngine() {
    QMutexLocker locker(&lock_);
    start();
    // Calls made before the engine exists would start nothing.
    while (!engine_ && isRunning())
        engineMade_.wait(&lock_);
}

void FtpWorker::run() {
    auto* engine = new QFtp();
    engine->setDataConnectionTimeout(dataConnectionTimeoutMs_);
    engine->setTransferMode(QFtp::Passive);
    // The worker's own handling of a finished transfer comes before the client hears of it.
    connect(
        engine, &QFtp::commandFinished, engine,
        [this](int id, bool error) { onEngineCommandFinished(id, error); }, Qt::DirectConnection);
    // The state is kept where the caller reads it without a round trip through this thread:
    // the client asks for it several times per request.
    connect(
        engine, &QFtp::stateChanged, engine,
        [this](int state) { state_.store(state, std::memory_order_release); },
        Qt::DirectConnection);
    connect(engine, &QFtp::commandFinished, this, &FtpWorker::commandFinished);
    // A transfer dropped from the queue (behind a command that failed) never finishes on its
    // own: once the queue is empty its device goes home and its end is reported as failed.
    connect(
        engine, &QFtp::done, engine, [this] { releaseDroppedTransfer(); }, Qt::DirectConnection);
    connect(engine, &QFtp::stateChanged, this, &FtpWorker::stateChanged);
    connect(engine, &QFtp::listInfo, this, &FtpWorker::listInfo);
    connect(engine, &QFtp::commandStarted, this, &FtpWorker::commandStarted);
    connect(
        engine, &QFtp::dataTransferProgress, engine,
        [this](qint64 done, qint64 total) { forwardProgress(done, total); },
        Qt::DirectConnection);
    connect(engine, &QFtp::dataTransferProgress, this, &FtpWorker::onDataTransferProgress,
            Qt::DirectConnection);
    {
        QMutexLocker locker(&lock_);
        delete engine_;
        engine_ = engine;
        engineMade_.wakeAll();
    }
    exec();
    QMutexLocker locker(&lock_);
    delete engine_;
    engine_ = nullptr;
    state_.store(QFtp::Unconnected, std::memory_order_release);
}

template <typename Result, typename Call>
Result FtpWorker::callEngine(Result none, Call call) {
    QMutexLocker locker(&lock_);
    if (!engine_ || !isRunning())
        return none;
    Result result = none;
    QFtp* engine = engine_;
    QMetaObject::invokeMethod(
        engine, [&] { result = call(*engine); }, Qt::BlockingQueuedConnection);
    return result;
}

int FtpWorker::ftpState() { return state_.load(std::memory_order_acquire); }

int FtpWorker::connectToHost(const QString& host, quint16 port) {
    return callEngine<int>(0, [&](QFtp& ftp) { return ftp.connectToHost(host, port); });
}

void FtpWorker::disconnectServer() {
    callEngine<int>(0, [](QFtp& ftp) {
        ftp.abort();
        ftp.close();
        return 0;
    });
}

void FtpWorker::abort() {
    callEngine<int>(0, [](QFtp& ftp) {
        ftp.abort();
        return 0;
    });
}

void FtpWorker::noop() {
    QMutexLocker locker(&lock_);
    if (engine_)
        QMetaObject::invokeMethod(
            engine_, [engine = engine_] { engine->noop(); }, Qt::QueuedConnection);
}

int FtpWorker::login(const QString& user, const QString& password) {
    return callEngine<int>(0, [&](QFtp& ftp) { return ftp.login(user, password); });
}

int FtpWorker::list(const QString& path) {
    return callEngine<int>(0, [&](QFtp& ftp) { return ftp.list(path); });
}

int FtpWorker::removeFile(const QString& path) {
    return callEngine<int>(0, [&](QFtp& ftp) { return ftp.remove(path); });
}

int FtpWorker::removeDirectory(const QString& path) {
    return callEngine<int>(0, [&](QFtp& ftp) { return ftp.rmdir(path); });
}

int FtpWorker::createDirectory(const QString& path) {
    return callEngine<int>(0, [&](QFtp& ftp) { return ftp.mkdir(path); });
}

int FtpWorker::rename(const QString& from, const QString& to) {
    return callEngine<int>(0, [&](QFtp& ftp) { return ftp.rename(from, to); });
}

int FtpWorker::transfer(QIODevice* device, std::function<int(QFtp&)> queue) {
    QThread* home = device ? device->thread() : nullptr;
    if (device)
        device->moveToThread(this);
    const int id = callEngine<int>(0, [&](QFtp& ftp) {
        const int queued = queue(ftp);
        transferId_ = queued;
        transferDevice_ = device;
        deviceHome_ = home;
        transferDone_ = 0;
        return queued;
    });
    // Nothing started: the device stays where it was.
    if (!id && device) {
        QMutexLocker locker(&lock_);
        if (engine_)
            QMetaObject::invokeMethod(
                engine_, [device, home] { device->moveToThread(home); },
                Qt::BlockingQueuedConnection);
        else
            device->moveToThread(home);
    }
    return id;
}

int FtpWorker::put(QIODevice* device, const QString& path, QFtp::TransferType type) {
    return transfer(device, [&](QFtp& ftp) { return ftp.put(device, path, type); });
}

int FtpWorker::get(const QString& path, QIODevice* device, QFtp::TransferType type) {
    return transfer(device, [&](QFtp& ftp) { return ftp.get(path, device, type); });
}

int FtpWorker::getError(QString* errorString) {
    return callEngine<int>(QFtp::NoError, [&](QFtp& ftp) {
        if (errorString)
            *errorString = ftp.errorString();
        return int(ftp.error());
    });
}

void FtpWorker::setDataConnectionTimeout(int milliseconds) {
    callEngine<int>(0, [&](QFtp& ftp) {
        ftp.setDataConnectionTimeout(milliseconds);
        return 0;
    });
    dataConnectionTimeoutMs_ = milliseconds;
}

void FtpWorker::onDataTransferProgress(qint64 bytesDone, qint64 bytesTotal) {
    // Runs on the worker thread, inside the engine's signal.
    if (engine_ && engine_->currentId() == transferId_ && engine_->currentCommand() == QFtp::Get)
        transferDone_ = bytesDone;
    if (bytesDone == 0 && bytesTotal > 0 && engine_)
        if (auto* file = qobject_cast<QFile*>(engine_->currentDevice()))
            file->resize(bytesTotal);
}

void FtpWorker::forwardProgress(qint64 done, qint64 total) {
    // A transfer reports every block; the caller hears of it a few dozen times a second, with
    // its start, its last block and the last word before the command's end.
    const bool edge = done == 0 || (total > 0 && done >= total);
    if (edge || !progressSent_.isValid() || progressSent_.elapsed() >= kProgressIntervalMs) {
        heldProgress_.reset();
        progressSent_.start();
        Q_EMIT dataTransferProgress(done, total);
        return;
    }
    heldProgress_ = std::make_pair(done, total);
}

void FtpWorker::flushProgress() {
    if (!heldProgress_)
        return;
    const auto [done, total] = *heldProgress_;
    heldProgress_.reset();
    Q_EMIT dataTransferProgress(done, total);
}

void FtpWorker::releaseDroppedTransfer() {
    if (!transferDevice_ || !engine_ || engine_->currentId() == transferId_)
        return;
    const int id = transferId_;
    transferDevice_->moveToThread(deviceHome_);
    transferDevice_ = nullptr;
    deviceHome_ = nullptr;
    transferId_ = 0;
    Q_EMIT commandFinished(id, true);
}

void FtpWorker::onEngineCommandFinished(int id, bool error) {
    flushProgress();
    if (id != transferId_ || !transferDevice_)
        return;
    // A download that did not arrive whole keeps only what arrived, not the length it was
    // given in advance.
    if (error && engine_->currentCommand() == QFtp::Get)
        if (auto* file = qobject_cast<QFile*>(transferDevice_))
            if (file->isOpen() && file->size() > transferDone_)
                file->resize(transferDone_);
    transferDevice_->moveToThread(deviceHome_);
    transferDevice_ = nullptr;
    deviceHome_ = nullptr;
    transferId_ = 0;
}

} // namespace tessarine

#include "moc_ftpworker.cpp"
