// The start-up steps that main() is made of: the geometry option, the graphics API choice and
// names, the command line's texts, the GL driver loaded beside the GUI thread, and the steps
// that follow each other one a turn of the event loop.
#include "commandline.h"
#include "displaycheck.h"
#include "graphicsapi.h"
#include "graphicspreload.h"
#include "sdklog.h"
#include "startsteps.h"
#include "windowgeometry.h"

#include "glimvane/util/log.h"
#include "support/patience.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QtCore/QCommandLineParser>
#include <QtCore/QDir>
#include <QtCore/QProcess>
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <dlfcn.h>
#include <link.h>

#include <map>
#include <optional>

namespace tessarine::test {
namespace {

TEST(DisplayCheck, RefusesOnlyWhereQtWouldFindNoDisplay) {
    struct Case {
        // A name missing from the map means an unset variable, while an empty text means one set
        // to nothing. The last row expects both to be treated alike.
        std::map<std::string, QString> environment;
        // What follows the program's name on the command line. A lone "-platform" without its
        // value must not hide that no display is set.
        QStringList arguments;
        const char* said; // nullptr: the program goes on
    };
    // The rows come in pairs that differ in one thing. DISPLAY=:0 with "-display :7" is refused
    // and names :7, while DISPLAY=:7 with "-display :0" goes on: the argument's display is the one
    // that gets asked, not the variable's.
    const Case cases[] = {
        {{}, {}, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {{{"DISPLAY", ":0"}}, {}, nullptr},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, {}, nullptr},
        {{{"QT_QPA_PLATFORM", "offscreen"}}, {}, nullptr},
        {{{"QT_QPA_PLATFORM", "xcb"}}, {}, "the platform xcb was asked for"},
        {{{"QT_QPA_PLATFORM", "xcb:nograb"}, {"WAYLAND_DISPLAY", "w"}}, {}, "DISPLAY is not set"},
        {{{"QT_QPA_PLATFORM", "xcb"}, {"DISPLAY", ":1"}}, {}, nullptr},
        // A display named where no display server answers: Qt would abort.
        {{{"DISPLAY", ":7"}}, {}, "no display answers at DISPLAY=:7"},
        {{{"DISPLAY", ":7"}, {"QT_QPA_PLATFORM", "xcb"}}, {}, "no display answers at DISPLAY=:7"},
        {{{"DISPLAY", ":0"}}, {"-display", ":7"}, "no display answers at -display=:7"},
        {{{"DISPLAY", ":7"}}, {"-display", ":0"}, nullptr},
        // Another platform is Qt's to fall back on; Wayland is Qt's to choose.
        {{{"DISPLAY", ":7"}, {"QT_QPA_PLATFORM", "xcb;offscreen"}}, {}, nullptr},
        {{{"DISPLAY", ":7"}, {"WAYLAND_DISPLAY", "wayland-0"}}, {}, nullptr},
        {{{"QT_QPA_PLATFORM", "xcb;offscreen"}}, {}, nullptr},
        {{{"QT_QPA_PLATFORM", "wayland"}}, {}, nullptr},
        // The argument wins over the variable, as in Qt.
        {{{"QT_QPA_PLATFORM", "xcb"}}, {"-platform", "offscreen"}, nullptr},
        {{{"QT_QPA_PLATFORM", "offscreen"}}, {"-platform", "xcb"}, "DISPLAY is not set"},
        {{}, {"-platform"}, "neither DISPLAY"},
        {{{"DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}}, {}, "neither DISPLAY"},
    };
    for (const Case& c : cases) {
        // Owns the characters that argv points to, so it must live until the call returns. The
        // path has spaces in it on purpose, for the quoting checked below.
        std::vector<QByteArray> texts{QByteArrayLiteral("/opt/zrv/Vantorix Vree ZRV")};
        for (const QString& argument : c.arguments)
            texts.push_back(argument.toLocal8Bit());
        // Filled after texts is complete. There is no null pointer at its end, so the count passed
        // along is the bound.
        std::vector<char*> argv;
        for (QByteArray& text : texts)
            argv.push_back(text.data());
        // Environment and display probe are handed in as functions, so the rows need no display
        // server and leave the process's own variables alone.
        const QString message = missingDisplayMessage(
            int(argv.size()), argv.data(),
            [&](const char* name) {
                const auto found = c.environment.find(name);
                // A null string stands for an unset variable, as the lookup has no other way to
                // say so.
                return found == c.environment.end() ? QString() : found->second;
            },
            // Displays :0 and :1 answer here, no other.
            [](const QString& display) {
                return display == QLatin1String(":0") || display == QLatin1String(":1");
            });
        // Names the failing row by its arguments and the number of its variables, since the rows
        // have no names of their own.
        const std::string trace = c.arguments.join(' ').toStdString() + " / " +
                                  std::to_string(c.environment.size()) + " variables";
        // Rows without a text expect no message at all; the advice checked further down belongs to
        // a refusal, so they stop here.
        if (!c.said) {
            EXPECT_TRUE(message.isEmpty()) << trace << ": " << message.toStdString();
            continue;
        }
        // A fragment is enough: it tells which reason was found and leaves the rest of the wording
        // free.
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.said)))
            << trace << ": " << message.toStdString();
        // How to give it one, with the program's own path.
        EXPECT_TRUE(message.contains(QStringLiteral(
            "xvfb-run -a -s \"-screen 0 1920x1080x24\" \"/opt/zrv/Vantorix Vree ZRV\"")))
            << message.toStdString();
    }
}

// The SDK's entries reach the program's log as Qt messages of the category "sdk", at their
// level, with their place; its debug and trace entries stay in the SDK's own history.
TEST(SdkLog, EntriesFromInfoUpReachQtsMessagesAtTheirLevel) {
    struct Seen {
        QtMsgType type;
        QString category;
        QString file;
        QString message;
    };
    // Qt takes a plain function pointer as its handler, so the lambda can't capture anything. A
    // static variable is within its reach without a capture.
    static std::vector<Seen> seen;
    // The static list outlives the test, so a repeated run in the same process would otherwise
    // start with the entries of the last one.
    seen.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext& context, const QString& message) {
            // Category and file come as bare character pointers of the context. They are copied
            // into strings here, as the checks run long after the handler has returned.
            seen.push_back({type, QString::fromUtf8(context.category),
                            QString::fromUtf8(context.file), message});
        });
    forwardSdkLogToQt();
    TLOG_TRACE("sdk trace {}", 1);
    TLOG_DEBUG("sdk debug {}", 2);
    TLOG_INFO("sdk info {}", 3);
    TLOG_WARNING("sdk warning {}", 4);
    TLOG_ERROR("sdk error {}", 5);
    // Ends the forwarding first, so that entries of later tests don't go on to Qt's messages.
    Log::remove_callbacks();
    // Put back before the first check, so that a failed ASSERT can't leave the test's handler
    // installed for the tests that follow.
    qInstallMessageHandler(previous);

