#pragma once
// Makes the operations of the engine; each answer is null when no operation can be made.
#include "common/files/baseoperation.h"
#include "common/files/filesystemtarget.h"

namespace tessarine {

class AbstractOperationFactory {
public:
    virtual OperationPtr createCopyOperation(FileSystemTarget from, FileSystemTarget to) = 0;
    virtual OperationPtr createMoveOperation(FileSystemTarget from, FileSystemTarget to) = 0;
    virtual OperationPtr createFileCreationOperation(FileSystemTarget target) = 0;
    virtual OperationPtr createDirectoryCreationOperation(FileSystemTarget target) = 0;
    virtual OperationPtr createRemoveOperation(FileSystemTarget target) = 0;
    virtual OperationPtr createRenameOperation(FileSystemTarget target, QString newName) = 0;

protected:
    ~AbstractOperationFactory() = default;
};

} // namespace tessarine
