// The application frame: start-up, command line, directories, driver lists, stop signals and
// the installation paths. Its own test program, since it changes process-wide state (the
// type registry, signal handlers).
#include "glimvane/core/application.h"
#include "glimvane/core/config.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/core/video_driver.h"
#include "glimvane/pipeline/pipeline.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <vector>

namespace tessarine::testing {
namespace {

using test::LogCapture;
namespace fs = std::filesystem;

// Its main, reached through run, counts its calls, notes which application is running at that
// moment and then runs the test's own body.
class ScriptedApplication : public Application {
public:
    using Application::Application;
    void main() override {
        ++mainCalls;
        // Kept for checks made after run, by which time instance() is null again.
        seenRunning = instance();
        // An empty std::function throws when called, and most tests set no body.
        if (body)
            body();
    }
    std::function<void()> body;
    int mainCalls = 0;
    Application* seenRunning = nullptr;
};

// An installation folder <root>/bin/srv, so that the executable's directories resolve.
class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder has to exist first, since an output file stream creates the file but no
        // directories above it.
        fs::create_directories(root() / "bin");
        // An empty file is enough: run only needs the path to resolve and never executes it.
        std::ofstream(root() / "bin" / "srv") << "";
        fs::create_directories(root() / "media-elsewhere");
    }
    // This path may run through symbolic links, so tests put it through fs::canonical before
    // comparing it with a directory the application reports.
    fs::path root() const { return fs::path(temp.file("install")); }
    std::string executable() const { return (root() / "bin" / "srv").string(); }

    TempDir temp;
};

// Writes each shutdown with the driver's name into the test's list, which shows both how often and
// in which order drivers are shut down. The other methods are fixed answers.
class CountingVideoDriver : public VideoDriver {
public:
    explicit CountingVideoDriver(std::vector<std::string>& calls, std::string name)
        : calls_(calls), name_(std::move(name)) {}
    bool init() override { return true; }
    bool start() override { return true; }
    void shutdown() override { calls_.push_back("shutdown " + name_); }
    void updateOutputs() override {}
    void waitForVsync() override {}
    void swapBuffers() override {}
    bool selectModeline(std::string_view, std::string_view, bool) override { return false; }
    bool setEdidOverride(std::string_view, std::string_view, bool) override { return false; }
    bool resetEdid(std::string_view) override { return false; }
    SynchronizableClock* getClock() override { return nullptr; }

private:
    // Owned by the test and only referred to here, so it must outlive the driver.
    std::vector<std::string>& calls_;
    std::string name_;
};

TEST_F(ApplicationTest, RunLogsTheCommandLineRegistersTypesAndRunsMain) {
    ScriptedApplication app("srv-app");
    LogCapture log;
    const std::string exe = executable();
    const char* argv[] = {exe.c_str(), "-x", "it's"};
    app.run(3, argv);

    EXPECT_EQ(app.mainCalls, 1);
    EXPECT_EQ(app.seenRunning, &app);
    EXPECT_EQ(Application::instance(), nullptr);
    // Each argument, the executable included, is logged in single quotes, and a quote inside an
    // argument is not escaped.
    EXPECT_TRUE(log.contains(LogLevel::INFO, "Commandline: '" + exe + "' '-x' 'it's'"));
    // The entry must also carry the name given to the application's constructor.
    for (const LogEntry& entry : log.entriesAt(LogLevel::INFO))
        if (entry.message.rfind("Commandline", 0) == 0)
            EXPECT_EQ(entry.object, "srv-app");
    EXPECT_TRUE(Application::typesRegistered);
    EXPECT_NE(TypeInfo::get("Pipeline"), nullptr);
    EXPECT_NE(TypeInfo::get("Config"), nullptr);
    // The timecode types too: without them a scene takes no timecode source from a patch.
    EXPECT_NE(TypeInfo::get("TimecodeSource"), nullptr);
    EXPECT_NE(TypeInfo::get("TimecodesObject"), nullptr);
    // The executable's own path is left out of the arguments and is read through
    // getExecutablePath.
    EXPECT_EQ(app.getArguments(), (std::vector<std::string>{"-x", "it's"}));
    EXPECT_EQ(app.getExecutablePath(), exe);

    const std::string canonicalRoot = fs::canonical(root()).string();
    // The directories derive from the executable: <root>/bin/srv gives <root>/bin, its parent
    // <root> and, below that, <root>/media. The fixture makes no media folder, so the default need
    // not exist.
    EXPECT_EQ(app.getExecutableDir(), canonicalRoot + "/bin");
    EXPECT_EQ(app.getGlimvaneDir(), canonicalRoot);
    EXPECT_EQ(app.getMediaDir(), canonicalRoot + "/media");
    // These four are fixed paths that don't depend on where the executable lies.
    EXPECT_EQ(app.getConfigDir(), "/persistent/vantorix/conf");
    EXPECT_EQ(app.getShowFileDir(), "/persistent/vantorix/shows");
    EXPECT_EQ(app.getThumbnailCacheDir(), "/moravelle/cache/thumbnails");
    EXPECT_EQ(app.getMetadataCacheDir(), "/moravelle/cache/metadata");
    EXPECT_EQ(app.getCurrentWorkingDir(), fs::canonical(fs::current_path()).string());
}

