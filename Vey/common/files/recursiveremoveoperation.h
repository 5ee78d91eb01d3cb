#pragma once
// The removal of a folder with everything below it on a file system other than the local disk:
// the folder's entries are listed and removed one by one, and the file system that accepted
// the operation removes the emptied folder itself once told the content is gone.
#include "common/files/modifyoperation.h"
#include "common/files/recursiveoperationrunner.h"

namespace tessarine {

class AbstractOperationFactory;

// Appends the entries of one listed folder level (item) below base: files as they are, folders
// with a final "/", none descended into.
VEY_EXPORT void parseDirectoryPaths(QList<FileSystemPath>& paths, const QString& base,
                                    const RecursiveDirectoryLister::DirectoryItem& item);

class VEY_EXPORT RecursiveRemoveOperation : public ModifyOperation, public SubOperationCreator {
    Q_OBJECT
public:
    // The factory builds the sub-operations and must outlive the operation. The operation
    // takes no QObject parent.
    RecursiveRemoveOperation(FileSystemTarget target, AbstractOperationFactory* factory);
    ~RecursiveRemoveOperation() override;

    // "<class, target: FS -> "path", state: ..., errors: N>".
    void print(QDebug& debug) const override;
    bool setRunning(bool running) override;
    bool accept(OperationVisitor* visitor) override;

    QSharedPointer<RunnableOperation> createSubOperation(const FileSystemPath& path) override;
    RecursiveDirectoryLister* directoryLister() const override;
    QList<FileSystemPath> getPathList(RecursiveDirectoryLister::DirectoryItem& root) override;

    AbstractOperationFactory* factory() const;

Q_SIGNALS:
    void directoryListingFinished();
    // The entries below the folder are removed (true) or their removal failed (false).
    void contentIsRemoved(bool succeeded);

private Q_SLOTS:
    void handleDirectoryListingHasFinishedChanged();
    void handleOperationRunnerStateChanged();
    void updateProgress();

private:
    AbstractOperationFactory* factory_;
    RecursiveDirectoryLister* lister_;
    RecursiveOperationRunner* runner_;
};

} // namespace tessarine