    // Five entries were logged and three are expected: trace and debug must be missing, and an SDK
    // error arrives as Qt's critical, not as its fatal, which would abort.
    const std::vector<std::pair<QtMsgType, QString>> expected = {
        {QtInfoMsg, QStringLiteral("sdk info 3")},
        {QtWarningMsg, QStringLiteral("sdk warning 4")},
        {QtCriticalMsg, QStringLiteral("sdk error 5")},
    };
    // The loop below indexes seen by the length of expected, so a shorter list has to end the test
    // here.
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(seen[i].type, expected[i].first) << i;
        EXPECT_EQ(seen[i].message, expected[i].second) << i;
        EXPECT_EQ(seen[i].category, QStringLiteral("sdk")) << i;
        // Just the file's name, without its folders, so the result doesn't depend on where the
        // sources lie.
        EXPECT_EQ(seen[i].file, QStringLiteral("test_startup_steps.cpp")) << i;
    }
}

TEST(WindowGeometry, AcceptsSizeWithOptionalPositionAndNothingElse) {
    struct Case {
        const char* text;
        // No value means that the text was refused. That differs from a size of 0, which is an
        // answer: "99999999999x720" is accepted as 0 by 720.
        std::optional<QRect> expected;
    };
    // A position counts as a whole: "+100" without its second half refuses the text instead of
    // being dropped. The row ending in a newline is there because a pattern that ends in "$" would
    // also match before a final newline.
    const Case cases[] = {
        {"1280x720", QRect(0, 0, 1280, 720)},
        {"1280x720+100+50", QRect(100, 50, 1280, 720)},
        {"1x1+0+0", QRect(0, 0, 1, 1)},
        // Too large for a 32-bit number: counts as 0.
        {"1280x720+99999999999+50", QRect(0, 50, 1280, 720)},
        {"99999999999x720", QRect(0, 0, 0, 720)},
        {"1280X720", std::nullopt},
        {"1280x720+100", std::nullopt},
        {"1280x720-100-50", std::nullopt},
        {" 1280x720", std::nullopt},
        {"1280x720 ", std::nullopt},
        {"1280x720\n", std::nullopt},
        {"x720", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseWindowGeometry(QString::fromUtf8(c.text)), c.expected) << c.text;
}

TEST(GraphicsApi, NamesFollowTheNumbersWithQuestionMarksOutside) {
    // A name's position is the number of its API in Qt: 3 is OpenGL and 8 is Direct3D12. So 9 is
    // the first number past the end and -1 the first before the start.
    const QStringList names = {"Unknown", "Software", "OpenVG", "OpenGL",    "Direct3D11",
                               "Vulkan",  "Metal",    "Null",   "Direct3D12"};
    for (int api = 0; api < names.size(); ++api)
        EXPECT_EQ(graphicsApiName(api), names[api]) << api;
    EXPECT_EQ(graphicsApiName(9), "?");
    EXPECT_EQ(graphicsApiName(-1), "?");
}

TEST(GraphicsApi, OptionValuesChooseTheirApiInAnyCaseAndOthersChangeNothing) {
    // API and back end are settings of the whole process. Both are kept here and put back at the
    // end, or later tests would run with the last row's choice.
    const QSGRendererInterface::GraphicsApi before = QQuickWindow::graphicsApi();
    const QString backendBefore = QQuickWindow::sceneGraphBackend();
    // The hardware interfaces show in graphicsApi(), the others as the scene-graph back end.
    struct Case {
        const char* value;
        QSGRendererInterface::GraphicsApi expected;
        const char* backend;
    };
    // The rows build on each other, so their order matters. "gl" and the empty text expect Metal
    // because the row before left it set, which is how the table shows that an unknown value
    // changes nothing. "openGL " shows that a space at the end does no harm.
    const Case cases[] = {
        {"METAL", QSGRendererInterface::Metal, ""},
        {"metal", QSGRendererInterface::Metal, ""},
        {"gl", QSGRendererInterface::Metal, ""},
        {"", QSGRendererInterface::Metal, ""},
        {"Vulkan", QSGRendererInterface::Vulkan, ""},
        {"direct3d", QSGRendererInterface::Direct3D11, ""},
        {"opengl", QSGRendererInterface::OpenGL, ""},
        {"openGL ", QSGRendererInterface::OpenGL, ""},
        {"SOFTWARE", QSGRendererInterface::OpenGL, "software"},
        {"openvg", QSGRendererInterface::OpenGL, "openvg"},
    };
    for (const Case& c : cases) {
        applyGraphicsApi(QString::fromLatin1(c.value));
        // An empty back end selects the check of the API. Rows that name a back end are checked by
        // that name, as their choice doesn't show in graphicsApi().
        if (*c.backend)
            EXPECT_EQ(QQuickWindow::sceneGraphBackend(), c.backend) << '"' << c.value << '"';
        else
            EXPECT_EQ(QQuickWindow::graphicsApi(), c.expected) << '"' << c.value << '"';
    }
    QQuickWindow::setGraphicsApi(before);
    QQuickWindow::setSceneGraphBackend(backendBefore);
}

TEST(GraphicsApi, TextureAtlasesAreSmallUnlessTheEnvironmentSizesThem) {
    const QByteArray widthBefore = qgetenv("QSG_ATLAS_WIDTH");
    const QByteArray heightBefore = qgetenv("QSG_ATLAS_HEIGHT");
    // Kept apart from the value, because qgetenv() returns an empty array both for an unset
    // variable and for an empty one, and the two are restored differently.
    const bool widthWasSet = qEnvironmentVariableIsSet("QSG_ATLAS_WIDTH");
    const bool heightWasSet = qEnvironmentVariableIsSet("QSG_ATLAS_HEIGHT");
    struct Case {
        const char* width; // nullptr: not set
        const char* height;
        const char* expectedWidth;
        const char* expectedHeight;
    };
    // Width and height are settled separately: a size given for one leaves the other at 512.
    const Case cases[] = {
        {nullptr, nullptr, "512", "512"},
        {"2048", nullptr, "2048", "512"},
        {nullptr, "1024", "512", "1024"},
        {"4096", "256", "4096", "256"},
    };
    for (const Case& c : cases) {
        for (auto [name, value] : {std::pair{"QSG_ATLAS_WIDTH", c.width}, {"QSG_ATLAS_HEIGHT", c.height}}) {
            // An unset variable has to be removed, not just left alone, since the call below
            // writes to the environment. Otherwise the third row would still find the width 2048
            // of the second, where it expects 512.
            if (value)
                qputenv(name, value);
            else
                qunsetenv(name);
        }
        limitTextureAtlas();
        EXPECT_EQ(qgetenv("QSG_ATLAS_WIDTH"), c.expectedWidth);
        EXPECT_EQ(qgetenv("QSG_ATLAS_HEIGHT"), c.expectedHeight);
    }
    // Removes the variable again if it wasn't there before; writing back an empty text would leave
    // it set.
    widthWasSet ? void(qputenv("QSG_ATLAS_WIDTH", widthBefore)) : void(qunsetenv("QSG_ATLAS_WIDTH"));
    heightWasSet ? void(qputenv("QSG_ATLAS_HEIGHT", heightBefore))
                 : void(qunsetenv("QSG_ATLAS_HEIGHT"));
}

TEST(GraphicsPreload, OnlyWhereTheWindowWillDrawThroughOpenGL) {
    using Api = QSGRendererInterface::GraphicsApi;
    struct Case {
        const char* platform;
        Api api;
        const char* backend;
        const char* integration;
        std::vector<std::string> expected;
    };
    // The names handed on to preloadGraphicsLibraries(), in loading order. Vectors compare in
    // order, so swapped entries would fail.
    const std::vector<std::string> glx{"libGLX_mesa.so.0", "dri"};
    const std::vector<std::string> egl{"libEGL_mesa.so.0", "dri"};
    // An empty integration gives the same list as "xcb_glx", while "none" switches the preloading
    // off. The back end is compared without regard to case, and it outweighs an API that still
    // says OpenGL.
    const Case cases[] = {
        {"xcb", Api::OpenGL, "", "", glx},
        {"xcb", Api::OpenGL, "", "xcb_glx", glx},
        {"xcb", Api::OpenGL, "", "xcb_egl", egl},
        {"xcb", Api::OpenGL, "", "none", {}},
        // "-r software" leaves the API as it was and chooses the back end.
        {"xcb", Api::OpenGL, "software", "", {}},
        {"xcb", Api::OpenGL, "Software", "", {}},
        {"xcb", Api::Software, "", "", {}},
        {"xcb", Api::Vulkan, "", "", {}},
        {"offscreen", Api::OpenGL, "", "", {}},
        {"wayland", Api::OpenGL, "", "", {}},
        {"", Api::OpenGL, "", "", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(graphicsLibrariesToPreload(QString::fromLatin1(c.platform), int(c.api),
                                             QString::fromLatin1(c.backend),
                                             QString::fromLatin1(c.integration)),
                  c.expected)
            << c.platform << " " << int(c.api) << " '" << c.backend << "' '" << c.integration
            << "'";
}

namespace {

// The loaded objects whose path ends in the text given.
int loadedEndingIn(const std::string& end) {
    // dl_iterate_phdr() takes a plain function and one untyped pointer, so the text and the count
    // travel together in this struct instead of in a capture.
    struct Search {
        std::string end;
        int found = 0;
    } search{end};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) {
            auto* search = static_cast<Search*>(data);
            // The main program is usually listed with an empty name. Such a name is too short for
            // the texts searched here and isn't counted.
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            // The length is checked first. For a name shorter than the text the unsigned
            // subtraction would wrap round to a huge position, and compare() would throw.
            if (name.size() >= search->end.size() &&
                name.compare(name.size() - search->end.size(), search->end.size(), search->end) ==
                    0)
                ++search->found;
            // Zero asks for the next object; any other value would end the walk and leave later
            // ones uncounted.
            return 0;
        },
        &search);
    return search.found;
}

} // namespace

// The driver comes from where Mesa takes it: beside its GLX library, or from the folders of
// LIBGL_DRIVERS_PATH (where a folder without it loads none, and Mesa would find none either).
TEST(GraphicsPreload, LoadsTheDriverFromWhereMesaTakesIt) {
    // The handle is not closed, so the library stays loaded. The RTLD_NOLOAD request further down
    // relies on that.
    if (void* glx = dlopen("libGLX_mesa.so.0", RTLD_NOW | RTLD_LOCAL); !glx)
        GTEST_SKIP() << "no Mesa GLX library here";
    const QByteArray pathBefore = qgetenv("LIBGL_DRIVERS_PATH");
    const bool pathWasSet = qEnvironmentVariableIsSet("LIBGL_DRIVERS_PATH");
    const std::vector<std::string> glx{"libGLX_mesa.so.0", "dri"};

    // Removed for the first half of the test, so that the driver has to be found beside the GLX
    // library whatever the caller's environment says.
    qunsetenv("LIBGL_DRIVERS_PATH");
    // The result counts what was loaded: the GLX library is one and the driver that "dri" stands
    // for is the other.
    EXPECT_EQ(preloadGraphicsLibraries(glx), 2);
    EXPECT_EQ(loadedEndingIn("/dri/swrast_dri.so"), 1);
    // The library goes by either of two file names, depending on the system, so the sum of both is
    // checked.
    EXPECT_GE(loadedEndingIn("/libLLVM-15.so.1") + loadedEndingIn("/libLLVM.so.1"), 1)
        << "the driver's own libraries with it";

    tessarine::testing::TempDir folder;
    const QString empty = QString::fromStdString(folder.file("empty"));
    const QString drivers = QString::fromStdString(folder.file("drivers"));
    ASSERT_TRUE(QDir().mkpath(empty) && QDir().mkpath(drivers));
    // dlinfo() copies the folder into this buffer without being told its size, so it must be large
    // enough for any path that can occur.
    char origin[4096] = {};
    // RTLD_NOLOAD loads nothing: it returns a handle if the library is already in the process and
    // null if not. So the folder asked for next is that of the copy in use.
    void* glxHandle = dlopen("libGLX_mesa.so.0", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_TRUE(glxHandle);
    ASSERT_EQ(dlinfo(glxHandle, RTLD_DI_ORIGIN, origin), 0);
    // A link rather than a copy: the loader recognises a file by its identity, not by its path, so
    // opening the link yields the driver that is already loaded. A copy would come in as a second
    // one.
    ASSERT_TRUE(QFile::link(QString::fromLocal8Bit(origin) + "/dri/swrast_dri.so",
                            drivers + "/swrast_dri.so"));
    struct Case {
        QString path;
        int loaded;
    };
    // A folder without the driver leaves just the GLX library, which makes 1. The search goes on
    // past such a folder to the next, which makes 2, and the empty entries that colons at either
    // end produce do no harm.
    const Case cases[] = {
        {empty, 1},
        {empty + ":" + drivers, 2},
        {":" + drivers + ":", 2},
        {empty + ":" + empty, 1},
    };
    for (const Case& c : cases) {
        qputenv("LIBGL_DRIVERS_PATH", c.path.toLocal8Bit());
        EXPECT_EQ(preloadGraphicsLibraries(glx), c.loaded) << c.path.toStdString();
    }
    // Still the one driver: a file loaded once, under any of its names.
    EXPECT_EQ(loadedEndingIn("swrast_dri.so"), 1);
    pathWasSet ? void(qputenv("LIBGL_DRIVERS_PATH", pathBefore))
               : void(qunsetenv("LIBGL_DRIVERS_PATH"));
}

// Each step in a turn of the event loop of its own: a zero timer of the test's own (as the
// window's input and the other timers) ticks between any two; none before the loop runs.
TEST(StartSteps, EachStepRunsInATurnOfItsOwnInOrder) {
    StartSteps steps;
    QStringList ran;
    int ticks = 0;
    // The number of ticks seen when each step ran. Two steps in the same turn would note the same
    // number.
    QList<int> ticksAt;
    QTimer ticker;
    // An interval of 0 makes the timer fire once in each turn of the loop, which turns the ticks
    // into a count of turns.
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    const auto step = [&](const QString& name) {
        // The name is captured by value, as the argument it comes from is gone when the step runs.
        // The lists and the counter are the test's locals and outlive the loop.
        return [&, name] {
            ran << name;
            ticksAt << ticks;
        };
    };
    // A step that adds another while it runs. The new one goes behind those already waiting, so
    // "added" comes after "shown", and isDone() must not be true before it has run.
    steps.add([&] {
        step(QStringLiteral("window"))();
        steps.add(step(QStringLiteral("added")));
    });
    steps.add(step(QStringLiteral("native window")));
    steps.add(step(QStringLiteral("shown")));
    EXPECT_FALSE(steps.isDone());
    // Started before the steps, so that a tick can already fall between the first two of them.
    ticker.start();
    steps.start();
    EXPECT_TRUE(ran.isEmpty()) << "a step ran at once";
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return steps.isDone(); }, tessarine::testing::patienceMs(10000)));
    EXPECT_EQ(ran, (QStringList{"window", "native window", "shown", "added"}));
    // Begins at 1 because each entry is compared with the one before. It has to be strictly
    // greater: equal numbers mean that no turn lay between the steps.
    for (qsizetype i = 1; i < ticksAt.size(); ++i)
        EXPECT_GT(ticksAt[i], ticksAt[i - 1])
            << "no turn between " << ran[i - 1].toStdString() << " and " << ran[i].toStdString();
    // Started again with nothing left, it runs nothing more.
    steps.start();
    // Lets the events already waiting be handled, so that a step queued by mistake would have run
    // before the count is checked.
    QTest::qWait(0);
    EXPECT_EQ(ran.size(), 4);
}

