#pragma once
// An operation with a state machine (NotStarted, Running, Stopping, Failed, Passed), errors
// and the record of which endpoints their file systems have reported done. It never touches
// files: run() hands it to the operation visitor of each endpoint's file system, and the file
// systems drive it to its end with setReady, finish and abort.
#include "common/files/baseoperation.h"
#include "common/files/operationerror.h"

#include <QtCore/QMap>

namespace tessarine {

class OperationVisitor;

class VEY_EXPORT RunnableOperation : public BaseOperation {
    Q_OBJECT
    Q_PROPERTY(QList<tessarine::OperationError> errors READ errors NOTIFY errorsChanged FINAL)
public:
    enum OperationState { NotStarted = 0, Running = 1, Stopping = 2, Failed = 3, Passed = 4 };
    Q_ENUM(OperationState)

    explicit RunnableOperation(QObject* parent = nullptr);

    // "<class name, state: Running, errors: 0>".
    void print(QDebug& debug) const override;
    bool isRunning() const override;
    bool hasFinished() const override;
    double progress() const override;
    QDateTime startTime() const override;
    QDateTime stopTime() const override;

    virtual void setProgress(double progress);
    virtual QList<OperationError> errors() const;
    virtual void addError(const OperationError& error);

public Q_SLOTS:
    // Offers the operation to the visitors and enters Running when one took it and none
    // refused; fails it otherwise.
    virtual void run();
    virtual void abort();
    virtual void finish();

public:
    virtual bool setRunning(bool running);
    virtual bool accept(OperationVisitor* visitor) = 0;

    OperationState state() const;
    // Records that one endpoint is done; false for a foreign or an already reported endpoint.
    bool setReady(FileSystemTarget target, bool succeeded);
    bool isReady(FileSystemTarget target, bool* succeeded) const;
    // True once every endpoint has reported; then allSucceeded receives whether all succeeded.
    bool isReady(bool* allSucceeded = nullptr) const;
    // False when a visitor refused, or when no file system's visitor was there to take it.
    bool acceptAllVisitor();

Q_SIGNALS:
    void operationFailed();
    void operationSucceeded();
    // Sent by abort() while the operation is still in its previous state.
    void operationAborted();
    void targetIsReady(tessarine::FileSystemTarget target, bool isSuccessful);
    void errorsChanged();

protected:
    void setState(OperationState state);

private:
    OperationState state_ = NotStarted;
    double progress_ = 0.0;
    QMap<FileSystemTarget, bool> readyTargets_;
    QList<OperationError> errors_;
    QDateTime startTime_;
    QDateTime stopTime_;
};

// "Not-started", "Running", "Stopping", "Failed", "Passed"; "?" for any other value.
VEY_EXPORT const char* operationStateName(RunnableOperation::OperationState state);

} // namespace tessarine
