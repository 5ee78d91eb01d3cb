// The built program run as the operator runs it: its command-line texts, the window it shows,
// its connection to the server named on the command line (the loopback server in the test
// program's network namespace, which the child shares), the settings file it leaves alone with
// --default-config, and the log file it writes. Window checks need the Xvfb run.
#include "program_process.h"
#include "session_server_fixture.h"

#include "support/temp_dir.h"
#include "support/patience.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

namespace tessarine::test {
namespace {

// What a quiet machine needs for the program to start, with a wide margin, grown with the load.
const int kPatienceMs = tessarine::testing::patienceMs(30000);

const QString kTitle = QStringLiteral("Vantorix Vree ZRV 1.4.0");

// The terminal's log entries but those of the EDID decoder, which reports each way a monitor's
// data departs from the standard as an error while the outputs are read, whenever that happens
// before the program ends. An entry begins with its time in green and may span several lines.
QString withoutEdidEntries(const QString& terminal) {
    static const QRegularExpression entryStart(QStringLiteral("(?=\x1b\\[32m\\d+:\\d\\d:\\d\\d\\.\\d+ )"));
    QString kept;
    for (const QString& entry : terminal.split(entryStart, Qt::SkipEmptyParts))
        if (!entry.contains(QRegularExpression(QStringLiteral("edid:\\d+:"))))
            kept += entry;
    return kept;
}

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ProgramRun : public SessionServerTest {
protected:
    QString home() const { return QString::fromStdString(folder.file("home")); }
    std::unique_ptr<ProgramProcess> program = std::make_unique<ProgramProcess>(home());
};

#define REQUIRE_DISPLAY()                                                                          \
    do {                                                                                           \
        if (!ProgramProcess::onDisplay())                                                          \
            GTEST_SKIP() << "needs the X display of the Xvfb run";                                 \
    } while (false)

TEST(ProgramCommandLine, VersionHelpAndRefusalsAreTheParsersOwn) {
    testing::TempDir folder;
    struct Case {
        QStringList arguments;
        int exitCode;
        const char* output;
        const char* errors;
    };
    const Case cases[] = {
        {{"--version"}, 0, "Vantorix Vree ZRV 1.4.0\n", ""},
        {{"-v"}, 0, "Vantorix Vree ZRV 1.4.0\n", ""},
        {{"--no-such-option"}, 1, "", "Unknown option 'no-such-option'.\n"},
        {{"--connect"}, 1, "", "Missing value after '--connect'.\n"},
    };
    for (const Case& c : cases) {
        ProgramProcess program(QString::fromStdString(folder.file("home")));
        EXPECT_EQ(program.run(c.arguments), c.exitCode) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(program.output(), QString::fromUtf8(c.output))
            << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(program.errors().contains(QString::fromUtf8(c.errors)))
            << program.errors().toStdString();
        // Nothing of the session exists yet: no settings file is made.
        EXPECT_FALSE(QFileInfo::exists(program.settingsFile()));
    }
}

TEST(ProgramCommandLine, WithoutADisplaySaysSoAndHowToGiveItOne) {
    testing::TempDir folder;
    ProgramProcess program(QString::fromStdString(folder.file("home")));
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        program.setEnvironmentVariable(QString::fromLatin1(variable), QString());
    // Not Qt's abort (134) with its advice to reinstall the application.
    EXPECT_EQ(program.run({QStringLiteral("--connect"), QStringLiteral("127.0.0.1")}), 2)
        << program.errors().toStdString();
    EXPECT_TRUE(program.errors().contains(QStringLiteral("needs a display")))
        << program.errors().toStdString();
    EXPECT_TRUE(program.errors().contains(QStringLiteral("xvfb-run")))
        << program.errors().toStdString();
    EXPECT_FALSE(program.errors().contains(QStringLiteral("Reinstalling")));
    // Said before anything of the program's is made.
    EXPECT_TRUE(program.logFiles().isEmpty()) << program.logFiles().join(' ').toStdString();
    EXPECT_FALSE(QFileInfo::exists(program.settingsFile()));
}

// The parser's own layout of the options' texts (Qt wraps the renderer's lines).
const char* const kHelpText =
    "Corvessa Vantorix ZRV\n"
    "\n"
    "Options:\n"
    "  -h, --help                     Displays help on commandline options.\n"
    "  --help-all                     Displays help including Qt specific options.\n"
    "  -v, --version                  Displays version information.\n"
    "  -c, --connect <IP address>     Connect to server <IP address>.\n"
    "  -d, --debug                    Print debug log to stdout\n"
    "  -r, --renderer <Renderer>      Set the graphics API rendering interface.\n"
    "                                 Renderers:\n"
    "                                 - \"software\": The Qt Quick 2D Renderer is in\n"
    "                                 use\n"
    "                                 - \"openVG\":   OpenVG via EGL\n"
    "                                 - \"openGL\":   OpenGL ES 2.0 or higher via a\n"
    "                                 graphics abstraction layer (default).\n"
    "                                 - \"direct3D\": Direct3D 11 via a graphics\n"
    "                                 abstraction layer.\n"
    "                                 - \"vulkan\":   Vulkan 1.0 via a graphics\n"
    "                                 abstraction layer.\n"
    "                                 - \"metal\":    Metal via a graphics abstraction\n"
    "                                 layer.\n"
    "\n"
    "  --cat                          Enable ZRV CAT Agent\n"
    "  --default-config               Use temporary default ZRV configuration\n"
    "  --geometry <WIDTHxHEIGHT+X+Y>  Initial geometry of the ZRV window\n";

TEST(ProgramCommandLine, HelpListsTheOptionsWithTheirTexts) {
    testing::TempDir folder;
    ProgramProcess program(QString::fromStdString(folder.file("home")));
    ASSERT_EQ(program.run({QStringLiteral("--help")}), 0);
    const QString usage =
        QStringLiteral("Usage: '%1' [options]\n").arg(QStringLiteral(VANTORIX_PROGRAM));
    EXPECT_EQ(program.output(), usage + QString::fromUtf8(kHelpText));
}

// A display number where no display server listens (no socket of that number).
QString missingDisplay() {
    for (int number = 4711;; ++number)
        if (!QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
            return QStringLiteral(":%1").arg(number);
}

// The help and version texts need no display, and a display named where none answers is said
// so as plainly as a missing one, not with Qt's abort.
TEST(ProgramCommandLine, HelpAndVersionNeedNoDisplayAndAMissingOneIsSaidPlainly) {
    testing::TempDir folder;
    struct Environment {
        const char* name;
        QString display; // empty: DISPLAY unset
        bool offscreen;
    };
    const Environment environments[] = {
        {"offscreen", QString(), true},
        {"no display", QString(), false},
        {"a display that does not answer", missingDisplay(), false},
    };
    const QString usage =
        QStringLiteral("Usage: '%1' [options]\n").arg(QStringLiteral(VANTORIX_PROGRAM));
    for (const Environment& environment : environments) {
        SCOPED_TRACE(environment.name);
        const auto inEnvironment = [&](ProgramProcess& program) {
            for (const char* variable : {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
                program.setEnvironmentVariable(QString::fromLatin1(variable), QString());
            program.setEnvironmentVariable(QStringLiteral("DISPLAY"), environment.display);
            if (environment.offscreen)
                program.setEnvironmentVariable(QStringLiteral("QT_QPA_PLATFORM"),
                                               QStringLiteral("offscreen"));
        };
        ProgramProcess program(QString::fromStdString(folder.file("home")));
        inEnvironment(program);
        // Nothing but the text: no log file line, no warning about folders.
        ASSERT_EQ(program.run({QStringLiteral("--version")}), 0) << program.errors().toStdString();
        EXPECT_EQ(program.output(), QStringLiteral("Vantorix Vree ZRV 1.4.0\n"));
        EXPECT_EQ(program.errors(), QString());

        ProgramProcess help(QString::fromStdString(folder.file("home")));
        inEnvironment(help);
        ASSERT_EQ(help.run({QStringLiteral("--help")}), 0) << help.errors().toStdString();
        EXPECT_EQ(help.output(), usage + QString::fromUtf8(kHelpText));
        EXPECT_EQ(help.errors(), QString());
        // Qt's own options come along without a display.
        ASSERT_EQ(help.run({QStringLiteral("--help-all")}), 0) << help.errors().toStdString();
        EXPECT_TRUE(help.output().contains(QStringLiteral("-platform <platformName[:options]>")))
            << help.output().toStdString();
        EXPECT_TRUE(program.logFiles().isEmpty()) << program.logFiles().join(' ').toStdString();
    }

    // The start itself needs the display.
    ProgramProcess program(QString::fromStdString(folder.file("home")));
    for (const char* variable : {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        program.setEnvironmentVariable(QString::fromLatin1(variable), QString());
    const QString display = missingDisplay();
    program.setEnvironmentVariable(QStringLiteral("DISPLAY"), display);
    EXPECT_EQ(program.run({QStringLiteral("--connect"), QStringLiteral("127.0.0.1")}), 2)
        << program.errors().toStdString();
    EXPECT_TRUE(
        program.errors().contains(QStringLiteral("no display answers at DISPLAY=") + display))
        << program.errors().toStdString();
    EXPECT_TRUE(program.errors().contains(QStringLiteral("xvfb-run")))
        << program.errors().toStdString();
    EXPECT_FALSE(program.errors().contains(QStringLiteral("Reinstalling")));
    EXPECT_TRUE(program.logFiles().isEmpty()) << program.logFiles().join(' ').toStdString();
}

TEST_F(ProgramRun, ConnectsToTheServerNamedOnTheCommandLine) {
    ASSERT_NO_FATAL_FAILURE(startServer({"--record", folder.file("record")}));
    program->start({QStringLiteral("-d"), QStringLiteral("-c"), QStringLiteral("127.0.0.1")});
    ASSERT_TRUE(program->waitForOutput(QStringLiteral("Session connected to: 127.0.0.1")))
        << program->output().toStdString();
    // The server hears the library's change stream opened and the library asked for.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const std::string record = testing::readFile(folder.file("record"));
            return record.find("/medialibrary") != std::string::npos;
        },
        tessarine::testing::patienceMs(20000)))
        << testing::readFile(folder.file("record"));
    if (ProgramProcess::onDisplay())
        EXPECT_TRUE(program->windowNamed(kTitle)) << "no window titled " << kTitle.toStdString();
}

// A server of the command line that cannot be reached is said on the terminal, in one line,
// and (with a display) the connect dialog opens beside the window on that address.
TEST_F(ProgramRun, AServerThatCannotBeReachedIsSaidOnTheTerminal) {
    program->start({QStringLiteral("-c"), QStringLiteral("127.0.0.2")});
    ASSERT_TRUE(program->waitForOutput(QStringLiteral("Connection failed: 127.0.0.2.")))
        << program->output().toStdString() << program->errors().toStdString();
    if (ProgramProcess::onDisplay())
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return program->visibleWindowCount() >= 2; }, kPatienceMs))
            << "no connect dialog";
    program->end();
    const QStringList lines = program->errors().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(lines.size(), 1) << program->errors().toStdString();
    EXPECT_TRUE(
        lines.value(0).contains(QStringLiteral("The server may be unreachable or offline.")))
        << program->errors().toStdString();
    EXPECT_EQ(program->output(), QString());
}

TEST_F(ProgramRun, GeometryIsHonouredOrWarnedAbout) {
    REQUIRE_DISPLAY();
    // Wider than the window's least width, which a smaller one would give way to.
    program->start(
        {QStringLiteral("-d"), QStringLiteral("--geometry"), QStringLiteral("1500x800+100+50")});
    std::optional<QString> window;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (window = program->windowNamed(kTitle)).has_value(); },
                                kPatienceMs));
    std::optional<QRect> geometry;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            window = program->windowNamed(kTitle);
            geometry = window ? ProgramProcess::windowGeometry(*window) : std::nullopt;
            return geometry == QRect(100, 50, 1500, 800);
        },
        kPatienceMs))
        << (window ? window->toStdString() : "no window") << ": " << (geometry ? geometry->x() : -1)
        << "," << (geometry ? geometry->y() : -1) << " " << (geometry ? geometry->width() : -1)
        << "x" << (geometry ? geometry->height() : -1);
    program->end();

    for (const char* wrong : {"1280X720", "1280x720+100"}) {
        ProgramProcess other(home());
        other.start(
            {QStringLiteral("-d"), QStringLiteral("--geometry"), QString::fromLatin1(wrong)});
        EXPECT_TRUE(
            other.waitForOutput(QStringLiteral("Invalid geometry format. Use WIDTHxHEIGHT+X+Y")))
            << wrong << "\n"
            << other.output().toStdString() << other.errors().toStdString();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return other.windowNamed(kTitle).has_value(); }, kPatienceMs))
            << "the program goes on with its own geometry";
    }
}

