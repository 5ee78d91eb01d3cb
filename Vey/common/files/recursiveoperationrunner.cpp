/*
 * Drives a set of sub-operations through states that lead from Idle over Listing and
 * RunningOperations to Finished or Failed, with no way back to Idle. The end of the listing fills
 * the pending entries. From then on the timer's tick and the queued calls made on signals both
 * lead into runNextOperation(), which moves an entry from pending to current to finished. Every
 * ending passes through finishRunner(), which needs two passes when an entry is still running at
 * that moment.
 */
#include "common/files/recursiveoperationrunner.h"

#include "common/files/logfilesoperations.h"
#include "common/files/runnableoperation.h"

#include <QtCore/QTimer>

#include <cmath>

namespace tessarine {

namespace {
constexpr int kRunnerTickMs = 50;
constexpr int kRunnerNotReadyPatienceMs = 30000;
constexpr qint64 kProgressIntervalMs = 1000;

// One clock for every runner: progress is recomputed at most once a second in the process.
QElapsedTimer& lastProgressUpdate() {
    static QElapsedTimer timer;
    return timer;
}
} // namespace

// The timer only gets its interval here; it starts once the entries exist, so a runner that is
// idle or listing has no tick.
RecursiveOperationRunner::RecursiveOperationRunner(SubOperationCreator* creator, QObject* parent)
    : QObject(parent), creator_(creator), runTimer_(new QTimer(this)),
      notReadyPatienceMs_(kRunnerNotReadyPatienceMs) {
    runTimer_->setInterval(kRunnerTickMs);
    connect(runTimer_, &QTimer::timeout, this, &RecursiveOperationRunner::runNextOperation);
}

RecursiveOperationRunner::~RecursiveOperationRunner() = default;

RecursiveOperationRunner::RunnerState RecursiveOperationRunner::state() const { return state_; }
double RecursiveOperationRunner::progress() const { return progress_; }
bool RecursiveOperationRunner::isRunning() const {
    return state_ == Listing || state_ == RunningOperations;
}
// Follows the state and not the list: a run ended by stop() while it was listing counts as failed
// although errors() may be empty.
bool RecursiveOperationRunner::hasErrors() const { return state_ == Failed; }
QList<OperationError> RecursiveOperationRunner::errors() const { return errors_; }

// Lists the running entry first, then the waiting ones, then the finished ones. The pointers are
// weak, so a caller must lock one before use and may find it null, since finishRunner() lets the
// entries go.
QList<QWeakPointer<RunnableOperation>> RecursiveOperationRunner::operations() const {
    QList<QWeakPointer<RunnableOperation>> result;
    if (currentEntry_)
        result.append(currentEntry_->operation);
    for (const auto& entry : pendingEntries_)
        result.append(entry->operation);
    for (const auto& entry : finishedEntries_)
        result.append(entry->operation);
    return result;
}

void RecursiveOperationRunner::setNotReadyPatience(int milliseconds) {
    notReadyPatienceMs_ = milliseconds;
}

void RecursiveOperationRunner::setState(RunnerState state) {
    state_ = state;
    Q_EMIT stateChanged();
}

// Messages are rich text, as the failure notification shows them: paths and names from disks
// and servers go in escaped.
void RecursiveOperationRunner::addError(const QString& message) {
    errors_.append(OperationError{message, 2, QDateTime::currentDateTime()});
}

void RecursiveOperationRunner::start() {
    qCDebug(LogFilesOperations) << "Starting recursive operations";
    // A runner works once: after Finished or Failed this still returns, and so does a start() that
    // arrives after a stop() had already made the idle runner Failed.
    if (state_ != Idle) {
        qCDebug(LogFilesOperations) << "Recursive operations are already running/finished";
        return;
    }
    errors_.clear();
    lister_ = creator_->directoryLister();
    connect(lister_, &RecursiveDirectoryLister::hasFinishedChanged, this,
            &RecursiveOperationRunner::handleDirectoryListerHasFinishedChanged);
    lister_->start();
    // A lister that ended within start() (it never does today) is taken care of here.
    if (state_ != Idle)
        return;
    setState(Listing);
    Q_EMIT isRunningChanged();
}

void RecursiveOperationRunner::handleDirectoryListerHasFinishedChanged() {
    // The signal carries no value, so the lister is asked whether it really has finished. The
    // state check drops news that comes after the runner was stopped.
    if (!lister_ || !lister_->hasFinished() || state_ != Listing)
        return;
    RecursiveDirectoryLister::DirectoryItem item;
    if (!lister_->getRootListing(item)) {
        qCWarning(LogFilesOperations) << "Unable to get listed directory content";
        // Nobody else would end the runner, and the operation and the queue behind it would
        // wait for ever.
        addError(tr("Unable to list the content of %1")
                     .arg(lister_->directoryPath().toHtmlEscaped()));
        finishRunner(false);
        return;
    }
    const QList<FileSystemPath> paths = creator_->getPathList(item);
    qCDebug(LogFilesOperations) << "Directory listing finished. Iterating sub-operations for"
                                << paths.size() << "path(s)";
    // All sub-operations are made before the first one runs. If one cannot be made, the run fails
    // here with no entry touched.
    for (const FileSystemPath& path : paths) {
        QSharedPointer<RunnableOperation> operation = creator_->createSubOperation(path);
        if (!operation) {
            qCWarning(LogFilesOperations) << "No operation could be made for" << path.path;
            addError(tr("No operation could be made for %1").arg(path.path.toHtmlEscaped()));
            pendingEntries_.clear();
            finishRunner(false);
            return;
        }
        pendingEntries_.append(
            QSharedPointer<RunningEntry>(new RunningEntry{path, std::move(operation)}));
    }
    qCDebug(LogFilesOperations) << "About to start recursive operations... Operations:"
                                << pendingEntries_.size();
    // The state has to change before scheduleNextOperation(), which ignores calls in any other
    // state. An empty path list takes the same way: the first runNextOperation() finds nothing
    // pending and ends the run as succeeded.
    setState(RunningOperations);
    notReadySince_.invalidate();
    runTimer_->start();
    scheduleNextOperation();
}

// Called by the tick and by scheduleNextOperation(), so it must bear being called at any moment:
// it returns while the current entry runs, then settles that entry, and only then looks at the
// next.
void RecursiveOperationRunner::runNextOperation() {
    if (currentEntry_) {
        RunnableOperation* operation = currentEntry_->operation.data();
        if (operation->isRunning())
            return;
        qCDebug(LogFilesOperations)
            << "Operation" << *operation << "is done and ready (" << operation->state()
            << ") to be marked as finished. Pending:" << pendingEntries_.size()
            << ", finished:" << finishedEntries_.size();
        if (operation->state() == RunnableOperation::Failed) {
            qCWarning(LogFilesOperations)
                << "Operation didn't finish succesfully. Aborting rest of the operations...";
            // The failed entry stays in currentEntry_, because finishRunner() takes the errors
            // from there.
            finishRunner(false);
            return;
        }
        // Finished entries are kept, not dropped, since measuredProgress() still needs their sizes
        // for the total.
        finishedEntries_.append(currentEntry_);
        disconnect(operation, nullptr, this, nullptr);
        currentEntry_.reset();
    }
    if (pendingEntries_.isEmpty()) {
        qCDebug(LogFilesOperations)
            << "Sub-operation queue is empty. Finished:" << finishedEntries_.size();
        finishRunner(true);
        return;
    }
    // Only looked at, not taken: while a file system is unavailable the entry stays at the head of
    // the queue, and the next call tries the same one again.
    const QSharedPointer<RunningEntry> next = pendingEntries_.first();
    for (const FileSystemTarget& target : next->operation->targets()) {
        FileSystem* fileSystem = target.fileSystem;
        if (fileSystem && (!fileSystem->isReady() || fileSystem->isLoading())) {
            // The file system's news starts the entry at once; the tick stays as the patience.
            if (!waitedFileSystems_.contains(fileSystem)) {
                // Remembered so that repeated ticks don't connect the same signals again, and so
                // that finishRunner() can disconnect them.
                waitedFileSystems_.append(fileSystem);
                connect(fileSystem, &FileSystem::isLoadingChanged, this,
                        &RecursiveOperationRunner::scheduleNextOperation);
                connect(fileSystem, &FileSystem::isReadyChanged, this,
                        &RecursiveOperationRunner::scheduleNextOperation);
            }
            qCDebug(LogFilesOperations)
                << "Pending the next operation in queue (" << *next->operation << ") since"
                << fileSystem->fileSystemName() << "is not ready.";
            // The clock starts at the first refusal and runs on across ticks and across the
            // entry's targets. With the default of 30000 ms, a file system refused at second 0 and
            // still unavailable at second 30 fails the run; becoming ready at second 29 lets the
            // entry start.
            if (!notReadySince_.isValid()) {
                notReadySince_.start();
            } else if (notReadySince_.elapsed() >= notReadyPatienceMs_) {
                qCWarning(LogFilesOperations)
                    << fileSystem->fileSystemName() << "stayed unavailable; giving up";
                addError(tr("%1 stayed unavailable")
                             .arg(fileSystem->fileSystemName().toHtmlEscaped()));
                finishRunner(false);
            }
            return;
        }
    }
    // All targets are ready, so the next wait begins with its full patience instead of what this
    // one left over.
    notReadySince_.invalidate();
    currentEntry_ = pendingEntries_.takeFirst();
    connect(currentEntry_->operation.data(), &BaseOperation::progressChanged, this,
            &RecursiveOperationRunner::updateProgress);
    // The next one starts as soon as this one has stopped, not on the next tick: a tick per
    // entry would make a folder of many small files take minutes.
    connect(currentEntry_->operation.data(), &BaseOperation::operationStopped, this,
            &RecursiveOperationRunner::scheduleNextOperation);
    qCDebug(LogFilesOperations) << "Starting next sub-operation:" << *currentEntry_->operation
                                << "- Pending:" << pendingEntries_.size();
    // Kept alive across run(): a slot may clear currentEntry_ on the way.
    const QSharedPointer<RunnableOperation> operation = currentEntry_->operation;
    // The operation may end before run() returns. Its operationStopped was connected above, so
    // even then the next entry gets scheduled.
    operation->run();
}

void RecursiveOperationRunner::scheduleNextOperation() {
    if (nextOperationScheduled_ || state_ != RunningOperations)
        return;
    // Joins several requests into one call: if a file system reports both ready and no longer
    // loading before the event loop runs, runNextOperation() is still queued once.
    nextOperationScheduled_ = true;
    // From the event loop: the stopped operation and its file system finish their own news
    // first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the call, since an operation that ends within run() asks for the next
            // one from inside it, and that request would be dropped if the flag were still set.
            nextOperationScheduled_ = false;
            // Checked again because the runner may have been stopped between queueing and
            // delivery.
            if (state_ == RunningOperations)
                runNextOperation();
        },
        Qt::QueuedConnection);
}

