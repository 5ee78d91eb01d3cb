// Feed audio with the stand-in audio driver running: device selection and driver moves, the
// mix seen from the driver's thread, and feeds made, played and destroyed while the driver
// calls them.
#include "feed_test_support.h"

#include "drivers/driver_modules.h"
#include "glimvane/media/media_library.h"
#include "glimvane/core/patch.h"
#include "glimvane/core/json.h"
#include "support/log_capture.h"
#include "support/loopback.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tessarine {
namespace {

using test::LogCapture;

class FeedAudioTest : public test::FeedTest {
protected:
    void SetUp() override {
        modules.setUp();
        FeedTest::SetUp();
    }
    void TearDown() override {
        drivers.clear();
        FeedTest::TearDown();
        modules.tearDown();
    }

    // A running stand-in driver that moves blocks as fast as they are taken.
    AudioDriver* runningDriver(const std::string& name) {
        Ref<AudioDriver> driver = modules.make<AudioDriver>("null_audio", "NullAudioDriver");
        EXPECT_TRUE(driver);
        if (!driver)
            return nullptr;
        EXPECT_TRUE(driver->setProperty("realtime", Variant(false)));
        EXPECT_TRUE(driver->setProperty("blockSize", Variant(int64_t(64))));
        driver->setDeviceName(name);
        driver->threadStart();
        drivers.push_back(driver);
        return driver.get();
    }

    int refreshesOf(int source) {
        std::lock_guard lock(records->mutex);
        return records->refreshes[source];
    }

    struct Modules : testing::DriverModuleTest {
        void setUp() { SetUp(); }
        void tearDown() { TearDown(); }
        void TestBody() override {}
        using DriverModuleTest::make;
    } modules;
    std::vector<Ref<AudioDriver>> drivers;
};

TEST_F(FeedAudioTest, DevicesAreSelectedByExactNameAndOnlyWithADriver) {
    Ref<Player> player(new Player);
    Feed* feed = player->getProgram();
    LogCapture log(LogLevel::WARNING);
    feed->selectAudioDevice("Dante");
    EXPECT_TRUE(log.contains("Invalid audio device 'Dante'"));
    feed->selectAudioDevice("xlr");
    EXPECT_TRUE(log.contains("[program] Audio device 'xlr' has no registered driver"));
    AudioDriver* xlr = runningDriver("xlr-out");
    feed->registerDriverForAudioDevice(AudioPlaybackDevice::xlr, xlr);
    EXPECT_EQ(feed->getAudioDevice(), AudioPlaybackDevice(-1));
    EXPECT_EQ(refreshesOf(1), 0);

    feed->selectAudioDevice("xlr");
    EXPECT_EQ(feed->getAudioDevice(), AudioPlaybackDevice::xlr);
    ASSERT_TRUE(testing::eventually([&] { return refreshesOf(1) > 0; }));
}

TEST_F(FeedAudioTest, ANewDriverForTheSelectedDeviceTakesOverTheCallback) {
    Ref<Player> player(new Player);
    Feed* feed = player->getProgram();
    AudioDriver* first = runningDriver("first");
    feed->registerDriverForAudioDevice(AudioPlaybackDevice::dante, first);
    feed->selectAudioDevice(AudioPlaybackDevice::dante);
    ASSERT_TRUE(testing::eventually([&] { return refreshesOf(1) > 0; }));

    Ref<AudioDriver> second = runningDriver("second");
    feed->registerDriverForAudioDevice(AudioPlaybackDevice::dante, second.get());
    // The first driver no longer calls the feed: stop the second and count what still comes.
    second->threadStop();
    const int settled = refreshesOf(1);
    for (int i = 0; i < 100; ++i)
        std::this_thread::yield();
    EXPECT_EQ(refreshesOf(1), settled);
    // The feed holds the first driver no more: the test's reference is the last but one.
    drivers.erase(drivers.begin());
    feed->setAudioDriver(nullptr);
}

TEST_F(FeedAudioTest, AMutedFeedStillRefreshesItsSourcesButRendersNothing) {
    Ref<Player> player(new Player);
    Feed* feed = player->getProgram();
    feed->setMuted(true);
    feed->registerDriverForAudioDevice(AudioPlaybackDevice::embedded, runningDriver("e"));
    feed->selectAudioDevice(AudioPlaybackDevice::embedded);
    ASSERT_TRUE(testing::eventually([&] { return refreshesOf(1) > 10; }));
    feed->setAudioDriver(nullptr);
    std::lock_guard lock(records->mutex);
    EXPECT_EQ(records->gainCalls[1], 0);
}

// Feeds are made, played, taken, changed and destroyed while the driver calls them; the
// property writes of the scene thread race the driver's reads. Run under the sanitizers.
TEST_F(FeedAudioTest, FeedsComeAndGoWhileTheDriverRuns) {
    AudioDriver* driver = runningDriver("stress");
    Ref<MediaLibrary> library(new MediaLibrary);
    std::atomic<bool> done{false};
    // Library notifications keep arriving from another thread while feeds hook and unhook.
    std::thread notifier([&] {
        Patch patch;
        patch.append(PatchOp::replace("/collections/1/name", Json("x")));
        while (!done.load())
            library->notifyListeners(patch);
    });
    LogCapture quiet(LogLevel::FATAL);
    for (int i = 0; i < 2000; ++i) {
        Ref<Player> player(new Player);
        player->setMediaLibrary(library.get());
        Feed* program = player->getProgram();
        program->registerDriverForAudioDevice(AudioPlaybackDevice::embedded, driver);
        program->selectAudioDevice("embedded");
        // The host drives the frame under the player lock, as audio and library threads
        // reach the feeds meanwhile.
        player->lock();
        player->update(0, 40'000'000);
        player->unlock();
        player->take(true, "position", "crossfade", 1.0);
        player->lock();
        player->update(40'000'000, 40'000'000);
        player->unlock();
        ASSERT_TRUE(program->setProperty("volume", Variant(0.5 + (i % 3))));
        ASSERT_TRUE(program->setProperty("muted", Variant(i % 2 == 0)));
        ASSERT_TRUE(program->setProperty("feedType", Variant(std::string("program"))));
        if (i % 200 == 0) {
            const int before = refreshesOf(records->created - 1);
            ASSERT_TRUE(testing::eventually(
                [&] { return refreshesOf(records->created - 1) > before; }));
        }
    }
    done = true;
    notifier.join();
}

} // namespace
} // namespace tessarine
