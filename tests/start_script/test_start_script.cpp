// The start command as people run it: `bash scripts/start.sh`. Where it cannot show the demo
// safely (no display, no network namespace of its own, a display only reachable over the
// network) it says why and stops before building anything; on a display it builds, starts the
// loopback server, pure-ftpd and the program connected to them inside a namespace of their
// own, and stops both servers when the program ends. An ordinary user gets the same demo in a
// user namespace of its own, and keeps the files the demo leaves. One demo runs on a data
// folder at a time, and Ctrl+C under xvfb-run ends the demo before the display.
#include "support/patience.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtTest/QTest>

#include <csignal>
#include <fcntl.h>
#include <optional>
#include <pty.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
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
            if (!process_.waitForFinished(tessarine::testing::patienceMs(30000)))
                process_.kill();
            process_.waitForFinished(tessarine::testing::patienceMs(10000));
        }
    }

    const QString& home() const { return home_; }
    QString folder(const char* variable) const {
        return home_ + QLatin1Char('/') + QString::fromLatin1(variable);
    }
    QProcessEnvironment& environment() { return environment_; }

    // Runs the command as that user (uid and gid) rather than as the test's.
    void runAs(uid_t user, gid_t group) {
        asUser_ = {QStringLiteral("--reuid=%1").arg(user), QStringLiteral("--regid=%1").arg(group),
                   QStringLiteral("--clear-groups"), QStringLiteral("--")};
    }

    void start(const QStringList& arguments = {}) {
        process_.setProcessEnvironment(environment_);
        const QStringList command =
            QStringList{QStringLiteral("bash"), QStringLiteral(START_SCRIPT)} + arguments;
        if (asUser_.isEmpty())
            process_.start(command.first(), command.mid(1));
        else
            process_.start(QStringLiteral("setpriv"), asUser_ + command);
    }
    // Runs to its end; the exit code, or -1 when it did not end in time.
    int run(const QStringList& arguments = {}) {
        start(arguments);
        if (!process_.waitForFinished(tessarine::testing::patienceMs(120000)))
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
                               tessarine::testing::patienceMs(patienceMs)) &&
               output().contains(text);
    }
    bool waitForEnd(int patienceMs) {
        return QTest::qWaitFor([&] { return !running(); },
                               tessarine::testing::patienceMs(patienceMs));
    }

private:
    QString home_;
    QStringList asUser_;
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
    // Makes unshare fail as it does where namespaces are not allowed (Refused), or as it does
    // for an ordinary user with no subordinate ids (NoSubordinateIds; the command then runs as
    // a user that /etc/subuid does not name, as `id` tells it).
    enum Namespaces { Allowed, Refused, NoSubordinateIds } namespaces;
    const char* said;
};

