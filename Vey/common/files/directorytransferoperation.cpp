/*
 * Copies or moves a directory tree as one operation. getPathList flattens a listed tree into a
 * list of paths, and createSubOperation turns each path into a folder creation, a file transfer or
 * a folder removal. They share refusedPaths_, removalsFrom_ and createdCount_, so getPathList has
 * to come first and the paths must then be requested once each, in list order. The runner's state
 * changes come back to handleOperationRunnerStateChanged, which starts byte counting and ends the
 * operation. When both ends are the same file system the runner is not started.
 */
#include "common/files/directorytransferoperation.h"

#include "common/files/abstractoperationfactory.h"
#include "common/files/logfilesoperations.h"
#include "common/files/modifyoperation.h"
#include "common/filesystem/filesystem.h"
#include "common/filesystem/localfilesystem.h"
#include "common/filesystem/operationvisitor.h"
#include "common/filesystem/pathutils.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QLocale>
#include <QtCore/QTimer>

#include <cmath>

namespace tessarine {

namespace {
// A listed name is used as one path component at the destination: a peer's listing must not
// steer a write elsewhere with "/", ".." or a NUL.
bool isSafeEntryName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String("..") && name != QLatin1String(".") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}
} // namespace

// The base class is initialized first and its arguments are moved out of the parameters, so the
// lister reads this->from() rather than the parameter of the same name.
DirectoryTransferOperation::DirectoryTransferOperation(FileSystemTarget from, FileSystemTarget to,
                                                       TransferOperation::TransferType transferType,
                                                       AbstractOperationFactory* factory,
                                                       QObject* parent)
    : TransferOperation(std::move(from), std::move(to), transferType, parent), factory_(factory),
      lister_(new RecursiveDirectoryLister(this->from().fileSystem, this->from().fullPath, 0)),
      runner_(new RecursiveOperationRunner(this)) {
    connect(runner_, &RecursiveOperationRunner::progressChanged, this,
            &DirectoryTransferOperation::updateProgress);
    connect(runner_, &RecursiveOperationRunner::stateChanged, this,
            &DirectoryTransferOperation::handleOperationRunnerStateChanged);
    connect(lister_, &RecursiveDirectoryLister::hasFinishedChanged, this,
            &DirectoryTransferOperation::handleDirectoryListingHasFinishedChanged);
}

// The helpers are deleted in the body, while this object's members still exist, so a signal sent
// during their destruction does not meet destroyed members.
DirectoryTransferOperation::~DirectoryTransferOperation() {
    byteCounts_.clear();
    delete runner_;
    delete lister_;
}

void DirectoryTransferOperation::print(QDebug& debug) const {
    QDebugStateSaver saver(debug);
    debug.nospace() << "<" << metaObject()->className();
    printTransfer(debug);
    debug << ", recursive-runner:" << *runner_ << ", state: " << state()
          << ", errors: " << errors().size() << ">";
}

// Joins the runner's errors with those added here through addError, the runner's first.
QList<OperationError> DirectoryTransferOperation::errors() const {
    return runner_->errors() + RunnableOperation::errors();
}

RecursiveDirectoryLister* DirectoryTransferOperation::directoryLister() const { return lister_; }

void DirectoryTransferOperation::appendPaths(QList<FileSystemPath>& paths, const QString& base,
                                             const RecursiveDirectoryLister::DirectoryItem& item) {
    // An item named "." stands for the base itself and adds no path component.
    const QString directory =
        item.name == QLatin1String(".") ? base : joinPath(base, item.name, true);
    paths.append({directory, FileSystem::Directory, item.size});
    // A folder is recorded before its subfolders, both here and in paths. Reading
    // sourceDirectories_ backwards therefore gives the deepest folders first.
    sourceDirectories_.append(directory);
    for (const auto& child : item.children) {
        // A refused entry still goes into the list below, so that createSubOperation reports it as
        // an error instead of dropping it silently.
        if (!isSafeEntryName(child.name))
            refusedPaths_.insert(
                joinPath(directory, child.name, child.type == FileSystem::Directory));
        switch (child.type) {
        case FileSystem::File:
            paths.append({joinPath(directory, child.name), FileSystem::File, child.size});
            break;
        case FileSystem::Directory:
            // A folder with a refused name is listed alone. Its children are not visited, because
            // their paths would be built on that name.
            if (isSafeEntryName(child.name))
                appendPaths(paths, directory, child);
            else
                paths.append({joinPath(directory, child.name, true), FileSystem::Directory, 0});
            break;
        // qFatal ends the program, so a new item type needs its own case here.
        default: qFatal("Unknown directory item type!");
        }
    }
}

