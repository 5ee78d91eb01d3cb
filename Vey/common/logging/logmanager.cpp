/*
 * Installs a Qt message handler that routes a message by its category to a log file, to standard
 * output and to the handler that was there before. Log files are opened on first use in a folder
 * stamped with the start time, and rotateLogs() starts a new folder, reads the settings again and
 * deletes the oldest folders once the total size passes the limit. One mutex guards the
 * categories, paths and open files. Code that logs while holding it must first uninstall the
 * handler or already be inside it, because the handler takes the same mutex.
 */
#include "common/logging/logmanager.h"

#include "common/logging/logcategory.h"
#include "common/logging/logsettingsreader.h"

#include <QtCore/QDateTime>
#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMutex>
#include <QtCore/QScopeGuard>
#include <QtCore/QStandardPaths>
#include <QtCore/QTextStream>

#include <atomic>
#include <cstdio>
#include <utility>

namespace tessarine {

namespace {

const QString kDefaultCategoryId = QStringLiteral("default");
const QString kDefaultLogFileName = QStringLiteral("vantorix_log");
// Has no colons, which Windows does not allow in folder names; the milliseconds keep two rotations
// within one second apart.
const QString kRunFolderTimeFormat = QStringLiteral("yyyy-MM-dd_HH-mm-ss.zzz");

// Pairs a level bit with the word that Qt's filter rules use for it.
struct LevelName {
    int bit;
    const char* word;
};
// The order in which filter rules are made; fatal messages get no rule.
constexpr LevelName kRuleLevels[] = {
    {LogCategory::Info, "info"},
    {LogCategory::Debug, "debug"},
    {LogCategory::Warning, "warning"},
    {LogCategory::Critical, "critical"},
};

// Used by Qt's own handler, not by writeLogLine. The \x1b sequences are terminal colours; debug,
// warning, critical and fatal messages get a tag, info messages get none.
const char* const kMessagePattern =
    "\x1b[32m%{time h:mm:ss.zzz} %{if-debug}\x1b[0;1;30;47m-D-%{endif}%{if-warning}"
    "\x1b[5;1;30;43m-W-%{endif}%{if-critical}\x1b[6;1;30;41m-E-%{endif}%{if-fatal}"
    "\x1b[7;1;31;40m-F-%{endif}\x1b[0m %{if-category}\x1b[30;43;4m%{category}\x1b[0m %{endif}"
    "\x1b[37m%{file}:%{line}:\x1b[34m %{function}\x1b[37m : \x1b[0m%{message}";

// Created on first use and not deleted, so it still works while other statics are being destroyed.
// QTextStream does no locking of its own; the callers here write to it with the manager's mutex
// held.
QTextStream& standardOutput() {
    static auto* stream = new QTextStream(stdout, QIODevice::WriteOnly);
    return *stream;
}

// Lines that have no usable log file go to the terminal instead.
QTextStream& standardError() {
    static auto* stream = new QTextStream(stderr, QIODevice::WriteOnly);
    return *stream;
}

const char* levelMarker(QtMsgType type) {
    switch (type) {
    case QtDebugMsg:
        return " *D* ";
    case QtWarningMsg:
        return " *W* ";
    case QtCriticalMsg:
        return " *C* ";
    case QtFatalMsg:
        return " *F* ";
    case QtInfoMsg:
        return " *I* ";
    }
    // Reached for a value outside the enum.
    return " ? ";
}

} // namespace

class LogManagerPrivate {
public:
    explicit LogManagerPrivate(LogManager* q) : q(q) {}
    // A run that wrote no log file leaves no empty folder behind.
    virtual ~LogManagerPrivate() { removeIfEmpty(currentLogDirPath); }

