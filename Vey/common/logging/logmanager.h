#pragma once
// The framework's logging: installs itself as the Qt message handler and routes every
// message by its category to a log file of the current run, the standard output and Qt's
// default output. One folder of log files per run, the oldest trimmed to a size bound.
#include "common/vey_export.h"

#include <QtCore/QString>
#include <QtCore/QtGlobal>

class QMessageLogContext;

namespace tessarine {

class LogSettingsReader;
class LogManagerPrivate;

class VEY_EXPORT LogManager {
public:
    static LogManager* instance();

    // Not owned; the caller keeps it alive. Starts a new run folder.
    void setSettingsReader(LogSettingsReader* reader);
    LogSettingsReader* settingsReader() const;
    void setLogToStdOut(bool enabled);
    void setSizeLimit(qint64 bytes);
    void rotateLogs();

    QString rootLogDirPath() const;
    QString currentLogDirPath() const;
    qint64 rootLogFolderSize() const;
    qint64 currentLogFolderSize() const;

    static void customLogger(QtMsgType type, const QMessageLogContext& context, const QString& message);

    LogManager(const LogManager&) = delete;
    LogManager& operator=(const LogManager&) = delete;

private:
    LogManager();
    ~LogManager();

    LogManagerPrivate* d;
};

} // namespace tessarine