TEST(StartScript, RefusesWhereItCannotRunTheDemoSafelyBeforeBuildingAnything) {
    const Refusal cases[] = {
        {"no display at all",
         {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}},
         {},
         Refusal::Allowed,
         "xvfb-run"},
        {"no display, a server named",
         {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}},
         {"--server", "192.0.2.7"},
         Refusal::Allowed,
         "no display"},
        {"no display, a server in the environment",
         {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"VANTORIX_SERVER", "192.0.2.7"}},
         {},
         Refusal::Allowed,
         "no display"},
        {"no namespace can be made",
         {{"DISPLAY", ":97"}, {"WAYLAND_DISPLAY", ""}},
         {},
         Refusal::Refused,
         "cannot make a network namespace"},
        {"an ordinary user without subordinate ids",
         {{"DISPLAY", ":97"}, {"WAYLAND_DISPLAY", ""}},
         {},
         Refusal::NoSubordinateIds,
         "sudo usermod --add-subuids"},
        {"an X display over TCP",
         {{"DISPLAY", "192.0.2.8:10.0"}, {"WAYLAND_DISPLAY", ""}},
         {},
         Refusal::Allowed,
         "reached over the network"},
        {"a local display that nothing serves",
         {{"DISPLAY", ":4711"}, {"WAYLAND_DISPLAY", ""}},
         {},
         Refusal::Allowed,
         "no display answers at DISPLAY=:4711"},
        {"--server without an address",
         {{"DISPLAY", ":97"}},
         {"--server"},
         Refusal::Allowed,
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
        if (c.namespaces != Refusal::Allowed) {
            const QString tools = qs(folder.file("tools"));
            QDir().mkpath(tools);
            const auto tool = [&](const char* name, const QByteArray& script) {
                QFile file(tools + QLatin1Char('/') + QString::fromLatin1(name));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write("#!/bin/sh\n" + script);
                file.close();
                file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            };
            if (c.namespaces == Refusal::Refused) {
                tool("unshare", "echo 'unshare: unshare failed: Operation not permitted' >&2\n"
                                "exit 1\n");
            } else {
                tool("unshare", "echo 'unshare: no line matching user \"vzdemo-no-ids\" in "
                                "/etc/subuid' >&2\nexit 1\n");
                tool("id", "case \"$1\" in -u) echo 61234 ;; -un) echo vzdemo-no-ids ;;\n"
                           "*) exec /usr/bin/id \"$@\" ;; esac\n");
            }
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

// A user of the test's own, made with its home at the given path (in the test's folder) and
// subordinate ids of its own, as useradd gives them; removed again at the end.
class TestUser {
public:
    explicit TestUser(const QString& home)
        : name_(QStringLiteral("vzdemo%1").arg(QCoreApplication::applicationPid())) {
        QProcess add;
        add.setProcessChannelMode(QProcess::MergedChannels);
        add.start(QStringLiteral("useradd"),
                  {QStringLiteral("--create-home"), QStringLiteral("--home-dir"), home,
                   QStringLiteral("--shell"), QStringLiteral("/bin/sh"),
                   QStringLiteral("--user-group"), name_});
        add.waitForFinished(tessarine::testing::patienceMs(60000));
        errors_ = QString::fromUtf8(add.readAll());
        made_ = add.exitStatus() == QProcess::NormalExit && add.exitCode() == 0;
        if (const passwd* entry = made_ ? ::getpwnam(qPrintable(name_)) : nullptr) {
            uid_ = entry->pw_uid;
            gid_ = entry->pw_gid;
        } else {
            made_ = false;
        }
    }
    ~TestUser() {
        // The home goes with the test's folder. Forced: a failed run may leave a process of
        // the user's behind, which would keep the user.
        if (!name_.isEmpty() && ::getpwnam(qPrintable(name_))) {
            QProcess remove;
            remove.start(QStringLiteral("userdel"), {QStringLiteral("--force"), name_});
            remove.waitForFinished(tessarine::testing::patienceMs(60000));
        }
    }
    bool made() const { return made_; }
    const QString& name() const { return name_; }
    const QString& errors() const { return errors_; }
    uid_t uid() const { return uid_; }
    gid_t gid() const { return gid_; }

private:
    QString name_;
    QString errors_;
    bool made_ = false;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
};

// A command run as root in the network namespace of a process of the demo; its standard
// output, or a null array when it failed.
QByteArray runIn(qint64 pid, const QString& program, const QStringList& arguments,
                 const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral("nsenter"),
                  QStringList{QStringLiteral("--target"), QString::number(pid),
                              QStringLiteral("--net"), program} +
                      arguments);
    if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; },
                         tessarine::testing::patienceMs(120000)) ||
        process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << ": "
                      << process.readAllStandardError().toStdString();
        process.kill();
        process.waitForFinished(tessarine::testing::patienceMs(10000));
        return {};
    }
    return process.readAllStandardOutput();
}

// The element of the program's test agent (in the demo's namespace) that the locator finds
// first; empty when none.
QJsonObject agentElement(qint64 pid, const QString& locator, const QProcessEnvironment& env) {
    const QByteArray line =
        runIn(pid, QStringLiteral("python3"),
              {QStringLiteral(AGENT_CLIENT_SCRIPT),
               QString::fromUtf8(QJsonDocument(QJsonObject{{"path", locator}}).toJson())},
              env);
    const QJsonArray elements = QJsonDocument::fromJson(line)["reply"]["elements"].toArray();
    return elements.isEmpty() ? QJsonObject() : elements.first().toObject();
}

