/*
 * Keeps the life cycle of one operation: NotStarted, Running, Stopping, then Passed or Failed.
 * run() first offers the operation to the visitors of its targets' file systems and only then
 * marks it as running; the work itself is left to those who accepted it. They can report each
 * target through setReady(), and finish() or abort() brings the end. State changes go through
 * setState(), which sets the times and emits the matching signals.
 */
#include "common/files/runnableoperation.h"

#include "common/filesystem/filesystem.h"
#include "common/filesystem/operationvisitor.h"
#include "common/files/logfilesoperations.h"

namespace tessarine {

namespace {
const char* targetFileSystemClassName(const FileSystemTarget& target) {
    return target.fileSystem ? target.fileSystem->metaObject()->className() : "n/a";
}
} // namespace

const char* operationStateName(RunnableOperation::OperationState state) {
    switch (state) {
    case RunnableOperation::NotStarted: return "Not-started";
    case RunnableOperation::Running: return "Running";
    case RunnableOperation::Stopping: return "Stopping";
    case RunnableOperation::Failed: return "Failed";
    case RunnableOperation::Passed: return "Passed";
    }
    // Reached only by a value outside the enumeration.
    return "?";
}

RunnableOperation::RunnableOperation(QObject* parent) : BaseOperation(parent) {}

void RunnableOperation::print(QDebug& debug) const {
    QDebugStateSaver saver(debug);
    debug.nospace() << "<" << metaObject()->className() << ", state: " << operationStateName(state_)
                    << ", errors: " << errors().size() << ">";
}

// Stopping counts neither as running here nor as finished in hasFinished().
bool RunnableOperation::isRunning() const { return state_ == Running; }

bool RunnableOperation::hasFinished() const { return state_ == Failed || state_ == Passed; }

double RunnableOperation::progress() const { return progress_; }

QDateTime RunnableOperation::startTime() const { return startTime_; }

QDateTime RunnableOperation::stopTime() const { return stopTime_; }

void RunnableOperation::setProgress(double progress) {
    if (progress == progress_)
        return;
    const double previous = progress_;
    // Stored before the signal, so that a slot calling progress() reads the new value.
    progress_ = progress;
    Q_EMIT progressChanged(previous, progress);
}

QList<OperationError> RunnableOperation::errors() const { return errors_; }

void RunnableOperation::addError(const OperationError& error) {
    errors_.append(error);
    Q_EMIT errorsChanged();
}

void RunnableOperation::run() {
    if (state_ != NotStarted) {
        qCDebug(LogFilesOperations)
            << "Operation" << *this << "has already been executed or it's running";
        return;
    }
    // The visitors come before the state change, so when operationStarted is emitted each file
    // system has already accepted the operation.
    if (acceptAllVisitor()) {
        setRunning(true);
        return;
    }
    qCWarning(LogFilesOperations) << "Failed to accept visitors on operation" << *this;
    // The operation was never running, yet abort() still takes it to Failed and emits
    // operationStopped, so whoever waits for its end is told.
    abort();
}

// Has no effect once the operation has ended. Before that it works from any state, since the
// result of setRunning(false) is not looked at: an operation not yet started skips Stopping and
// goes straight to Failed.
void RunnableOperation::abort() {
    if (state_ == Failed || state_ == Passed)
        return;
    qCDebug(LogFilesOperations) << "Operation" << *this << "abort requested...";
    Q_EMIT operationAborted();
    setRunning(false);
    qCDebug(LogFilesOperations) << "Operation" << *this << "was aborted";
    setState(Failed);
}

void RunnableOperation::finish() {
    // Only a running operation can pass. For one that has not started, is stopping or has ended,
    // setRunning(false) reports no change and the state stays as it is.
    if (!setRunning(false))
        return;
    qCDebug(LogFilesOperations) << "Operation" << *this << "finished successfully";
    setState(Passed);
}

// Subclasses extend this to start and stop their work and rely on the result: true means the state
// really changed. Stopping is only a step on the way, and the caller has to set Passed or Failed
// afterwards.
bool RunnableOperation::setRunning(bool running) {
    if (running == isRunning())
        return false;
    const OperationState next = running ? Running : Stopping;
    qCDebug(LogFilesOperations) << "Operation" << *this << "running state changed to"
                                << operationStateName(next);
    setState(next);
    return true;
}

RunnableOperation::OperationState RunnableOperation::state() const { return state_; }

void RunnableOperation::setState(OperationState state) {
    // State and time are set before the signals, so slots read the final values. The outcome's own
    // signal comes before the general operationStopped. An operation that fails before it ran gets
    // a stop time but no start time.
    state_ = state;
    switch (state) {
    case Passed:
        stopTime_ = QDateTime::currentDateTime();
        Q_EMIT operationSucceeded();
        Q_EMIT operationStopped();
        break;
    case Failed:
        stopTime_ = QDateTime::currentDateTime();
        Q_EMIT operationFailed();
        Q_EMIT operationStopped();
        break;
    case Running:
        startTime_ = QDateTime::currentDateTime();
        Q_EMIT operationStarted();
        break;
    case NotStarted:
    case Stopping: break;
    }
}

// Records one target's outcome; the first answer counts and later ones are refused. It does not
// end the operation, even when the last target reports.
bool RunnableOperation::setReady(FileSystemTarget target, bool succeeded) {
    if (!targets().contains(target)) {
        qCWarning(LogFilesOperations) << "Failed to set target" << targetFileSystemClassName(target)
                                      << "ready when it isn't part of the operation" << *this;
        return false;
    }
    if (readyTargets_.contains(target)) {
        qCWarning(LogFilesOperations)
            << "Target" << targetFileSystemClassName(target) << "was already set ready";
        return false;
    }
    qCDebug(LogFilesOperations) << "Target" << targetFileSystemClassName(target)
                                << (succeeded ? "succeeded" : "failed") << "on operation" << *this;
    // Recorded before the signal, so that a slot can ask isReady() whether this was the last
    // target.
    readyTargets_.insert(target, succeeded);
    Q_EMIT targetIsReady(target, succeeded);
    return true;
}

// Tells whether the target has reported, not whether it succeeded; the output is written only when
// the result is true.
bool RunnableOperation::isReady(FileSystemTarget target, bool* succeeded) const {
    const auto found = readyTargets_.constFind(target);
    if (found == readyTargets_.constEnd())
        return false;
    if (succeeded)
        *succeeded = found.value();
    return true;
}

// True once all targets have reported, whatever their outcome. If one of two succeeded and the
// other failed, it returns true and sets allSucceeded to false; if only one has reported, it
// returns false and leaves allSucceeded untouched.
bool RunnableOperation::isReady(bool* allSucceeded) const {
    const QList<FileSystemTarget> endpoints = targets();
    if (readyTargets_.size() != endpoints.size())
        return false;
    bool all = true;
    for (const FileSystemTarget& endpoint : endpoints) {
        const auto found = readyTargets_.constFind(endpoint);
        if (found == readyTargets_.constEnd())
            return false;
        all = all && found.value();
    }
    if (allSucceeded)
        *allSucceeded = all;
    return true;
}

// Offers the operation to each distinct visitor once, so a source and a destination on the same
// file system don't take it twice. The first refusal ends the round; visitors that had accepted by
// then can learn of it from the operationAborted signal that run() causes.
bool RunnableOperation::acceptAllVisitor() {
    QList<OperationVisitor*> offered;
    for (const FileSystemTarget& target : targets()) {
        if (!target.fileSystem)
            continue;
        OperationVisitor* visitor = target.fileSystem->operationVisitor();
        if (!visitor || offered.contains(visitor))
            continue;
        offered.append(visitor);
        if (!accept(visitor)) {
            qCWarning(LogFilesOperations) << "Failed to visit operation" << *this;
            return false;
        }
    }
    // Without a visitor nobody would ever end the operation, and the runner, which starts
    // one operation at a time, would wait on it for good.
    if (offered.isEmpty()) {
        qCWarning(LogFilesOperations) << "No file system took operation" << *this;
        return false;
    }
    return true;
}

} // namespace tessarine

#include "moc_runnableoperation.cpp"
