#pragma once
// The common face of every file operation: running, finished, its endpoints, progress and
// times. Operations live in QSharedPointers from their creation on.
#include "common/files/filesystemtarget.h"
#include "common/vey_export.h"

#include <QtCore/QDateTime>
#include <QtCore/QDebug>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSharedPointer>

namespace tessarine {

class VEY_EXPORT BaseOperation : public QObject, public QEnableSharedFromThis<BaseOperation> {
    Q_OBJECT
    Q_PROPERTY(double progress READ progress NOTIFY progressChanged FINAL)
public:
    explicit BaseOperation(QObject* parent = nullptr);
    ~BaseOperation() override;

    // "<class name, running: true>".
    virtual void print(QDebug& debug) const;
    Q_INVOKABLE virtual bool isRunning() const = 0;
    Q_INVOKABLE virtual bool hasFinished() const = 0;
    // A transfer's source, then its destination; a modification's one target.
    Q_INVOKABLE virtual QList<tessarine::FileSystemTarget> targets() const = 0;
    // A fraction from 0 to 1.
    virtual double progress() const = 0;
    virtual QDateTime startTime() const = 0;
    virtual QDateTime stopTime() const = 0;

Q_SIGNALS:
    void operationStarted();
    // After success or failure.
    void operationStopped();
    void progressChanged(double from, double to);
};

using OperationPtr = QSharedPointer<BaseOperation>;
using OperationPtrList = QList<OperationPtr>;

VEY_EXPORT QDebug operator<<(QDebug debug, const BaseOperation& operation);

} // namespace tessarine

Q_DECLARE_METATYPE(tessarine::OperationPtr)
Q_DECLARE_METATYPE(tessarine::OperationPtrList)
