#pragma once
// The one maker of file operations. Which operation serves a request depends on the item's
// type on its file system and on whether the local disk is involved: there one operation
// covers a whole folder; elsewhere a folder operation runs one sub-operation per entry.
#include "common/files/abstractoperationfactory.h"

#include <QtCore/QObject>

namespace tessarine {

class VEY_EXPORT OperationFactory : public QObject, public AbstractOperationFactory {
    Q_OBJECT
public:
    explicit OperationFactory(QObject* parent = nullptr);

    // Null, with a warning, for an item of unknown type.
    OperationPtr createCopyOperation(FileSystemTarget from, FileSystemTarget to) override;
    OperationPtr createMoveOperation(FileSystemTarget from, FileSystemTarget to) override;
    OperationPtr createFileCreationOperation(FileSystemTarget target) override;
    OperationPtr createDirectoryCreationOperation(FileSystemTarget target) override;
    OperationPtr createRemoveOperation(FileSystemTarget target) override;
    OperationPtr createRenameOperation(FileSystemTarget target, QString newName) override;
};

} // namespace tessarine
