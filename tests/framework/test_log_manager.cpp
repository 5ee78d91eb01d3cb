/*
 * Drives the log manager through real Qt logging calls and inspects the files, folders and
 * terminal output that result. Setting a settings reader installs the category rules and starts a
 * new run folder below the log root, while rotation starts another and trims old ones to a size
 * bound. Since run folders are named by the millisecond, tests that start several runs pause
 * between them. The later tests cover bad file names, a log root that cannot be made, terminal
 * output and concurrent writers.
 */
#include "common/logging/logmanager.h"
#include "common/logging/logxmlsettingsreader.h"

#include "log_test_support.h"

#include <gtest/gtest.h>

#include <QtCore/QDateTime>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>
#include <QtCore/QStandardPaths>
#include <QtCore/QThread>

#include <sys/time.h>

using namespace tessarine;
using namespace tessarine::test;

namespace {

// Dotted names exercise the prefix lookup: "files.filesystem.local" is served by the entry "files"
// and "gui.sub" by "gui", while "other.unknown" finds no entry and gets the default one.
Q_LOGGING_CATEGORY(FilesLocal, "files.filesystem.local")
Q_LOGGING_CATEGORY(NetLink, "net")
Q_LOGGING_CATEGORY(Unconfigured, "other.unknown")
Q_LOGGING_CATEGORY(Quiet, "quiet")
Q_LOGGING_CATEGORY(GuiSub, "gui.sub")
Q_LOGGING_CATEGORY(Chatty, "chatty")

void setFolderTime(const QString& path, qint64 secondsSinceEpoch) {
    // Access and modification time, both set to the same whole second.
    const timeval times[2] = {{secondsSinceEpoch, 0}, {secondsSinceEpoch, 0}};
    ::utimes(QFile::encodeName(path).constData(), times);
}

QString makeOldRun(const QString& root, const QString& name, int bytes, qint64 time) {
    const QString folder = QDir(root).filePath(name);
    QDir().mkpath(folder);
    writeTextFile(QDir(folder).filePath(QStringLiteral("vantorix_log.txt")), QByteArray(bytes, 'x'));
    // Has to come last: creating the file inside the folder would move the folder's modification
    // time back to the present.
    setFolderTime(folder, time);
    return folder;
}

TEST_F(LogManagerTest, RoutesCategoriesToTheirFilesFromTheXmlSettings) {
    QTemporaryDir dir;
    // Two ids share the file name "files", the default has an empty name and so writes to
    // vantorix_log.txt, and "quiet" has writing switched off.
    LogXmlSettingsReader reader(writeTextFile(dir.filePath(QStringLiteral("log_settings.xml")), R"(<?xml version="1.0"?>
<categories>
  <category id="default" print="false" fileName=""/>
  <category id="files" print="false" fileName="files"/>
  <category id="net" print="false" fileName="files"/>
  <category id="quiet" print="false" writeToFile="false"/>
</categories>)"));
    ASSERT_TRUE(reader.isValid());
    manager()->setSettingsReader(&reader);
    EXPECT_EQ(manager()->settingsReader(), &reader);

    qCDebug(FilesLocal) << "from the nearest prefix";
    qCWarning(NetLink) << "shares the file";
    qCInfo(Unconfigured) << "falls back to default";
    qCDebug(Quiet) << "written nowhere";
    qDebug() << "plain message";

    const QString files = QString::fromUtf8(currentFile(QStringLiteral("files.txt")));
    const QString fallback = QString::fromUtf8(currentFile(QStringLiteral("vantorix_log.txt")));
    // The source location is optional in the pattern, because Qt leaves file and line out of the
    // message context in some builds. MultilineOption lets the anchors match at each line of the
    // file.
    const QRegularExpression line(QStringLiteral(R"(^\d\d:\d\d:\d\d\.\d{3}: \*D\* (\S+:\d+ )?- from the nearest prefix$)"),
                                  QRegularExpression::MultilineOption);
    EXPECT_TRUE(line.match(files).hasMatch()) << files.toStdString();
    EXPECT_TRUE(files.contains(QStringLiteral(" *W* "))) << files.toStdString();
    EXPECT_TRUE(files.contains(QStringLiteral("shares the file")));
    EXPECT_TRUE(fallback.contains(QStringLiteral(" *I* "))) << fallback.toStdString();
    EXPECT_TRUE(fallback.contains(QStringLiteral("falls back to default")));
    EXPECT_TRUE(fallback.contains(QStringLiteral("plain message")));
    EXPECT_FALSE(files.contains(QStringLiteral("written nowhere")));
    EXPECT_FALSE(fallback.contains(QStringLiteral("written nowhere")));
    // One shared file and the default one; the quiet category must not leave even an empty file.
    EXPECT_EQ(QDir(manager()->currentLogDirPath()).entryList(QDir::Files).size(), 2);
    EXPECT_GT(manager()->currentLogFolderSize(), 0);
}

TEST_F(LogManagerTest, LineFormatWithAndWithoutSourceLocation) {
    FixedSettingsReader reader({category(QStringLiteral("default"), QString())});
    manager()->setSettingsReader(&reader);
    // The handler is called directly with made-up contexts, so neither the logging macros nor the
    // filter rules influence the lines.
    LogManager::customLogger(QtDebugMsg, QMessageLogContext("x.cpp", 42, "f", "default"), QStringLiteral("located"));
    LogManager::customLogger(QtWarningMsg, QMessageLogContext(), QStringLiteral("bare"));
    // A value outside the named message types is still logged, with "?" in place of the level
    // letter.
    LogManager::customLogger(QtMsgType(7), QMessageLogContext(), QStringLiteral("odd type"));
    const QString text = QString::fromUtf8(currentFile(QStringLiteral("vantorix_log.txt")));
    const QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << text.toStdString();
    // Skips the time, which differs on each run: hh:mm:ss.zzz is 8 + 1 + 3 = 12 characters.
    EXPECT_EQ(lines[0].mid(12), QStringLiteral(": *D* x.cpp:42 - located"));
    EXPECT_EQ(lines[1].mid(12), QStringLiteral(": *W* - bare"));
    EXPECT_EQ(lines[2].mid(12), QStringLiteral(": ? - odd type"));
}

TEST_F(LogManagerTest, LevelSettingsBecomeFilterRules) {
    // Levels are bits: info 1, debug 2, warning 4, critical 8, so 15 switches on these four. The
    // "gui" entry keeps just warning and critical.
    FixedSettingsReader reader({
        category(QStringLiteral("default"), QString(), 15),
        category(QStringLiteral("gui"), QString(), LogCategory::Warning | LogCategory::Critical),
        category(QStringLiteral("chatty"), QString(), LogCategory::AllLevels),
    });
    manager()->setSettingsReader(&reader);
    // The rule was given for "gui" and reaches "gui.sub" as well.
    EXPECT_FALSE(GuiSub().isDebugEnabled());
    EXPECT_FALSE(GuiSub().isInfoEnabled());
    EXPECT_TRUE(GuiSub().isWarningEnabled());
    EXPECT_TRUE(GuiSub().isCriticalEnabled());
    EXPECT_TRUE(Chatty().isDebugEnabled()) << "the default rules apply to every category";
    EXPECT_TRUE(NetLink().isInfoEnabled());

    // Stopped by the category's filter, so the message does not reach the manager's handler.
    qCDebug(GuiSub) << "filtered out";
    qCWarning(GuiSub) << "let through";
    const QString text = QString::fromUtf8(currentFile(QStringLiteral("vantorix_log.txt")));
    EXPECT_FALSE(text.contains(QStringLiteral("filtered out")));
    EXPECT_TRUE(text.contains(QStringLiteral("let through")));

    // Taking the reader away must also withdraw the filter rules, which are global to the process
    // and would otherwise go on muting the category.
    manager()->setSettingsReader(nullptr);
    EXPECT_TRUE(GuiSub().isDebugEnabled()) << "no reader, no rules";
}

TEST_F(LogManagerTest, EveryReaderStartsARunFolderAndEmptyOnesAreRemoved) {
    FixedSettingsReader reader({category(QStringLiteral("default"), QString())});
    manager()->setSettingsReader(&reader);
    QThread::msleep(5);
    manager()->setSettingsReader(&reader);
    // The first run received no message, so its folder was removed when the second one started.
    EXPECT_EQ(runFolders().size(), 1) << runFolders().join(QLatin1Char(' ')).toStdString();
    // One line is enough to keep the folder: after the next reader there are two, this one and the
    // new empty one.
    qDebug() << "keeps this run";
    const QString kept = manager()->currentLogDirPath();
    QThread::msleep(5);
    manager()->setSettingsReader(&reader);
    EXPECT_EQ(runFolders().size(), 2);
    EXPECT_TRUE(QFileInfo::exists(kept));
    EXPECT_TRUE(QFileInfo(manager()->currentLogDirPath()).fileName().contains(
        QRegularExpression(QStringLiteral(R"(^\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d\.\d{3}$)"))));
    EXPECT_EQ(manager()->rootLogDirPath(),
              QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation))
                  .filePath(QStringLiteral("logs")));
}

