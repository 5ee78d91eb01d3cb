// The start command as people run it: `bash scripts/start.sh`. Where it cannot show the demo
// safely (no display, no network namespace of its own, a display only reachable over the
// network) it says why and stops before building anything; on a display it builds, starts the
// loopback server, pure-ftpd and the program connected to them inside a namespace of their
// own, and stops both servers when the program ends.
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtTest/QTest>

#include <csignal>
#include <unistd.h>

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The start command with a home of the test's own.
class StartCommand {
public:
    explicit StartCommand(const tessarine::testing::TempDir& testFolder)
        : home_(qs(testFolder.file("home"))) {
        QDir().mkpath(home_);
        environment_ = QProcessEnvironment::systemEnvironment();
        environment_.insert(QStringLiteral("HOME"), home_);
        for (const char* variable : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
            environment_.insert(QString::fromLatin1(variable), folder(variable));
        environment_.insert(QStringLiteral("JOBS"), QStringLiteral("2"));
        environment_.remove(QStringLiteral("VANTORIX_SERVER"));
        process_.setProcessChannelMode(QProcess::MergedChannels);
    }
    ~StartCommand() {
        if (process_.state() != QProcess::NotRunning) {
            ::kill(pid_t(process_.processId()), SIGTERM);
            if (!process_.waitForFinished(30000))
                process_.kill();
            process_.waitForFinished(10000);
        }
    }

    QString folder(const char* variable) const {
        return home_ + QLatin1Char('/') + QString::fromLatin1(variable);
    }
    QProcessEnvironment& environment() { return environment_; }

    void start(const QStringList& arguments = {}) {
        process_.setProcessEnvironment(environment_);
        process_.start(QStringLiteral("bash"), QStringList{QStringLiteral(START_SCRIPT)} + arguments);
    }
    // Runs to its end; the exit code, or -1 when it did not end in time.
    int run(const QStringList& arguments = {}) {
        start(arguments);
        if (!process_.waitForFinished(120000))
            return -1;
        return process_.exitCode();
    }
    const QString& output() {
        output_ += QString::fromUtf8(process_.readAll());
        return output_;
    }
    bool running() const { return process_.state() != QProcess::NotRunning; }
    qint64 pid() const { return process_.processId(); }
    bool waitForOutput(const QString& text, int patienceMs) {
        return QTest::qWaitFor([&] { return output().contains(text) || !running(); },
                               patienceMs) &&
               output().contains(text);
    }
    bool waitForEnd(int patienceMs) {
        return QTest::qWaitFor([&] { return !running(); }, patienceMs);
    }

private:
    QString home_;
    QProcessEnvironment environment_;
    QProcess process_;
    QString output_;
};

// What a link of /proc says, as it says it ("net:[4026531840]"); empty when unreadable.
QString linkText(const QString& path) {
    char target[4096];
    const ssize_t length = ::readlink(path.toLocal8Bit().constData(), target, sizeof target);
    return length > 0 ? QString::fromLocal8Bit(target, int(length)) : QString();
}

QString networkNamespaceOf(qint64 pid) {
    return linkText(QStringLiteral("/proc/%1/ns/net").arg(pid));
}

// The processes in that network namespace, by process id.
QList<qint64> processesIn(const QString& networkNamespace) {
    QList<qint64> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (number && networkNamespaceOf(pid) == networkNamespace)
            found << pid;
    }
    return found;
}

QString executableOf(qint64 pid) { return linkText(QStringLiteral("/proc/%1/exe").arg(pid)); }

struct Refusal {
    const char* name;
    // Environment changes: an empty value removes the variable.
    QList<QPair<QString, QString>> environment;
    QStringList arguments;
    // Makes unshare fail as it does where namespaces are not allowed.
    bool namespacesRefused;
    const char* said;
};