// The names in the demo storage's top folder, as lftp lists them with the program's default
// storage login.
QStringList storageNames(qint64 pid, const QProcessEnvironment& env) {
    const QByteArray listing = runIn(
        pid, QStringLiteral("lftp"),
        {QStringLiteral("-c"),
         QStringLiteral("set net:max-retries 1; open -u lorbanet,galvorin 127.0.0.1; cls -1")},
        env);
    QStringList names;
    for (const QByteArray& name : listing.split('\n'))
        if (!name.isEmpty())
            names << QString::fromUtf8(name).remove(QLatin1Char('/'));
    names.sort();
    return names;
}

// The files under that folder (itself included) whose owner is not that user.
QStringList notOwnedBy(const QString& folder, uid_t user) {
    QStringList found;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    QStringList paths{folder};
    while (it.hasNext())
        paths << it.next();
    for (const QString& path : paths) {
        struct stat status {};
        if (::lstat(path.toLocal8Bit().constData(), &status) != 0 || status.st_uid != user)
            found << path;
    }
    return found;
}

// The program of the demo (in the command's namespace, running the built program); 0 when it
// did not come up.
qint64 demoProgram(StartCommand& command) {
    const QString demoNamespace = networkNamespaceOf(command.pid());
    qint64 program = 0;
    // Whether it came up is told by the pid found, not by the wait's own answer.
    static_cast<void>(QTest::qWaitFor(
        [&] {
            for (qint64 pid : processesIn(demoNamespace))
                if (executableOf(pid) ==
                    QFileInfo(QStringLiteral(VANTORIX_PROGRAM)).canonicalFilePath())
                    program = pid;
            return program != 0 || !command.running();
        },
        tessarine::testing::patienceMs(60000)));
    return program;
}

