// The local file system in its role of operation visitor: local copies, moves, removals,
// creations and renames done at once when the operation starts, and the local end of
// transfers with the server.
#include "common/filesystem/localfilesystem.h"
#include "common/filesystem/localfilesystem_p.h"
#include "common/filesystem/logfilesystem.h"
#include "common/filesystem/pathutils.h"
#include "common/files/directorytransferoperation.h"
#include "common/files/filetransferoperation.h"
#include "common/files/modifyoperation.h"
#include "common/files/recursiveremoveoperation.h"
#include "util/mediautils.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QFutureWatcher>
#include <QtCore/QPromise>
#include <QtCore/QThreadPool>

#include <atomic>
#include <cstdio>
#include <memory>

namespace tessarine {

namespace {

// Which ends of a transfer lie on this file system: Local both, Incoming only the destination
// (bytes are written here), Outgoing only the source (bytes are read here), Foreign neither, which
// the visit methods refuse by returning false.
enum class LocalTransferRole { Local, Incoming, Outgoing, Foreign };

// Ends are compared by identity with owner, so another LocalFileSystem instance counts as a
// different file system. The test for both ends must come first: a local copy also passes each of
// the single-end tests below it.
LocalTransferRole localTransferRole(const LocalFileSystem* owner,
                                    const TransferOperation& operation) {
    const bool source = operation.from().fileSystem == owner;
    const bool destination = operation.to().fileSystem == owner;
    if (source && destination)
        return LocalTransferRole::Local;
    if (destination)
        return LocalTransferRole::Incoming;
    if (source)
        return LocalTransferRole::Outgoing;
    return LocalTransferRole::Foreign;
}

// A destination that is an existing folder receives the source's name.
QString localFileDestination(const TransferOperation& operation) {
    // With an existing folder /videos as destination and /in/a.mp4 as source the result is
    // /videos/a.mp4; a destination /videos/b.mp4 that is no folder comes back unchanged, which is
    // how a transfer can give the file a new name. The answer depends on the disk at the moment of
    // the call, so callers compute it once and keep the string.
    const QString destination = operation.to().fullPath;
    if (QFileInfo(destination).isDir())
        return joinPath(destination, fileNameFromPath(operation.from().fullPath));
    return destination;
}

// Replaces destination (when it exists) with the downloaded file in one step, keeping the
// permissions of the file it replaces.
bool replaceWithDownload(const QString& partial, const QString& destination) {
    // The permissions are set before the rename, so the new file does not first appear under its
    // final name with its own permissions and change afterwards.
    if (QFileInfo::exists(destination))
        QFile::setPermissions(partial, QFile::permissions(destination));
    // QFile::rename refuses a destination that exists, hence std::rename, which on POSIX systems
    // replaces it atomically: a reader sees either the old file or the whole new one. It works
    // only within one file system, so the partial file must lie on the same one as the
    // destination.
    return std::rename(QFile::encodeName(partial).constData(),
                       QFile::encodeName(destination).constData()) == 0;
}

} // namespace

// Prepares this file system's part of the operation and returns false when it has none or cannot
// do it. A local transfer touches nothing on the disk yet: its handler waits for operationStarted,
// so the visit has to come before the start.
bool LocalFileSystemPrivate::visit(QSharedPointer<DirectoryTransferOperation> operation) {
    switch (localTransferRole(owner, *operation)) {
    case LocalTransferRole::Local: return initializeLocalTransfer(operation);
    case LocalTransferRole::Outgoing: return initializeOutgoingTransfer(operation);
    case LocalTransferRole::Incoming:
        // Split into file transfers, each visited in turn.
        return true;
    case LocalTransferRole::Foreign: break;
    }
    return false;
}

// Unlike a local transfer, an incoming or outgoing one opens its file during the visit, so a
// source that cannot be read or a partial file that cannot be created shows up in the return
// value, before any byte moves.
bool LocalFileSystemPrivate::visit(QSharedPointer<FileTransferOperation> operation) {
    switch (localTransferRole(owner, *operation)) {
    case LocalTransferRole::Local: return initializeLocalTransfer(operation);
    case LocalTransferRole::Incoming: return initializeIncomingTransfer(operation);
    case LocalTransferRole::Outgoing: return initializeOutgoingTransfer(operation);
    case LocalTransferRole::Foreign: break;
    }
    return false;
}

bool LocalFileSystemPrivate::visit(QSharedPointer<ModifyOperation> operation) {
    if (operation->target().fileSystem != owner)
        return false;
    return initializeModification(operation);
}

bool LocalFileSystemPrivate::visit(QSharedPointer<RecursiveRemoveOperation> operation) {
    // A local folder goes in one removal, never entry by entry.
    Q_UNUSED(operation)
    return false;
}

// The handlers capture a weak pointer because the connection lives as long as its sender, the
// operation: a strong one would make the operation keep itself alive. Passing this as context
// drops the connection if this object goes first.
bool LocalFileSystemPrivate::initializeLocalTransfer(
    QSharedPointer<FileTransferOperation>& operation) {
    const QWeakPointer<FileTransferOperation> weak = operation;
    switch (operation->transferType()) {
    case TransferOperation::Move:
        connect(operation.data(), &BaseOperation::operationStarted, this,
                [this, weak] { doMove(weak); });
        return true;
    case TransferOperation::Copy:
        connect(operation.data(), &BaseOperation::operationStarted, this,
                [this, weak] { doCopy(weak); });
        return true;
    }
    return false;
}

bool LocalFileSystemPrivate::initializeLocalTransfer(
    QSharedPointer<DirectoryTransferOperation>& operation) {
    const QWeakPointer<DirectoryTransferOperation> weak = operation;
    switch (operation->transferType()) {
    case TransferOperation::Move:
        connect(operation.data(), &BaseOperation::operationStarted, this,
                [this, weak] { doMove(weak); });
        return true;
    case TransferOperation::Copy:
        connect(operation.data(), &BaseOperation::operationStarted, this,
                [this, weak] { doCopy(weak); });
        return true;
    }
    return false;
}

// Follows the same weak pointer rule as the transfers. The three handlers work synchronously
// inside operationStarted, so the operation has finished or aborted by the time each of them
// returns.
bool LocalFileSystemPrivate::initializeModification(QSharedPointer<ModifyOperation>& operation) {
    const QWeakPointer<ModifyOperation> weak = operation;
    switch (operation->modifyType()) {
    case ModifyOperation::Rename:
        connect(operation.data(), &BaseOperation::operationStarted, this,
                [this, weak] { doRename(weak); });
        return true;
    case ModifyOperation::Remove:
        connect(operation.data(), &BaseOperation::operationStarted, this,
                [this, weak] { doRemove(weak); });
        return true;
    case ModifyOperation::Create:
        connect(operation.data(), &BaseOperation::operationStarted, this,
                [this, weak] { doCreate(weak); });
        return true;
    }
    return false;
}

// Opens a file for a transfer and lists it in openedFiles until it is closed; onDirectoryChanged
// uses that list to ignore folders with a transfer under way. When the file can't be opened the
// result is a null pointer and nothing is listed.
QSharedPointer<QFile> LocalFileSystemPrivate::openFile(QString path, QIODevice::OpenMode mode) {
    QSharedPointer<QFile> file(new QFile(path));
    if (!file->open(mode)) {
        qCWarning(LogFilesFileSystemLocal)
            << "Failed to open a local file" << path << "with mode" << mode;
        return {};
    }
    openedFiles.insert(path, file);
    // The handler only compares this raw pointer. A shared pointer captured in a connection of the
    // file itself would keep the file alive for as long as the connection exists.
    const QFile* opened = file.data();
    connect(file.data(), &QIODevice::aboutToClose, this, [this, opened] {
        QString key;
        // The entry is looked up by device and not by path, so that closing one file can't drop an
        // entry that now belongs to another device opened under the same path.
        for (auto entry = openedFiles.constBegin(); entry != openedFiles.constEnd(); ++entry)
            if (entry.value().data() == opened) {
                key = entry.key();
                break;
            }
        // This drops the list's reference while close() is still running, so whoever closes the
        // file must hold a reference of their own. The transfer handlers do, by capturing the
        // shared pointer.
        openedFiles.remove(key);
        qCDebug(LogFilesFileSystemLocal) << "Removed opened file" << key
                                         << "from file list ( count:" << openedFiles.size() << ")";
    });
    qCDebug(LogFilesFileSystemLocal) << "Opened a local file" << path << "with mode" << mode;
    return file;
}

// The partial file is created during the visit and handed to the operation as its output; once the
// source end reports ready it is closed and renamed to the destination. NewOnly makes the opening
// fail when the partial file already exists, so a second download can't write into the file of the
// first.
bool LocalFileSystemPrivate::initializeIncomingTransfer(
    QSharedPointer<FileTransferOperation>& operation) {
    const QString destination = localFileDestination(*operation);
    // The old file, if any, stays until the new one has fully arrived.
    const QString partial = partialTransferPath(destination);
    // Unbuffered: what arrives is on the disk at once, where its growth is read from.
    QSharedPointer<QFile> file =
        openFile(partial, QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered);
    if (!file)
        return false;
    operation->setOutput(file);

    const QWeakPointer<FileTransferOperation> weak = operation;
    connect(operation.data(), &RunnableOperation::targetIsReady, this,
            [file, weak, destination, partial](const FileSystemTarget& target, bool isSuccessful) {
                const QSharedPointer<FileTransferOperation> transfer = weak.toStrongRef();
                // The signal tells which end became ready, and only the source end matters here.
                // The setReady call below names the destination, so it can't be mistaken for
                // another arrival.
                if (!transfer || target != transfer->from())
                    return;
                transfer->setInput({});
                file->flush();
                // Closing comes before the rename so that the file has left openedFiles by then;
                // otherwise onDirectoryChanged could take the folder change caused by the rename
                // for transfer noise and swallow it.
                file->close();
                // Speaks for the local step only: it stays true when the source end failed, since
                // then nothing was to be replaced, and turns false only when the rename fails.
                bool kept = true;
                if (isSuccessful) {
                    kept = replaceWithDownload(partial, destination);
                    if (!kept)
                        qCWarning(LogFilesFileSystemLocal)
                            << "Failed to replace local file" << destination;
                }
                // After a successful rename the partial name is gone and this does nothing. After
                // a failure it clears the remains, while an older file at the destination stays as
                // it was.
                QFile::remove(partial);
                transfer->setReady(transfer->to(), kept);
            });
    // An aborted or failed download leaves nothing behind.
    connect(operation.data(), &BaseOperation::operationStopped, this,
            [partial] { QFile::remove(partial); });

    // Starts the count afresh for this path. A value left by an earlier download of the same file,
    // say 0.95, would hold back the reports of this one.
    reportedProgress.insert(destination, 0.0);
    connect(operation.data(), &BaseOperation::progressChanged, this,
            [this, destination, partial](double, double progress) {
                // Only a step of more than 0.1 since the last report counts: 0.12 is reported,
                // 0.20 is not (0.08 further), 0.25 is (0.13 further). This limits how often the
                // disk is asked and the signal sent.
                if (progress - reportedProgress.value(destination, 0.0) <= 0.1)
                    return;
                reportedProgress.insert(destination, progress);
                // Read from the disk: the device itself belongs to the thread that writes it.
                reportDownloadGrowth(destination, QFileInfo(partial).size());
            });
    return true;
}

// Opens the source for reading during the visit and gives it to the operation as input. What
// happens to the source file is decided only when the destination end reports its outcome.
bool LocalFileSystemPrivate::initializeOutgoingTransfer(
    QSharedPointer<FileTransferOperation>& operation) {
    QSharedPointer<QFile> file = openFile(operation->from().fullPath, QIODevice::ReadOnly);
    if (!file)
        return false;
    operation->setInput(file);

    const QWeakPointer<FileTransferOperation> weak = operation;
    connect(operation.data(), &RunnableOperation::targetIsReady, this,
            [file, weak](const FileSystemTarget& target, bool isSuccessful) {
                const QSharedPointer<FileTransferOperation> transfer = weak.toStrongRef();
                if (!transfer || target != transfer->to())
                    return;
                transfer->setOutput({});
                file->close();
                // For a move, deleting the source is the second half, done only after the
                // destination end succeeded and the file is closed. The result of the removal
                // becomes the result of the source end. A copy or a failed transfer leaves the
                // source in place and reports true, as nothing went wrong on this end.
                if (isSuccessful && transfer->transferType() == TransferOperation::Move)
                    transfer->setReady(transfer->from(), QFile::remove(transfer->from().fullPath));
                else
                    transfer->setReady(transfer->from(), true);
            });
    return true;
}

bool LocalFileSystemPrivate::initializeOutgoingTransfer(
    QSharedPointer<DirectoryTransferOperation>& operation) {
    // A folder has no device to hand over, so only its presence is checked; nothing is opened or
    // connected.
    if (QDir(operation->from().fullPath).exists())
        return true;
    qCWarning(LogFilesFileSystemLocal)
        << "Failed to visit directory transfer because source path doesn't exist in" << *operation;
    return false;
}

void LocalFileSystemPrivate::doMove(QWeakPointer<FileTransferOperation> weakOperation) {
    const QSharedPointer<FileTransferOperation> operation = weakOperation.toStrongRef();
    if (!operation)
        return;
    // On the local disk one transfer moves a whole folder.
    if (QFileInfo(operation->from().fullPath).isDir())
        moveDirectory(*operation);
    else
        transferFile(*operation);
}

// The strong pointer lasts for the whole call, so the operation can't be destroyed while
// moveDirectory uses it by reference, even if finish or abort makes its other holders let go.
void LocalFileSystemPrivate::doMove(QWeakPointer<DirectoryTransferOperation> weakOperation) {
    if (const QSharedPointer<DirectoryTransferOperation> operation = weakOperation.toStrongRef())
        moveDirectory(*operation);
}

void LocalFileSystemPrivate::doCopy(QWeakPointer<FileTransferOperation> weakOperation) {
    const QSharedPointer<FileTransferOperation> operation = weakOperation.toStrongRef();
    if (!operation)
        return;
    if (QFileInfo(operation->from().fullPath).isDir())
        copyDirectoryTree(*operation);
    else
        transferFile(*operation);
}

void LocalFileSystemPrivate::doCopy(QWeakPointer<DirectoryTransferOperation> weakOperation) {
    if (const QSharedPointer<DirectoryTransferOperation> operation = weakOperation.toStrongRef())
        copyDirectoryTree(*operation);
}

// Runs work on a pool thread and then done on the thread of this object, with the result of work.
// Only done may touch the operation; work has to live on what it captured, because the operation
// can be gone before it ends. The operation must be held by a QSharedPointer: without one
// sharedFromThis gives null and done would not be called.
void LocalFileSystemPrivate::runOffGuiThread(TransferOperation& operation,
                                             std::function<bool(const CopyCanceled&)> work,
                                             std::function<void(TransferOperation&, bool)> done) {
    const QWeakPointer<TransferOperation> weak =
        operation.sharedFromThis().staticCast<TransferOperation>();
    // Set from the abort handler and read by the worker, hence atomic. It is shared because the
    // worker may outlive both the operation and this call.
    auto canceled = std::make_shared<std::atomic<bool>>(false);
    // An aborted copy stops between two files; what it copied stays.
    connect(&operation, &RunnableOperation::operationAborted, this,
            [canceled] { canceled->store(true); });
    auto* watcher = new QFutureWatcher<bool>(this);
    // Connected before setFuture, so that a task that ends quickly can't finish unnoticed. Reading
    // the result doesn't block here, as the future has already finished.
    connect(watcher, &QFutureWatcher<bool>::finished, this, [watcher, weak, done] {
        const bool succeeded = watcher->future().result();
        watcher->deleteLater();
        // An operation aborted in the meantime has already ended, so done must not finish or abort
        // it a second time; the result is then dropped.
        if (const QSharedPointer<TransferOperation> transfer = weak.toStrongRef())
            if (transfer->isRunning())
                done(*transfer, succeeded);
    });
    // QPromise can only be moved, while a std::function task must be copyable. The shared pointer
    // makes the lambda copyable and keeps the promise alive until the task has run.
    auto promise = std::make_shared<QPromise<bool>>();
    watcher->setFuture(promise->future());
    QThreadPool::globalInstance()->start([promise, work = std::move(work), canceled] {
        promise->start();
        // The result has to be added before finish, because finish is what makes the watcher read
        // it.
        promise->addResult(work([canceled] { return canceled->load(); }));
        promise->finish();
    });
}

// Moves or copies a single file and ends the operation itself, by finish or abort. A move is
// complete when this returns; a copy is still running and ends the operation later.
void LocalFileSystemPrivate::transferFile(TransferOperation& operation) {
    const bool move = operation.transferType() == TransferOperation::Move;
    const QString source = operation.from().fullPath;
    const QString destination = localFileDestination(operation);
    // Takes the operation as an argument and doesn't capture the reference: after a copy it runs
    // much later, when only the pointer checked in runOffGuiThread is known to be valid.
    const auto failed = [move, source](TransferOperation& failedOperation) {
        qCWarning(LogFilesFileSystemLocal)
            << (move ? "Failed to move file" : "Failed to copy file from") << source << "to"
            << failedOperation.to().fullPath;
        failedOperation.abort();
    };
    if (!QFile::exists(source)) {
        failed(operation);
        return;
    }
    // Nothing is overwritten. The test uses the resolved path: copying /a/x.mp4 to the folder /b
    // fails when /b/x.mp4 exists, not because /b does.
    if (QFileInfo::exists(destination)) {
        qCWarning(LogFilesFileSystemLocal)
            << (move ? "Unable to move file from" : "Unable to copy file from") << source << "to"
            << destination << "since it already exists";
        failed(operation);
        return;
    }
    const auto finished = [move, source, destination, failed](TransferOperation& transfer,
                                                              bool succeeded) {
        if (!succeeded) {
            failed(transfer);
            return;
        }
        qCDebug(LogFilesFileSystemLocal)
            << (move ? "Moved file" : "Copied file from") << source << "to" << destination;
        transfer.finish();
    };
    // A copy can't be handled in place like this rename. It also ignores the cancel test it is
    // given, because QFile::copy can't be interrupted: after an abort it runs to its end and only
    // its result is dropped.
    if (move) {
        finished(operation, QFile::rename(source, destination));
        return;
    }
    // The bytes are copied on a thread of the pool: a large file must not hold the GUI thread.
    runOffGuiThread(
        operation,
        [source, destination](const CopyCanceled&) { return QFile::copy(source, destination); },
        finished);
}

void LocalFileSystemPrivate::moveDirectory(TransferOperation& operation) {
    const QDir source(operation.from().fullPath);
    const QString sourcePath = source.absolutePath();
    QString destinationPath = QDir(operation.to().fullPath).absolutePath();
    bool moved = false;
    // A folder can't be moved into itself: /a/b to /a/b/c is refused here, as is /a/b to /a/b.
    // Both paths were made absolute first, so that relative ones compare correctly.
    if (isSameOrBelowPath(destinationPath, sourcePath)) {
        qCWarning(LogFilesFileSystemLocal)
            << "Unable to move" << sourcePath << "inside a sub-directory" << destinationPath;
    } else if (source.exists()) {
        // Moving /a/b to /x gives /x/b when /x exists, and otherwise the folder itself becomes /x.
        if (QDir(destinationPath).exists())
            destinationPath = QDir(joinPath(operation.to().fullPath,
                                            fileNameFromPath(operation.from().fullPath), true))
                                  .absolutePath();
        moved = QDir().rename(sourcePath, destinationPath);
    } else {
        qCWarning(LogFilesFileSystemLocal) << "Source directory" << sourcePath << "doesn't exist.";
    }
    if (moved) {
        qCDebug(LogFilesFileSystemLocal)
            << "Moved directory" << sourcePath << "to" << destinationPath;
        operation.finish();
        return;
    }
    qCWarning(LogFilesFileSystemLocal) << "Failed to move directory" << operation.from().fullPath
                                       << "to" << operation.to().fullPath;
    operation.abort();
}

void LocalFileSystemPrivate::copyDirectoryTree(TransferOperation& operation) {
    const QString source = operation.from().fullPath;
    QString destination = QDir(operation.to().fullPath).absolutePath();
    // The same naming rule as in moveDirectory, but applied before the check for a destination
    // inside the source. Copying /a/b to its own parent /a therefore resolves to /a/b and is
    // refused as well.
    if (QDir(destination).exists())
        destination =
            QDir(joinPath(operation.to().fullPath, fileNameFromPath(source), true)).absolutePath();
    const auto finished = [source, destination](TransferOperation& transfer, bool copied) {
        if (copied) {
            qCDebug(LogFilesFileSystemLocal)
                << "Copied directory from" << source << "to" << destination;
            transfer.finish();
            return;
        }
        qCWarning(LogFilesFileSystemLocal)
            << "Failed to copy directory from" << source << "to" << destination;
        transfer.abort();
    };
    if (isSameOrBelowPath(destination, QDir(source).absolutePath())) {
        // The copy would list the folders it is making and never end.
        qCWarning(LogFilesFileSystemLocal) << "Unable to copy" << QDir(source).absolutePath()
                                           << "inside a sub-directory" << destination;
    } else if (QDir(source).exists() && !QDir(destination).exists() && !QDir().mkdir(destination)) {
        // The folder itself is made here: an empty folder, or one without sub-folders, would
        // otherwise be "copied" without anything made.
        qCWarning(LogFilesFileSystemLocal) << "Failed to create a folder" << destination;
    } else {
        // The tree is copied on a thread of the pool: gigabytes must not hold the GUI thread.
        runOffGuiThread(
            operation,
            [source, destination](const CopyCanceled& canceled) {
                return copyDirectory(source, destination, canceled);
            },
            finished);
        return;
    }
    // Both refusals above end here, in the same handler the worker's result goes to, so the
    // operation is aborted at once.
    finished(operation, false);
}

// Copies the contents of source into destination, sub-folders first and then files, and stops at
// the first failure without undoing what was copied. It runs on a pool thread and uses nothing but
// its arguments. A missing source is caught here, since copyDirectoryTree lets it through.
bool LocalFileSystemPrivate::copyDirectory(const QString& source, const QString& destination,
                                           const CopyCanceled& canceled) {
    const QDir sourceDirectory(source);
    if (!sourceDirectory.exists()) {
        qCWarning(LogFilesFileSystemLocal)
            << "Failed to copy sub-directories for" << source << "since it doesn't exist";
        return false;
    }
    const QStringList folders =
        sourceDirectory.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString& name : folders) {
        const QString sourceFolder = joinPath(source, name, true);
        const QString destinationFolder = joinPath(destination, name, true);
        // mkpath also succeeds when the folder is already there, so copying onto an existing tree
        // merges the folders.
        if (!QDir().mkpath(destinationFolder)) {
            qCWarning(LogFilesFileSystemLocal) << "Failed to create a folder" << destinationFolder;
            return false;
        }
        if (!copyDirectory(sourceFolder, destinationFolder, canceled)) {
            qCWarning(LogFilesFileSystemLocal)
                << "Failed to copy sub-directory" << sourceFolder << "to" << destinationFolder;
            return false;
        }
    }
    const QStringList files = sourceDirectory.entryList(QDir::Files, QDir::NoSort);
    for (const QString& name : files) {
        // Tested before each file, so an abort takes effect once the current QFile::copy returns.
        // The test may be an empty function, which means the copy can't be canceled.
        if (canceled && canceled())
            return false;
        const QString sourceFile = joinPath(source, name);
        const QString destinationFile = joinPath(destination, name);
        // QFile::copy doesn't overwrite, so a file of the same name in a merged folder ends the
        // whole copy with false.
        if (!QFile::copy(sourceFile, destinationFile)) {
            qCWarning(LogFilesFileSystemLocal)
                << "Failed to copy file" << sourceFile << "to" << destinationFile;
            return false;
        }
    }
    return true;
}