QList<FileSystemPath>
DirectoryTransferOperation::getPathList(RecursiveDirectoryLister::DirectoryItem& root) {
    QList<FileSystemPath> paths;
    // All four values describe one listing. Leftovers from an earlier one would shift the index or
    // refuse the wrong paths; -1 means that the list has no removals.
    refusedPaths_.clear();
    sourceDirectories_.clear();
    createdCount_ = 0;
    removalsFrom_ = -1;
    appendPaths(paths, parentFolderPath(from().fullPath), root);
    // The server lists every file, so a folder it reports empty is empty: its removals run
    // as the last entries, deepest folder first. The local disk lists media files only, and
    // its folders are removed only when really empty (see removeEmptiedLocalSource).
    if (transferType() == Move && !qobject_cast<LocalFileSystem*>(from().fileSystem)) {
        // With 5 listed paths, 2 of them folders, removalsFrom_ becomes 5 and the list grows to 7:
        // indexes 5 and 6 are the removals.
        removalsFrom_ = paths.size();
        for (auto it = sourceDirectories_.crbegin(); it != sourceDirectories_.crend(); ++it)
            paths.append({*it, FileSystem::Directory, 0});
    }
    // A negative size is raised to 0 first, since the cast to size_t would turn it into a huge
    // number.
    setTotalSizeBytes(static_cast<size_t>(std::max<qint64>(root.size, 0)));
    return paths;
}

QSharedPointer<RunnableOperation>
DirectoryTransferOperation::createSubOperation(const FileSystemPath& path) {
    // Counts every call, including those that end in a null result, so that the index stays in
    // step with the list.
    const qsizetype index = createdCount_++;
    // A removal entry has the same type and path as the entry that created the folder, so only its
    // position tells the two apart.
    if (removalsFrom_ >= 0 && index >= removalsFrom_) {
        qCDebug(LogFilesOperations) << "Creating the removal of moved folder" << path.path;
        // A plain folder removal, which the server refuses for a folder that is not empty;
        // a listing-based removal would trust listings that the moves have made stale.
        return QSharedPointer<ModifyOperation>::create(
            FileSystemTarget{from().fileSystem, path.path}, ModifyOperation::Remove,
            ModifyOperation::Directory);
    }
    // Paths are cut at the parent of the source, which keeps the source folder's own name: with
    // the source /media/show and the target /backup, /media/show/a.mov arrives below /backup as
    // show/a.mov.
    const QString parentPath = parentFolderPath(from().fullPath);
    const QString relative = normalizedPath(path.path.mid(parentPath.size()));
    qCDebug(LogFilesOperations) << "Creating a new transfer operation for"
                                << (path.type == FileSystem::Directory ? "directory" : "file")
                                << path.path << ", relative:" << relative;
    const QString destination = joinPath(to().fullPath, relative);
    const QString destinationFolder = normalizedPath(to().fullPath);
    // An entry goes on only if its name was not refused, its relative path does not begin with
    // ".." and its normalized destination is the target folder or lies below it. The last test
    // looks at the joined result, not at the single name.
    if (refusedPaths_.contains(path.path) || relative.startsWith(QLatin1String("..")) ||
        !isSameOrBelowPath(normalizedPath(destination), destinationFolder)) {
        qCWarning(LogFilesOperations)
            << "Refusing listed entry" << path.path << "that would land outside" << to().fullPath;
        // Names are escaped because error texts may carry markup, as the one in abort() does; a
        // "<" in a file name then shows as text.
        addError(OperationError{
            QCoreApplication::translate("DirectoryTransferOperation",
                                        "Refused the entry %1: its name leads outside %2")
                .arg(path.path.toHtmlEscaped(), to().fullPath.toHtmlEscaped()),
            2, QDateTime::currentDateTime()});
        return {};
    }
    OperationPtr created;
    if (path.type == FileSystem::Directory) {
        // A move also creates its folders anew at the destination. The source folders go later,
        // through the removal entries or removeEmptiedLocalSource.
        created = factory_->createDirectoryCreationOperation({to().fileSystem, destination});
    } else {
        const FileSystemTarget source{from().fileSystem, path.path};
        const FileSystemTarget target{to().fileSystem, destination};
        switch (transferType()) {
        case Copy: created = factory_->createCopyOperation(source, target); break;
        case Move: created = factory_->createMoveOperation(source, target); break;
        default: qCWarning(LogFilesOperations) << "Unknown transfer operation type!"; break;
        }
        // The child holds its parent weakly, so the two cannot keep each other alive. A null or
        // non-transfer operation fails the cast and is skipped.
        if (const auto transfer = created.objectCast<TransferOperation>())
            transfer->setParentOperation(
                sharedFromThis().objectCast<TransferOperation>().toWeakRef());
    }
    if (!created)
        addError(OperationError{QCoreApplication::translate("DirectoryTransferOperation",
                                                            "No operation could be made for %1")
                                    .arg(path.path.toHtmlEscaped()),
                                2, QDateTime::currentDateTime()});
    return created.objectCast<RunnableOperation>();
}

