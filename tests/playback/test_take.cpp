// Takes of a player: the program feed takes the preview feed's source at once or through a
// timed crossfade or dip; the audio gains and the blended pictures follow the transition, and
// the preview resumes as the take's mode says.
#include "feed_test_support.h"
#include "output_clock.h"

#include "../../modules/cpu_graphics/cpu_fg_context.h"
#include "../../modules/cpu_graphics/cpu_image.h"
#include "glimvane/core/method.h"
#include "glimvane/object/take.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace tessarine {
namespace {

using test::FeedTest;
using test::LogCapture;
using test::RecordingSource;
using test::recording;

// Feed times are in nanoseconds while take durations are in seconds: a 2.0 s take that starts at
// 1040 * kMs ends at 3040 * kMs.
constexpr long long kMs = 1'000'000;
using test::kPeriod;

// Sources are told apart by id: after the first update program plays 1 and the preview 2, and a
// source that the preview gets later as a replacement is 3. The fixed ids in the tests rest on
// this order.
class TakeTest : public FeedTest {
protected:
    void SetUp() override {
        FeedTest::SetUp();
        player = new Player;
        program = player->getProgram();
        preview = player->getPreview();
    }
    void TearDown() override {
        // The player is released before the base fixture is torn down. The raw program and preview
        // pointers are not reset, so nothing may use them from here on.
        player = nullptr;
        FeedTest::TearDown();
    }

    // The gains the program feed gives its sources for one audio buffer.
    std::pair<double, double> programGains() {
        const int active = activeId(program);
        const int outgoing = outgoingId(program);
        {
            // Clearing drops gains left by an earlier call, so a source that is not rendered now
            // cannot pass with its old value. The lock ends before the render, which lets sources
            // record under the same mutex.
            std::lock_guard lock(records->mutex);
            records->lastGain.clear();
        }
        program->renderCrossfadedAudio(AudioData{});
        std::lock_guard lock(records->mutex);
        // A gain of -1 means that the source got no audio call at all, unlike 0.0, which means it
        // was rendered silent. An outgoing id of 0 stands for no outgoing source and also gives
        // -1.
        const double activeGain = records->lastGain.count(active) ? records->lastGain[active] : -1;
        const double outgoingGain =
            outgoing && records->lastGain.count(outgoing) ? records->lastGain[outgoing] : -1;
        return {activeGain, outgoingGain};
    }

    // The red channel of the program feed's picture at one pixel, drawn on the CPU.
    int programRed() {
        FrameGraph graph;
        FGTextureDesc desc;
        desc.name = "out";
        desc.width = 8;
        desc.height = 4;
        FGTexture* target = graph.createTexture(desc);
        program->renderVideo(graph, target);
        int red = -1;
        // The pass only reads the target and writes no texture, so it is marked as a side effect
        // to count as needed. Its input ties it to the picture that program draws.
        FGPassDesc look;
        look.name = "look";
        look.sideEffect = true;
        look.setInput(0, target);
        // Reads the pixel at x 3, y 1, with four bytes per pixel and red first. The result stays
        // -1 if the pass never runs.
        look.setFunc([&](FGContext&) { red = CpuFGContext::image(target)->row(1)[4 * 3]; });
        graph.createPass(look);
        CpuFGContext context;
        graph.execute(context);
        return red;
    }