TEST_F(LogManagerTest, RotationTrimsTheOldestRunsToTheSizeBound) {
    // Names and ages disagree on purpose: the folder with the lowest name is the middle one by
    // modification time, so trimming by name would remove the wrong run.
    const QString root = manager()->rootLogDirPath();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QString oldest = makeOldRun(root, QStringLiteral("2001-01-01_00-00-00.000"), 1000, now - 300);
    const QString middle = makeOldRun(root, QStringLiteral("2000-01-01_00-00-00.000"), 1000, now - 200);
    const QString newest = makeOldRun(root, QStringLiteral("2002-01-01_00-00-00.000"), 1000, now - 100);
    EXPECT_EQ(manager()->rootLogFolderSize(), 3000);

    // The three runs hold 3000 bytes. Dropping the one aged 300 seconds leaves 2000, which is
    // within 2500, so trimming stops there.
    manager()->setSizeLimit(2500);
    manager()->rotateLogs();
    EXPECT_FALSE(QFileInfo::exists(oldest)) << "age decides, not the name";
    EXPECT_TRUE(QFileInfo::exists(middle));
    EXPECT_TRUE(QFileInfo::exists(newest));
    EXPECT_EQ(manager()->rootLogFolderSize(), 2000);

    // The current run stays even when it alone is above the bound. Run folders are named by
    // the millisecond: the pauses keep the names apart.
    qDebug() << QByteArray(200, 'y');
    // Each of the runs written here is larger than 10 bytes by itself, so no finished run can fit.
    manager()->setSizeLimit(10);
    FixedSettingsReader reader({category(QStringLiteral("default"), QString())});
    QThread::msleep(5);
    manager()->setSettingsReader(&reader);
    qDebug() << QByteArray(200, 'z');
    const QString current = manager()->currentLogDirPath();
    QThread::msleep(5);
    // Rotation makes a new run; the run written just now is old by then, and goes too.
    manager()->rotateLogs();
    EXPECT_FALSE(QFileInfo::exists(middle));
    EXPECT_FALSE(QFileInfo::exists(newest));
    EXPECT_FALSE(QFileInfo::exists(current));
    qDebug() << QByteArray(200, 'w');
    const QString last = manager()->currentLogDirPath();
    // Writing past the bound trims nothing by itself; the folder stays until the next rotation.
    EXPECT_GT(manager()->currentLogFolderSize(), 10);
    QThread::msleep(5);
    manager()->rotateLogs();
    EXPECT_FALSE(QFileInfo::exists(last));
    // Only the run that the rotation has just started is left.
    EXPECT_EQ(runFolders(), QStringList{QFileInfo(manager()->currentLogDirPath()).fileName()});
    qDebug() << QByteArray(200, 'v');
    QThread::msleep(5);
    manager()->setSizeLimit(1);
    // Alone above the bound, the current run is kept.
    manager()->rotateLogs();
    EXPECT_EQ(runFolders().size(), 1);
}

