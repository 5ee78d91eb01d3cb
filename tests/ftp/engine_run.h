/*
 * Drives a QFtp through its signals and keeps what they carried, so that a test can issue a
 * command, wait for its id and then look at the results. Records pile up across commands until the
 * test clears them.
 */
#pragma once
// Test helper: one FTP engine on the test's thread, with what it reported: finished commands,
// listing entries, progress, states and errors.
#include "common/ftp/qftp.h"

#include "files/wait_until.h"

#include <QtCore/QIODevice>
#include <QtCore/QMap>

namespace tessarine::test {

struct EngineRun {
    // The lambdas hold this object's address, so it must stay where it was made.
    EngineRun() {
        QObject::connect(&ftp, &QFtp::commandFinished, [this](int id, bool error) {
            finished.insert(id, error);
            // Kept per command, since errorString() on the engine may change with a later one.
            errors.insert(id, ftp.errorString());
        });
        QObject::connect(&ftp, &QFtp::listInfo,
                         [this](const QUrlInfo& info) { entries.append(info); });
        QObject::connect(&ftp, &QFtp::dataTransferProgress, [this](qint64 done, qint64 total) {
            lastDone = done;
            lastTotal = total;
            if (onProgress)
                onProgress(done, total);
        });
        QObject::connect(&ftp, &QFtp::stateChanged, [this](int state) { states.append(state); });
    }

    // Waits for the command's end; true when it ended without error.
    bool await(int id) {
        if (!waitUntil([&] { return finished.contains(id); }))
            return false;
        return !finished.value(id);
    }
    // A command that never ended is not a failure here: it gives false, as success does.
    bool awaitFailure(int id) {
        return waitUntil([&] { return finished.contains(id); }) && finished.value(id);
    }
    bool logIn(uint16_t port, const QString& user = "lorbanet",
               const QString& password = "galvorin", const QString& host = "127.0.0.1") {
        // Connecting is not awaited by itself; only the login's end is.
        ftp.connectToHost(host, port);
        return await(ftp.login(user, password));
    }
    QStringList names() const {
        QStringList result;
        for (const QUrlInfo& entry : entries)
            result << entry.name();
        return result;
    }

    QFtp ftp;
    // By command id, true for an error. A missing id means the command has not ended.
    QMap<int, bool> finished;
    QMap<int, QString> errors;
    QList<QUrlInfo> entries;
    QList<int> states;
    qint64 lastDone = 0;
    qint64 lastTotal = 0;
    std::function<void(qint64, qint64)> onProgress;
};

} // namespace tessarine::test