void DirectoryTransferOperation::updateProgress() {
    if (runner_->progress() != progress())
        setProgress(runner_->progress());
}

void DirectoryTransferOperation::handleDirectoryListingHasFinishedChanged() {
    qCDebug(LogFilesOperations) << "Directory listing for" << lister_->directoryPath()
                                << "has finished:" << lister_->hasFinished();
    // The signal may also report a change back to unfinished, which is not passed on.
    if (lister_->hasFinished())
        Q_EMIT directoryListingFinished();
}

void DirectoryTransferOperation::handleOperationRunnerStateChanged() {
    qCDebug(LogFilesOperations) << "Operation runner state changed to" << runner_->state()
                                << "in operation" << *this;
    switch (runner_->state()) {
    case RecursiveOperationRunner::RunningOperations:
        for (const QWeakPointer<RunnableOperation>& weak : runner_->operations()) {
            // The pointer may have expired, and entries such as folder removals are not transfers;
            // neither has bytes to count.
            const auto transfer = weak.toStrongRef().objectCast<TransferOperation>();
            if (!transfer)
                continue;
            connect(transfer.data(), &TransferOperation::transferredBytesChanged, this,
                    &DirectoryTransferOperation::handleTransferOperationTransferredBytesChanged);
            // Counts are kept by source path and start from what the transfer has already moved,
            // so bytes sent before the connection are not lost.
            byteCounts_.insert(transfer->from().fullPath, transfer->transferredBytes());
        }
        break;
    case RecursiveOperationRunner::Failed:
        qCDebug(LogFilesOperations) << "Runner failed. About to abort operation" << *this;
        // The runner's errors are part of errors() but did not pass through addError, so listeners
        // are told here.
        Q_EMIT errorsChanged();
        abort();
        qCDebug(LogFilesOperations) << "Operation" << *this << "was aborted";
        // abort() sets Failed itself only when the runner is idle or the stop request is refused.
        // Here the runner has ended in failure, so the final state is settled at this point.
        if (state() != Failed)
            setState(Failed);
        break;
    case RecursiveOperationRunner::Finished:
        qCDebug(LogFilesOperations) << "Runner succeeded. About to finish operation" << *this;
        // Runs before finish(), so that a source folder that cannot be removed makes the move fail
        // instead of pass.
        if (!removeEmptiedLocalSource()) {
            abort();
            if (state() != Failed)
                setState(Failed);
            break;
        }
        finish();
        break;
    case RecursiveOperationRunner::Idle:
    case RecursiveOperationRunner::Listing: break;
    }
}

// True also when there is nothing to do: for copies, and for sources that are not local, whose
// removals are entries of the list.
bool DirectoryTransferOperation::removeEmptiedLocalSource() {
    if (transferType() != Move || !qobject_cast<LocalFileSystem*>(from().fileSystem))
        return true;
    // rmdir removes a folder only when empty: files the media listing left out stay, and so
    // do the folders that hold them.
    bool removed = true;
    // Going backwards tries a parent only after its subfolders, when it may have become empty.
    for (auto it = sourceDirectories_.crbegin(); it != sourceDirectories_.crend(); ++it) {
        if (QDir().rmdir(*it))
            continue;
        // A folder that is already gone counts as removed.
        if (!QDir(*it).exists())
            continue;
        // Hidden and system entries count as content. A folder that holds anything stays without
        // an error; only an empty one that resists removal is a failure, and the loop still tries
        // the rest.
        if (QDir(*it).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System |
                              QDir::NoDotAndDotDot)) {
            qCWarning(LogFilesOperations) << "Unable to remove moved folder" << *it;
            addError(OperationError{QCoreApplication::translate("DirectoryTransferOperation",
                                                                "Unable to remove the folder %1")
                                        .arg(it->toHtmlEscaped()),
                                    2, QDateTime::currentDateTime()});
            removed = false;
        }
    }
    return removed;
}