// Everything the program's log files hold so far.
QByteArray programLogs(StartCommand& command) {
    QByteArray all;
    QDirIterator it(command.folder("XDG_DATA_HOME") + QStringLiteral("/Corvessa"),
                    {QStringLiteral("vantorix_log*")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        all += contentOf(it.next());
    return all;
}

// The environment of the tools the test runs (the agent's client): they keep their files in
// the test's folder.
QProcessEnvironment toolsEnvironment(StartCommand& command) {
    QProcessEnvironment tools = QProcessEnvironment::systemEnvironment();
    const QString toolsHome = command.folder("tools-home");
    QDir().mkpath(toolsHome);
    tools.insert(QStringLiteral("HOME"), toolsHome);
    tools.insert(QStringLiteral("AGENT_CLIENT_PATIENCE_S"),
                 QString::number(tessarine::testing::patienceMs(60000) / 1000));
    return tools;
}

// What a newcomer sees of the demo, whoever started it, read through the program's test agent
// (the program runs with --cat): connected to the demo's server without a warning about its
// version, the demo's clips playing, the server's files on the FILES page, the demo server
// among the discovered units (after a disconnection too), and a terminal that stayed quiet.
void checkWhatTheDemoShows(StartCommand& command, qint64 program) {
    const QProcessEnvironment tools = toolsEnvironment(command);
    const auto value = [&](const QString& locator, const char* key) {
        return agentElement(program, locator, tools)["metadata"][QLatin1String(key)];
    };
    const auto waitForValue = [&](const QString& locator, const char* key,
                                  const QJsonValue& wanted) {
        QJsonValue seen;
        const bool reached = QTest::qWaitFor(
            [&] {
                seen = value(locator, key);
                return seen == wanted || !command.running();
            },
            tessarine::testing::patienceMs(120000));
        EXPECT_TRUE(reached && seen == wanted)
            << locator.toStdString() << " " << key << ": "
            << QJsonDocument(QJsonArray{seen}).toJson(QJsonDocument::Compact).toStdString() << "\n"
            << command.output().toStdString();
        return reached && seen == wanted;
    };
    const auto click = [&](const QString& locator) {
        const QJsonObject at = agentElement(program, locator, tools)["position"].toObject();
        ASSERT_GT(at["width"].toDouble(), 0) << locator.toStdString();
        QProcess::execute(QStringLiteral("xdotool"),
                          {QStringLiteral("mousemove"),
                           QString::number(int(at["x"].toDouble() + at["width"].toDouble() / 2)),
                           QString::number(int(at["y"].toDouble() + at["height"].toDouble() / 2)),
                           QStringLiteral("click"), QStringLiteral("1")});
    };

    // Connected, as the status bar says; the server reports the program's own version as a
    // public release, so nothing warns about it.
    ASSERT_TRUE(waitForValue(QStringLiteral("/statusBar-ServerConnection"), "text",
                             QStringLiteral("Connected to")));
    ASSERT_TRUE(
        waitForValue(QStringLiteral("/statusBar-ServerVersion"), "text", QStringLiteral("1.4.0")));
    for (const char* warning : {"Internal server version", "Incompatible server version"})
        EXPECT_FALSE(programLogs(command).contains(warning)) << warning;

    // The players show the demo's clips playing from the start, as their headers name them.
    for (const auto& [feed, name] :
         {std::pair{"program", "Countdown"}, std::pair{"preview", "Loop"}})
        waitForValue(QStringLiteral("/%1-FeedWidget-Header-MediaName").arg(QLatin1String(feed)),
                     "text", QLatin1String(name));

    // The terminal, all this while: the build's word, the demo's own lines and the program's
    // warnings, not its debug lines nor a decoder's complaints about the demo's displays.
    const QStringList lines = command.output().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_LT(lines.size(), 50) << command.output().toStdString();

    // The storage: the FILES page lists what lftp lists in the demo's FTP server, the demo's
    // clips in a container it shows among them.
    const QStringList names = storageNames(program, tools);
    ASSERT_FALSE(names.isEmpty()) << "the demo's media folder is empty";
    EXPECT_TRUE(names.contains(QStringLiteral("countdown.mkv"))) << names.join(' ').toStdString();
    click(QStringLiteral("/mainNavigationBar-files-button"));
    // The file lists show media files only: not the demo's Y4M stand-ins.
    QStringList shown;
    for (const QString& name : names)
        if (!name.endsWith(QStringLiteral(".y4m")))
            shown << name;
    waitForValue(QStringLiteral("/serverFilesBrowser/fileList"), "count", int(shown.size()));

    // The demo's server is found by its heartbeats, and still listed once disconnected from.
    waitForValue(QStringLiteral("/unitName"), "text", QStringLiteral("loopback"));
    // A busy window may miss a click: the button is clicked again until the menu shows.
    bool menuShown = false;
    for (int attempt = 0; attempt < 3 && !menuShown; ++attempt) {
        click(QStringLiteral("/mainNavigationBar-mainmenu-button"));
        menuShown = QTest::qWaitFor(
            [&] {
                return value(QStringLiteral("/mainNavigationBar-mainmenu"), "visible") ==
                       QJsonValue(true);
            },
            tessarine::testing::patienceMs(10000));
    }
    ASSERT_TRUE(menuShown) << "the main menu never opened";
    // The menu's first entry (connect) is off while connected: the first one down disconnects.
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Return")});
    ASSERT_TRUE(waitForValue(QStringLiteral("/statusBar-ServerDisconnected"), "visible", true));
    EXPECT_EQ(value(QStringLiteral("/unitCardList"), "count"), QJsonValue(1));
    EXPECT_EQ(value(QStringLiteral("/unitName"), "text"), QJsonValue(QStringLiteral("loopback")));
}

TEST(StartScriptDemo, ShowsTheProgramConnectedToTheDemoAndStopsTheServersWithIt) {
    REQUIRE_DISPLAY();
    tessarine::testing::TempDir folder;
    StartCommand command(folder);
    command.environment().insert(QStringLiteral("BUILD_DIR"), QStringLiteral(BUILD_FOLDER));
    command.start({QStringLiteral("--"), QStringLiteral("--cat")});
    // The build is this test's own and up to date; the servers then start in their namespace.
    ASSERT_TRUE(command.waitForOutput(QStringLiteral("demo: loopback server ready"), 600000))
        << command.output().toStdString();
    ASSERT_TRUE(command.waitForOutput(QStringLiteral("demo: FTP server ready"), 60000))
        << command.output().toStdString();

    // The demo's data lies under the user's data folder, its media where the FTP server serves.
    const QString data =
        command.folder("XDG_DATA_HOME") + QStringLiteral("/vantorix-vree-zrv-demo");
    EXPECT_TRUE(QFileInfo(data + QStringLiteral("/media")).isDir());

    // All of it runs in a namespace other than the test's.
    const QString demoNamespace = networkNamespaceOf(command.pid());
    ASSERT_FALSE(demoNamespace.isEmpty());
    EXPECT_NE(demoNamespace, networkNamespaceOf(QCoreApplication::applicationPid()));
    const qint64 program = demoProgram(command);
    ASSERT_NE(program, 0) << "the program is not in the demo's namespace\n"
                          << command.output().toStdString();
    EXPECT_GE(processesIn(demoNamespace).size(), 4) << "the command, the program and the servers";

    checkWhatTheDemoShows(command, program);

    // The program ends: the servers go with it, and nothing of the demo stays.
    ASSERT_EQ(::kill(pid_t(program), SIGTERM), 0);
    ASSERT_TRUE(command.waitForEnd(60000)) << command.output().toStdString();
    EXPECT_TRUE(command.output().contains(QStringLiteral("demo: servers stopped")))
        << command.output().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return processesIn(demoNamespace).isEmpty(); },
                                tessarine::testing::patienceMs(10000)))
        << processesIn(demoNamespace).size() << " processes left";
}