void RecursiveOperationRunner::finishRunner(bool succeeded) {
    qCDebug(LogFilesOperations) << "Finishing operation runner - result:"
                                << (succeeded ? "succeeded" : "failed");
    // A failed run reached as far as its entries went, not the end: measured before the
    // entries are let go.
    const double reached = succeeded ? 1.0 : measuredProgress();
    // Entries are built only after the listing has finished, so while the lister runs there are
    // none to let go.
    if (lister_ && lister_->isRunning()) {
        lister_->stop();
    } else {
        if (currentEntry_) {
            const QSharedPointer<RunnableOperation> operation = currentEntry_->operation;
            if (operation->isRunning()) {
                qCDebug(LogFilesOperations)
                    << "Operation" << *operation << "was still running. Aborting it...";
                // The first of two passes. The abort makes the operation Failed and its
                // operationStopped queues scheduleNextOperation(); runNextOperation() then finds
                // the failed entry and calls finishRunner(false) again, which gets past this
                // branch and cleans up. Until then the state stays RunningOperations, which the
                // queued call depends on.
                operation->abort();
                return;
            }
            // Has to come before the entry is reset, as the operation may be destroyed with it.
            if (!succeeded)
                errors_.append(operation->errors());
            disconnect(operation.data(), nullptr, this, nullptr);
            currentEntry_.reset();
        }
        runTimer_->stop();
        for (const QPointer<FileSystem>& fileSystem : std::as_const(waitedFileSystems_))
            if (fileSystem)
                disconnect(fileSystem, nullptr, this, nullptr);
        waitedFileSystems_.clear();
        pendingEntries_.clear();
        finishedEntries_.clear();
        Q_EMIT operationsChanged();
    }
    // Set and announced without regard to the one-second limit, and before the state changes, so
    // that a listener reacting to Finished already sees 1.0.
    progress_ = reached;
    Q_EMIT progressChanged();
    // isRunning() is derived from the state, so isRunningChanged may only follow once the new
    // state is set.
    setState(succeeded ? Finished : Failed);
    Q_EMIT isRunningChanged();
    qCDebug(LogFilesOperations) << "Recursive operations are now stopped - Succeeded:" << succeeded;
}