    void handleCustomLogger(QtMsgType type, const QMessageLogContext& context, const QString& message);
    LogCategory* findCategory(const QString& name);
    QFile* createNewLogFile(const QString& fileName);
    void resetCurrentDirectory();
    bool createDirectory(const QString& path) const;
    void closeLogFiles();
    void cleanupOldLogs(qint64& size) const;
    static qint64 directorySize(const QDir& dir);
    void install();
    void uninstall() const;
    static void writeLogLine(QTextStream& stream, QtMsgType type, const QMessageLogContext& context,
                             const QString& message);
    static void removeIfEmpty(const QString& path);

    LogManager* q;
    QDateTime startTime;
    QHash<QString, LogCategory> categories;
    // Not recursive: a method that locks it must not be called with it held. It guards the fields
    // below except the two atomics.
    mutable QMutex mutex;
    // 50 * 1024 * 1024 bytes. Atomic, like logToStdOut, because the setters change it without
    // taking the mutex.
    std::atomic<qint64> sizeLimit{52428800};
    std::atomic<bool> logToStdOut{true};
    QString rootLogDirPath;
    QString currentLogDirPath;
    QtMessageHandler previousHandler = nullptr;
    // Not deleted here. rotateLogs() asks it for the categories again, so it must outlive its use
    // by the manager.
    LogSettingsReader* settingsReader = nullptr;
    // A null entry marks a file name whose file could not be opened in this run folder.
    QHash<QString, std::pair<QFile*, QTextStream*>> logFiles;
};

void LogManagerPrivate::removeIfEmpty(const QString& path) {
    // QDir treats an empty path as the working directory, which must not become the target.
    if (path.isEmpty())
        return;
    QDir dir(path);
    if (dir.exists() &&
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).isEmpty())
        dir.rmdir(path);
}

// Tries the full name, then cuts it at the last dot until something matches: "net.ftp.data",
// "net.ftp", "net", then the default category. A dot at position 0 ends the search, so the prefix
// does not become empty. The pointer leads into the hash and holds only while the mutex is held
// and the categories stay unchanged.
LogCategory* LogManagerPrivate::findCategory(const QString& name) {
    if (!name.isEmpty()) {
        auto found = categories.find(name);
        if (found != categories.end())
            return &found.value();
        QString prefix = name;
        for (qsizetype dot = prefix.lastIndexOf(QLatin1Char('.')); dot >= 1;
             dot = prefix.lastIndexOf(QLatin1Char('.'))) {
            prefix.truncate(dot);
            found = categories.find(prefix);
            if (found != categories.end())
                return &found.value();
        }
    }
    auto fallback = categories.find(kDefaultCategoryId);
    return fallback != categories.end() ? &fallback.value() : nullptr;
}

// Produces lines such as "10:15:30.123: *W* main.cpp:12 - text"; the file and line are left out
// when the context has none. Flushing after the line keeps it from being lost in the buffer if the
// program ends abruptly.
void LogManagerPrivate::writeLogLine(QTextStream& stream, QtMsgType type,
                                     const QMessageLogContext& context, const QString& message) {
    stream << QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")) << ':' << levelMarker(type);
    if (context.file)
        stream << QStringLiteral("%1:%2 ").arg(QString::fromUtf8(context.file)).arg(context.line);
    stream << "- " << message << '\n';
    stream.flush();
}