TEST(StartScriptDemo, AnOrdinaryUserGetsTheDemoWithItsStorage) {
    REQUIRE_DISPLAY();
    tessarine::testing::TempDir folder;
    // The user reaches its home in the test's folder.
    ASSERT_EQ(::chmod(folder.file("").c_str(), 0755), 0);
    TestUser user(qs(folder.file("home")));
    ASSERT_TRUE(user.made()) << user.errors().toStdString();

    StartCommand command(folder);
    command.runAs(user.uid(), user.gid());
    QProcessEnvironment& environment = command.environment();
    environment.insert(QStringLiteral("BUILD_DIR"), QStringLiteral(BUILD_FOLDER));
    environment.insert(QStringLiteral("USER"), user.name());
    environment.insert(QStringLiteral("LOGNAME"), user.name());
    // An ordinary user's search path, without the sbin folders where pure-ftpd lives.
    environment.insert(QStringLiteral("PATH"), QStringLiteral("/usr/local/bin:/usr/bin:/bin"));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    // No runtime folder, as in a terminal outside a desktop login, and no cache folder named:
    // the program's caches go by its home.
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    environment.remove(QStringLiteral("XDG_CACHE_HOME"));
    const QString displayKey = command.folder("Xauthority");
    if (qEnvironmentVariableIsSet("XAUTHORITY")) {
        ASSERT_TRUE(QFile::copy(qEnvironmentVariable("XAUTHORITY"), displayKey));
        ASSERT_EQ(::chown(qPrintable(displayKey), user.uid(), user.gid()), 0);
        environment.insert(QStringLiteral("XAUTHORITY"), displayKey);
    }
    command.start({QStringLiteral("--"), QStringLiteral("--cat")});
    ASSERT_TRUE(command.waitForOutput(QStringLiteral("demo: loopback server ready"), 600000))
        << command.output().toStdString();
    ASSERT_TRUE(command.waitForOutput(QStringLiteral("demo: FTP server ready"), 60000))
        << command.output().toStdString();

    // The program runs as the user, in a namespace other than the test's.
    const QString demoNamespace = networkNamespaceOf(command.pid());
    ASSERT_FALSE(demoNamespace.isEmpty());
    EXPECT_NE(demoNamespace, networkNamespaceOf(QCoreApplication::applicationPid()));
    const qint64 program = demoProgram(command);
    ASSERT_NE(program, 0) << command.output().toStdString();
    EXPECT_TRUE(contentOf(QStringLiteral("/proc/%1/status").arg(program))
                    .contains(QStringLiteral("\nUid:\t%1\t").arg(user.uid()).toLatin1()));

    checkWhatTheDemoShows(command, program);
    // Inside the namespace the user is root, whose home is not the user's: the graphics
    // driver's shader cache is kept in the user's own.
    EXPECT_FALSE(command.output().contains(QStringLiteral("/root")))
        << command.output().toStdString();
    EXPECT_FALSE(command.output().contains(QStringLiteral("shader cache")))
        << command.output().toStdString();
    EXPECT_TRUE(QFileInfo(command.home() + QStringLiteral("/.cache/mesa_shader_cache")).isDir());

    // A file uploaded through the storage lands in the demo's media folder, as another user.
    QProcessEnvironment tools = QProcessEnvironment::systemEnvironment();
    tools.insert(QStringLiteral("HOME"), command.folder("tools-home"));
    const QString upload = command.folder("tools-home") + QStringLiteral("/uploaded.txt");
    {
        QFile file(upload);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("uploaded\n");
    }
    runIn(program, QStringLiteral("lftp"),
          {QStringLiteral("-c"),
           QStringLiteral("open -u lorbanet,galvorin 127.0.0.1; put %1").arg(upload)},
          tools);
    const QString data =
        command.folder("XDG_DATA_HOME") + QStringLiteral("/vantorix-vree-zrv-demo");
    ASSERT_TRUE(QFileInfo::exists(data + QStringLiteral("/media/uploaded.txt")));

    // The program ends: the servers go with it, and all that the demo left is the user's.
    ASSERT_EQ(::kill(pid_t(program), SIGTERM), 0);
    ASSERT_TRUE(command.waitForEnd(60000)) << command.output().toStdString();
    EXPECT_TRUE(command.output().contains(QStringLiteral("demo: servers stopped")))
        << command.output().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return processesIn(demoNamespace).isEmpty(); },
                                tessarine::testing::patienceMs(10000)));
    const QStringList foreign = notOwnedBy(data, user.uid());
    EXPECT_TRUE(foreign.isEmpty()) << foreign.join(QLatin1Char('\n')).toStdString();
}

