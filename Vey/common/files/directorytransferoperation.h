#pragma once
// The copy or move of a whole folder tree between file systems: the source tree is listed and
// one file transfer (or folder creation) runs per listed path. The source folder lands under
// its own name inside the destination.
#include "common/files/recursiveoperationrunner.h"
#include "common/files/transferoperation.h"

#include <QtCore/QSet>

namespace tessarine {

class AbstractOperationFactory;

class VEY_EXPORT DirectoryTransferOperation : public TransferOperation, public SubOperationCreator {
    Q_OBJECT
public:
    // The factory builds the sub-operations and must outlive the operation.
    DirectoryTransferOperation(FileSystemTarget from, FileSystemTarget to,
                               TransferOperation::TransferType transferType,
                               AbstractOperationFactory* factory, QObject* parent = nullptr);
    ~DirectoryTransferOperation() override;

    void print(QDebug& debug) const override;
    // The runner's errors, then the operation's own.
    QList<OperationError> errors() const override;
    bool setRunning(bool running) override;
    bool accept(OperationVisitor* visitor) override;

    // Every folder before its content, depth first; sets the total size.
    QList<FileSystemPath> getPathList(RecursiveDirectoryLister::DirectoryItem& root) override;
    // Null for an entry whose name would lead outside the destination.
    QSharedPointer<RunnableOperation> createSubOperation(const FileSystemPath& path) override;
    RecursiveDirectoryLister* directoryLister() const override;

    AbstractOperationFactory* factory() const;

public Q_SLOTS:
    void abort() override;

Q_SIGNALS:
    // The listing of the source tree has ended, with or without success.
    void directoryListingFinished();

private Q_SLOTS:
    void updateProgress();
    void handleDirectoryListingHasFinishedChanged();
    void handleOperationRunnerStateChanged();
    void handleTransferOperationTransferredBytesChanged(size_t bytes);
    void updateTransferredByteCount();

private:
    bool removeEmptiedLocalSource();
    void appendPaths(QList<FileSystemPath>& paths, const QString& base,
                     const RecursiveDirectoryLister::DirectoryItem& item);

    AbstractOperationFactory* factory_;
    RecursiveDirectoryLister* lister_;
    RecursiveOperationRunner* runner_;
    QMap<QString, quint64> byteCounts_;
    // Listed entries whose names were refused (they would lead outside the destination).
    QSet<QString> refusedPaths_;
    // A move across file systems removes the emptied source folders after every file moved:
    // the listed folders, in list order, and how many entries precede their removals.
    QStringList sourceDirectories_;
    qsizetype removalsFrom_ = -1;
    qsizetype createdCount_ = 0;
};

} // namespace tessarine
