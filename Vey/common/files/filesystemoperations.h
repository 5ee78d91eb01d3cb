#pragma once
// The process-wide queue of file operations as the user interface sees it: every copy, move,
// rename, removal and creation is asked for here, and the four lists follow the operations'
// states.
#include "common/files/baseoperation.h"

#include <QtCore/QObject>

namespace tessarine {

class FileSystem;

class VEY_EXPORT FileSystemOperations : public QObject {
    Q_OBJECT
    Q_PROPERTY(tessarine::OperationPtrList allOperations READ allOperations NOTIFY
                   allOperationsChanged FINAL)
    Q_PROPERTY(tessarine::OperationPtrList activeOperations READ activeOperations NOTIFY
                   activeOperationsChanged FINAL)
    Q_PROPERTY(tessarine::OperationPtrList pendingOperations READ pendingOperations NOTIFY
                   pendingOperationsChanged FINAL)
    Q_PROPERTY(tessarine::OperationPtrList finishedOperations READ finishedOperations NOTIFY
                   finishedOperationsChanged FINAL)
public:
    using QObject::QObject;

    virtual OperationPtrList allOperations() const = 0;
    virtual OperationPtrList activeOperations() const = 0;
    // Not started yet, or stopping.
    virtual OperationPtrList pendingOperations() const = 0;
    // Failed or passed.
    virtual OperationPtrList finishedOperations() const = 0;
    // Operations with a target on the file system (and at that exact path).
    virtual OperationPtrList findOperations(const FileSystem* fileSystem) const = 0;
    virtual OperationPtrList findOperations(const FileSystem* fileSystem, QString path) const = 0;
    // Operations with a target on a server file system of that host.
    Q_INVOKABLE virtual tessarine::OperationPtrList findOperations(QString host) const = 0;

    // Each queues a new operation and returns it; null when the request is skipped or refused.
    Q_INVOKABLE virtual tessarine::OperationPtr rename(tessarine::FileSystem* source, QString path,
                                                       QString newName) = 0;
    Q_INVOKABLE virtual tessarine::OperationPtr remove(tessarine::FileSystem* source,
                                                       QString path) = 0;
    Q_INVOKABLE virtual tessarine::OperationPtr createDirectory(tessarine::FileSystem* source,
                                                                QString path) = 0;
    Q_INVOKABLE virtual tessarine::OperationPtr createFile(tessarine::FileSystem* source,
                                                           QString path) = 0;
    Q_INVOKABLE virtual tessarine::OperationPtr move(tessarine::FileSystem* fromFileSystem,
                                                     QString fromPath,
                                                     tessarine::FileSystem* toFileSystem,
                                                     QString toPath) = 0;
    Q_INVOKABLE virtual tessarine::OperationPtr copy(tessarine::FileSystem* fromFileSystem,
                                                     QString fromPath,
                                                     tessarine::FileSystem* toFileSystem,
                                                     QString toPath) = 0;

Q_SIGNALS:
    void allOperationsChanged();
    void activeOperationsChanged();
    void pendingOperationsChanged();
    void finishedOperationsChanged();
};

} // namespace tessarine