// The processes of this build's program whose home is that folder.
QList<qint64> programsWithHome(const QString& home) {
    QList<qint64> found;
    const QString program = QFileInfo(QStringLiteral(VANTORIX_PROGRAM)).canonicalFilePath();
    const QByteArray wanted = "HOME=" + home.toLocal8Bit();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (number && executableOf(pid) == program &&
            contentOf(QStringLiteral("/proc/%1/environ").arg(pid)).split('\0').contains(wanted))
            found << pid;
    }
    return found;
}

TEST(StartScriptDemo, ASecondStartRefusesWhileTheDemoRunsAndStartsOnceItEnded) {
    REQUIRE_DISPLAY();
    tessarine::testing::TempDir folder;
    const auto startCommand = [&](StartCommand& command) {
        command.environment().insert(QStringLiteral("BUILD_DIR"), QStringLiteral(BUILD_FOLDER));
    };
    StartCommand first(folder);
    startCommand(first);
    first.start();
    ASSERT_TRUE(first.waitForOutput(QStringLiteral("demo: FTP server ready"), 600000))
        << first.output().toStdString();
    const QString demoNamespace = networkNamespaceOf(first.pid());
    const qint64 program = demoProgram(first);
    ASSERT_NE(program, 0) << first.output().toStdString();
    const QString data = first.folder("XDG_DATA_HOME") + QStringLiteral("/vantorix-vree-zrv-demo");
    const QString serverLog = data + QStringLiteral("/run/loopback-server.log");
    const auto inodeOf = [](const QString& path) {
        struct stat status {};
        return ::stat(path.toLocal8Bit().constData(), &status) == 0 ? status.st_ino : ino_t(0);
    };
    const ino_t logBefore = inodeOf(serverLog);
    ASSERT_NE(logBefore, ino_t(0));

    // The same user starts it again: refused, naming the running demo, and nothing of the
    // running one is touched (its server's log stays where it is).
    StartCommand second(folder);
    startCommand(second);
    EXPECT_EQ(second.run(), 2) << second.output().toStdString();
    EXPECT_TRUE(second.output().contains(QStringLiteral("the demo already runs")))
        << second.output().toStdString();
    EXPECT_TRUE(second.output().contains(QStringLiteral("demo process %1").arg(first.pid())))
        << second.output().toStdString();
    EXPECT_EQ(inodeOf(serverLog), logBefore) << "the running server's log was moved";
    EXPECT_FALSE(QFileInfo::exists(serverLog + QStringLiteral(".1")));
    EXPECT_EQ(programsWithHome(first.home()), QList<qint64>{program});
    EXPECT_TRUE(first.running());

    // The demo dies at once, every process of it, leaving its lock's file behind: the lock
    // went with them, so the next start runs the demo.
    for (qint64 pid : processesIn(demoNamespace))
        ::kill(pid_t(pid), SIGKILL);
    ASSERT_TRUE(first.waitForEnd(60000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return processesIn(demoNamespace).isEmpty(); },
                                tessarine::testing::patienceMs(60000)));
    EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("/demo.lock")));
    StartCommand third(folder);
    startCommand(third);
    third.start();
    ASSERT_TRUE(third.waitForOutput(QStringLiteral("demo: FTP server ready"), 600000))
        << third.output().toStdString();
    const qint64 again = demoProgram(third);
    ASSERT_NE(again, 0) << third.output().toStdString();
    ASSERT_EQ(::kill(pid_t(again), SIGTERM), 0);
    ASSERT_TRUE(third.waitForEnd(60000)) << third.output().toStdString();
    EXPECT_TRUE(third.output().contains(QStringLiteral("demo: servers stopped")))
        << third.output().toStdString();
}

