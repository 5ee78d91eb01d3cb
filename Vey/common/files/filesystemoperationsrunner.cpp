/*
 * Keeps requested file operations in one list and works through the pending ones in order, one at
 * a time. A request builds its operation through the factory, appends it with queued() and
 * connects an abort observer. The private object then starts the first pending operation when its
 * file systems are ready, prompted by a timer or by the end of the previous one. The active,
 * pending and finished lists are not stored but filtered from the operations' own state on each
 * call, so the change signals merely tell listeners to read them again.
 */
#include "common/files/filesystemoperationsrunner.h"

#include "common/files/abstractoperationfactory.h"
#include "common/files/filesystemoperationsrunner_p.h"
#include "common/files/logfilesoperations.h"
#include "common/files/transferoperation.h"
#include "common/filesystem/filesystem.h"
#include "common/filesystem/pathutils.h"
#include "common/filesystem/serverfilesystem.h"
#include "common/notifications/notificationmanagerimpl.h"
#include "util/mediautils.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QUrl>

#include <algorithm>

namespace tessarine {

namespace {
// Also the longest usual delay before a newly queued operation is considered, because queued()
// itself starts nothing.
constexpr int kRunIntervalMs = 1000;

// Null for an empty pointer as well as for an operation of another class, so one test covers both.
RunnableOperation* runnable(const OperationPtr& operation) {
    return qobject_cast<RunnableOperation*>(operation.data());
}

// Normalizing here lets move() and copy() detect equal ends even when the two paths were written
// differently.
FileSystemTarget targetOf(FileSystem* fileSystem, const QString& path) {
    return FileSystemTarget{fileSystem, normalizedPath(path)};
}

// Returns a new list that shares the operations and keeps their order. Callers can iterate over it
// while the runner's list or the operations' states change. Elements are dereferenced unchecked,
// which works because queued() admits no null.
template <typename Accept>
OperationPtrList selected(const OperationPtrList& operations, Accept accept) {
    OperationPtrList result;
    for (const OperationPtr& operation : operations)
        if (accept(*operation))
            result.append(operation);
    return result;
}

// An operation matches if at least one of its targets is accepted, and appears once even if
// several are.
template <typename Accept>
OperationPtrList withTarget(const OperationPtrList& operations, Accept accept) {
    return selected(operations, [&](const BaseOperation& operation) {
        const QList<FileSystemTarget> targets = operation.targets();
        return std::any_of(targets.begin(), targets.end(), accept);
    });
}
} // namespace

// Stores the factory without owning it. The timer first fires from the event loop, when the public
// object, whose virtual methods runNextOperation() calls, is fully constructed.
FileSystemOperationsRunnerPrivate::FileSystemOperationsRunnerPrivate(
    FileSystemOperations* q, AbstractOperationFactory* factory)
    : QObject(q), q(q), factory(factory) {
    runTimer.setInterval(kRunIntervalMs);
    connect(&runTimer, &QTimer::timeout, this,
            &FileSystemOperationsRunnerPrivate::runNextOperation);
    runTimer.start();
}

FileSystemOperationsRunnerPrivate::~FileSystemOperationsRunnerPrivate() { factory = nullptr; }

// A null from the factory is passed through without a signal, and the callers test for it before
// observing. Listeners are told before the operation is returned, so they can already see it on
// the lists.
OperationPtr FileSystemOperationsRunnerPrivate::queued(OperationPtr operation) {
    if (!operation)
        return {};
    operations.append(operation);
    Q_EMIT q->pendingOperationsChanged();
    Q_EMIT q->allOperationsChanged();
    return operation;
}

// Strictly first in, first out: if the first pending operation cannot start, the method returns
// instead of trying the next, so no later request overtakes it. The timer makes the next attempt.
void FileSystemOperationsRunnerPrivate::runNextOperation() {
    // An active operation that has finished but was not cleared does not block the queue; it is
    // replaced below.
    if (activeOperation && !activeOperation->hasFinished())
        return;
    const OperationPtrList pending = q->pendingOperations();
    if (pending.isEmpty())
        return;
    const OperationPtr candidate = pending.first();
    for (const FileSystemTarget& target : candidate->targets()) {
        if (!target.fileSystem) {
            qCDebug(LogFilesOperations) << "fileSystem not defined in operation" << *candidate;
            return;
        }
        // An operation waits until each of its targets is ready and idle. For a copy from disk to
        // server, a server still loading a listing is enough to postpone it.
        if (!target.fileSystem->isReady() || target.fileSystem->isLoading()) {
            qCDebug(LogFilesOperations) << "File system" << target.fileSystem->fileSystemName()
                                        << "isn't ready for operation" << *candidate;
            return;
        }
    }
    // Set, and connected, before run(), since an operation may stop while still inside run().
    // onOperationFinished() would otherwise reject it as an unexpected sender.
    activeOperation = candidate;
    connect(candidate.data(), &BaseOperation::operationStopped, this,
            &FileSystemOperationsRunnerPrivate::onOperationFinished);
    qCDebug(LogFilesOperations) << "About to run next operation" << *candidate
                                << "- Pending operations:" << pending.size() - 1;
    if (RunnableOperation* operation = runnable(candidate)) {
        operation->run();
        // Emitted after run(), so that listeners rereading the lists see the state that run() has
        // left.
        Q_EMIT q->allOperationsChanged();
        Q_EMIT q->pendingOperationsChanged();
        Q_EMIT q->activeOperationsChanged();
        return;
    }
    qCWarning(LogFilesOperations) << "Failed to start operation" << *candidate;
    // Takes back the two steps made above, so the runner does not regard an operation that was
    // never started as active.
    disconnect(candidate.data(), nullptr, this, nullptr);
    activeOperation.reset();
}

// Frees the active slot and starts the next operation directly, without waiting up to a second for
// the timer. The sender must be the active operation; a signal from any other one changes nothing.
void FileSystemOperationsRunnerPrivate::onOperationFinished() {
    if (!activeOperation || sender() != activeOperation.data()) {
        qCCritical(LogFilesOperations) << "Unexpected operation finished sender";
        return;
    }
    qCDebug(LogFilesOperations) << "Active operation finished. Clearing it for the next operation.";
    // Removes each connection from this operation to the runner, including the abort observer
    // added when it was queued, and has to happen while the pointer is still set.
    disconnect(activeOperation.data(), nullptr, this, nullptr);
    activeOperation.reset();
    Q_EMIT q->allOperationsChanged();
    Q_EMIT q->activeOperationsChanged();
    Q_EMIT q->finishedOperationsChanged();
    // Last, so that listeners hear of the finished operation before the next one becomes active.
    runNextOperation();
}

void FileSystemOperationsRunnerPrivate::announceAbortedUnlessActive(const QObject* operation) {
    // abort() signals before the state changes; by the next turn of the event loop the
    // operation is on the finished list. The active one is announced by onOperationFinished.
    if (activeOperation && operation == activeOperation.data())
        return;
    // Giving this object as context cancels the call if the runner is destroyed before the event
    // loop gets to it.
    QTimer::singleShot(0, this, [this] {
        Q_EMIT q->allOperationsChanged();
        Q_EMIT q->pendingOperationsChanged();
    });
}

// Serves copies and moves, which are connected through observeFailures(). It needs the concrete
// TransferOperation because the notification shows both ends and the errors.
void FileSystemOperationsRunnerPrivate::onOperationFailed() {
    const auto* operation = qobject_cast<const TransferOperation*>(sender());
    if (!operation) {
        qCCritical(LogFilesOperations) << "Handling failure of unknown transfer operation";
        return;
    }
    qCDebug(LogFilesOperations) << "Operation" << static_cast<const QObject*>(operation)
                                << "was aborted";
    // Comes before the notification but only schedules the list signals, so the notification is
    // created first.
    announceAbortedUnlessActive(operation);
    showNotificationForFailedOperation(*operation);
}

// Serves renames, removals and creations: the lists are refreshed, but no notification is shown.
void FileSystemOperationsRunnerPrivate::onOperationAborted() {
    announceAbortedUnlessActive(sender());
}

// For operations whose abort should be reported to the user. The pointer must not be null, because
// it is dereferenced for the log line.
void FileSystemOperationsRunnerPrivate::observeFailures(const RunnableOperation* operation) {
    qCDebug(LogFilesOperations) << "Observing failure notifications on" << *operation;
    connect(operation, &RunnableOperation::operationAborted, this,
            &FileSystemOperationsRunnerPrivate::onOperationFailed);
}

void FileSystemOperationsRunnerPrivate::observeAborts(const RunnableOperation* operation) {
    connect(operation, &RunnableOperation::operationAborted, this,
            &FileSystemOperationsRunnerPrivate::onOperationAborted);
}

// Puts both paths and then one line per error into a single message. The two paths are passed to
// one arg() call, which replaces both markers in one pass; with chained calls, a path containing
// "%2" would have been altered by the second.
void FileSystemOperationsRunnerPrivate::showNotificationForFailedOperation(
    const TransferOperation& operation) const {
    const QList<OperationError> errors = operation.errors();
    qDebug() << "Transfer operation" << operation << "failed. Error count:" << errors.size()
             << "- Showing notification about it...";
    const QString title = tr("<b>Transfer operation failed</b>");
    // The details are rich text; paths come from the disk or the server and are shown as
    // they are written, never read as markup.
    QStringList lines{tr("From <code>%1</code> to <code>%2</code>")
                          .arg(operation.from().fullPath.toHtmlEscaped(),
                               operation.to().fullPath.toHtmlEscaped())};
    for (const OperationError& error : errors)
        lines.append(error.message);
    // Without a manager the failure is only logged.
    if (NotificationManagerImpl* manager = NotificationManagerImpl::instance())
        manager->createNotification(Notification::MessageType::ErrorMessage, title,
                                    lines.join(QLatin1Char('\n')));
}

// The private object is also a QObject child of this one, and during construction it does no more
// than keep the pointer and start its timer.
FileSystemOperationsRunner::FileSystemOperationsRunner(AbstractOperationFactory* factory,
                                                       QObject* parent)
    : FileSystemOperations(parent), d(new FileSystemOperationsRunnerPrivate(this, factory)) {}

// Deleted here instead of being left to the QObject base, so the timer stops while the overrides
// that runNextOperation() calls still exist. Deleting a child also removes it from its parent, so
// it is not deleted twice.
FileSystemOperationsRunner::~FileSystemOperationsRunner() {
    delete d;
    d = nullptr;
}

OperationPtrList FileSystemOperationsRunner::allOperations() const { return d->operations; }

// Running alone decides this list, whatever hasFinished() says. The pending and finished filters
// both require that the operation is not running, so each operation is on exactly one of the three
// lists.
OperationPtrList FileSystemOperationsRunner::activeOperations() const {
    return selected(d->operations, [](const BaseOperation& o) { return o.isRunning(); });
}

OperationPtrList FileSystemOperationsRunner::pendingOperations() const {
    return selected(d->operations,
                    [](const BaseOperation& o) { return !o.isRunning() && !o.hasFinished(); });
}

OperationPtrList FileSystemOperationsRunner::finishedOperations() const {
    return selected(d->operations,
                    [](const BaseOperation& o) { return !o.isRunning() && o.hasFinished(); });
}

// Includes finished operations too; a caller interested in current work has to filter the result,
// as abortOperations() does.
OperationPtrList FileSystemOperationsRunner::findOperations(const FileSystem* fileSystem) const {
    return withTarget(d->operations, [fileSystem](const FileSystemTarget& target) {
        return target.fileSystem == fileSystem;
    });
}

// The path is compared literally, so it should be passed in the normalized form that targetOf()
// produces.
OperationPtrList FileSystemOperationsRunner::findOperations(const FileSystem* fileSystem,
                                                            QString path) const {
    return withTarget(d->operations, [&](const FileSystemTarget& target) {
        return target.fileSystem == fileSystem && target.fullPath == path;
    });
}

// Targets on other kinds of file system fail the cast and are left out. The host is compared in
// decoded form, and the comparison is case-sensitive.
OperationPtrList FileSystemOperationsRunner::findOperations(QString host) const {
    return withTarget(d->operations, [&](const FileSystemTarget& target) {
        const auto* server = qobject_cast<const ServerFileSystem*>(target.fileSystem);
        return server && server->server().host(QUrl::FullyDecoded) == host;
    });
}

// Renaming "/a/x.txt" to "x.txt" is skipped with a null result, before the factory is asked.
OperationPtr FileSystemOperationsRunner::rename(FileSystem* source, QString path, QString newName) {
    if (fileNameFromPath(path) == newName) {
        qCDebug(LogFilesOperations)
            << "Skipping rename with same outcome. Path:" << path << "->" << newName;
        return {};
    }
    OperationPtr operation =
        d->queued(d->factory->createRenameOperation(targetOf(source, path), newName));
    // Relies on the factory delivering a RunnableOperation, since the result of the cast is used
    // without a test here and in the other requests.
    if (operation)
        d->observeAborts(runnable(operation));
    return operation;
}

OperationPtr FileSystemOperationsRunner::remove(FileSystem* source, QString path) {
    OperationPtr operation = d->queued(d->factory->createRemoveOperation(targetOf(source, path)));
    if (operation)
        d->observeAborts(runnable(operation));
    return operation;
}

OperationPtr FileSystemOperationsRunner::createDirectory(FileSystem* source, QString path) {
    OperationPtr operation =
        d->queued(d->factory->createDirectoryCreationOperation(targetOf(source, path)));
    if (operation)
        d->observeAborts(runnable(operation));
    return operation;
}

OperationPtr FileSystemOperationsRunner::createFile(FileSystem* source, QString path) {
    OperationPtr operation =
        d->queued(d->factory->createFileCreationOperation(targetOf(source, path)));
    if (operation)
        d->observeAborts(runnable(operation));
    return operation;
}

// The ends are compared after normalizing, as file system and path together; the same path on two
// file systems is a real move. An abort is reported to the user.
OperationPtr FileSystemOperationsRunner::move(FileSystem* fromFileSystem, QString fromPath,
                                              FileSystem* toFileSystem, QString toPath) {
    const FileSystemTarget from = targetOf(fromFileSystem, fromPath);
    const FileSystemTarget to = targetOf(toFileSystem, toPath);
    if (from == to) {
        qCDebug(LogFilesOperations) << "Skipping move to same path:" << from.fullPath;
        return {};
    }
    OperationPtr operation = d->queued(d->factory->createMoveOperation(from, to));
    if (operation)
        d->observeFailures(runnable(operation));
    return operation;
}

OperationPtr FileSystemOperationsRunner::copy(FileSystem* fromFileSystem, QString fromPath,
                                              FileSystem* toFileSystem, QString toPath) {
    const FileSystemTarget from = targetOf(fromFileSystem, fromPath);
    const FileSystemTarget to = targetOf(toFileSystem, toPath);
    if (from == to) {
        qCDebug(LogFilesOperations) << "Skipping copy to same path:" << from.fullPath;
        return {};
    }
    OperationPtr operation = d->queued(d->factory->createCopyOperation(from, to));
    if (operation)
        d->observeFailures(runnable(operation));
    return operation;
}

// Starts an operation out of turn, without looking at the queue order or the readiness of its
// targets, and does not make it the active one. True means that run() was called, not that the
// operation succeeded.
bool FileSystemOperationsRunner::startOperation(OperationPtr operation) {
    if (!operation)
        return false;
    if (operation->isRunning()) {
        qCDebug(LogFilesOperations)
            << "Unable to start operation" << *operation << "since it's already running";
        return false;
    }
    RunnableOperation* toRun = runnable(operation);
    if (!toRun) {
        qCWarning(LogFilesOperations)
            << "Unable to start operation that is not runnable:" << *operation;
        return false;
    }
    // Membership is by pointer: an equal but separately created operation is refused.
    if (!d->operations.contains(operation)) {
        qCWarning(LogFilesOperations)
            << "Unable to start operation" << *operation << "that is not part of the runner";
        return false;
    }
    if (operation->hasFinished()) {
        qCDebug(LogFilesOperations)
            << "Unable to start operation" << *operation << "since it has already finished";
        return false;
    }
    toRun->run();
    return true;
}

// Applies to running operations only. One that is still pending is refused here and can be ended
// through abortAllOperations() or abortOperations().
bool FileSystemOperationsRunner::stopOperation(OperationPtr operation) {
    if (!operation)
        return false;
    if (!operation->isRunning()) {
        qCDebug(LogFilesOperations)
            << "Unable to stop operation" << *operation << "since it's not running";
        return false;
    }
    RunnableOperation* toStop = runnable(operation);
    if (!toStop) {
        qCWarning(LogFilesOperations)
            << "Unable to stop operation that is not runnable:" << *operation;
        return false;
    }
    if (!d->operations.contains(operation)) {
        qCWarning(LogFilesOperations)
            << "Unable to stop operation" << static_cast<const QObject*>(operation.data())
            << "that is not part of the runner";
        return false;
    }
    if (operation->hasFinished()) {
        qCDebug(LogFilesOperations)
            << "Unable to stop operation" << static_cast<const QObject*>(operation.data())
            << "since it has already finished";
        return false;
    }
    toStop->abort();
    return true;
}

// Pending operations go first. If the active one were aborted first, its end would call
// runNextOperation(), which could start an operation that is about to be aborted.
void FileSystemOperationsRunner::abortAllOperations() {
    qCDebug(LogFilesOperations) << "Canceling all operations...";
    for (const OperationPtr& operation : pendingOperations())
        if (RunnableOperation* toAbort = runnable(operation))
            toAbort->abort();
    // The reference keeps the operation alive while its end clears the active one.
    const OperationPtr active = d->activeOperation;
    if (RunnableOperation* toAbort = runnable(active))
        toAbort->abort();
}

void FileSystemOperationsRunner::abortOperations(const FileSystem* fileSystem) {
    if (!fileSystem) {
        qWarning() << "Tried to abort operations from empty file system";
        return;
    }
    // Ordered so that waiting operations are aborted before running ones, for the same reason as
    // in abortAllOperations(). With a running R followed by pending P1 and P2, the list becomes
    // P2, P1, R.
    OperationPtrList toAbort;
    for (const OperationPtr& operation : findOperations(fileSystem)) {
        // Dropping operations that are not runnable here allows the loop below to use the cast
        // without a test.
        if (!runnable(operation) || operation->hasFinished())
            continue;
        if (operation->isRunning())
            toAbort.append(operation);
        else
            toAbort.prepend(operation);
    }
    qDebug() << "Canceling all" << toAbort.size() << "operations from" << fileSystem << "...";
    for (const OperationPtr& operation : toAbort)
        runnable(operation)->abort();
}

} // namespace tessarine

#include "moc_filesystemoperationsrunner.cpp"
#include "moc_filesystemoperationsrunner_p.cpp"
