#pragma once
// Turns one operation on a whole folder into operations on its entries: starts its creator's
// lister, asks the creator for the paths and one sub-operation per path, and runs them one at
// a time, each as soon as the one before has stopped and its file systems are ready (a 50 ms
// tick checks on the waits), stopping at the first that fails, with a progress weighted by the
// files' sizes.
#include "common/files/operationerror.h"
#include "common/files/recursivedirectorylister.h"
#include "common/files/runnableoperation.h"

#include <QtCore/QSharedPointer>
#include <QtCore/QWeakPointer>

namespace tessarine {

struct FileSystemPath {
    QString path;
    FileSystem::ItemType type = FileSystem::Unknown;
    qint64 size = 0;
};

class SubOperationCreator {
public:
    // A new, not yet started operation for one listed path; null when none can be made, which
    // fails the runner.
    virtual QSharedPointer<RunnableOperation> createSubOperation(const FileSystemPath& path) = 0;
    virtual RecursiveDirectoryLister* directoryLister() const = 0;
    virtual QList<FileSystemPath> getPathList(RecursiveDirectoryLister::DirectoryItem& item) = 0;

protected:
    ~SubOperationCreator() = default;
};

class VEY_EXPORT RecursiveOperationRunner : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged FINAL)
    Q_PROPERTY(RunnerState state READ state NOTIFY stateChanged FINAL)
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged FINAL)
    Q_PROPERTY(QList<QWeakPointer<tessarine::RunnableOperation>> operations READ operations NOTIFY
                   operationsChanged FINAL)
public:
    enum RunnerState { Idle = 0, Listing = 1, RunningOperations = 2, Failed = 3, Finished = 4 };
    Q_ENUM(RunnerState)

    struct RunningEntry {
        FileSystemPath path;
        QSharedPointer<RunnableOperation> operation;
    };

    explicit RecursiveOperationRunner(SubOperationCreator* creator, QObject* parent = nullptr);
    ~RecursiveOperationRunner() override;

    RunnerState state() const;
    double progress() const;
    bool isRunning() const;
    bool hasErrors() const;
    QList<OperationError> errors() const;
    QList<QWeakPointer<RunnableOperation>> operations() const;
    // The part of the files' bytes done now (the entries finished and the running one's own
    // part), not held back as progress() is between its updates.
    double measuredProgress() const;

    // How long the next sub-operation may wait for a file system that is not ready (or
    // loading) before the runner fails; a dead server must not hang the queue for ever.
    void setNotReadyPatience(int milliseconds);

public Q_SLOTS:
    void start();
    void stop();

Q_SIGNALS:
    void isRunningChanged();
    void operationsChanged();
    void progressChanged();
    void stateChanged();

private Q_SLOTS:
    void handleDirectoryListerHasFinishedChanged();
    void runNextOperation();
    void updateProgress();
    void finishRunner(bool succeeded);
    void scheduleNextOperation();

private:
    void setState(RunnerState state);
    void addError(const QString& message);

    SubOperationCreator* creator_;
    RunnerState state_ = Idle;
    double progress_ = 0.0;
    QPointer<RecursiveDirectoryLister> lister_;
    QTimer* runTimer_;
    QSharedPointer<RunningEntry> currentEntry_;
    QList<QSharedPointer<RunningEntry>> pendingEntries_;
    QList<QSharedPointer<RunningEntry>> finishedEntries_;
    QList<OperationError> errors_;
    // File systems whose news the runner follows while an entry waits for them.
    QList<QPointer<FileSystem>> waitedFileSystems_;
    bool nextOperationScheduled_ = false;
    int notReadyPatienceMs_;
    QElapsedTimer notReadySince_;
};

VEY_EXPORT QDebug operator<<(QDebug debug, const RecursiveOperationRunner& runner);

} // namespace tessarine