TEST(CommandLine, OptionsTakeTheirValuesByShortAndLongNames) {
    struct Case {
        QStringList arguments;
        const char* option;
        const char* value;
    };
    const Case cases[] = {
        {{"-c", "10.0.0.5"}, "connect", "10.0.0.5"},
        {{"--connect=10.0.0.5"}, "c", "10.0.0.5"},
        {{"-r", "vulkan"}, "renderer", "vulkan"},
        {{"--geometry", "800x600+1+2"}, "geometry", "800x600+1+2"},
    };
    for (const Case& c : cases) {
        // A new parser for each row, since options can't be added twice under the same names and
        // values of an earlier row would remain.
        QCommandLineParser parser;
        ProgramOptions options;
        options.addTo(parser);
        // parse() takes the first entry for the program's name and skips it, so without "program"
        // the option itself would be lost.
        ASSERT_TRUE(parser.parse(QStringList{"program"} + c.arguments)) << c.option;
        // The value is set by one name and read by the other, "-c" by "connect" and "--connect" by
        // "c", which shows that both belong to one option.
        EXPECT_EQ(parser.value(QString::fromLatin1(c.option)), c.value) << c.option;
    }
    QCommandLineParser parser;
    ProgramOptions options;
    options.addTo(parser);
    ASSERT_TRUE(parser.parse({"program", "-d", "--cat", "--default-config"}));
    EXPECT_TRUE(parser.isSet(options.debug));
    EXPECT_TRUE(parser.isSet(options.cat));
    EXPECT_TRUE(parser.isSet(options.defaultConfig));
    EXPECT_FALSE(parser.isSet(options.connect));
    // parse() reports an unknown option or a missing value by returning false, whereas process()
    // would end the program, and the test with it.
    EXPECT_FALSE(parser.parse({"program", "--unknown"}));
    EXPECT_FALSE(parser.parse({"program", "--connect"}));
}