void DirectoryTransferOperation::handleTransferOperationTransferredBytesChanged(size_t bytes) {
    const auto* transfer = qobject_cast<TransferOperation*>(sender());
    // A late signal can arrive after byteCounts_ was cleared for a new run; adding its path again
    // would distort the sum.
    if (!transfer || !byteCounts_.contains(transfer->from().fullPath))
        return;
    // The value is the transfer's total so far, not an increment, so it replaces the old one.
    byteCounts_.insert(transfer->from().fullPath, bytes);
    updateTransferredByteCount();
}

// Sums all the counts afresh: transfers at 300 and 200 bytes give 500, and when the first reports
// 350 the total becomes 550.
void DirectoryTransferOperation::updateTransferredByteCount() {
    quint64 sum = 0;
    for (const quint64 count : std::as_const(byteCounts_))
        sum += count;
    setTransferredBytes(static_cast<size_t>(sum));
}

bool DirectoryTransferOperation::setRunning(bool running) {
    // The base class decides first whether the change is allowed; if it refuses, the runner is
    // left alone.
    if (!RunnableOperation::setRunning(running))
        return false;
    qCDebug(LogFilesOperations) << "Requesting sub-operations to" << (running ? "start" : "stop")
                                << "for" << *this;
    if (!running) {
        // A runner never started (the work stays within one file system, or the start is
        // still queued) has nothing to stop; stopping it would fail a finished operation.
        if (runner_->state() != RecursiveOperationRunner::Idle)
            runner_->stop();
    } else {
        // Counts from an earlier run would otherwise be added to this one.
        byteCounts_.clear();
        // Within one file system its visitor carries the whole tree over itself; entry
        // operations beside it would do the work twice.
        if (from().fileSystem == to().fileSystem)
            return true;
        if (runner_->progress() != progress())
            setProgress(runner_->progress());
        // The start waits for the next pass of the event loop, so the operation may have been
        // stopped by then; hence the second look at the state. With runner_ as the context object,
        // deleting the runner cancels the call.
        QTimer::singleShot(0, runner_, [this] {
            if (state() == Running)
                runner_->start();
        });
    }
    return true;
}

void DirectoryTransferOperation::abort() {
    // An operation that has ended or is stopping is left as it is. Stopping the runner can lead
    // back here through the Failed branch of the state handler, and this check keeps the message
    // from being added twice.
    const OperationState current = state();
    if (current == Failed || current == Passed || current == Stopping)
        return;
    // The part that arrived: the runner's own measure while it runs (progress() follows it at
    // most once a second), what it reached once it has ended.
    const double reached = runner_->isRunning() ? runner_->measuredProgress() : progress();
    // The fraction is rounded to a whole percent: 0.426 reads 43%.
    const QString message =
        QCoreApplication::translate("DirectoryTransferOperation",
                                    "<b>Directory transfer interrupted</b> at %1% of %2")
            .arg(std::lround(reached * 100.0))
            .arg(QLocale().formattedDataSize(static_cast<qint64>(totalSizeBytes()), 1,
                                             QLocale::DataSizeIecFormat));
    addError(OperationError{message, 2, QDateTime::currentDateTime()});
    qCDebug(LogFilesOperations) << "Operation" << *this << "abort requested...";
    Q_EMIT operationAborted();
    // Without a running runner no failure report will come to end the operation.
    if (!setRunning(false) || runner_->state() == RecursiveOperationRunner::Idle)
        setState(Failed);
}

bool DirectoryTransferOperation::accept(OperationVisitor* visitor) {
    // The visitor receives a strong reference, which keeps the operation alive during the visit.
    // If no shared pointer owns the object, self is null and the result is false.
    QSharedPointer<DirectoryTransferOperation> self =
        sharedFromThis().objectCast<DirectoryTransferOperation>();
    return self && visitor->visit(self);
}

AbstractOperationFactory* DirectoryTransferOperation::factory() const { return factory_; }

} // namespace tessarine

#include "moc_directorytransferoperation.cpp"