void LocalFileSystemPrivate::doRemove(QWeakPointer<ModifyOperation> weakOperation) {
    const QSharedPointer<ModifyOperation> operation = weakOperation.toStrongRef();
    if (!operation)
        return;
    const QString path = operation->target().fullPath;
    switch (operation->modifiedTargetType()) {
    case ModifyOperation::File:
        // A missing path counts as a failure, not as already removed. The same goes for folders
        // below, where removeRecursively alone would report success for a folder that doesn't
        // exist.
        if (QFile::exists(path) && QFile::remove(path)) {
            qCDebug(LogFilesFileSystemLocal) << "Removed file" << path;
            operation->finish();
            return;
        }
        break;
    case ModifyOperation::Directory:
        if (QDir(path).exists() && QDir(path).removeRecursively()) {
            qCDebug(LogFilesFileSystemLocal) << "Removed directory" << path;
            operation->finish();
            return;
        }
        break;
    case ModifyOperation::Undefined:
        qCWarning(LogFilesFileSystemLocal) << "Unknow target type for modification" << *operation;
        break;
    }
    // The cases that succeed return early; whatever breaks out of the switch is logged and aborted
    // here.
    qCWarning(LogFilesFileSystemLocal) << "Failed to remove file/directory" << path;
    operation->abort();
}

