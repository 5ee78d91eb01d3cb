#pragma once
// The runner's queue state and the slots that follow its operations.
#include "common/files/baseoperation.h"

#include <QtCore/QObject>
#include <QtCore/QTimer>

namespace tessarine {

class AbstractOperationFactory;
class FileSystemOperations;
class RunnableOperation;
class TransferOperation;

class FileSystemOperationsRunnerPrivate : public QObject {
    Q_OBJECT
public:
    FileSystemOperationsRunnerPrivate(FileSystemOperations* q, AbstractOperationFactory* factory);
    ~FileSystemOperationsRunnerPrivate() override;

    // Lists the new operation and announces it; null stays null.
    OperationPtr queued(OperationPtr operation);
    void showNotificationForFailedOperation(const TransferOperation& operation) const;

    FileSystemOperations* q;
    AbstractOperationFactory* factory;
    OperationPtrList operations;
    OperationPtr activeOperation;
    QTimer runTimer;

public Q_SLOTS:
    void runNextOperation();

public Q_SLOTS:
    void onOperationFinished();
    void onOperationFailed();
    // Renames, removals and creations carry no notification, but their abort moves them to the
    // finished list all the same, which is announced.
    void onOperationAborted();
    void observeFailures(const tessarine::RunnableOperation* operation);
    void observeAborts(const tessarine::RunnableOperation* operation);

private:
    void announceAbortedUnlessActive(const QObject* operation);
};

} // namespace tessarine
