/*
 * Passes an operations queue on to QML. The setter stores the queue and ties its four list signals
 * to the signals of the same name here, so a change in the queue makes QML read the matching list
 * again. Each read asks the queue for its present list and converts it to plain pointers; nothing
 * is cached.
 */
#include "common/files/qmlfilesystemoperations.h"

#include "common/files/filesystemoperations.h"

namespace tessarine {

namespace {

// The result keeps no operation alive: its pointers are good only while something else, such as
// the queue, holds the operations.
QList<const BaseOperation*> plainOperationPointers(const OperationPtrList& operations) {
    QList<const BaseOperation*> result;
    result.reserve(operations.size());
    for (const OperationPtr& operation : operations)
        result.append(operation.data());
    return result;
}

} // namespace

QmlFileSystemOperations::QmlFileSystemOperations(FileSystemOperations* operations, QObject* parent)
    : QObject(parent) {
    // Going through the setter also connects the list signals, which storing the pointer alone
    // would not do.
    if (operations)
        setOperationsProvider(operations);
}

FileSystemOperations* QmlFileSystemOperations::operationsProvider() const { return operations_; }

// Setting the same provider again does nothing, which also prevents doubled signal connections.
// Null is accepted and detaches the wrapper.
void QmlFileSystemOperations::setOperationsProvider(FileSystemOperations* operations) {
    if (operations == operations_)
        return;
    // Without this, changes in the old queue would still be announced as changes of the new one.
    if (operations_)
        disconnect(operations_, nullptr, this, nullptr);
    if (operations) {
        connect(operations, &FileSystemOperations::allOperationsChanged, this,
                &QmlFileSystemOperations::allOperationsChanged);
        connect(operations, &FileSystemOperations::activeOperationsChanged, this,
                &QmlFileSystemOperations::activeOperationsChanged);
        connect(operations, &FileSystemOperations::pendingOperationsChanged, this,
                &QmlFileSystemOperations::pendingOperationsChanged);
        connect(operations, &FileSystemOperations::finishedOperationsChanged, this,
                &QmlFileSystemOperations::finishedOperationsChanged);
    }
    operations_ = operations;
    Q_EMIT operationsProviderChanged();
}

// Like the three getters below, gives an empty list when no provider is set or it has been
// destroyed.
QList<const BaseOperation*> QmlFileSystemOperations::allOperations() const {
    return operations_ ? plainOperationPointers(operations_->allOperations())
                       : QList<const BaseOperation*>();
}

QList<const BaseOperation*> QmlFileSystemOperations::activeOperations() const {
    return operations_ ? plainOperationPointers(operations_->activeOperations())
                       : QList<const BaseOperation*>();
}

QList<const BaseOperation*> QmlFileSystemOperations::pendingOperations() const {
    return operations_ ? plainOperationPointers(operations_->pendingOperations())
                       : QList<const BaseOperation*>();
}

QList<const BaseOperation*> QmlFileSystemOperations::finishedOperations() const {
    return operations_ ? plainOperationPointers(operations_->finishedOperations())
                       : QList<const BaseOperation*>();
}

} // namespace tessarine

#include "moc_qmlfilesystemoperations.cpp"