TEST_F(ApplicationTest, LongOptionsAndTheMediaDirectory) {
    const std::string exe = executable();
    // The detour through ".." shows that the option's value is stored in canonical form and not as
    // typed.
    const std::string other = (root() / "media-elsewhere" / ".." / "media-elsewhere").string();
    const std::string canonicalOther = fs::canonical(other).string();
    const std::string defaultMedia = fs::canonical(root()).string() + "/media";
    struct Case {
        std::vector<std::string> args;
        bool mainRuns;
        std::string mediaDir;
        std::string error;
    };
    // A long option takes the next word as its value even when that word starts with dashes, while
    // "-v" takes none. So "--verbose --media-dir X" leaves the media directory alone and "-v
    // --media-dir X" sets it. A missing value is an error for --media-dir, but the closing
    // "--late" without one still lets main run.
    const std::vector<Case> cases = {
        {{"--media-dir"}, false, defaultMedia, "No value given to '--media-dir'"},
        {{"--media-dir", ""}, false, defaultMedia, "Empty value given to '--media-dir'"},
        // --media-dir is taken as the value of --verbose.
        {{"--verbose", "--media-dir", other}, true, defaultMedia, ""},
        {{"-v", "--media-dir", other}, true, canonicalOther, ""},
        {{"word", "-", "--media-dir", other, "--late"}, true, canonicalOther, ""},
    };
    for (const Case& c : cases) {
        ScriptedApplication app("srv");
        LogCapture log;
        // The pointers borrow the strings of exe and the case, both of which outlive the run.
        std::vector<const char*> argv{exe.c_str()};
        for (const std::string& a : c.args)
            argv.push_back(a.c_str());
        app.run(int(argv.size()), argv.data());
        EXPECT_EQ(app.mainCalls, c.mainRuns ? 1 : 0) << c.args[0];
        // After a refused option the default is still in place, so the executable's directories
        // are resolved even when main is not run.
        EXPECT_EQ(app.getMediaDir(), c.mediaDir) << c.args[0];
        if (!c.error.empty())
            EXPECT_TRUE(log.contains(LogLevel::ERROR, c.error)) << c.error;
        EXPECT_EQ(Application::instance(), nullptr);
    }
}

TEST_F(ApplicationTest, NoArgumentsKeepTheExecutablePath) {
    ScriptedApplication app("srv");
    LogCapture log;
    // With a count of zero the null argv must not be read. The path stays empty, nothing is
    // resolved from it, and main still runs.
    app.run(0, nullptr);
    EXPECT_TRUE(log.contains(LogLevel::INFO, "Commandline: "));
    EXPECT_EQ(app.getExecutablePath(), "");
    EXPECT_TRUE(app.getArguments().empty());
    EXPECT_EQ(app.mainCalls, 1);
}

