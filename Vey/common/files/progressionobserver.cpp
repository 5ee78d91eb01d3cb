/*
 * Sums up the transfers that touch one server file system and keeps the totals current. Changes in
 * the operation queue, a new target, a server connection and a lost one all lead to
 * reloadProgression(), which counts everything afresh and emits the five change signals. Between
 * such scans, two connections to the followed transfer update its progress and remaining time
 * directly. A target given as a host without a connected file system waits until the provider
 * creates a matching one. The failure count is measured against a baseline that the scans
 * maintain.
 */
#include "common/files/progressionobserver.h"

#include "common/files/filesystemoperations.h"
#include "common/files/filesystemoperationsprovider.h"
#include "common/files/transferoperation.h"
#include "common/filesystem/defaultfilesystemprovider.h"
#include "common/filesystem/serverfilesystem.h"
#include "common/session/connectionprovider.h"
#include "common/session/session.h"

#include <QtCore/QTimer>

namespace tessarine {

namespace {

constexpr int kProgressionReloadAfterDisconnectMs = 1000;

FileSystemOperations* progressionOperations() {
    FileSystemOperationsProvider* provider = Session::fileSystemOperationsProvider();
    return provider ? provider->getFileSystemOperations() : nullptr;
}

ConnectionProvider* progressionConnection() {
    Session* session = Session::instance();
    return session ? session->connectionProvider() : nullptr;
}

// Host comparisons with a file system go through this decoded form, so targetHost_ has to hold a
// decoded host to match.
QString serverHostOf(const ServerFileSystem* fileSystem) {
    return fileSystem->server().host(QUrl::FullyDecoded);
}

} // namespace

// Each source is connected only if it exists at this moment; one that appears later is not picked
// up. The closing scan puts the counters in their first state.
ProgressionObserver::ProgressionObserver(QObject* parent) : QObject(parent) {
    if (FileSystemOperations* operations = progressionOperations())
        connect(operations, &FileSystemOperations::allOperationsChanged, this,
                &ProgressionObserver::handleOperationFinished);
    if (DefaultFileSystemProvider* provider = Session::fileSystemProvider())
        connect(provider, &FileSystemProvider::serverFileSystemCreated, this,
                &ProgressionObserver::handleServerFileSystemCreated);
    if (ConnectionProvider* connection = progressionConnection())
        connect(connection, &ConnectionProvider::serverConnected, this,
                &ProgressionObserver::handleServerConnected);
    reloadProgression();
}

ProgressionObserver::~ProgressionObserver() = default;

const ServerFileSystem* ProgressionObserver::targetFileSystem() const { return targetFileSystem_; }

QString ProgressionObserver::targetHost() const { return targetHost_; }

qsizetype ProgressionObserver::pendingOperationCount() const { return pendingOperationCount_; }

qsizetype ProgressionObserver::activeOperationCount() const { return activeOperationCount_; }

double ProgressionObserver::operationProgress() const { return operationProgress_; }

unsigned short ProgressionObserver::operationEtaSeconds() const { return operationEtaSeconds_; }

qsizetype ProgressionObserver::failedOperationCount() const { return failedOperationCount_; }

// Setting the current target again does nothing. Otherwise the old target's signals are dropped,
// the baseline is cleared and a scan runs for the new one. A null target clears the host as well.
void ProgressionObserver::setTargetFileSystem(const ServerFileSystem* fileSystem) {
    if (fileSystem == targetFileSystem_.data())
        return;
    // This also removes the lambda connected below, because it was connected with this object as
    // its context. A delayed reload already under way still fires, and then simply scans whichever
    // target is current.
    if (targetFileSystem_)
        disconnect(targetFileSystem_.data(), nullptr, this, nullptr);
    // Failures of one server are no baseline for another's.
    failureBaseline_.reset();
    if (!fileSystem) {
        targetFileSystem_ = nullptr;
        Q_EMIT targetFileSystemChanged();
        targetHost_.clear();
        Q_EMIT targetHostChanged();
        reloadProgression();
        return;
    }
    // A disconnect is followed by a scan one second later. Giving this object as the timer's
    // context cancels the call if the observer is destroyed first.
    connect(fileSystem, &ServerFileSystem::isConnectedToServerChanged, this,
            [this](bool connected) {
                if (!connected)
                    QTimer::singleShot(kProgressionReloadAfterDisconnectMs, this,
                                       &ProgressionObserver::reloadProgression);
            });
    // The file system is stored and announced before the host, so a slot on
    // targetFileSystemChanged still reads the previous host.
    targetFileSystem_ = fileSystem;
    Q_EMIT targetFileSystemChanged();
    targetHost_ = serverHostOf(fileSystem);
    Q_EMIT targetHostChanged();
    reloadProgression();
}

// An unchanged host is ignored only while a file system is attached; otherwise the lookup is tried
// again. An empty host clears the target.
void ProgressionObserver::setTargetHost(const QString& host) {
    if (targetFileSystem_ && host == targetHost_)
        return;
    if (host.isEmpty()) {
        setTargetFileSystem(nullptr);
        return;
    }
    DefaultFileSystemProvider* provider = Session::fileSystemProvider();
    if (const auto* fileSystem = qobject_cast<const ServerFileSystem*>(
            provider ? provider->getConnectedServerFileSystem(host) : nullptr)) {
        setTargetFileSystem(fileSystem);
        return;
    }
    setTargetFileSystem(nullptr);
    // Must follow the call above, which empties the host when it detaches a file system. The
    // stored host is what handleServerFileSystemCreated() later matches.
    targetHost_ = host;
    Q_EMIT targetHostChanged();
}

void ProgressionObserver::handleOperationFinished() { reloadProgression(); }

// Acts only while a host is waiting without a file system, so an attached target is not replaced
// by a newly created one.
void ProgressionObserver::handleServerFileSystemCreated(FileSystem* fileSystem) {
    if (targetFileSystem_ || targetHost_.isEmpty())
        return;
    const auto* server = qobject_cast<const ServerFileSystem*>(fileSystem);
    if (server && serverHostOf(server) == targetHost_)
        setTargetFileSystem(server);
}

void ProgressionObserver::handleOperationProgressChanged(double from, double to) {
    Q_UNUSED(from)
    operationProgress_ = to;
    Q_EMIT operationProgressChanged();
}

void ProgressionObserver::handleOperationEtaSecondsChanged(unsigned short seconds) {
    operationEtaSeconds_ = seconds;
    Q_EMIT operationEtaSecondsChanged();
}

void ProgressionObserver::handleServerConnected(const QString& host) {
    if (host != targetHost_)
        return;
    // Clearing the baseline makes the next scan take the failures so far as its starting point, so
    // the count drops to zero on reconnecting to the target.
    failureBaseline_.reset();
    reloadProgression();
}

// True only when the session is connected and its host equals the target's; a missing session or
// target counts as elsewhere.
bool ProgressionObserver::isSessionOnTargetServer() const {
    const ConnectionProvider* connection = progressionConnection();
    return connection && targetFileSystem_ && connection->isServerConnected() &&
           connection->hostAddress() == serverHostOf(targetFileSystem_);
}

// Rebuilds the summary from zero instead of adjusting it, so it can be called at any time and in
// any order. Without a target or a queue, the zeros are what gets announced.
void ProgressionObserver::reloadProgression() {
    pendingOperationCount_ = 0;
    activeOperationCount_ = 0;
    failedOperationCount_ = 0;
    operationProgress_ = 0.0;
    operationEtaSeconds_ = 0;
    FileSystemOperations* operations = progressionOperations();
    if (targetFileSystem_ && operations) {
        qsizetype failed = 0;
        const OperationPtrList touching = operations->findOperations(targetFileSystem_.data());
        for (const OperationPtr& operation : touching) {
            auto* transfer = qobject_cast<TransferOperation*>(operation.data());
            if (!transfer)
                continue;
            if (transfer->isRunning()) {
                ++activeOperationCount_;
                // With several running, the last one in list order is followed.
                disconnect(progressConnection_);
                // The previous connection is dropped first, so one transfer at a time feeds the
                // progress; the remaining time below follows the same rule.
                progressConnection_ = connect(transfer, &BaseOperation::progressChanged, this,
                                              &ProgressionObserver::handleOperationProgressChanged);
                disconnect(etaConnection_);
                etaConnection_ = connect(transfer, &TransferOperation::etaSecondsChanged, this,
                                         &ProgressionObserver::handleOperationEtaSecondsChanged);
                // Progress is read at once, while the remaining time stays 0 until the transfer
                // next reports it.
                operationProgress_ = transfer->progress();
            }
            // A transfer that is neither running nor finished counts as pending. Failures are
            // gathered apart from the member, since they still have to be set against the
            // baseline.
            if (transfer->hasFinished() || transfer->isRunning()) {
                if (transfer->state() == RunnableOperation::Failed)
                    ++failed;
            } else {
                ++pendingOperationCount_;
            }
        }
        // The first scan, and each scan made while the session is on the target's server, moves
        // the baseline up to the present failures and leaves the count at 0. With a baseline of 2
        // and 5 failures found while connected elsewhere, the count is 3.
        if (!failureBaseline_ || isSessionOnTargetServer())
            failureBaseline_ = failed;
        else
            failedOperationCount_ = failed - *failureBaseline_;
    }
    // With nothing running or waiting, late signals from the last followed transfer must not
    // overwrite the zeros set above.
    if (activeOperationCount_ == 0 && pendingOperationCount_ == 0) {
        disconnect(progressConnection_);
        disconnect(etaConnection_);
    }
    Q_EMIT operationProgressChanged();
    Q_EMIT operationEtaSecondsChanged();
    Q_EMIT pendingOperationCountChanged();
    Q_EMIT activeOperationCountChanged();
    Q_EMIT failedOperationCountChanged();
}

} // namespace tessarine

#include "moc_progressionobserver.cpp"