    Ref<Player> player;
    Feed* program = nullptr;
    Feed* preview = nullptr;
};

TEST_F(TakeTest, AnImmediateSwapExchangesTheSourcesInsideTheTake) {
    player->update(0, kPeriod);
    ASSERT_EQ(activeId(program), 1);
    ASSERT_EQ(activeId(preview), 2);
    // A take completes inside the call only when it is a swap from the current position with no
    // transition time. A copy or a start from the inpoint waits for the next update even at 0 s.
    player->take(true, "position", "crossfade", 0.0);
    EXPECT_EQ(activeId(program), 2);
    EXPECT_EQ(activeId(preview), 1);
    EXPECT_EQ(recording(program->getActiveSource())->boundType(), FeedType::program);
    EXPECT_EQ(recording(preview->getActiveSource())->boundType(), FeedType::preview);
    // A progress of -1.0 means no take is under way, while 0.0 already means one that is scheduled
    // or just starting.
    EXPECT_EQ(program->getTakeProgress(), -1.0);
    EXPECT_FALSE(preview->isResourceConstrained());
    program->setVolume(0.5);
    EXPECT_EQ(programGains(), std::make_pair(0.5, -1.0));
    EXPECT_EQ(programRed(), RecordingSource::redOf(2));
}

// The take is asked for at 1000 ms and a period lasts 40 ms, so the 2 s transition runs from 1040
// to 3040 ms, with its middle at 2040 ms.
TEST_F(TakeTest, ACrossfadeRunsFromTheNextFrameAndSwapsThePreviewBack) {
    player->update(1000 * kMs, kPeriod);
    player->take(true, "inpoint", "crossfade", 2.0);
    // Scheduled: program still plays its own source alone, the preview is blocked.
    EXPECT_EQ(program->getTakeProgress(), 0.0);
    // The preview's source is prepared while still off air: it seeks, plays, and is scheduled for
    // the next frame, 1000 + 40 ms.
    EXPECT_EQ(records->callsOf(2),
              (std::vector<std::string>{"seekInpoint", "setState play",
                                        "scheduleOutput " + std::to_string(1040 * kMs)}));
    EXPECT_EQ(programGains(), std::make_pair(1.0, -1.0));
    EXPECT_EQ(programRed(), RecordingSource::redOf(1));
    EXPECT_TRUE(preview->isResourceConstrained());
    {
        // A blocked preview adds no pass to the graph, so there is nothing to execute.
        FrameGraph graph;
        FGTexture* target = graph.createTexture(FGTextureDesc{});
        preview->renderVideo(graph, target);
        EXPECT_TRUE(graph.passes().empty());
    }
    EXPECT_EQ(preview->playMedia(""), 1);
    EXPECT_EQ(program->playMedia(""), 2);

    // The transition starts: program plays the taken source and the old one leaves.
    player->update(1040 * kMs, kPeriod);
    // Program now holds both 1 and 2 until the fade ends, so the preview gets a new source, 3, in
    // the meantime.
    EXPECT_EQ(activeId(program), 2);
    EXPECT_EQ(outgoingId(program), 1);
    EXPECT_EQ(activeId(preview), 3);
    EXPECT_EQ(programGains(), std::make_pair(0.0, 1.0));
    EXPECT_EQ(programRed(), RecordingSource::redOf(1));

    // Halfway: equal gains, scaled by the volume, and an even blend of the pictures.
    player->update(2040 * kMs, kPeriod);
    EXPECT_DOUBLE_EQ(program->getTakeProgress(), 0.5);
    program->setVolume(2.0);
    EXPECT_EQ(programGains(), std::make_pair(1.0, 1.0));
    EXPECT_EQ(programRed(), (RecordingSource::redOf(1) + RecordingSource::redOf(2)) / 2);
    player->update(2540 * kMs, kPeriod);
    // Progress is (2540 - 1040) / 2000 = 0.75, and the volume is still 2.0: 0.75 * 2 for the new
    // source and 0.25 * 2 for the old one.
    EXPECT_EQ(programGains(), std::make_pair(1.5, 0.5));

    // The end: the preview gets program's old source back and is free again.
    player->update(3040 * kMs, kPeriod);
    EXPECT_EQ(program->getTakeProgress(), -1.0);
    // Source 1 replaces the interim source 3 and is bound to the preview again.
    EXPECT_EQ(activeId(preview), 1);
    EXPECT_EQ(recording(preview->getActiveSource())->boundType(), FeedType::preview);
    EXPECT_FALSE(preview->isResourceConstrained());
    EXPECT_EQ(outgoingId(program), 0);
    EXPECT_EQ(programGains(), std::make_pair(2.0, -1.0));
}

TEST_F(TakeTest, ADipFadesTheOldSoundOutBeforeTheNewOneComesIn) {
    player->update(0, kPeriod);
    player->take(true, "position", "dipToColor", 1.0);
    player->update(kPeriod, kPeriod);
    EXPECT_EQ(programRed(), RecordingSource::redOf(1));
    // Each half of the 1 s dip carries one fade: at 250 ms the old sound is at 1 - 2 * 0.25 = 0.5,
    // at 750 ms the new one at 2 * 0.75 - 1 = 0.5. At 500 ms both are 0.0 and not -1, so both are
    // still rendered.
    const struct {
        long long at;
        double active, outgoing;
    } rows[] = {{250, 0.0, 0.5}, {500, 0.0, 0.0}, {750, 0.5, 0.0}};
    for (const auto& row : rows) {
        // Offsets count from kPeriod, the frame after the take was asked for, because the
        // transition starts there.
        player->update(kPeriod + row.at * kMs, kPeriod);
        const auto gains = programGains();
        EXPECT_DOUBLE_EQ(gains.first, row.active) << row.at;
        EXPECT_DOUBLE_EQ(gains.second, row.outgoing) << row.at;
    }
}

TEST_F(TakeTest, ADirectCutFromTheInpointSwapsAndEndsInOneUpdate) {
    player->update(0, kPeriod);
    player->take(true, "inpoint", "directCut", 2.5);
    EXPECT_EQ(program->getTakeProgress(), 0.0);
    EXPECT_EQ(activeId(program), 1);
    // The 2.5 s are ignored for a direct cut: this one update both swaps the sources and ends the
    // take.
    player->update(kPeriod, kPeriod);
    EXPECT_EQ(activeId(program), 2);
    EXPECT_EQ(activeId(preview), 1);
    EXPECT_EQ(program->getTakeProgress(), -1.0);
}

TEST_F(TakeTest, ACopyTakeReloadsThePreviewWhereItWas) {
    player->update(0, kPeriod);
    auto* taken = recording(preview->getActiveSource());
    // Pause and 3.5 are the state the copy has to carry over to the preview's new source.
    SetMediaParams paused;
    paused.state = SourcePlayState::pause;
    taken->setMedia("core://collections/1/slots/4", paused);
    taken->setMediaPosition(3.5);
    player->take(false, "position", "directCut", 0.0);
    EXPECT_EQ(program->getTakeProgress(), 0.0); // a copy is never immediate
    player->update(kPeriod, kPeriod);
    EXPECT_EQ(activeId(program), 2);
    // Source 2 went to program, so the preview loads the same media into a new source, 3. A swap
    // would have given it 1.
    EXPECT_EQ(activeId(preview), 3);
    // The order matters: the media is set first, and the position is then applied to it.
    EXPECT_EQ(records->callsOf(3),
              (std::vector<std::string>{"setMedia core://collections/1/slots/4 pause",
                                        "setMediaPosition 3.500000"}));
    EXPECT_FALSE(preview->isResourceConstrained());
}

TEST_F(TakeTest, RefusedTakesChangeNothing) {
    player->update(0, kPeriod);
    LogCapture log(LogLevel::INFO);
    program->take(program);
    EXPECT_TRUE(log.contains("Cant take from self"));
    player->take(true, "position", "crossfade", 1.0);
    // This take would be immediate on its own, so an unchanged program id shows that the pending
    // one blocks it. The 0.0 progress checked below belongs to that first take.
    player->take(true, "position", "crossfade", 0.0);
    EXPECT_TRUE(log.contains("Cannot take. Another take already in progress"));
    EXPECT_EQ(activeId(program), 1);
    EXPECT_EQ(program->getTakeProgress(), 0.0);
}

TEST_F(TakeTest, TheTakeChildFillsWhatTheCallerLeavesOut) {
    player->update(0, kPeriod);
    LogCapture log(LogLevel::WARNING);
    // "Crossfade" names no type: the take child's dip applies, with the given 0 s, mode swap
    // and start point position: an immediate swap.
    player->getTake()->setTransitionType(TransitionType::dipToColor);
    player->take(true, "position", "Crossfade", 0.0);
    EXPECT_TRUE(log.contains("Unknown transition type 'Crossfade'"));
    EXPECT_EQ(activeId(program), 2);
    // An empty start point takes the child's (inpoint): timed, without a log line.
    const size_t lines = log.messages().size();
    player->take(true, "", "crossfade", 0.0);
    EXPECT_EQ(log.messages().size(), lines);
    EXPECT_EQ(program->getTakeProgress(), 0.0);
    // The 0 s crossfade starts and ends in this update, swapping source 1 back. If it were still
    // running, the next take would be refused.
    player->update(kPeriod, kPeriod);
    EXPECT_EQ(activeId(program), 1);
    // A negative duration counts as 0.
    player->take(std::nullopt, TakeStartPoint::position, TransitionType::crossfade, -1.0);
    EXPECT_EQ(activeId(program), 2);
    EXPECT_EQ(program->getTakeProgress(), -1.0);
}

TEST_F(TakeTest, ConfigureTakeStoresTheDefaultsWithoutTaking) {
    Scene scene;
    ASSERT_TRUE(scene.addObject("/device/players/0"));
    auto* inScene = dynamic_cast<Player*>(scene.findObject("/device/players/0"));
    ASSERT_NE(inScene, nullptr);
    inScene->update(0, kPeriod);
    // The scene's player exists beside the fixture's, so the test compares with the id read here
    // instead of a fixed number.
    const int before = activeId(inScene->getProgram());
    VariantMap args;
    args["mode"] = Variant(false);
    args["startPoint"] = Variant(std::string("position"));
    args["transitionType"] = Variant(std::string("dipToColor"));
    args["transitionDuration"] = Variant(-2.0);
    ASSERT_TRUE(scene.invokeMethod("/device/players/0/methods/configureTake", args));
    EXPECT_EQ(activeId(inScene->getProgram()), before);
    EXPECT_EQ(inScene->getProgram()->getTakeProgress(), -1.0);
    Take* take = inScene->getTake();
    EXPECT_EQ(take->getMode(), TakeMode::copy);
    EXPECT_EQ(take->getStartPoint(), TakeStartPoint::position);
    EXPECT_EQ(take->getTransitionType(), TransitionType::dipToColor);
    // The negative duration is stored as 0, not as given.
    EXPECT_EQ(take->getTransitionDuration(), 0.0);

    // "take" does take, with the stored defaults for what it is not given.
    args["mode"] = Variant(true);
    args["transitionType"] = Variant(std::string("directCut"));
    // The id changes below without an update in between: a swap from the current position by
    // direct cut is immediate, whatever duration is passed.
    args["transitionDuration"] = Variant(2.5);
    ASSERT_TRUE(scene.invokeMethod("/device/players/0/methods/take", args));
    EXPECT_NE(activeId(inScene->getProgram()), before);
}

} // namespace
} // namespace tessarine
