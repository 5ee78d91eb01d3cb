/*
 * Turns an operation's signals into strings that a test can compare as one list. The constructor
 * makes the connections, the handlers append to a shared list, and take() hands that list over and
 * leaves it empty, so a run can be checked phase by phase.
 */
#pragma once
// Test helper: the signals of one operation, by name, in the order they came.
#include "common/files/runnableoperation.h"

#include <QtCore/QStringList>

namespace tessarine::test {

class OperationSignalRecorder {
public:
    // Signals sent before this point are missed. The handlers write through this object and stay
    // connected as long as the operation lives, so the recorder must stay in place while the
    // operation can still emit.
    explicit OperationSignalRecorder(RunnableOperation* operation) {
        const auto note = [this](const char* name) {
            return [this, name] {
                signals_ << QString::fromUtf8(name);
            };
        };
        QObject::connect(operation, &BaseOperation::operationStarted, operation, note("started"));
        QObject::connect(operation, &BaseOperation::operationStopped, operation, note("stopped"));
        QObject::connect(operation, &RunnableOperation::operationAborted, operation,
                         note("aborted"));
        QObject::connect(operation, &RunnableOperation::operationFailed, operation, note("failed"));
        QObject::connect(operation, &RunnableOperation::operationSucceeded, operation,
                         note("succeeded"));
        QObject::connect(operation, &RunnableOperation::errorsChanged, operation, note("errors"));
        QObject::connect(operation, &RunnableOperation::targetIsReady, operation,
                         [this](const FileSystemTarget& target, bool succeeded) {
                             // One arg() call fills both places, so a path containing "%2" stays
                             // intact: "/a.mov" gives "ready /a.mov ok".
                             signals_
                                 << QStringLiteral("ready %1 %2")
                                        .arg(target.fullPath, succeeded ? QStringLiteral("ok")
                                                                        : QStringLiteral("failed"));
                         });
    }

    // The names so far; taking them starts a new record.
    QStringList take() { return std::exchange(signals_, {}); }

private:
    QStringList signals_;
};

} // namespace tessarine::test