void LogManagerPrivate::handleCustomLogger(QtMsgType type, const QMessageLogContext& context,
                                           const QString& message) {
    // A message emitted while this thread routes another (a log file that cannot be opened)
    // must not wait for the lock this thread holds: it goes straight to the terminal.
    static thread_local bool routing = false;
    if (routing) {
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        return;
    }
    routing = true;
    // Clears the flag on every way out, including the early return for a message without a
    // category.
    const auto done = qScopeGuard([] { routing = false; });
    QMutexLocker lock(&mutex);
    const LogCategory* category =
        findCategory(context.category ? QString::fromUtf8(context.category) : QString());
    if (!category)
        return;

    if (category->writeToFile) {
        // Files are looked up by the name as configured, so categories with the same name share
        // one file and one stream. A failed open is stored as a null pair and is not tried again
        // for each message; closeLogFiles() drops the entry, and the next message then makes a new
        // attempt.
        auto found = logFiles.find(category->fileName);
        if (found == logFiles.end()) {
            QFile* file = createNewLogFile(category->fileName);
            found = logFiles.insert(category->fileName,
                                    {file, file ? new QTextStream(file) : nullptr});
        }
        if (found->second)
            writeLogLine(*found->second, type, context, message);
        else
            writeLogLine(standardError(), type, context, message);
    }

    if (logToStdOut && category->printToStdout)
        writeLogLine(standardOutput(), type, context, message);

    // Qt's own output is the terminal the program runs in, where the operator looks only for
    // what needs them: errors. Debug, info and warning lines (which the log file keeps) go
    // there too only with the debug switch.
    const bool forOperator = type == QtCriticalMsg || type == QtFatalMsg;
    if (previousHandler && category->print && (forOperator || logToStdOut)) {
        // Declared outside the if because QMessageLogContext keeps just the raw pointer, so the
        // bytes must live until previousHandler returns.
        QByteArray shortFile;
        if (context.file) {
            shortFile = QByteArray(context.file);
            // "/home/src/Vey/common/a.cpp" becomes "Vey/common/a.cpp". A path that already starts
            // with "Vey/" gives 0 and needs no cut; one without it gives -1 and stays whole.
            const qsizetype start = shortFile.indexOf("Vey/");
            if (start > 0)
                shortFile = shortFile.mid(start);
        }
        const QMessageLogContext shortened(context.file ? shortFile.constData() : "", context.line,
                                           context.function, context.category);
        previousHandler(type, shortened, message);
    }
}

bool LogManagerPrivate::createDirectory(const QString& path) const {
    if (QDir(path).exists())
        return true;
    // Creates missing parents too, so a first run gets the logs folder and the run folder in one
    // call.
    return QDir().mkpath(path);
}

// Runs inside handleCustomLogger with the mutex held. The messages it emits therefore meet the
// routing flag and go to the terminal instead of waiting for the lock. The caller owns the
// returned file; null means that no file could be opened.
QFile* LogManagerPrivate::createNewLogFile(const QString& fileName) {
    // Names come from the settings file: anything that could leave the run folder is
    // replaced by the default name.
    QString name = fileName.isEmpty() ? kDefaultLogFileName : fileName;
    if (!isSafeLogFileName(name)) {
        qWarning() << "Refusing log file name" << name;
        name = kDefaultLogFileName;
    }
    if (currentLogDirPath.isEmpty() || !createDirectory(currentLogDirPath)) {
        qCritical() << "Unable to create log directories" << currentLogDirPath;
        return nullptr;
    }
    const QString path = QDir(currentLogDirPath).filePath(name + QStringLiteral(".txt"));
    auto* file = new QFile(path);
    // NewOnly fails when the file exists. That also happens within one run when a refused name
    // falls back to the default name and that file is already open; the append below then shares
    // it.
    if (file->open(QIODevice::NewOnly | QIODevice::Text)) {
        // Echoed with the debug switch only: a message sent from inside the handler would
        // reach the terminal by Qt's own road whatever the switch says.
        if (logToStdOut)
            writeLogLine(standardOutput(), QtDebugMsg, QMessageLogContext(),
                         QStringLiteral("New log file is: \"%1\"").arg(path));
        return file;
    }
    // Another writer has the file: add to it rather than wipe what it wrote.
    if (file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        qWarning() << "Unable to open log file in exclusive NewOnly -mode, other application might "
                      "also have the log file open";
        return file;
    }
    qCritical() << "Failure to open log file" << path << "-" << file->errorString();
    delete file;
    return nullptr;
}

// The caller holds the mutex. The stream goes before its file, since it still writes to the file
// when flushed.
void LogManagerPrivate::closeLogFiles() {
    for (auto& entry : logFiles) {
        if (entry.second) {
            entry.second->flush();
            delete entry.second;
        }
        if (entry.first) {
            entry.first->close();
            delete entry.first;
        }
    }
    logFiles.clear();
}