TEST_F(ProgramRun, WithoutAServerTheConnectDialogFollowsTheWindow) {
    REQUIRE_DISPLAY();
    program->start({});
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return program->windowNamed(kTitle).has_value(); }, kPatienceMs));
    // The main window, then the connect dialog as a window of its own.
    ASSERT_TRUE(QTest::qWaitFor([&] { return program->visibleWindowCount() >= 2; }, kPatienceMs));
}

TEST_F(ProgramRun, DefaultConfigLeavesTheSettingsFileUntouched) {
    ASSERT_NO_FATAL_FAILURE(startServer());
    QDir().mkpath(QFileInfo(program->settingsFile()).absolutePath());
    const QByteArray settings = "[General]\nCONNECTION_HOST=10.9.8.7\nTEXT_SIZE=2\n";
    {
        QFile file(program->settingsFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(settings);
    }
    const QDateTime written = QFileInfo(program->settingsFile()).lastModified();
    program->start({QStringLiteral("-d"), QStringLiteral("--default-config"),
                    QStringLiteral("--geometry"), QStringLiteral("900x600+10+10"),
                    QStringLiteral("-c"), QStringLiteral("127.0.0.1")});
    ASSERT_TRUE(program->waitForOutput(QStringLiteral("Switched to temporary configuration")));
    ASSERT_TRUE(program->waitForOutput(QStringLiteral("Session connected to: 127.0.0.1")));
    if (ProgramProcess::onDisplay()) {
        // The operator moves and resizes the window: a program that kept it would store it.
        std::optional<QString> window;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (window = program->windowNamed(kTitle)).has_value(); }, kPatienceMs));
        ProgramProcess::xdotool(
            {QStringLiteral("windowsize"), *window, QStringLiteral("1000"), QStringLiteral("700")});
        ProgramProcess::xdotool(
            {QStringLiteral("windowmove"), *window, QStringLiteral("30"), QStringLiteral("40")});
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return ProgramProcess::windowGeometry(*window) == QRect(30, 40, 1000, 700); },
            kPatienceMs));
    }
    program->end();
    EXPECT_EQ(contentOf(program->settingsFile()), settings);
    EXPECT_EQ(QFileInfo(program->settingsFile()).lastModified(), written);
}

TEST_F(ProgramRun, ALogFileIsWrittenWithoutTheStorageLogin) {
    ASSERT_NO_FATAL_FAILURE(startServer());
    // Without -d nothing of the log reaches the standard output.
    program->start({QStringLiteral("-c"), QStringLiteral("127.0.0.1")});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const QString& file : program->logFiles())
                if (contentOf(file).contains("Session connected to: 127.0.0.1"))
                    return true;
            return !program->running();
        },
        kPatienceMs));
    ASSERT_TRUE(program->running()) << program->errors().toStdString();
    program->end();
    // Nothing there needs the operator: the terminal stays empty, the log has it all.
    EXPECT_EQ(program->output(), QString());
    EXPECT_EQ(withoutEdidEntries(program->errors()), QString()) << program->errors().toStdString();
    const QStringList files = program->logFiles();
    ASSERT_FALSE(files.isEmpty());
    for (const QString& file : files) {
        EXPECT_TRUE(file.startsWith(home())) << file.toStdString();
        const QByteArray text = contentOf(file);
        // The default storage login never reaches a log.
        EXPECT_FALSE(text.contains("galvorin")) << file.toStdString();
    }
}

} // namespace
} // namespace tessarine::test