TEST_F(ApplicationTest, ASecondConcurrentRunIsRefused) {
    ScriptedApplication outer("outer");
    ScriptedApplication inner("inner");
    const std::string exe = executable();
    const char* argv[] = {exe.c_str()};
    LogCapture log;
    outer.body = [&] {
        // Called from inside the outer main, so the outer application is still registered as
        // running. The refusal is a logged message and a plain return, with no exception to end
        // the outer run.
        inner.run(1, argv);
    };
    outer.run(1, argv);
    EXPECT_EQ(outer.mainCalls, 1);
    EXPECT_EQ(inner.mainCalls, 0);
    EXPECT_TRUE(log.contains(LogLevel::FATAL, "Another application is already running!"));
    EXPECT_EQ(Application::instance(), nullptr);
}

// Every way out of run clears the running application, so that a later run is accepted.
TEST_F(ApplicationTest, AnExceptionLeavesRunWithoutLockingOutTheNextRun) {
    const std::string exe = executable();
    const char* argv[] = {exe.c_str()};
    {
        ScriptedApplication failing("failing");
        failing.body = [] {
            throw std::runtime_error("main failed");
        };
        // The exception reaches the caller with its own type; run clears the running application
        // on the way but doesn't swallow it.
        EXPECT_THROW(failing.run(1, argv), std::runtime_error);
        EXPECT_EQ(Application::instance(), nullptr);
    }
    {
        ScriptedApplication unresolvable("unresolvable");
        const char* missing[] = {"/nonexistent/bin/srv"};
        // The executable's path is resolved before main, so a path that doesn't exist throws with
        // main never called.
        EXPECT_ANY_THROW(unresolvable.run(1, missing));
        EXPECT_EQ(unresolvable.mainCalls, 0);
        EXPECT_EQ(Application::instance(), nullptr);
    }
    ScriptedApplication next("next");
    LogCapture log;
    next.run(1, argv);
    EXPECT_EQ(next.mainCalls, 1);
    EXPECT_FALSE(log.contains(LogLevel::FATAL, "Another application is already running!"));
}

TEST_F(ApplicationTest, DriverListsAndTheirShutdown) {
    // Declared outside the block because the drivers write to it while the application is being
    // destroyed.
    std::vector<std::string> calls;
    {
        ScriptedApplication app("srv");
        Ref<VideoDriver> a(new CountingVideoDriver(calls, "a"));
        Ref<VideoDriver> b(new CountingVideoDriver(calls, "b"));
        app.registerVideoDriver(a);
        app.registerVideoDriver(b);
        // A second registration is kept, not ignored: the list is a, b, a, and taking out b leaves
        // a, a, hence the size of 2.
        app.registerVideoDriver(a);
        app.unregisterVideoDriver(b.get());
        ASSERT_EQ(app.videoDrivers.size(), 2u);
        app.registerVideoDriver(b);
        // Removes every entry of the driver at once: a, a, b becomes b.
        app.unregisterVideoDriver(a.get());
        ASSERT_EQ(app.videoDrivers.size(), 1u);
        EXPECT_EQ(app.videoDrivers[0].get(), b.get());
        // Unregistering a driver that isn't in the list changes nothing.
        app.unregisterVideoDriver(a.get());
        app.registerVideoDriver(a);
        EXPECT_EQ(app.videoDrivers.size(), 2u);
        EXPECT_TRUE(app.audioDrivers.empty());
    }
    // Destruction shuts the drivers down in list order, here b and then a. Unregistering shuts
    // nothing down, or the earlier removals would show up in this list as well.
    EXPECT_EQ(calls, (std::vector<std::string>{"shutdown b", "shutdown a"}));
}