void LocalFileSystemPrivate::doCreate(QWeakPointer<ModifyOperation> weakOperation) {
    const QSharedPointer<ModifyOperation> operation = weakOperation.toStrongRef();
    if (!operation)
        return;
    const QString path = operation->target().fullPath;
    switch (operation->modifiedTargetType()) {
    case ModifyOperation::File: {
        QFile file(path);
        // NewOnly makes this fail when the path exists, so creating a file can't empty one that is
        // already there.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            file.close();
            qCDebug(LogFilesFileSystemLocal) << "Created a new file" << path;
            operation->finish();
            return;
        }
        break;
    }
    case ModifyOperation::Directory:
        // mkdir makes only the last folder of the path: it fails when the parent is missing or the
        // folder exists.
        if (QDir().mkdir(path)) {
            qCDebug(LogFilesFileSystemLocal) << "Created a new directory" << path;
            operation->finish();
            return;
        }
        break;
    case ModifyOperation::Undefined: break;
    }
    qCWarning(LogFilesFileSystemLocal)
        << "Failed to create a" << operation->modifiedTargetType() << path;
    operation->abort();
}

// Renames in place, and only when the type named by the operation matches what is on the disk; a
// mismatch or a missing path ends in abort.
void LocalFileSystemPrivate::doRename(QWeakPointer<ModifyOperation> weakOperation) {
    const QSharedPointer<ModifyOperation> operation = weakOperation.toStrongRef();
    if (!operation)
        return;
    const QString path = operation->target().fullPath;
    const QString newName = operation->newName();
    const ModifyOperation::ModifiedTargetType type = operation->modifiedTargetType();
    const QFileInfo info(path);
    bool renamed = false;
    if (!info.exists()) {
        qCWarning(LogFilesFileSystemLocal) << "File/folder" << path << "doesn't exist";
    } else if (type == ModifyOperation::File && info.isFile()) {
        // The new name is joined to the parent folder: /v/a.mp4 with b.mp4 becomes /v/b.mp4.
        // QFile::rename fails if that file already exists.
        renamed = QFile::rename(path, joinPath(info.absolutePath(), newName));
        if (renamed)
            qCDebug(LogFilesFileSystemLocal) << "Renamed file" << path << "to" << newName;
    } else if (type == ModifyOperation::Directory && info.isDir()) {
        // The relative name resolves against the folder itself: the new name lands beside it.
        QDir directory(path);
        // For /v/old and the name new the target is /v/old/../new, that is /v/new.
        renamed = directory.rename(directory.absolutePath(), QStringLiteral("../%1").arg(newName));
        if (renamed)
            qCDebug(LogFilesFileSystemLocal) << "Renamed directory" << path << "to" << newName;
    } else {
        qCWarning(LogFilesFileSystemLocal)
            << "Operation" << type << "type doesn't match local file" << path << "type";
    }
    if (renamed) {
        operation->finish();
        return;
    }
    qCWarning(LogFilesFileSystemLocal) << "Failed to rename" << type << path << "to" << newName;
    operation->abort();
}

} // namespace tessarine

#include "moc_localfilesystem_p.cpp"
