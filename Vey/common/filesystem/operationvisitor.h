#pragma once
// How a file system takes part in a file operation: each visit prepares the file system's side
// (usually by connecting to the operation's signals) and answers false when it cannot take
// part. Nothing is ever deleted through this interface.
#include <QtCore/QSharedPointer>

namespace tessarine {

class DirectoryTransferOperation;
class FileTransferOperation;
class ModifyOperation;
class RecursiveRemoveOperation;

class OperationVisitor {
public:
    virtual bool visit(QSharedPointer<DirectoryTransferOperation> operation) = 0;
    virtual bool visit(QSharedPointer<FileTransferOperation> operation) = 0;
    virtual bool visit(QSharedPointer<ModifyOperation> operation) = 0;
    virtual bool visit(QSharedPointer<RecursiveRemoveOperation> operation) = 0;

protected:
    ~OperationVisitor() = default;
};

} // namespace tessarine
