// The application frame: the running application, its driver lists and its hooks.
#include "glimvane/core/application.h"
#include "support/idle_video_driver.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace tessarine::test {
namespace {

// Lets each test supply the body of main() and decide whether the arguments are accepted, so run()
// can be watched from inside.
class BodyApplication : public Application {
public:
    BodyApplication() : Application("frame") {}
    std::function<void()> body;
    bool parse = true;
    bool parseArguments(int, const char* const*) override { return parse; }
    void main() override {
        if (body)
            body();
    }
};

// Counts into a variable of the test, which therefore has to outlive the driver.
class QuietDriver : public IdleVideoDriver {
public:
    explicit QuietDriver(int* shutdowns) : shutdowns_(shutdowns) {}
    void shutdown() override { ++*shutdowns_; }

private:
    int* shutdowns_;
};

TEST(ApplicationFrame, InstanceIsSetOnlyWhileRunning) {
    BodyApplication application;
    // Constructing an application is not enough to make it the running one.
    EXPECT_EQ(Application::instance(), nullptr);
    Application* seen = nullptr;
    application.body = [&] { seen = Application::instance(); };
    LogCapture log(LogLevel::INFO);
    // A real executable path: the frame resolves its folders from it.
    const char* argv[] = {"/proc/self/exe", "--media-dir", "x y"};
    application.run(3, argv);
    EXPECT_EQ(seen, &application);
    EXPECT_EQ(Application::instance(), nullptr);
    // The executable path is dropped from the arguments, while "x y" stays one argument despite
    // its space.
    EXPECT_EQ(application.getArguments(), (std::vector<std::string>{"--media-dir", "x y"}));
    EXPECT_TRUE(log.contains(LogLevel::INFO, "Commandline: '/proc/self/exe' '--media-dir' 'x y'"));

    application.parse = false;
    // Reset because it still points to the application from the first run, which would hide a
    // main() that was skipped.
    seen = nullptr;
    application.run(1, argv);
    EXPECT_EQ(seen, nullptr) << "main runs only after accepted arguments";
}

TEST(ApplicationFrame, OnlyOneRunsAndAnExceptionEndsTheRun) {
    BodyApplication outer;
    BodyApplication inner;
    bool innerRan = false;
    inner.body = [&] { innerRan = true; };
    // The inner run starts within the outer one's main(), while the outer application is still the
    // running instance. It is refused with a FATAL entry and returns without throwing.
    outer.body = [&] {
        LogCapture log(LogLevel::FATAL);
        const char* argv[] = {"/proc/self/exe", "inner"};
        inner.run(1, argv);
        EXPECT_TRUE(log.contains(LogLevel::FATAL, "Another application is already running!"));
    };
    const char* argv[] = {"/proc/self/exe", "outer"};
    outer.run(1, argv);
    EXPECT_FALSE(innerRan);

    outer.body = [] { throw std::runtime_error("stop"); };
    // The exception passes through run() to the caller, but the running instance must be cleared
    // on the way; if it stayed set, the inner run below would be refused.
    EXPECT_THROW(outer.run(1, argv), std::runtime_error);
    EXPECT_EQ(Application::instance(), nullptr);
    inner.run(1, argv);
    EXPECT_TRUE(innerRan) << "a later run is not refused";
}

TEST(ApplicationFrame, DriverListsKeepOrderAndDuplicates) {
    int shutdowns = 0;
    // The test's own references keep both drivers alive after the application has gone.
    Ref<VideoDriver> a(new QuietDriver(&shutdowns));
    Ref<VideoDriver> b(new QuietDriver(&shutdowns));
    {
        BodyApplication application;
        application.registerVideoDriver(a);
        application.registerVideoDriver(b);
        application.registerVideoDriver(a);
        ASSERT_EQ(application.videoDrivers.size(), 3u);
        // One call removes every entry of the driver: a, b, a becomes just b. Repeating it for a
        // driver no longer listed changes nothing.
        application.unregisterVideoDriver(a.get());
        ASSERT_EQ(application.videoDrivers.size(), 1u);
        EXPECT_EQ(application.videoDrivers[0].get(), b.get());
        application.unregisterVideoDriver(a.get());
        EXPECT_EQ(application.videoDrivers.size(), 1u);
    }
    // Only b was still listed at the end. Shutting a driver down on unregistering as well would
    // raise the count above 1.
    EXPECT_EQ(shutdowns, 1) << "the frame shuts its drivers down when it goes";
}

} // namespace
} // namespace tessarine::test