TEST(CommandLine, TheGeometryOptionIsHeldBackFromTheApplicationObject) {
    struct Case {
        std::vector<std::string> arguments;
        QStringList kept;
        QStringList held;
    };
    // The option takes up two arguments or one: "--geometry 800x600" loses both words,
    // "--geometry=800x600" its single one. What is held back keeps its form, so that the parser
    // can still read it later.
    const Case cases[] = {
        {{"zrv", "--geometry", "800x600", "-d"}, {"zrv", "-d"}, {"--geometry", "800x600"}},
        {{"zrv", "--geometry=800x600", "-c", "h"}, {"zrv", "-c", "h"}, {"--geometry=800x600"}},
        // Missing value: the parser still sees the option and refuses it.
        {{"zrv", "--geometry"}, {"zrv"}, {"--geometry"}},
        {{"zrv", "-platform", "offscreen"}, {"zrv", "-platform", "offscreen"}, {}},
        // The program's own name is never taken for the option.
        {{"--geometry"}, {"--geometry"}, {}},
    };
    for (const Case& c : cases) {
        // A copy, because argv needs writable characters and the table is const. It isn't resized
        // after the pointers are taken, so they stay valid.
        std::vector<std::string> storage = c.arguments;
        std::vector<char*> argv;
        for (std::string& argument : storage)
            argv.push_back(argument.data());
        QStringList held;
        const std::vector<char*> kept = withoutGeometryOption(int(argv.size()), argv.data(), held);
        ASSERT_FALSE(kept.empty());
        // The result ends in a null pointer, as argv of main() does, for code that walks the list
        // without a count.
        EXPECT_EQ(kept.back(), nullptr);
        QStringList keptText;
        // Stops before the null pointer at the end. Adding 1 on the left avoids subtracting from
        // an unsigned size.
        for (std::size_t i = 0; i + 1 < kept.size(); ++i)
            keptText << QString::fromLocal8Bit(kept[i]);
        EXPECT_EQ(keptText, c.kept) << c.arguments.size();
        EXPECT_EQ(held, c.held) << c.arguments.size();
    }
}