TEST_F(LogManagerTest, UnsafeFileNameStaysInsideTheRunFolder) {
    // The XML reader rejects a name like this on its own. A fixed reader hands it straight to the
    // manager, which therefore has to enforce the rule too and falls back to the default file.
    FixedSettingsReader reader({category(QStringLiteral("default"), QStringLiteral("../../escaped"))});
    manager()->setSettingsReader(&reader);
    qWarning() << "where does this go";
    const QDir run(manager()->currentLogDirPath());
    EXPECT_TRUE(currentFile(QStringLiteral("vantorix_log.txt")).contains("where does this go"));
    // The run folder sits one level below the log root, so two steps up would land beside the root
    // and one step up among the other runs.
    EXPECT_FALSE(QFileInfo::exists(run.filePath(QStringLiteral("../../escaped.txt"))));
    EXPECT_FALSE(QFileInfo::exists(run.filePath(QStringLiteral("../escaped.txt"))));
}

TEST_F(LogManagerTest, UnmakeableLogFolderFallsBackToTheTerminal) {
    // A file where the log root should be: no run folder can be made below it.
    const QString root = manager()->rootLogDirPath();
    // The folder has to go first, because a file cannot be created under a name that a folder
    // still holds.
    QDir(root).removeRecursively();
    writeTextFile(root, "in the way");
    FixedSettingsReader reader({category(QStringLiteral("default"), QString())});
    ::testing::internal::CaptureStderr();
    manager()->setSettingsReader(&reader);
    qWarning() << "still running";
    const std::string err = ::testing::internal::GetCapturedStderr();
    // With no file to write to, the message goes to standard error in the usual line format
    // instead of being lost.
    EXPECT_NE(err.find(" *W* - still running"), std::string::npos) << err;
    QFile::remove(root);
    // With the obstacle gone, a rotation is enough to recover: it makes the root and a run folder
    // again, with the same reader still set.
    manager()->rotateLogs();
    qWarning() << "back in a file";
    EXPECT_TRUE(currentFile(QStringLiteral("vantorix_log.txt")).contains("back in a file"));
}