// Takes the mutex itself, so it must be called without it. The old files are closed before the old
// folder is checked for being empty.
void LogManagerPrivate::resetCurrentDirectory() {
    QString folder;
    {
        QMutexLocker lock(&mutex);
        closeLogFiles();
        removeIfEmpty(currentLogDirPath);
        startTime = QDateTime::currentDateTime();
        const QString stamp = startTime.toString(kRunFolderTimeFormat);
        const QString location = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        rootLogDirPath = QDir(location).filePath(QStringLiteral("logs"));
        currentLogDirPath = QDir(location).filePath(QStringLiteral("logs/%1").arg(stamp));
        // Copied out so that the folder is created after the lock is released: the qCritical below
        // may come back through the handler, which needs the same mutex.
        folder = currentLogDirPath;
    }
    // Without a folder the program still runs: lines meant for files go to the terminal.
    if (!createDirectory(folder))
        qCritical() << "Unable to create log directories" << folder;
}

// Counts the files directly in the folder; subfolders and hidden files are left out.
qint64 LogManagerPrivate::directorySize(const QDir& dir) {
    qint64 size = 0;
    for (const QFileInfo& info : dir.entryInfoList(QDir::Files, QDir::NoSort))
        size += info.size();
    return size;
}

// Deletes from the oldest folder on and lowers size by what was counted in it. With a limit of 25
// and folders of 30, 20 and 10, oldest first, the total goes from 60 to 30 to 10 and the last
// folder stays. The caller holds the mutex and has uninstalled the handler, because this logs on
// the way.
void LogManagerPrivate::cleanupOldLogs(qint64& size) const {
    const QFileInfoList folders = QDir(rootLogDirPath).entryInfoList(
        QDir::Dirs | QDir::NoDotAndDotDot, QDir::Time | QDir::Reversed);
    for (const QFileInfo& folder : folders) {
        if (size <= sizeLimit)
            break;
        const QString path = folder.absoluteFilePath();
        // The folder of the current run stays, even if the total is then still over the limit.
        if (path == QFileInfo(currentLogDirPath).absoluteFilePath()) {
            qDebug() << "Ignoring path" << path << "during cleanup...";
            continue;
        }
        size -= directorySize(QDir(path));
        qDebug() << "Removing old log " << path << "- new size:" << size << ", max:" << sizeLimit.load();
        QDir(path).removeRecursively();
    }
}

void LogManagerPrivate::install() {
    qSetMessagePattern(QString::fromLatin1(kMessagePattern));
    const QtMessageHandler previous = qInstallMessageHandler(&LogManager::customLogger);
    // Kept from the first call. A call made while customLogger is already installed gets
    // customLogger back, and storing that would make the handler call itself.
    if (!previousHandler)
        previousHandler = previous;
}

void LogManagerPrivate::uninstall() const { qInstallMessageHandler(nullptr); }

// The constructor runs on first use. It installs the handler as its last step, since customLogger
// calls instance() and must not enter it during construction on the same thread.
LogManager* LogManager::instance() {
    static LogManager manager;
    return &manager;
}

LogManager::LogManager() : d(new LogManagerPrivate(this)) { rotateLogs(); }

LogManager::~LogManager() {
    // Messages sent from here on go to Qt's default handler and no longer reach the data being
    // torn down.
    d->uninstall();
    {
        // The inner block releases the mutex before delete d destroys it.
        QMutexLocker lock(&d->mutex);
        d->closeLogFiles();
    }
    delete d;
}

