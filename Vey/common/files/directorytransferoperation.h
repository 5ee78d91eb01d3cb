#pragma once
// The copy or move of a whole folder tree between file systems: the source tree is listed and
// one file transfer (or folder creation) runs per listed path. The source folder lands under
// its own name inside the destination.
#include "common/files/transferoperation.h"

namespace tessarine {

class AbstractOperationFactory;

class VEY_EXPORT DirectoryTransferOperation : public TransferOperation {
    Q_OBJECT
public:
    // The factory builds the sub-operations and must outlive the operation.
    DirectoryTransferOperation(FileSystemTarget from, FileSystemTarget to,
                               TransferOperation::TransferType transferType,
                               AbstractOperationFactory* factory, QObject* parent = nullptr);
    ~DirectoryTransferOperation() override;

    void print(QDebug& debug) const override;
    bool accept(OperationVisitor* visitor) override;

    AbstractOperationFactory* factory() const;

Q_SIGNALS:
    // The listing of the source tree has ended, with or without success.
    void directoryListingFinished();

private:
    AbstractOperationFactory* factory_;
};

} // namespace tessarine