TEST_F(LogManagerTest, StandardOutputEchoFollowsTheSwitch) {
    FixedSettingsReader reader({category(QStringLiteral("default"), QString())});
    manager()->setSettingsReader(&reader);
    ::testing::internal::CaptureStdout();
    // Sent before the switch is turned on, so only the second message may appear in the captured
    // output.
    qWarning() << "hidden echo";
    manager()->setLogToStdOut(true);
    qWarning() << "shown echo";
    manager()->setLogToStdOut(false);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("hidden echo"), std::string::npos);
    EXPECT_NE(out.find(" *W* - shown echo"), std::string::npos) << out;
}

// Without the debug switch the terminal gets the errors only; the log file keeps every line.
TEST_F(LogManagerTest, TheTerminalGetsMoreThanErrorsOnlyWithTheDebugSwitch) {
    LogCategory printed = category(QStringLiteral("default"), QString());
    // Printing is on in all the cases, so the switch and the message type alone decide what is
    // shown.
    printed.print = true;
    FixedSettingsReader reader({printed});
    manager()->setSettingsReader(&reader);
    struct Case {
        bool debugSwitch;
        QtMsgType type;
        bool shown;
    };
    // Only a critical message is shown without the switch; with it, all four types are.
    const Case cases[] = {
        {false, QtDebugMsg, false},   {false, QtInfoMsg, false},   {false, QtWarningMsg, false},
        {false, QtCriticalMsg, true}, {true, QtDebugMsg, true},    {true, QtInfoMsg, true},
        {true, QtWarningMsg, true},   {true, QtCriticalMsg, true},
    };
    int number = 0;
    for (const Case& c : cases) {
        // The log file collects all the cases, so each text needs its own number. With eight cases
        // no number is the beginning of another, and a search cannot match the wrong line.
        const QString text = QStringLiteral("terminal case %1").arg(++number);
        manager()->setLogToStdOut(c.debugSwitch);
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        switch (c.type) {
        case QtDebugMsg: qDebug().noquote() << text; break;
        case QtInfoMsg: qInfo().noquote() << text; break;
        case QtWarningMsg: qWarning().noquote() << text; break;
        default: qCritical().noquote() << text; break;
        }
        // Both captures end before the checks, so that a failure message reaches the real streams.
        const std::string errors = ::testing::internal::GetCapturedStderr();
        (void)::testing::internal::GetCapturedStdout();
        EXPECT_EQ(errors.find(text.toStdString()) != std::string::npos, c.shown)
            << number << ": " << errors;
        // The log file keeps every line, whatever the terminal shows.
        EXPECT_TRUE(currentFile(QStringLiteral("vantorix_log.txt")).contains(text.toUtf8()))
            << number;
    }
    manager()->setLogToStdOut(false);
}

TEST_F(LogManagerTest, LinesOfManyThreadsNeverInterleave) {
    FixedSettingsReader reader({category(QStringLiteral("default"), QString())});
    manager()->setSettingsReader(&reader);
    QList<QThread*> threads;
    for (int t = 0; t < 4; ++t)
        threads << QThread::create([t] {
            for (int i = 0; i < 200; ++i)
                qInfo().noquote() << QStringLiteral("thread %1 line %2 ").arg(t).arg(i) + QString(50, QLatin1Char('#'));
        });
    for (QThread* thread : threads)
        thread->start();
    // A thread from QThread::create belongs to the caller, and destroying one that still runs
    // would abort the program, hence the wait before the delete.
    for (QThread* thread : threads) {
        thread->wait();
        delete thread;
    }
    const QStringList lines = QString::fromUtf8(currentFile(QStringLiteral("vantorix_log.txt")))
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // 4 threads times 200 lines; a lost or split line would change the total.
    EXPECT_EQ(lines.size(), 800);
    // Anchored at both ends with exactly 50 fill characters, so a line that was cut or mixed with
    // another cannot match.
    const QRegularExpression whole(QStringLiteral(R"(^\S+: \*I\* - thread \d line \d+ #{50}$)"));
    for (const QString& line : lines)
        ASSERT_TRUE(whole.match(line).hasMatch()) << line.toStdString();
}

} // namespace