// Also works on a runner that is still idle: it becomes Failed, and a start() that was queued
// earlier then does nothing.
void RecursiveOperationRunner::stop() {
    qCDebug(LogFilesOperations) << "Stopping recursive operations...";
    if (state_ == Failed || state_ == Finished) {
        qCDebug(LogFilesOperations) << "Recursive operations are already stopped";
        return;
    }
    finishRunner(false);
}

void RecursiveOperationRunner::updateProgress() {
    QElapsedTimer& last = lastProgressUpdate();
    // A clock that was never started is invalid, so the first update passes at once. An update
    // skipped here is not made up for later; the next signal after the interval brings the current
    // value.
    if (last.isValid() && last.elapsed() < kProgressIntervalMs)
        return;
    last.start();
    progress_ = measuredProgress();
    Q_EMIT progressChanged();
    qCDebug(LogFilesOperations) << "Progress:" << std::lround(progress_ * 100) << "%";
}

// Weighs by bytes and leaves folders out. With one finished file of 300 bytes, a running one of
// 100 at 0.5 and a pending one of 600, done is 350 of 1000 and the result 0.35.
double RecursiveOperationRunner::measuredProgress() const {
    qint64 total = 0;
    qint64 done = 0;
    if (currentEntry_ && currentEntry_->path.type == FileSystem::File) {
        total += currentEntry_->path.size;
        done += static_cast<qint64>(currentEntry_->operation->progress() *
                                    static_cast<double>(currentEntry_->path.size));
    }
    for (const auto& entry : finishedEntries_) {
        if (entry->path.type == FileSystem::File) {
            total += entry->path.size;
            done += entry->path.size;
        }
    }
    for (const auto& entry : pendingEntries_)
        if (entry->path.type == FileSystem::File)
            total += entry->path.size;
    // A tree of folders or empty files holds no bytes: 0 until it is done, never NaN.
    return total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 0.0;
}

QDebug operator<<(QDebug debug, const RecursiveOperationRunner& runner) {
    QDebugStateSaver saver(debug);
    // Rounds to one decimal of a percent: 0.3456 becomes 345.6, then 346, and prints as 34.6.
    debug.nospace() << "<Runner - state: " << runner.state()
                    << ", progress: " << std::round(runner.progress() * 1000.0) / 10.0 << "%>";
    return debug;
}

} // namespace tessarine

#include "moc_recursiveoperationrunner.cpp"