TEST(StartScript, RefusesWhereItCannotRunTheDemoSafelyBeforeBuildingAnything) {
    const Refusal cases[] = {
        {"no display at all", {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, {}, false, "xvfb-run"},
        {"no display, a server named",
         {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}},
         {"--server", "192.0.2.7"},
         false,
         "no display"},
        {"no display, a server in the environment",
         {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"VANTORIX_SERVER", "192.0.2.7"}},
         {},
         false,
         "no display"},
        {"no namespace can be made",
         {{"DISPLAY", ":97"}, {"WAYLAND_DISPLAY", ""}},
         {},
         true,
         "cannot make a network namespace"},
        {"an X display over TCP",
         {{"DISPLAY", "192.0.2.8:10.0"}, {"WAYLAND_DISPLAY", ""}},
         {},
         false,
         "reached over the network"},
        {"--server without an address", {{"DISPLAY", ":97"}}, {"--server"}, false,
         "--server needs an address"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        tessarine::testing::TempDir folder;
        StartCommand command(folder);
        // A build folder of the case's own: a refusal leaves it untouched.
        const QString buildFolder = qs(folder.file("build"));
        command.environment().insert(QStringLiteral("BUILD_DIR"), buildFolder);
        for (const auto& [name, value] : c.environment) {
            if (value.isEmpty())
                command.environment().remove(name);
            else
                command.environment().insert(name, value);
        }
        if (c.namespacesRefused) {
            const QString tools = qs(folder.file("tools"));
            QDir().mkpath(tools);
            QFile unshare(tools + QStringLiteral("/unshare"));
            ASSERT_TRUE(unshare.open(QIODevice::WriteOnly));
            unshare.write("#!/bin/sh\necho 'unshare: unshare failed: Operation not permitted' >&2\n"
                          "exit 1\n");
            unshare.close();
            unshare.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            command.environment().insert(
                QStringLiteral("PATH"),
                tools + QLatin1Char(':') + command.environment().value(QStringLiteral("PATH")));
        }
        EXPECT_EQ(command.run(c.arguments), 2) << command.output().toStdString();
        EXPECT_TRUE(command.output().contains(QString::fromLatin1(c.said)))
            << command.output().toStdString();
        EXPECT_FALSE(QFileInfo::exists(buildFolder)) << "it went on to configure";
        EXPECT_FALSE(QFileInfo::exists(command.folder("XDG_DATA_HOME"))) << "it made the demo";
    }
}

#define REQUIRE_DISPLAY()                                                                          \
    do {                                                                                           \
        if (!qEnvironmentVariableIsSet("DISPLAY") ||                                               \
            qgetenv("QT_QPA_PLATFORM") != QByteArrayLiteral("xcb"))                                \
            GTEST_SKIP() << "needs the X display of the Xvfb run";                                 \
        if (::geteuid() != 0)                                                                      \
            GTEST_SKIP() << "runs pure-ftpd, which needs root";                                    \
    } while (false)

TEST(StartScriptDemo, ShowsTheProgramConnectedToTheDemoAndStopsTheServersWithIt) {
    REQUIRE_DISPLAY();
    tessarine::testing::TempDir folder;
    StartCommand command(folder);
    command.environment().insert(QStringLiteral("BUILD_DIR"), QStringLiteral(BUILD_FOLDER));
    command.start();
    // The build is this test's own and up to date; the servers then start in their namespace.
    ASSERT_TRUE(command.waitForOutput(QStringLiteral("demo: loopback server ready"), 600000))
        << command.output().toStdString();
    ASSERT_TRUE(command.waitForOutput(QStringLiteral("demo: FTP server ready"), 60000))
        << command.output().toStdString();

    // The demo's data lies under the user's data folder, its media where the FTP server serves.
    const QString data = command.folder("XDG_DATA_HOME") + QStringLiteral("/vantorix-vree-zrv-demo");
    EXPECT_TRUE(QFileInfo(data + QStringLiteral("/media")).isDir());

    // The program connects to the demo's server: its log file says so.
    const QString logs = command.folder("XDG_DATA_HOME") + QStringLiteral("/Corvessa");
    const auto connected = [&] {
        QDirIterator it(logs, {QStringLiteral("vantorix_log*")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            if (contentOf(it.next()).contains("Session connected to: 127.0.0.1"))
                return true;
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return connected() || !command.running(); }, 120000));
    ASSERT_TRUE(connected()) << command.output().toStdString();

    // All of it runs in a namespace other than the test's.
    const QString demoNamespace = networkNamespaceOf(command.pid());
    ASSERT_FALSE(demoNamespace.isEmpty());
    EXPECT_NE(demoNamespace, networkNamespaceOf(QCoreApplication::applicationPid()));
    const QList<qint64> inside = processesIn(demoNamespace);
    qint64 program = 0;
    for (qint64 pid : inside)
        if (executableOf(pid) == QFileInfo(QStringLiteral(VANTORIX_PROGRAM)).canonicalFilePath())
            program = pid;
    ASSERT_NE(program, 0) << "the program is not in the demo's namespace";
    EXPECT_GE(inside.size(), 4) << "the command, the program and the two servers";

    // The program ends: the servers go with it, and nothing of the demo stays.
    ASSERT_EQ(::kill(pid_t(program), SIGTERM), 0);
    ASSERT_TRUE(command.waitForEnd(60000)) << command.output().toStdString();
    EXPECT_TRUE(command.output().contains(QStringLiteral("demo: servers stopped")))
        << command.output().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return processesIn(demoNamespace).isEmpty(); }, 10000))
        << processesIn(demoNamespace).size() << " processes left";
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
