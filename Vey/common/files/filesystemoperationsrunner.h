#pragma once
// The one implementation of the operations queue: it builds every operation with its factory,
// keeps it listed for the rest of its life, and starts the operations one at a time, oldest
// first, once the one before has finished and the next one's file systems are ready (checked
// every second and whenever an operation ends). An aborted copy or move is reported to the
// operator as an error notification.
#include "common/files/filesystemoperations.h"

namespace tessarine {

class AbstractOperationFactory;
class FileSystemOperationsRunnerPrivate;

class VEY_EXPORT FileSystemOperationsRunner : public FileSystemOperations {
    Q_OBJECT
public:
    // The factory is not owned and must outlive the runner.
    explicit FileSystemOperationsRunner(AbstractOperationFactory* factory,
                                        QObject* parent = nullptr);
    ~FileSystemOperationsRunner() override;

    OperationPtrList allOperations() const override;
    OperationPtrList activeOperations() const override;
    OperationPtrList pendingOperations() const override;
    OperationPtrList finishedOperations() const override;
    OperationPtrList findOperations(const FileSystem* fileSystem) const override;
    OperationPtrList findOperations(const FileSystem* fileSystem, QString path) const override;
    OperationPtrList findOperations(QString host) const override;

    OperationPtr rename(FileSystem* source, QString path, QString newName) override;
    OperationPtr remove(FileSystem* source, QString path) override;
    OperationPtr createDirectory(FileSystem* source, QString path) override;
    OperationPtr createFile(FileSystem* source, QString path) override;
    OperationPtr move(FileSystem* fromFileSystem, QString fromPath, FileSystem* toFileSystem,
                      QString toPath) override;
    OperationPtr copy(FileSystem* fromFileSystem, QString fromPath, FileSystem* toFileSystem,
                      QString toPath) override;

public Q_SLOTS:
    // Runs a listed, unfinished, not running operation at once, beside the queue's own.
    bool startOperation(tessarine::OperationPtr operation);
    // Aborts a listed running operation.
    bool stopOperation(tessarine::OperationPtr operation);
    void abortAllOperations();
    // Pending operations of the file system first, then the running ones.
    void abortOperations(const tessarine::FileSystem* fileSystem);

private:
    friend class FileSystemOperationsRunnerPrivate;
    FileSystemOperationsRunnerPrivate* d;
};

} // namespace tessarine
