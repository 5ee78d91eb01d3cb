// Feeds at rest: the scene's ticks do not read them and their driver may skip their frames
// until something is asked of them, by whatever road; what was asked is then told at the next
// tick, and a take starts from the driver's frame time.
#include "feed_test_support.h"
#include "output_clock.h"

#include "glimvane/core/propertyinfo.h"
#include "glimvane/core/wake_queue.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace tessarine {
namespace {

using test::FeedTest;
using test::recording;

using test::kPeriod;
using test::kSecond;

class FeedRestTest : public FeedTest {
public:
    void SetUp() override {
        FeedTest::SetUp();
        scene = new Scene;
        ASSERT_TRUE(scene->addObject("/device/players/0"));
        player = dynamic_cast<Player*>(scene->findObject("/device/players/0"));
        ASSERT_NE(player, nullptr);
        program = player->getProgram();
        for (Feed* feed : {program, player->getPreview()}) {
            std::lock_guard lock(feed->getMutex());
            recording(feed->getActiveSource())->idle = true;
        }
        scene->addChangeCallback(
            [this](Scene* changed, int count, const SceneChange* changes, void*) {
                for (int i = 0; i < count; ++i) {
                    Path path;
                    if (changes[i].type == SceneChangeType::modified &&
                        changed->pathOf(changes[i].object, changes[i].property, path))
                        told.push_back(path.toString() + " = " + changes[i].value.asString(1));
                }
            },
            this);
    }
    void TearDown() override {
        scene = nullptr;
        FeedTest::TearDown();
    }
    int programReads() {
        std::lock_guard lock(program->getMutex());
        return recording(program->getActiveSource())->mediaReads;
    }
    bool toldOf(const std::string& line) const {
        return std::find(told.begin(), told.end(), line) != told.end();
    }

    Ref<Scene> scene;
    Player* player = nullptr;
    Feed* program = nullptr;
    std::vector<std::string> told;
};

TEST_F(FeedRestTest, AFeedAtRestIsReadByNoTickUntilSomethingIsAskedOfIt) {
    struct Road {
        const char* name;
        std::function<void(FeedRestTest&)> ask;
        const char* toldLine;
    };
    const Road roads[] = {
        {"a method through the scene",
         [](FeedRestTest& t) {
             ASSERT_TRUE(t.scene->invokeMethod("/device/players/0/program/methods/seekMedia",
                                               VariantMap{{"mediaPosition", Variant(3.0)}}));
         },
         "/device/players/0/program/properties/mediaPosition = 3.0"},
        {"a call on another thread, without the scene's lock",
         [](FeedRestTest& t) { std::thread([&] { t.program->setMediaPosition(4.0); }).join(); },
         "/device/players/0/program/properties/mediaPosition = 4.0"},
        {"a lock-free setter on another thread",
         [](FeedRestTest& t) { std::thread([&] { t.program->setMuted(true); }).join(); },
         "/device/players/0/program/properties/muted = true"},
        {"a take, which moves the feed",
         [](FeedRestTest& t) {
             t.player->lock();
             t.player->update(0, kPeriod);
             t.player->unlock();
             t.player->take(false, "position", "crossfade", 1.0);
         },
         "/device/players/0/program/properties/takeProgress = 0.0"},
    };
    scene->update(); // the first report of every property
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        // At rest: ticks pass it by without a read.
        scene->update();
        const int reads = programReads();
        scene->update();
        scene->update();
        EXPECT_EQ(programReads(), reads);

        told.clear();
        road.ask(*this);
        scene->update();
        EXPECT_GT(programReads(), reads);
        EXPECT_TRUE(toldOf(road.toldLine)) << ::testing::PrintToString(told);
    }
}

TEST_F(FeedRestTest, AFeedThatMovesIsReadOnEveryTick) {
    {
        std::lock_guard lock(program->getMutex());
        recording(program->getActiveSource())->idle = false;
    }
    scene->update();
    for (int tick = 0; tick < 3; ++tick) {
        const int reads = programReads();
        scene->update();
        EXPECT_GT(programReads(), reads) << tick;
    }
}