// The help's usage line names the program as a shell takes it back: the shell itself reads
// each word back to its text.
TEST(CommandLine, TheProgramIsNamedAsOneShellWord) {
    const struct {
        QString text;
        // Whether quotes are needed at all. A path of plain characters stays bare, an accented
        // letter included, while an empty text needs them: without quotes the shell would see no
        // word there.
        bool quoted;
    } cases[] = {
        {QStringLiteral("/opt/zrv/bin/zrv"), false},
        {QStringLiteral("build/bin/Vantorix Vree ZRV"), true},
        {QStringLiteral("/home/o'neil/zrv"), true},
        {QStringLiteral("a$b`c\\d\"e*f?g[h]i;j&k|l(m)n<o>p#q~r!s{t}u\tv\nw"), true},
        {QStringLiteral("''"), true},
        {QStringLiteral("-"), false},
        {QStringLiteral("/tmp/zrv-1.4.0+r2/zrv"), false},
        {QStringLiteral("/tmp/zrvé/zrv"), false},
        {QString(), true},
    };
    for (const auto& c : cases) {
        const QString word = shellWord(c.text);
        SCOPED_TRACE(word.toStdString());
        // Checked apart from the shell's answer, because bash would also read back a word quoted
        // without need, and an empty word left bare would print the same nothing.
        EXPECT_EQ(word.startsWith(QLatin1Char('\'')), c.quoted);
        QProcess shell;
        // QProcess passes its arguments on without a shell, so bash alone takes the word apart.
        // "printf %s" adds no newline and interprets nothing in the text, so the output can be
        // compared exactly.
        shell.start(QStringLiteral("bash"),
                    {QStringLiteral("-c"), QStringLiteral("printf %s ") + word});
        ASSERT_TRUE(shell.waitForFinished(testing::patienceMs(30000)));
        // A null string and an empty one are equal to QString, so the last row fits a shell that
        // printed nothing.
        EXPECT_EQ(QString::fromUtf8(shell.readAllStandardOutput()), c.text);
    }
}

} // namespace
} // namespace tessarine::test
