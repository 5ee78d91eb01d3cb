#pragma once
// The removal of a folder with everything below it on a file system other than the local disk:
// the folder's entries are listed and removed one by one, and the file system that accepted
// the operation removes the emptied folder itself once told the content is gone.
#include "common/files/modifyoperation.h"

namespace tessarine {

class AbstractOperationFactory;

class VEY_EXPORT RecursiveRemoveOperation : public ModifyOperation {
    Q_OBJECT
public:
    // The factory builds the sub-operations and must outlive the operation. The operation
    // takes no QObject parent.
    RecursiveRemoveOperation(FileSystemTarget target, AbstractOperationFactory* factory);
    ~RecursiveRemoveOperation() override;

    // "<class, target: FS -> "path", state: ..., errors: N>".
    void print(QDebug& debug) const override;
    bool accept(OperationVisitor* visitor) override;

    AbstractOperationFactory* factory() const;

Q_SIGNALS:
    void directoryListingFinished();
    // The entries below the folder are removed (true) or their removal failed (false).
    void contentIsRemoved(bool succeeded);

private:
    AbstractOperationFactory* factory_;
};

} // namespace tessarine