TEST_F(FeedRestTest, ADriverIsOwedUpdatesOnlyAfterTheFeedIsAskedSomething) {
    const WakeQueue wakeups;
    program->setFrameDriver(wakeups, std::make_shared<Feed::FrameTime>());
    EXPECT_TRUE(program->needsUpdates());
    player->lock();
    player->update(0, kPeriod);
    player->unlock();
    EXPECT_FALSE(program->needsUpdates());
    EXPECT_TRUE(wakeups.take().empty());

    // Named once however often it is asked before its next update.
    program->setMediaPosition(1.0);
    program->setVolume(0.5);
    EXPECT_TRUE(program->needsUpdates());
    EXPECT_EQ(wakeups.take(), std::vector<const void*>{program});
    player->lock();
    player->update(kPeriod, kPeriod);
    player->unlock();
    EXPECT_FALSE(program->needsUpdates());

    // A feed whose source moves needs every frame.
    {
        std::lock_guard lock(program->getMutex());
        recording(program->getActiveSource())->idle = false;
    }
    program->setMediaPosition(2.0);
    for (int frame = 2; frame < 4; ++frame) {
        player->lock();
        player->update(frame * kPeriod, kPeriod);
        player->unlock();
        EXPECT_TRUE(program->needsUpdates()) << frame;
    }
}

// Frames skipped at rest leave the feed's own time behind: a take then starts at the driver's
// next frame, and its transition runs its whole length.
TEST_F(FeedRestTest, ATakeOnFeedsWhoseFramesWereSkippedStartsAtTheDriversNextFrame) {
    auto time = std::make_shared<Feed::FrameTime>();
    for (Feed* feed : {program, player->getPreview()})
        feed->setFrameDriver(WakeQueue(), time);
    player->lock();
    player->update(0, kPeriod);
    player->unlock();
    ASSERT_FALSE(program->needsUpdates());
    ASSERT_FALSE(player->getPreview()->needsUpdates());

    // A hundred seconds of frames pass the player by.
    const long long later = 100 * kSecond;
    time->now = later;
    time->period = kPeriod;
    const int previewSource = activeId(player->getPreview());
    player->take(false, "position", "crossfade", 1.0);
    EXPECT_EQ(records->callsOf(previewSource).back(), "scheduleOutput " + std::to_string(later + kPeriod));
    for (long long now = later + kPeriod; now < later + kSecond; now += kPeriod) {
        player->lock();
        player->update(now, kPeriod);
        player->unlock();
        EXPECT_GE(program->getTakeProgress(), 0.0) << now;
    }
    for (long long now = later + kSecond; now <= later + kSecond + 2 * kPeriod; now += kPeriod) {
        player->lock();
        player->update(now, kPeriod);
        player->unlock();
    }
    EXPECT_EQ(program->getTakeProgress(), -1.0);
}

// A take asked before the driver's first frame (a server that has just started, under load)
// knows no time yet: it starts at the first frame instead of waiting for good, and the feeds
// take new media and takes again afterwards.
TEST_F(FeedRestTest, ATakeBeforeTheDriversFirstFrameStartsAtTheFirstFrame) {
    auto time = std::make_shared<Feed::FrameTime>();
    for (Feed* feed : {program, player->getPreview()})
        feed->setFrameDriver(WakeQueue(), time);
    const int programSource = activeId(program);
    const int previewSource = activeId(player->getPreview());
    player->take(true, "inpoint", "directCut", 0.0);
    for (const std::string& call : records->callsOf(previewSource))
        EXPECT_EQ(call.rfind("scheduleOutput", 0), std::string::npos) << call;

    const long long first = 5 * kSecond;
    time->now = first;
    time->period = kPeriod;
    for (long long now = first; now <= first + 2 * kPeriod; now += kPeriod) {
        player->lock();
        player->update(now, kPeriod);
        player->unlock();
    }
    EXPECT_EQ(records->callsOf(previewSource).back(), "scheduleOutput " + std::to_string(first));
    EXPECT_EQ(activeId(program), previewSource);
    EXPECT_EQ(activeId(player->getPreview()), programSource);
    EXPECT_EQ(program->getTakeProgress(), -1.0);
    EXPECT_FALSE(player->getPreview()->isResourceConstrained());
}

} // namespace
} // namespace tessarine