void LogManager::setSettingsReader(LogSettingsReader* reader) {
    // Has to come before the lock, which it takes itself.
    d->resetCurrentDirectory();
    QMutexLocker lock(&d->mutex);
    d->categories.clear();
    d->settingsReader = reader;
    // Clears the rules of an earlier reader; without this they would stay in force when the new
    // one yields none.
    QLoggingCategory::setFilterRules(QString());

    QStringList rules;
    if (reader) {
        for (const LogCategory& category : reader->getCategories()) {
            d->categories.insert(category.id, category);
            // Needs no rules of its own: its levels are left as Qt and the other rules have them.
            if (category.enabledCategories == LogCategory::AllLevels)
                continue;
            // The default category gets an empty name, so its rules start with "*" and match every
            // category. For id "net" with Warning | Critical (12) the rules are "net*.info=false",
            // "net*.debug=false", "net*.warning=true" and "net*.critical=true". In Qt a later rule
            // wins over an earlier one, so the reader's order decides where patterns overlap.
            const QString name = category.id == kDefaultCategoryId ? QString() : category.id;
            for (const LevelName& level : kRuleLevels)
                rules << QStringLiteral("%1*.%2=%3")
                             .arg(name, QLatin1String(level.word),
                                  (category.enabledCategories & level.bit) ? QStringLiteral("true")
                                                                           : QStringLiteral("false"));
        }
    }
    if (!rules.isEmpty()) {
        // The mutex is held here, so the qDebug below would wait for it forever if it went through
        // customLogger.
        d->uninstall();
        qDebug() << "Applying new log filter rules:" << rules;
        QLoggingCategory::setFilterRules(rules.join(QLatin1Char('\n')));
        d->install();
    }
    // findCategory ends its search at this entry; without it, messages of unlisted categories
    // would be dropped.
    if (!d->categories.contains(kDefaultCategoryId)) {
        LogCategory fallback;
        fallback.id = kDefaultCategoryId;
        fallback.fileName = kDefaultLogFileName;
        d->categories.insert(kDefaultCategoryId, fallback);
    }
}

LogSettingsReader* LogManager::settingsReader() const {
    QMutexLocker lock(&d->mutex);
    return d->settingsReader;
}

void LogManager::setLogToStdOut(bool enabled) { d->logToStdOut = enabled; }

void LogManager::setSizeLimit(qint64 bytes) { d->sizeLimit = bytes; }

// Starts a new run folder with the same reader, whose settings are read afresh, then trims old
// folders. Also called by the constructor, where the reader is still null.
void LogManager::rotateLogs() {
    d->uninstall();
    setSettingsReader(settingsReader());
    // setSettingsReader installs the handler again when there are filter rules. It has to be off
    // here, since cleanupOldLogs logs while the mutex is held.
    d->uninstall();
    QMutexLocker lock(&d->mutex);
    d->closeLogFiles();
    qint64 size = 0;
    for (const QFileInfo& folder :
         QDir(d->rootLogDirPath).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort))
        size += LogManagerPrivate::directorySize(QDir(folder.absoluteFilePath()));
    if (d->sizeLimit < size)
        d->cleanupOldLogs(size);
    d->install();
}

QString LogManager::rootLogDirPath() const {
    QMutexLocker lock(&d->mutex);
    return d->rootLogDirPath;
}

QString LogManager::currentLogDirPath() const {
    QMutexLocker lock(&d->mutex);
    return d->currentLogDirPath;
}

// The path getter releases the mutex before the folders are walked, so logging does not wait for
// the disk scan.
qint64 LogManager::rootLogFolderSize() const {
    qint64 size = 0;
    for (const QFileInfo& folder :
         QDir(rootLogDirPath()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort))
        size += LogManagerPrivate::directorySize(QDir(folder.absoluteFilePath()));
    return size;
}

qint64 LogManager::currentLogFolderSize() const {
    return LogManagerPrivate::directorySize(QDir(currentLogDirPath()));
}

// Static, because Qt takes a plain function pointer; it passes the message on to the single
// manager.
void LogManager::customLogger(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    instance()->d->handleCustomLogger(type, context, message);
}

} // namespace tessarine