// A command on a terminal of its own (a pseudo-terminal), as a person runs it: the terminal
// shows its output, and typing there reaches its foreground process group (Ctrl+C).
class TerminalCommand {
public:
    TerminalCommand(const QStringList& command, const QProcessEnvironment& environment) {
        std::vector<std::string> arguments;
        for (const QString& argument : command)
            arguments.push_back(argument.toStdString());
        std::vector<std::string> variables;
        for (const QString& variable : environment.toStringList())
            variables.push_back(variable.toStdString());
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& variable : variables)
            envp.push_back(variable.data());
        envp.push_back(nullptr);
        pid_ = ::forkpty(&terminal_, nullptr, nullptr, nullptr);
        if (pid_ == 0) {
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        if (pid_ > 0)
            ::fcntl(terminal_, F_SETFL, ::fcntl(terminal_, F_GETFL) | O_NONBLOCK);
    }
    ~TerminalCommand() {
        if (pid_ > 0 && !status_) {
            ::kill(pid_, SIGTERM);
            if (!waitForEnd(30000)) {
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, nullptr, 0);
            }
        }
        if (terminal_ >= 0)
            ::close(terminal_);
    }
    bool started() const { return pid_ > 0; }
    qint64 pid() const { return pid_; }
    void type(const QByteArray& keys) {
        ASSERT_EQ(::write(terminal_, keys.constData(), size_t(keys.size())), keys.size());
    }
    // Everything the terminal showed so far.
    const QString& output() {
        char buffer[4096];
        ssize_t count;
        while ((count = ::read(terminal_, buffer, sizeof buffer)) > 0)
            output_ += QString::fromLocal8Bit(buffer, int(count));
        return output_;
    }
    bool waitForOutput(const QString& text, int patienceMs) {
        return QTest::qWaitFor([&] { return output().contains(text) || ended(); },
                               tessarine::testing::patienceMs(patienceMs)) &&
               output().contains(text);
    }
    bool waitForEnd(int patienceMs) {
        return QTest::qWaitFor([&] { return ended(); }, tessarine::testing::patienceMs(patienceMs));
    }
    // The exit code once it ended (128 + the signal that ended it).
    std::optional<int> exitCode() const {
        if (!status_)
            return std::nullopt;
        return WIFEXITED(*status_) ? WEXITSTATUS(*status_) : 128 + WTERMSIG(*status_);
    }