TEST_F(ApplicationTest, DestructionUnregistersTheTypesAndAllowsRegisteringAgain) {
    const std::string exe = executable();
    const char* argv[] = {exe.c_str()};
    {
        ScriptedApplication app("srv");
        app.run(1, argv);
        EXPECT_TRUE(Application::typesRegistered);
    }
    // The types go with the application's destruction, not with the end of run: they were still
    // registered after run returned.
    EXPECT_FALSE(Application::typesRegistered);
    EXPECT_EQ(TypeInfo::get("Pipeline"), nullptr);
    // Static, so the types can be registered with no application alive.
    Application::registerTypes();
    EXPECT_NE(TypeInfo::get("Pipeline"), nullptr);
    // The scene's timecode objects too: the desktop program registers nothing beside this.
    for (const char* name : {"TimecodeSource", "TimecodesObject"})
        EXPECT_NE(TypeInfo::get(name), nullptr) << name;
    // Pairs with the call above, so that this test leaves no types behind in the process-wide
    // registry.
    Application::unregisterTypes();
    EXPECT_EQ(TypeInfo::get("Pipeline"), nullptr);
}

TEST_F(ApplicationTest, SettersStoreCanonicalDirectories) {
    ScriptedApplication app("srv");
    app.setMediaDir((root() / "bin" / "..").string());
    app.setConfigDir((root() / "media-elsewhere").string());
    EXPECT_EQ(app.getMediaDir(), fs::canonical(root()).string());
    EXPECT_EQ(app.getConfigDir(), fs::canonical(root() / "media-elsewhere").string());
    // Unlike the default media directory, one that is set must exist, as its canonical form can't
    // be found otherwise.
    EXPECT_ANY_THROW(app.setMediaDir((root() / "missing").string()));
}

TEST(ApplicationSignals, AStopSignalEndsKeepRunningForTheRestOfTheProcess) {
    // The body runs in a child process, so the stop state and the signal handlers, which last for
    // the rest of a process, don't reach the other tests.
    EXPECT_EXIT(
        {
            TempDir temp;
            fs::create_directories(temp.file("bin"));
            std::ofstream(temp.file("bin/srv")) << "";
            const std::string exe = temp.file("bin/srv");
            const char* argv[] = {exe.c_str()};
            ScriptedApplication app("srv");
            int loops = 0;
            app.body = [&] {
                // By the time main runs the handlers must be installed, as an unhandled SIGTERM
                // would kill the child and the exit code would not be 7. The raise returns only
                // after the handler has run, so the loop below must not turn even once.
                std::raise(SIGTERM);
                while (Application::shouldKeepRunning())
                    ++loops;
            };
            app.run(1, argv);
            std::raise(SIGINT);
            std::exit(!Application::shouldKeepRunning() && loops == 0 ? 7 : 1);
        },
        ::testing::ExitedWithCode(7), "");
}

TEST(ConfigPaths, EnvironmentOverridesTheRoot) {
    struct Case {
        const char* glimvanePath;
        const char* serverHome;
        const char* expected;
    };
    // TOLVSERVERHOME wins over GLIMVANE_PATH, an empty variable counts as unset, and with neither
    // the root is /opt/moravelle.
    const Case cases[] = {
        {nullptr, nullptr, "/opt/moravelle"},      {"", "", "/opt/moravelle"},
        {"/srv/glim", nullptr, "/srv/glim"},       {"/srv/glim", "", "/srv/glim"},
        {"/srv/glim", "/home/tolv", "/home/tolv"}, {nullptr, "/home/tolv", "/home/tolv"},
    };
    for (const Case& c : cases) {
        // A null in the case means the variable is absent, which setenv can't express, so it is
        // removed.
        c.glimvanePath ? setenv("GLIMVANE_PATH", c.glimvanePath, 1) : unsetenv("GLIMVANE_PATH");
        c.serverHome ? setenv("TOLVSERVERHOME", c.serverHome, 1) : unsetenv("TOLVSERVERHOME");
        // A new object for each case, since the environment is read at construction and
        // Config::get() keeps handing out one shared object.
        Ref<Config> config(new Config);
        EXPECT_EQ(config->rootPath, c.expected);
        EXPECT_EQ(config->fragmentPath, "/moravelle/server/frag");
        EXPECT_EQ(config->thirdPath, "");
    }
    // The environment belongs to the whole process, so the overrides are removed before later
    // tests build a Config.
    unsetenv("GLIMVANE_PATH");
    unsetenv("TOLVSERVERHOME");
    EXPECT_EQ(Config::get(), Config::get());
}

} // namespace
} // namespace tessarine::testing
