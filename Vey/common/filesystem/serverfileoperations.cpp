// The server file system in its role of operation visitor: each operation it takes part in
// sends one client request when it starts, and ends when the client reports the result (or
// the link drops), updating the listing cache and announcing the changed folders.
#include "common/filesystem/logfilesystem.h"
#include "common/filesystem/pathutils.h"
#include "common/filesystem/serverfilesystem_p.h"
#include "common/files/directorytransferoperation.h"
#include "common/files/filetransferoperation.h"
#include "common/files/modifyoperation.h"
#include "common/files/recursiveremoveoperation.h"
#include "util/mediautils.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QIODevice>

#include <cmath>

namespace tessarine {

namespace {

// Compared with ">" in reportProgress: a report 1000 ms after the last line stays silent, one
// after 1001 ms is logged.
constexpr qint64 kProgressLogIntervalMs = 1000;

enum class ServerTransferRole { Local, Outgoing, Incoming, None };

// Which ends of the transfer lie on this file system, judged by comparing pointers with owner and
// never by the paths. With both ends here the client moves or copies by path alone; with one end
// here a file's bytes pass through the operation's device, its output for Outgoing and its input
// for Incoming.
ServerTransferRole serverTransferRole(const ServerFileSystem* owner,
                                      const TransferOperation& operation) {
    const bool source = operation.from().fileSystem == owner;
    const bool destination = operation.to().fileSystem == owner;
    if (source && destination)
        return ServerTransferRole::Local;
    if (source)
        return ServerTransferRole::Outgoing;
    if (destination)
        return ServerTransferRole::Incoming;
    return ServerTransferRole::None;
}

// The change record of the folder that holds path.
ClientFileSystemInfo directoryChange(const QString& path) {
    // The record has the type Directory, so finishOperation uses nothing but its path: that path
    // is the key marked stale in the listing cache and the folder announced. The size can
    // therefore stay 0.
    const QString directory = directoryPartOfPath(path);
    return ClientFileSystemInfo{ClientFileSystemType::Directory, fileNameFromPath(directory),
                                directory, 0, false};
}

// One progress line a second and direction, shared by every server file system.
QElapsedTimer& progressLogTime(bool upload) {
    // A QElapsedTimer is invalid until its first start(), which is why reportProgress also tests
    // isValid(): the first report of each direction is logged at once.
    static QElapsedTimer uploads;
    static QElapsedTimer downloads;
    return upload ? uploads : downloads;
}

const char* succeededText(bool succeeded) { return succeeded ? "true" : "false"; }

} // namespace

// No request goes out during a visit: the initialize methods only connect to the operation's
// signals and act when those fire. Without a client, or when neither end is this file system, the
// answer is false and nothing has been connected.
bool ServerFileSystemPrivate::visit(QSharedPointer<DirectoryTransferOperation> operation) {
    if (!client)
        return false;
    switch (serverTransferRole(owner, *operation)) {
    case ServerTransferRole::Local: return initializeLocalTransfer(operation);
    case ServerTransferRole::Outgoing: return initializeOutgoingTransfer(operation);
    case ServerTransferRole::Incoming: return initializeIncomingTransfer(operation);
    case ServerTransferRole::None: break;
    }
    return false;
}

bool ServerFileSystemPrivate::visit(QSharedPointer<FileTransferOperation> operation) {
    if (!client)
        return false;
    switch (serverTransferRole(owner, *operation)) {
    case ServerTransferRole::Local: return initializeLocalTransfer(operation);
    case ServerTransferRole::Outgoing: return initializeOutgoingTransfer(operation);
    case ServerTransferRole::Incoming: return initializeIncomingTransfer(operation);
    case ServerTransferRole::None: break;
    }
    return false;
}

// A modification has one target instead of two ends, so the one question is whether that target
// lies on this file system.
bool ServerFileSystemPrivate::visit(QSharedPointer<ModifyOperation> operation) {
    if (!client || operation->target().fileSystem != owner)
        return false;
    return initializeModification(operation);
}

bool ServerFileSystemPrivate::visit(QSharedPointer<RecursiveRemoveOperation> operation) {
    if (!client || operation->target().fileSystem != owner)
        return false;
    return initializeDirectoryRemoval(operation);
}

bool ServerFileSystemPrivate::initializeLocalTransfer(
    QSharedPointer<FileTransferOperation>& operation) {
    // The lambda holds the operation weakly because the connection belongs to the operation: a
    // shared pointer in it would keep the operation alive through its own connection. Whether it
    // is a move is read now, at the visit, and not again at the start.
    const QWeakPointer<TransferOperation> weak = operation.staticCast<TransferOperation>();
    const bool move = operation->transferType() == TransferOperation::Move;
    connect(operation.data(), &BaseOperation::operationStarted, this, [this, weak, move] {
        if (weak.toStrongRef())
            move ? doLocalMove(weak) : doLocalCopy(weak);
    });
    return true;
}

// A folder within the server takes the same path as a single file: one move or copy request for
// the folder itself, with no listing and no operation per file on this side.
bool ServerFileSystemPrivate::initializeLocalTransfer(
    QSharedPointer<DirectoryTransferOperation>& operation) {
    const QWeakPointer<TransferOperation> weak = operation.staticCast<TransferOperation>();
    const bool move = operation->transferType() == TransferOperation::Move;
    connect(operation.data(), &BaseOperation::operationStarted, this, [this, weak, move] {
        if (weak.toStrongRef())
            move ? doLocalMove(weak) : doLocalCopy(weak);
    });
    return true;
}

// The other end must have opened the operation's output by the time the operation starts:
// doReadTransfer looks at the device only then and fails the operation when it is null or closed.
bool ServerFileSystemPrivate::initializeOutgoingTransfer(
    QSharedPointer<FileTransferOperation>& operation) {
    const QWeakPointer<FileTransferOperation> weak = operation;
    connect(operation.data(), &BaseOperation::operationStarted, this, [this, weak] {
        if (weak.toStrongRef())
            doReadTransfer(weak);
    });
    return true;
}

// The counterpart of the outgoing case: doWriteTransfer needs the operation's input to be open
// when the operation starts.
bool ServerFileSystemPrivate::initializeIncomingTransfer(
    QSharedPointer<FileTransferOperation>& operation) {
    const QWeakPointer<FileTransferOperation> weak = operation;
    connect(operation.data(), &BaseOperation::operationStarted, this, [this, weak] {
        if (weak.toStrongRef())
            doWriteTransfer(weak);
    });
    return true;
}

// Sends no request for the folder itself; it only turns the operation's signals into news for the
// views. These connections are not entered in operationConnections, so finishOperation does not
// take them away and they last as long as the operation and this object do.
bool ServerFileSystemPrivate::initializeOutgoingTransfer(
    QSharedPointer<DirectoryTransferOperation>& operation) {
    const QWeakPointer<DirectoryTransferOperation> weak = operation;
    connect(operation.data(), &DirectoryTransferOperation::directoryListingFinished, this,
            [this] { Q_EMIT owner->isLoadingChanged(owner->isLoading()); });
    connect(operation.data(), &BaseOperation::operationStopped, this, [this, weak] {
        // Only a move takes something away from the source, so a copy announces no change there.
        // The loading state is passed on in both cases, even when the operation can no longer be
        // reached.
        const QSharedPointer<DirectoryTransferOperation> transfer = weak.toStrongRef();
        if (transfer && transfer->transferType() == TransferOperation::Move)
            Q_EMIT owner->directoryChanged(
                directoryFromPath(normalizedPath(transfer->from().fullPath)));
        Q_EMIT owner->isLoadingChanged(owner->isLoading());
    });
    return true;
}

bool ServerFileSystemPrivate::initializeIncomingTransfer(
    QSharedPointer<DirectoryTransferOperation>& operation) {
    const QWeakPointer<DirectoryTransferOperation> weak = operation;
    connect(operation.data(), &DirectoryTransferOperation::directoryListingFinished, this,
            [this] { Q_EMIT owner->isLoadingChanged(owner->isLoading()); });
    // The target folder is announced however the transfer ended, since files may have arrived
    // before it stopped. It is also the one announcement for the files that succeeded:
    // doWriteTransfer keeps silent about a successful file that has a parent operation.
    connect(operation.data(), &BaseOperation::operationStopped, this, [this, weak] {
        const QSharedPointer<DirectoryTransferOperation> transfer = weak.toStrongRef();
        if (!transfer)
            return;
        qCDebug(LogFilesFileSystemServer)
            << "Directory transfer operation stopped. Operation:" << *transfer;
        Q_EMIT owner->isLoadingChanged(owner->isLoading());
        Q_EMIT owner->directoryChanged(directoryFromPath(normalizedPath(transfer->to().fullPath)));
    });
    return true;
}

bool ServerFileSystemPrivate::initializeModification(QSharedPointer<ModifyOperation>& operation) {
    const QWeakPointer<ModifyOperation> weak = operation;
    // The kind of modification is read when the operation starts, unlike the move flag of a
    // transfer, which is fixed at the visit.
    connect(operation.data(), &BaseOperation::operationStarted, this, [this, weak] {
        const QSharedPointer<ModifyOperation> modification = weak.toStrongRef();
        if (!modification)
            return;
        switch (modification->modifyType()) {
        case ModifyOperation::Rename: doRename(weak); break;
        case ModifyOperation::Remove: doRemove(weak); break;
        case ModifyOperation::Create: doCreate(weak); break;
        }
    });
    return true;
}

// The folder itself goes last. This waits for contentIsRemoved instead of the start, and then
// sends the one remaining request through doRemove, the same method that serves a plain removal.
// If the content could not be removed, the folder is left alone and the operation ends as failed.
bool ServerFileSystemPrivate::initializeDirectoryRemoval(
    QSharedPointer<RecursiveRemoveOperation>& operation) {
    const QWeakPointer<ModifyOperation> weak = operation.staticCast<ModifyOperation>();
    const QMetaObject::Connection content =
        connect(operation.data(), &RecursiveRemoveOperation::contentIsRemoved, this,
                [this, weak](bool succeeded) {
                    const QSharedPointer<ModifyOperation> removal = weak.toStrongRef();
                    if (!removal)
                        return;
                    qCDebug(LogFilesFileSystemServer)
                        << "Removal of sub-content" << (succeeded ? "succeeded" : "failed") << "for"
                        << *removal;
                    if (succeeded)
                        doRemove(weak);
                    else
                        finishOperation(weak, false);
                });
    // Registered already now, so that the operation counts among the active ones while its content
    // is being removed. doRemove later appends its own handlers to this entry.
    registerConnections(operation, {content});
    return true;
}

void ServerFileSystemPrivate::doLocalMove(QWeakPointer<TransferOperation> weakOperation) {
    localTransfer(std::move(weakOperation), true);
}

void ServerFileSystemPrivate::doLocalCopy(QWeakPointer<TransferOperation> weakOperation) {
    localTransfer(std::move(weakOperation), false);
}

// Asks the client for a move or a copy between two paths of the server. The bool the client
// returns only says that the request was accepted; the outcome comes later by signal and is
// handled by the lambdas below, which run on this object's thread because it is their context.
void ServerFileSystemPrivate::localTransfer(QWeakPointer<TransferOperation> weakOperation,
                                            bool move) {
    const QSharedPointer<TransferOperation> operation = weakOperation.toStrongRef();
    if (!operation)
        return;
    const QString source = operation->from().fullPath;
    const QString target = operation->to().fullPath;
    const FileSystem::ItemType sourceType = getType(source);
    const FileSystem::ItemType targetType = getType(target);
    // An existing file as the target is refused before the client is asked, so it is never
    // replaced by way of this method.
    if (targetType == FileSystem::File) {
        qCWarning(LogFilesFileSystemServer)
            << (move ? "Failed to move path" : "Failed to copy path") << source << "to" << target
            << "since it's an existing file";
        finishOperation(weakOperation, false);
        return;
    }
    // An existing folder as the target means "into it": a file named x.mov sent to "/b" goes to
    // "/b/x.mov", and a folder named d goes to "/b/d/", with the final slash that marks a folder.
    // A target of any other type is taken as the full new path, so a move can also give a new
    // name.
    const QString destination =
        targetType == FileSystem::Directory
            ? joinPath(target, fileNameFromPath(source), sourceType == FileSystem::Directory)
            : target;
    const bool accepted =
        move ? client->move(source, destination) : client->copy(source, destination);
    // A refused request ends the operation here, before a result handler exists, so there is
    // nothing to disconnect and no folder to announce.
    if (!accepted) {
        qCWarning(LogFilesFileSystemServer)
            << (move ? "Failed to request move from" : "Failed to request copy from") << source
            << "to" << destination;
        finishOperation(weakOperation, false);
        return;
    }
    const QWeakPointer<RunnableOperation> weak = operation.staticCast<RunnableOperation>();
    QMetaObject::Connection result;
    // A move changes two folders, the one the item arrived in and the one it left; a copy changes
    // only the first. The records are handed over on failure too, so the listings are read again
    // whatever state the server was left in.
    if (move) {
        result = connect(client.data(), &FileSystemClient::moveFinished, this,
                         [this, weak](const QString& fromPath, const QString& toPath,
                                      ClientFileSystemType, bool succeeded) {
                             qCDebug(LogFilesFileSystemServer)
                                 << "Move operation finished from path" << fromPath << "to"
                                 << toPath << "- Succeded:" << succeededText(succeeded);
                             finishOperation(weak, succeeded,
                                             {directoryChange(toPath), directoryChange(fromPath)});
                         });
    } else {
        result = connect(client.data(), &FileSystemClient::copyFinished, this,
                         [this, weak](const QString& fromPath, const QString& toPath,
                                      ClientFileSystemType, bool succeeded) {
                             qCDebug(LogFilesFileSystemServer)
                                 << "Copy operation finished from path" << fromPath << "to"
                                 << toPath << "- Succeded:" << succeededText(succeeded);
                             finishOperation(weak, succeeded, {directoryChange(toPath)});
                         });
    }
    // Without append, this replaces an earlier entry of the same operation. The link watcher
    // belongs to the set, so it goes away together with the result handler.
    registerConnections(operation, {result, observeDisconnectedConnection(weak)});
}

// Uploads the operation's input to the server. The result of the client settles only this end,
// through setReady; the operation ends in the targetIsReady handler, once isReady answers true for
// it as a whole.
void ServerFileSystemPrivate::doWriteTransfer(QWeakPointer<FileTransferOperation> weakOperation) {
    const QSharedPointer<FileTransferOperation> operation = weakOperation.toStrongRef();
    if (!operation)
        return;
    const QSharedPointer<QIODevice> input = operation->input();
    QString destination = operation->to().fullPath;
    // The resolved path is kept in a local and captured below, because the folder to announce
    // depends on it: for x.mov sent to the folder "/b" the change lies in "/b", while the
    // operation's own target path would lead to the parent of "/b".
    if (getType(destination) == FileSystem::Directory)
        destination = joinPath(destination, fileNameFromPath(operation->from().fullPath));
    // The order of the tests matters: the device is checked for null, then for being open, and
    // only then is the request sent. A missing input thus never reaches the client.
    if (!input || !input->isOpen() || !client->write(destination, input.data(), 0)) {
        qCWarning(LogFilesFileSystemServer)
            << "Failed to request write from" << operation->from().fullPath << "to"
            << operation->to().fullPath;
        finishOperation(weakOperation, false);
        return;
    }
    // The client works on the input on its own thread until its result: an abort meanwhile
    // closes it only then.
    operation->holdDevices();
    // Deliberately left out of the registered connections. finishOperation disconnects those,
    // possibly while the client still works on the input, as when the link drops, and the devices
    // must be released at the client's result even then. Being connected first, it also runs
    // before the result handler below; the single-shot type removes it after one result.
    connect(
        client.data(), &FileSystemClient::writeFinished, this,
        [weakOperation] {
            if (const QSharedPointer<FileTransferOperation> transfer = weakOperation.toStrongRef())
                transfer->releaseDevices();
        },
        Qt::SingleShotConnection);

    const QWeakPointer<RunnableOperation> weak = operation.staticCast<RunnableOperation>();
    QList<QMetaObject::Connection> connections;
    connections << connect(
        client.data(), &FileSystemClient::writeProgressed, this,
        [this, weakOperation](const QString& filePath, qint64 bytes, qint64 total) {
            reportProgress(weakOperation, true, filePath, bytes, total);
        });
    // The error has to be recorded before setReady: that call can lead to the end of the
    // operation, and recordClientError adds nothing to an operation that is no longer running.
    connections << connect(client.data(), &FileSystemClient::writeFinished, this,
                           [this, weakOperation](const QString& filePath, bool succeeded) {
                               qCDebug(LogFilesFileSystemServer)
                                   << "Write operation finished for path" << filePath
                                   << "- Succeded:" << succeededText(succeeded);
                               const auto transfer = weakOperation.toStrongRef();
                               if (!transfer)
                                   return;
                               if (!succeeded)
                                   recordClientError(*transfer);
                               transfer->setReady(transfer->to(), succeeded);
                           });
    connections << observeDisconnectedConnection(weak);
    // Fires when an end reports itself ready; as long as isReady answers false, the handler just
    // waits for the next signal. A successful file of a larger transfer finishes without naming a
    // folder, because the folder transfer announces its target once when it stops. A failed file,
    // or one sent on its own, announces its folder here.
    connections << connect(operation.data(), &RunnableOperation::targetIsReady, this,
                           [this, weakOperation, weak, destination] {
                               const auto transfer = weakOperation.toStrongRef();
                               bool allSucceeded = false;
                               if (!transfer || !transfer->isReady(&allSucceeded))
                                   return;
                               if (transfer->parentOperation().toStrongRef() && allSucceeded)
                                   finishOperation(weak, true);
                               else
                                   finishOperation(weak, allSucceeded,
                                                   {directoryChange(destination)});
                           });
    // Reached only by an abort from outside. finishOperation disconnects this handler before it
    // aborts a failed operation itself, so a failure does not send the client a second, needless
    // abort.
    connections << connect(operation.data(), &RunnableOperation::operationAborted, this,
                           [this, weak] {
                               if (weak.toStrongRef())
                                   client->abort();
                           });
    registerConnections(operation, connections);
}

// Downloads a file of the server into the operation's output, built like doWriteTransfer: the
// client's result settles this end, and targetIsReady ends the operation. A move adds a step, the
// removal of the server's file, between the read and setReady.
void ServerFileSystemPrivate::doReadTransfer(QWeakPointer<FileTransferOperation> weakOperation) {
    const QSharedPointer<FileTransferOperation> operation = weakOperation.toStrongRef();
    if (!operation)
        return;
    const QSharedPointer<QIODevice> output = operation->output();
    if (!output || !output->isOpen() ||
        !client->read(operation->from().fullPath, output.data(), 0)) {
        qCWarning(LogFilesFileSystemServer)
            << "Failed to request read from" << operation->from().fullPath << "to"
            << operation->to().fullPath;
        finishOperation(weakOperation, false);
        return;
    }
    // The output stays held from the accepted request until the client's result, as in the upload.
    // The releasing connection is again kept out of the registered set so that it outlives
    // finishOperation.
    operation->holdDevices();
    connect(
        client.data(), &FileSystemClient::readFinished, this,
        [weakOperation] {
            if (const QSharedPointer<FileTransferOperation> transfer = weakOperation.toStrongRef())
                transfer->releaseDevices();
        },
        Qt::SingleShotConnection);

    const QWeakPointer<RunnableOperation> weak = operation.staticCast<RunnableOperation>();
    QList<QMetaObject::Connection> connections;
    connections << connect(
        client.data(), &FileSystemClient::readProgressed, this,
        [this, weakOperation](const QString& filePath, qint64 bytes, qint64 total) {
            reportProgress(weakOperation, false, filePath, bytes, total);
        });
    connections << connect(
        client.data(), &FileSystemClient::readFinished, this,
        [this, weakOperation, weak](const QString& filePath, bool succeeded) {
            qCDebug(LogFilesFileSystemServer) << "Read operation finished for path" << filePath
                                              << "- Succeded:" << succeededText(succeeded);
            const auto transfer = weakOperation.toStrongRef();
            if (!transfer)
                return;
            if (!succeeded)
                recordClientError(*transfer);
            // A copy, or a read that failed, settles the source end at once. In a move that was
            // read whole, the source end becomes ready only with the result of the removal, so the
            // operation cannot count as finished while the file's removal is still open.
            if (!succeeded || transfer->transferType() != TransferOperation::Move) {
                transfer->setReady(transfer->from(), succeeded);
                return;
            }
            // A move takes the server's file away only once it has been read whole.
            if (!client->remove(filePath)) {
                qCWarning(LogFilesFileSystemServer)
                    << "File removal request failed during move operation. Path:" << filePath;
                finishOperation(weak, false);
                return;
            }
            // Appended, not replaced: the operation still needs its link watcher, its abort
            // handler and above all its targetIsReady handler, which the setReady call in this
            // lambda relies on.
            const QMetaObject::Connection removal =
                connect(client.data(), &FileSystemClient::removeFinished, this,
                        [weakOperation](const QString& path, ClientFileSystemType, bool removed) {
                            qCDebug(LogFilesFileSystemServer)
                                << "Remove operation finished for path" << path
                                << "- Succeded:" << succeededText(removed);
                            if (const auto moved = weakOperation.toStrongRef())
                                moved->setReady(moved->from(), removed);
                        });
            registerConnections(transfer, {removal}, true);
        });
    connections << observeDisconnectedConnection(weak);
    // Both ends must be ready before the operation ends. A copy leaves the server as it was, so no
    // folder is named; a move that has not finished yet also announces the folder its source file
    // was in, even when the move failed.
    connections << connect(
        operation.data(), &RunnableOperation::targetIsReady, this, [this, weakOperation, weak] {
            const auto transfer = weakOperation.toStrongRef();
            bool allSucceeded = false;
            if (!transfer || !transfer->isReady(&allSucceeded))
                return;
            if (transfer->hasFinished() || transfer->transferType() != TransferOperation::Move)
                finishOperation(weak, allSucceeded);
            else
                finishOperation(weak, allSucceeded, {directoryChange(transfer->from().fullPath)});
        });
    connections << connect(operation.data(), &RunnableOperation::operationAborted, this,
                           [this, weak] {
                               if (weak.toStrongRef())
                                   client->abort();
                           });
    registerConnections(operation, connections);
}

// Serves both directions: writes the throttled log line, then passes the numbers on to the
// operation. The log comes first and does not need the operation, so a report is logged even if
// the operation has been deleted.
void ServerFileSystemPrivate::reportProgress(
    const QWeakPointer<FileTransferOperation>& weakOperation, bool upload, const QString& filePath,
    qint64 bytes, qint64 total) {
    QElapsedTimer& logTime = progressLogTime(upload);
    // The last report, with bytes equal to total, is logged whatever the timer says, so the log
    // shows the end of a transfer. For 50 of 200 bytes the line reads 25 %.
    if (bytes == total || !logTime.isValid() || logTime.elapsed() > kProgressLogIntervalMs) {
        // A total the server did not tell (SIZE refused, a sequential device) is 0.
        const long percent = total > 0 ? std::lround(double(bytes) * 100.0 / double(total)) : 0;
        qCDebug(LogFilesFileSystemServer)
            << (upload ? "Writing file" : "Reading file") << filePath << "progressed to" << bytes
            << "bytes of" << total << "bytes =" << percent << "%";
        logTime.start();
    }
    const QSharedPointer<FileTransferOperation> operation = weakOperation.toStrongRef();
    if (!operation)
        return;
    // Negative values are raised to 0 before the cast: -1 turned into a size_t would become the
    // largest value of that type.
    operation->setTransferredBytes(static_cast<size_t>(std::max<qint64>(bytes, 0)));
    operation->setTotalSizeBytes(static_cast<size_t>(std::max<qint64>(total, 0)));
    // Without a total there is no fraction to report.
    if (total > 0)
        operation->setProgress(double(bytes) / double(total));
}

// Removes the target with a single request. Called for a plain removal when it starts and for a
// recursive one after its content is gone, when the path is an emptied folder.
void ServerFileSystemPrivate::doRemove(QWeakPointer<ModifyOperation> weakOperation) {
    const QSharedPointer<ModifyOperation> operation = weakOperation.toStrongRef();
    if (!operation)
        return;
    const QString path = operation->target().fullPath;
    const QWeakPointer<RunnableOperation> weak = operation.staticCast<RunnableOperation>();
    if (!client->remove(path)) {
        qCWarning(LogFilesFileSystemServer) << "File/folder removal request failed. Path:" << path;
        finishOperation(weak, false);
        return;
    }
    const QMetaObject::Connection result =
        connect(client.data(), &FileSystemClient::removeFinished, this,
                [this, weak](const QString& removed, ClientFileSystemType, bool succeeded) {
                    qCDebug(LogFilesFileSystemServer)
                        << "Remove operation finished for path" << removed
                        << "- Succeded:" << succeededText(succeeded);
                    finishOperation(weak, succeeded, {directoryChange(removed)});
                });
    // Appended because a recursive removal already has an entry, with its contentIsRemoved and
    // destroyed handlers. A plain removal has none, and registerConnections then makes a new entry
    // in spite of the flag.
    registerConnections(operation, {result, observeDisconnectedConnection(weak)}, true);
}

void ServerFileSystemPrivate::doCreate(QWeakPointer<ModifyOperation> weakOperation) {
    const QSharedPointer<ModifyOperation> operation = weakOperation.toStrongRef();
    if (!operation)
        return;
    const QString path = operation->target().fullPath;
    // An Undefined target type is sent on as Unknown instead of being refused here; the client's
    // answer decides what becomes of it.
    ClientFileSystemType type = ClientFileSystemType::Unknown;
    switch (operation->modifiedTargetType()) {
    case ModifyOperation::Directory: type = ClientFileSystemType::Directory; break;
    case ModifyOperation::File: type = ClientFileSystemType::File; break;
    case ModifyOperation::Undefined: break;
    }
    const QWeakPointer<RunnableOperation> weak = operation.staticCast<RunnableOperation>();
    if (!client->create(path, type)) {
        qCWarning(LogFilesFileSystemServer) << "File/folder creation request failed. Path:" << path;
        finishOperation(weak, false);
        return;
    }
    const QMetaObject::Connection result =
        connect(client.data(), &FileSystemClient::createFinished, this,
                [this, weak](const QString& created, ClientFileSystemType, bool succeeded) {
                    // Both branches run before finishOperation: on success the path is dropped
                    // from the invalid ones before directoryChanged makes listeners look at the
                    // folder again, and on failure the error is attached before the operation is
                    // aborted.
                    if (succeeded) {
                        qCDebug(LogFilesFileSystemServer)
                            << "Create operation finished for path" << created;
                        forgetInvalidPath(created);
                    } else {
                        qCWarning(LogFilesFileSystemServer)
                            << "Create operation failed for path" << created;
                        // The notification shows rich text: a server path is text, never markup.
                        if (const auto creation = weak.toStrongRef())
                            creation->addError(
                                OperationError{tr("Failed to create directory <code>%1</code>")
                                                   .arg(created.toHtmlEscaped()),
                                               2, QDateTime::currentDateTime()});
                    }
                    finishOperation(weak, succeeded, {directoryChange(created)});
                });
    registerConnections(operation, {result, observeDisconnectedConnection(weak)});
}

// Asks for a new name, not a new path: the full new path comes back with the client's result and
// is what gets announced.
void ServerFileSystemPrivate::doRename(QWeakPointer<ModifyOperation> weakOperation) {
    const QSharedPointer<ModifyOperation> operation = weakOperation.toStrongRef();
    if (!operation)
        return;
    const QString path = operation->target().fullPath;
    const QString newName = operation->newName();
    const QWeakPointer<RunnableOperation> weak = operation.staticCast<RunnableOperation>();
    if (!client->rename(path, newName)) {
        qCWarning(LogFilesFileSystemServer)
            << "File/folder rename request failed. Path:" << path << ", New name:" << newName;
        finishOperation(weak, false);
        return;
    }
    const QMetaObject::Connection result =
        connect(client.data(), &FileSystemClient::renameFinished, this,
                [this, weakOperation, weak](const QString& newPath, ClientFileSystemType type,
                                            bool succeeded) {
                    qCDebug(LogFilesFileSystemServer) << "Rename operation finished to" << newPath
                                                      << "- Succeded:" << succeededText(succeeded);
                    // The size is looked up by the old path, the one the operation still names,
                    // and before finishOperation marks the listing stale. If the operation is
                    // gone, 0 does no harm, since finishOperation then returns without using the
                    // record.
                    const auto renamed = weakOperation.toStrongRef();
                    const qint64 size = renamed ? getFileSize(renamed->target().fullPath) : 0;
                    if (succeeded)
                        forgetInvalidPath(newPath);
                    // The record has the type the client reported, and this decides what is
                    // announced: a renamed file marks its folder stale and is sent as fileChanged,
                    // a renamed folder marks its own new path and is sent as directoryChanged.
                    finishOperation(weak, succeeded,
                                    {ClientFileSystemInfo{type, fileNameFromPath(newPath), newPath,
                                                          size, false}});
                });
    registerConnections(operation, {result, observeDisconnectedConnection(weak)});
}

// Must be called before the operation ends: one that no longer runs, such as one the user aborted,
// gets no further error. An empty reason adds none either.
void ServerFileSystemPrivate::recordClientError(RunnableOperation& operation) {
    // What the server answered is text, never markup, in the notification's rich text.
    const QString reason = client->errorString();
    if (operation.isRunning() && !reason.isEmpty())
        operation.addError(OperationError{reason.toHtmlEscaped(), 2, QDateTime::currentDateTime()});
}

// Ends a running operation when the link drops, since the client's result may then never come. The
// caller has to register the returned connection, so that it disappears with the operation's other
// handlers. The news that the link is up is ignored.
QMetaObject::Connection ServerFileSystemPrivate::observeDisconnectedConnection(
    const QWeakPointer<RunnableOperation>& weakOperation) {
    return connect(client.data(), &FileSystemClient::isServerConnectedChanged, this,
                   [this, weakOperation](bool isConnected) {
                       const QSharedPointer<RunnableOperation> operation =
                           weakOperation.toStrongRef();
                       if (!operation || isConnected || !operation->isRunning())
                           return;
                       qDebug() << "Client disconnected while operation" << *operation
                                << "was running. Aborting";
                       // Added first, because finishOperation aborts the operation and whoever
                       // reacts to that should find the reason already there.
                       operation->addError(OperationError{tr("Server disconnected"), 2,
                                                          QDateTime::currentDateTime()});
                       finishOperation(weakOperation, false);
                   });
}

void ServerFileSystemPrivate::finishOperation(QWeakPointer<RunnableOperation> weakOperation,
                                              bool succeeded) {
    finishOperation(std::move(weakOperation), succeeded, {});
}

// The common end of the operations that send requests. The order is fixed: mark the listings
// stale, announce the changes, disconnect the handlers, and only then finish or abort. The shared
// pointer taken first keeps the operation alive through all of these steps, whatever the slots
// called on the way release.
void ServerFileSystemPrivate::finishOperation(QWeakPointer<RunnableOperation> weakOperation,
                                              bool succeeded, QList<ClientFileSystemInfo> changes) {
    const QSharedPointer<RunnableOperation> operation = weakOperation.toStrongRef();
    if (!operation) {
        qCWarning(LogFilesFileSystemServer) << "Finished operation that was already deleted";
        return;
    }
    qCDebug(LogFilesFileSystemServer) << "Operation" << *operation << "finished."
                                      << "Running:" << succeededText(operation->isRunning())
                                      << "Succeeded:" << succeededText(succeeded);
    // A loop of its own, completed before the first signal. After a move, a slot that reacts to
    // the destination's change may list the source folder too, and must not be given the old
    // listing of it.
    for (const ClientFileSystemInfo& change : std::as_const(changes)) {
        // Listings are kept by folder: a changed file such as "/a/x.mov" concerns the listing of
        // the folder that holds it, while a changed folder is its own key. A path without a cached
        // listing only causes a warning.
        const QString key = change.type == ClientFileSystemType::File
                                ? directoryPartOfPath(change.path)
                                : change.path;
        if (!listingCache.markStale(key))
            qCWarning(LogFilesFileSystemServer) << "Failed to find matching list request for path"
                                                << key << "in operation" << *operation;
    }
    // A record that is neither a folder nor a file has had its key marked stale but sends no
    // signal.
    for (const ClientFileSystemInfo& change : std::as_const(changes)) {
        if (change.type == ClientFileSystemType::Directory)
            Q_EMIT owner->directoryChanged(directoryFromPath(change.path));
        else if (change.type == ClientFileSystemType::File)
            Q_EMIT owner->fileChanged(FileSystemFile{
                change.name, change.size, directoryFromPath(directoryPartOfPath(change.path))});
    }
    // Has to come before finish() and abort(): the transfers' operationAborted handler would
    // otherwise send an abort to the client for an operation whose result is already in.
    disconnectOperation(operation.data());
    // An operation that was stopped from outside gets its result later; for it only the cache, the
    // announcements and the handlers are dealt with, and it is not ended a second time.
    if (operation->isRunning()) {
        qCDebug(LogFilesFileSystemServer)
            << "About to" << (succeeded ? "finish" : "abort") << "operation" << *operation;
        if (succeeded)
            operation->finish();
        else
            operation->abort();
    }
}

// Keeps one entry of connections per operation, which disconnectOperation takes away as a whole.
// With append the new ones join an existing entry; otherwise an existing entry is disconnected and
// replaced. The number of entries is also what tells whether operations are still active.
void ServerFileSystemPrivate::registerConnections(
    const QSharedPointer<RunnableOperation>& operation, QList<QMetaObject::Connection> connections,
    bool append) {
    const RunnableOperation* key = operation.data();
    auto found = operationConnections.find(key);
    // The existing entry already holds a destroyed handler, so none is added here.
    if (found != operationConnections.end() && append) {
        found->append(connections);
        return;
    }
    // The old handlers are disconnected, not just forgotten: left connected, they would react to
    // the next result alongside the new ones.
    if (found != operationConnections.end()) {
        for (const QMetaObject::Connection& connection : std::as_const(*found))
            QObject::disconnect(connection);
        operationConnections.erase(found);
    }
    // An operation deleted before its result takes its handlers with it.
    connections.prepend(connect(operation.data(), &QObject::destroyed, this,
                                [this, key] { dropDeletedOperation(key); }));
    // The raw pointer serves only as a key. The entry must not outlive the operation, or a later
    // one created at the same address would be taken for it.
    operationConnections.insert(key, connections);
}

// Runs from QObject::destroyed, when the derived parts of the operation no longer exist. The
// pointer may be compared but not dereferenced, which is why the warning gives only the count and
// not the operation.
void ServerFileSystemPrivate::dropDeletedOperation(const RunnableOperation* operation) {
    const auto found = operationConnections.find(operation);
    if (found == operationConnections.end())
        return;
    for (const QMetaObject::Connection& connection : std::as_const(*found))
        QObject::disconnect(connection);
    operationConnections.erase(found);
    qCWarning(LogFilesFileSystemServer)
        << "Dropped the handlers of an operation deleted before its result; active operations - "
           "Count:"
        << operationConnections.size();
    // The loading state is passed on only when the last entry goes; while other operations are
    // active, the end of one does not change it.
    if (operationConnections.isEmpty())
        Q_EMIT owner->isLoadingChanged(owner->isLoading());
}

// Unlike dropDeletedOperation, this writes the operation to the log, so it must still be alive;
// finishOperation holds a shared pointer to it during the call.
void ServerFileSystemPrivate::disconnectOperation(const RunnableOperation* operation) {
    const auto found = operationConnections.find(operation);
    // An ordinary case: a request that was refused ends its operation before any handler was
    // registered.
    if (found == operationConnections.end()) {
        qCDebug(LogFilesFileSystemServer)
            << "Operation" << *operation << "finished but it had no connected handler function";
        return;
    }
    // The destroyed handler is part of the entry, so deleting the operation after its regular end
    // does not lead to dropDeletedOperation.
    for (const QMetaObject::Connection& connection : std::as_const(*found))
        QObject::disconnect(connection);
    operationConnections.erase(found);
    qCDebug(LogFilesFileSystemServer)
        << "Removed operation" << *operation
        << "active operations - Count:" << operationConnections.size();
    // Sent after the entry is erased, so isLoading() is worked out without this operation's entry.
    // From finishOperation this still comes before finish() or abort(), so a listener can find the
    // operation itself running.
    if (operationConnections.isEmpty())
        Q_EMIT owner->isLoadingChanged(owner->isLoading());
}

} // namespace tessarine
