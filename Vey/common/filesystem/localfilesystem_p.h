#pragma once
// The private part of the local file system: its folder watcher, the files it opened for
// transfers, and its role as the visitor that carries out local file operations.
#include "common/filesystem/operationvisitor.h"

#include <QtCore/QFile>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QSharedPointer>
#include <QtCore/QWeakPointer>

#include <functional>

class QFileSystemWatcher;

namespace tessarine {

class LocalFileSystem;
class TransferOperation;

class LocalFileSystemPrivate : public QObject, public OperationVisitor {
    Q_OBJECT
public:
    explicit LocalFileSystemPrivate(LocalFileSystem* owner);
    ~LocalFileSystemPrivate() override;

    bool visit(QSharedPointer<DirectoryTransferOperation> operation) override;
    bool visit(QSharedPointer<FileTransferOperation> operation) override;
    bool visit(QSharedPointer<ModifyOperation> operation) override;
    bool visit(QSharedPointer<RecursiveRemoveOperation> operation) override;

    bool initializeLocalTransfer(QSharedPointer<FileTransferOperation>& operation);
    bool initializeLocalTransfer(QSharedPointer<DirectoryTransferOperation>& operation);
    bool initializeModification(QSharedPointer<ModifyOperation>& operation);
    // Null, with a warning, when the file cannot be opened.
    QSharedPointer<QFile> openFile(QString path, QIODevice::OpenMode mode);
    bool initializeIncomingTransfer(QSharedPointer<FileTransferOperation>& operation);
    bool initializeOutgoingTransfer(QSharedPointer<FileTransferOperation>& operation);
    bool initializeOutgoingTransfer(QSharedPointer<DirectoryTransferOperation>& operation);
    // True once the copy is to stop; called between two files.
    using CopyCanceled = std::function<bool()>;
    // Sub-folders first, then files; stops at the first failure. Touches nothing of the file
    // system object: it runs on a thread of the pool.
    static bool copyDirectory(const QString& source, const QString& destination,
                              const CopyCanceled& canceled = {});
    void watchDirectory(const QString& path);

    LocalFileSystem* owner;
    // Files opened for transfers, by the path they were opened with.
    QMap<QString, QSharedPointer<QFile>> openedFiles;
    // Per download destination, the progress at which it was last reported changed.
    QMap<QString, double> reportedProgress;
    QFileSystemWatcher* watcher;

public Q_SLOTS:
    void onFileChanged(QString path);
    void onDirectoryChanged(QString path);

private Q_SLOTS:
    void doMove(QWeakPointer<FileTransferOperation> weakOperation);
    void doMove(QWeakPointer<DirectoryTransferOperation> weakOperation);
    void doCopy(QWeakPointer<FileTransferOperation> weakOperation);
    void doCopy(QWeakPointer<DirectoryTransferOperation> weakOperation);
    void doRemove(QWeakPointer<ModifyOperation> weakOperation);
    void doCreate(QWeakPointer<ModifyOperation> weakOperation);
    void doRename(QWeakPointer<ModifyOperation> weakOperation);

private:
    // A copy or a move of one file, as the operation's type says.
    void transferFile(TransferOperation& operation);
    void moveDirectory(TransferOperation& operation);
    void copyDirectoryTree(TransferOperation& operation);
    // Runs work on a thread of the pool and then done on this thread, unless the operation
    // has stopped (or gone) meanwhile.
    void runOffGuiThread(TransferOperation& operation,
                         std::function<bool(const CopyCanceled&)> work,
                         std::function<void(TransferOperation&, bool)> done);
    // fileChanged for a download's destination, with the size written so far.
    void reportDownloadGrowth(const QString& destination, qint64 size);
};

} // namespace tessarine