private:
    bool ended() {
        output();
        int status = 0;
        if (!status_ && ::waitpid(pid_, &status, WNOHANG) == pid_)
            status_ = status;
        if (status_)
            output();
        return status_.has_value();
    }

    pid_t pid_ = -1;
    int terminal_ = -1;
    std::optional<int> status_;
    QString output_;
};

// The README's command for a machine without a desktop, in a terminal: xvfb-run holds the
// virtual display in the terminal's foreground process group, which Ctrl+C interrupts as a
// whole. The demo ends its program and servers, and the display goes after them: the program
// never sees its display broken.
TEST(StartScriptDemo, CtrlCUnderXvfbRunStopsTheDemoBeforeTheDisplay) {
    REQUIRE_DISPLAY();
    tessarine::testing::TempDir folder;
    StartCommand command(folder);
    QProcessEnvironment environment = command.environment();
    environment.insert(QStringLiteral("BUILD_DIR"), QStringLiteral(BUILD_FOLDER));
    environment.insert(QStringLiteral("TERM"), QStringLiteral("dumb"));
    // xvfb-run makes the display and its key.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("XAUTHORITY"));
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    ASSERT_FALSE(xvfbRun.isEmpty()) << "xvfb-run is installed with the packages";
    TerminalCommand terminal({xvfbRun, QStringLiteral("-a"), QStringLiteral("-s"),
                              QStringLiteral("-screen 0 1920x1080x24"), QStringLiteral("bash"),
                              QStringLiteral(START_SCRIPT), QStringLiteral("--"),
                              QStringLiteral("--cat")},
                             environment);
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.waitForOutput(QStringLiteral("demo: FTP server ready"), 600000))
        << terminal.output().toStdString();
    // The program is up and connected, as its agent says, before the key is pressed.
    qint64 program = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QList<qint64> found = programsWithHome(command.home());
            program = found.isEmpty() ? 0 : found.first();
            return program != 0;
        },
        tessarine::testing::patienceMs(60000)))
        << terminal.output().toStdString();
    const QString demoNamespace = networkNamespaceOf(program);
    const QProcessEnvironment tools = toolsEnvironment(command);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const QJsonObject status =
                agentElement(program, QStringLiteral("/statusBar-ServerConnection"), tools);
            return status["metadata"][QLatin1String("text")].toString().contains(
                QStringLiteral("Connected to"));
        },
        tessarine::testing::patienceMs(120000)))
        << terminal.output().toStdString();

    // xvfb-run's display server, beside the command.
    qint64 display = 0;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        const QList<QByteArray> fields =
            contentOf(QStringLiteral("/proc/%1/stat").arg(entry)).split(' ');
        if (fields.size() > 3 && fields[1] == "(Xvfb)" && fields[3].toLongLong() == terminal.pid())
            display = entry.toLongLong();
    }
    ASSERT_NE(display, 0) << "no Xvfb of xvfb-run's";
    const auto alive = [](qint64 pid) {
        return ::kill(pid_t(pid), 0) == 0;
    };

    terminal.type("\x03");
    // The display never ends while the program still runs.
    bool displayWentFirst = false;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const bool programRuns = alive(program);
            if (programRuns && !alive(display))
                displayWentFirst = true;
            return !programRuns;
        },
        tessarine::testing::patienceMs(60000)));
    EXPECT_FALSE(displayWentFirst);
    ASSERT_TRUE(terminal.waitForEnd(60000)) << terminal.output().toStdString();
    EXPECT_TRUE(terminal.output().contains(QStringLiteral("demo: servers stopped")))
        << terminal.output().toStdString();
    EXPECT_FALSE(terminal.output().contains(QStringLiteral("X11 connection broke")))
        << terminal.output().toStdString();
    // As under a display of its own: the demo's interrupted end.
    EXPECT_EQ(terminal.exitCode(), std::optional<int>(143)) << terminal.output().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return processesIn(demoNamespace).isEmpty(); },
                                tessarine::testing::patienceMs(10000)));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
