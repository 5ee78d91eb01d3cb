/*
 * Turns a request for a copy, move, creation, removal or rename into the operation object that
 * describes it, without starting it. Except for creations, the item's type is first asked of its
 * file system, and that type together with whether the file system is local picks the class.
 * Whatever is made passes through created(), which logs it and returns it as the common pointer
 * type. An item that is neither file nor folder yields a null pointer and a warning, so callers
 * must check the result.
 */
#include "common/files/operationfactory.h"

#include "common/files/directorytransferoperation.h"
#include "common/files/filetransferoperation.h"
#include "common/files/logfilesoperations.h"
#include "common/files/modifyoperation.h"
#include "common/files/recursiveremoveoperation.h"
#include "common/filesystem/localfilesystem.h"

namespace tessarine {

namespace {
// The local disk is told apart by its class: there is one local file system per process.
bool isLocal(const FileSystem* fileSystem) {
    return qobject_cast<const LocalFileSystem*>(fileSystem) != nullptr;
}

// A target without a file system counts as Unknown, so the requests that check the type end in
// their warning and a null result.
FileSystem::ItemType typeOf(const FileSystemTarget& target) {
    return target.fileSystem ? target.fileSystem->getType(target.fullPath) : FileSystem::Unknown;
}

QString nameOf(const FileSystemTarget& target) {
    return target.fileSystem ? target.fileSystem->fileSystemName() : QString();
}

// The operation must already be owned by a shared pointer, as create() guarantees; otherwise
// sharedFromThis() would be null and the log line would dereference it.
template <typename Operation>
OperationPtr created(QSharedPointer<Operation> operation) {
    const OperationPtr result = operation->sharedFromThis();
    qCDebug(LogFilesOperations) << "Created operation" << *result;
    return result;
}
} // namespace

OperationFactory::OperationFactory(QObject* parent) : QObject(parent) {}

static OperationPtr createTransfer(OperationFactory* factory, const FileSystemTarget& from,
                                   const FileSystemTarget& to,
                                   TransferOperation::TransferType type) {
    // Only the source decides the type; the destination is not asked, as nothing needs to exist
    // there yet.
    const FileSystem::ItemType itemType = typeOf(from);
    // A file takes one operation wherever it goes. A folder does so only when both ends are the
    // same local file system; a folder going from the local disk to another file system falls
    // through to the directory operation, which is given the factory as well.
    if (itemType == FileSystem::File ||
        (itemType == FileSystem::Directory && from.fileSystem == to.fileSystem &&
         isLocal(from.fileSystem)))
        return created(QSharedPointer<FileTransferOperation>::create(from, to, type));
    if (itemType == FileSystem::Directory)
        return created(QSharedPointer<DirectoryTransferOperation>::create(from, to, type, factory));
    if (type == TransferOperation::Copy)
        qCWarning(LogFilesOperations)
            << "Unable to create copy operation for unknown file type" << itemType << "in"
            << nameOf(from) << "target" << from.fullPath;
    else
        qCWarning(LogFilesOperations) << "Unable to create move operation for unknown"
                                      << nameOf(from) << "target" << from.fullPath;
    return {};
}

OperationPtr OperationFactory::createCopyOperation(FileSystemTarget from, FileSystemTarget to) {
    return createTransfer(this, from, to, TransferOperation::Copy);
}

OperationPtr OperationFactory::createMoveOperation(FileSystemTarget from, FileSystemTarget to) {
    return createTransfer(this, from, to, TransferOperation::Move);
}

// Neither creation asks for the item's type: the item is not expected to exist, so the Unknown
// check of the other requests would refuse it.
OperationPtr OperationFactory::createFileCreationOperation(FileSystemTarget target) {
    return created(QSharedPointer<ModifyOperation>::create(target, ModifyOperation::Create,
                                                           ModifyOperation::File));
}

OperationPtr OperationFactory::createDirectoryCreationOperation(FileSystemTarget target) {
    return created(QSharedPointer<ModifyOperation>::create(target, ModifyOperation::Create,
                                                           ModifyOperation::Directory));
}

OperationPtr OperationFactory::createRemoveOperation(FileSystemTarget target) {
    const FileSystem::ItemType itemType = typeOf(target);
    // Must come before the next test, which accepts folders too: a folder that is not local has to
    // be caught here, while a local one goes on to a single ModifyOperation.
    if (itemType == FileSystem::Directory && !isLocal(target.fileSystem))
        return created(QSharedPointer<RecursiveRemoveOperation>::create(target, this));
    if (itemType == FileSystem::File || itemType == FileSystem::Directory)
        return created(QSharedPointer<ModifyOperation>::create(
            target, ModifyOperation::Remove,
            itemType == FileSystem::File ? ModifyOperation::File : ModifyOperation::Directory));
    qCWarning(LogFilesOperations) << "Unable to create remove operation for unknown"
                                  << nameOf(target) << "target" << target.fullPath;
    return {};
}

// A folder is renamed by one operation on every file system, so unlike removal there is no local
// case. Passing the name picks the ModifyOperation constructor that sets the kind to Rename.
OperationPtr OperationFactory::createRenameOperation(FileSystemTarget target, QString newName) {
    const FileSystem::ItemType itemType = typeOf(target);
    if (itemType == FileSystem::File || itemType == FileSystem::Directory)
        return created(QSharedPointer<ModifyOperation>::create(
            target, newName,
            itemType == FileSystem::File ? ModifyOperation::File : ModifyOperation::Directory));
    qCWarning(LogFilesOperations) << "Unable to create rename operation for unknown"
                                  << nameOf(target) << "target" << target.fullPath
                                  << "with new name" << newName;
    return {};
}

} // namespace tessarine

#include "moc_operationfactory.cpp"
