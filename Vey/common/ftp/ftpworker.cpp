#include "common/ftp/ftpworker.h"

#include <QtCore/QCoreApplication>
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
    // The thread's last step, seen by ThreadSanitizer (Qt's join it does not see): what the
    // thread did comes before the members go.
    const std::lock_guard<std::mutex> ended(callsLock_);
}

void FtpWorker::startEngine() {
    start();
    // Calls made before the engine exists would start nothing. A standard condition variable:
    // Qt's unlocks its mutex where ThreadSanitizer cannot see it, which reads as a double lock.
    std::unique_lock<std::mutex> locker(engineMadeLock_);
    engineMadeSignal_.wait(locker, [this] { return engineMade_; });
}

void FtpWorker::run() {
    auto* engine = new QFtp();
    engine->setDataConnectionTimeout(dataConnectionTimeoutMs_);
    engine->setTransferMode(QFtp::Passive);
    // Everything the engine reports is handled here first, on this thread, and then sent on as
    // the worker's own signal, which reaches the client's thread queued. (Direct handlers of
    // this thread's own, not signal-to-signal connections to an object of the client's thread,
    // whose bookkeeping the two threads would share.)
    connect(
        engine, &QFtp::commandFinished, engine,
        [this](int id, bool error) {
            // The worker's own handling of a finished transfer comes before the client hears.
            onEngineCommandFinished(id);
            publishState();
            Q_EMIT commandFinished(id, error);
        },
        Qt::DirectConnection);
    connect(
        engine, &QFtp::stateChanged, engine,
        [this](int state) {
            publishState();
            Q_EMIT stateChanged(state);
        },
        Qt::DirectConnection);
    // A transfer dropped from the queue (behind a command that failed) never finishes on its
    // own: once the queue is empty its device goes home and its end is reported as failed.
    connect(
        engine, &QFtp::done, engine,
        [this] {
            releaseDroppedTransfer();
            publishState();
        },
        Qt::DirectConnection);
    connect(
        engine, &QFtp::listInfo, engine, [this](const QUrlInfo& info) { Q_EMIT listInfo(info); },
        Qt::DirectConnection);
    connect(
        engine, &QFtp::commandStarted, engine, [this](int id) { Q_EMIT commandStarted(id); },
        Qt::DirectConnection);
    connect(
        engine, &QFtp::dataTransferProgress, engine,
        [this](qint64 done, qint64 total) {
            onDataTransferProgress(done, total);
            forwardProgress(done, total);
        },
        Qt::DirectConnection);
    auto* port = new FtpWorkerPort(this);
    {
        QMutexLocker locker(&lock_);
        delete engine_;
        engine_ = engine;
        port_ = port;
    }
    publishState();
    {
        const std::lock_guard<std::mutex> made(engineMadeLock_);
        engineMade_ = true;
    }
    engineMadeSignal_.notify_all();
    exec();
    {
        QMutexLocker locker(&lock_);
        delete engine_;
        engine_ = nullptr;
        delete port_;
        port_ = nullptr;
    }
    publishState();
    // The thread's last step: the destructor takes this lock after the join.
    const std::lock_guard<std::mutex> ending(callsLock_);
}

FtpWorkerPort::FtpWorkerPort(FtpWorker* worker) : worker_(worker) {}

void FtpWorkerPort::runCalls() { worker_->runPendingCalls(); }

void FtpWorker::post(std::function<void()> call) {
    {
        const std::lock_guard<std::mutex> calls(callsLock_);
        calls_.push_back(std::move(call));
        ++callsQueued_;
    }
    // Named, so that the event is Qt's own making: the call itself travels through the queue
    // above, whose lock ThreadSanitizer sees (Qt's event queue locks it does not).
    QMetaObject::invokeMethod(port_, "runCalls", Qt::QueuedConnection);
}

void FtpWorker::runPendingCalls() {
    for (;;) {
        std::function<void()> call;
        {
            const std::lock_guard<std::mutex> calls(callsLock_);
            if (calls_.empty())
                return;
            call = std::move(calls_.front());
            calls_.pop_front();
        }
        call();
        // Before the caller hears that its call ran: a connect or close it queued shows.
        publishState();
        {
            const std::lock_guard<std::mutex> calls(callsLock_);
            ++callsRun_;
        }
        callsDone_.notify_all();
    }
}

template <typename Result, typename Call>
Result FtpWorker::callEngine(Result none, Call call) {
    QMutexLocker locker(&lock_);
    if (!engine_ || !port_ || !isRunning())
        return none;
    // Once the application is gone (objects destroyed as the process ends), nothing delivers
    // the call to the worker's loop any more: waiting for it would hang the exit.
    if (!QCoreApplication::instance() || QCoreApplication::closingDown())
        return none;
    Result result = none;
    QFtp* engine = engine_;
    post([&] { result = call(*engine); });
    std::unique_lock<std::mutex> calls(callsLock_);
    const quint64 ticket = callsQueued_;
    callsDone_.wait(calls, [&] { return callsRun_ >= ticket; });
    return result;
}

// Read without a trip to the worker thread: the client asks several times per request. The
// worker keeps it counting in the connects and closes queued and not yet started (started
// only on a later turn of its loop), so that one just asked for shows at once.
int FtpWorker::ftpState() { return publishedState_.load(std::memory_order_acquire); }

void FtpWorker::publishState() {
    // Worker thread only, where engine_ changes.
    publishedState_.store(engine_ ? int(engine_->queuedState()) : int(QFtp::Unconnected),
                          std::memory_order_release);
}

int FtpWorker::connectToHost(const QString& host, quint16 port) {
    return callEngine<int>(0, [&](QFtp& ftp) { return ftp.connectToHost(host, port); });
}

int FtpWorker::disconnectServer() {
    return callEngine<int>(0, [](QFtp& ftp) {
        ftp.abort();
        return ftp.close();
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
    if (engine_ && port_)
        post([engine = engine_] { engine->noop(); });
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
    if (!id && device && !callEngine<bool>(false, [device, home](QFtp&) {
            device->moveToThread(home);
            return true;
        }))
        device->moveToThread(home);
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
    handBack();
    Q_EMIT commandFinished(id, true);
}

void FtpWorker::onEngineCommandFinished(int id) {
    flushProgress();
    if (id != transferId_ || !transferDevice_)
        return;
    // A download keeps only what arrived, not the length it was given in advance: a failed
    // one, and one that the server ended short of the size it announced (the file shrank
    // meanwhile), whose zeros would otherwise pass for the file's end.
    if (engine_->currentCommand() == QFtp::Get)
        if (auto* file = qobject_cast<QFile*>(transferDevice_))
            if (file->isOpen() && file->size() > transferDone_)
                file->resize(transferDone_);
    handBack();
}

void FtpWorker::handBack() {
    transferDevice_->moveToThread(deviceHome_);
    {
        const std::lock_guard<std::mutex> handedBack(handBackLock_);
        handedBackId_ = transferId_;
    }
    transferDevice_ = nullptr;
    deviceHome_ = nullptr;
    transferId_ = 0;
}

bool FtpWorker::isDeviceHandedBack(int id) {
    const std::lock_guard<std::mutex> handedBack(handBackLock_);
    return id != 0 && handedBackId_ == id;
}

} // namespace tessarine

#include "moc_ftpworker.cpp"
