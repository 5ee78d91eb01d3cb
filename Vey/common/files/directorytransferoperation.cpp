#include "common/files/directorytransferoperation.h"

#include "common/filesystem/filesystem.h"
#include "common/filesystem/operationvisitor.h"

namespace tessarine {

DirectoryTransferOperation::DirectoryTransferOperation(FileSystemTarget from, FileSystemTarget to,
                                                       TransferOperation::TransferType transferType,
                                                       AbstractOperationFactory* factory,
                                                       QObject* parent)
    : TransferOperation(std::move(from), std::move(to), transferType, parent), factory_(factory) {}

DirectoryTransferOperation::~DirectoryTransferOperation() = default;

void DirectoryTransferOperation::print(QDebug& debug) const {
    QDebugStateSaver saver(debug);
    debug.nospace() << "<" << metaObject()->className();
    printTransfer(debug);
    debug << ", state: " << state() << ", errors: " << errors().size() << ">";
}

bool DirectoryTransferOperation::accept(OperationVisitor* visitor) {
    QSharedPointer<DirectoryTransferOperation> self =
        sharedFromThis().objectCast<DirectoryTransferOperation>();
    return self && visitor->visit(self);
}

AbstractOperationFactory* DirectoryTransferOperation::factory() const { return factory_; }

} // namespace tessarine

#include "moc_directorytransferoperation.cpp"
