// The pipeline's metrics: names, help texts, labels and relabelling, their text exposition
// checked by promtool, and when presentation counts late and duplicated frames.
#include "pipeline_fixture.h"

#include "glimvane/object/system_object.h"
#include "glimvane/pipeline/metric.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

namespace tessarine::testing {
namespace {

using test::LogCapture;

const std::vector<std::pair<std::string, std::string>> PipelineMetrics = {
    {"pipeline_loop_seconds", "Time spent in one pipeline processing loop iteration in seconds"},
    {"pipeline_loop_spikes_seconds_total",
     "Accumulated times of slow pipeline processing loop iterations"},
    {"pipeline_loop_count_total", "Number of pipeline processing loop iterations"},
    {"media_open_seconds", "How long it took to load the media"},
    {"video_decode_seconds", "Decoding time of a single video frame"},
    {"audio_decode_seconds", "Decoding time of a single audio frame"},
    {"jitter_seconds", "Deviation of frame presentation time"},
    {"available_video_frames", "Available video frames"},
    {"available_audio_samples", "Available audio samples"},
    {"audio_drift_seconds", "Current audio drift"},
    {"audio_correction_state", "Current audio correction state"},
    {"hw_decoding_enabled", "Whether hardware decoding is used"},
    {"dropped_frames", "Number of dropped frames"},
    {"late_frames", "Number of late frames"},
    {"duplicated_frames", "Number of duplicated frames"},
};

TEST(PipelineMetricsTest, ANewPipelineShowsFifteenSeriesAtZero) {
    const std::string freshMetricsName = freshName("fresh-metrics");
    Pipeline pipeline(freshMetricsName);
    const std::string text = metricsExposition();
    for (const auto& [name, help] : PipelineMetrics) {
        EXPECT_EQ(metricValue(name, freshMetricsName), 0.0) << name;
        EXPECT_NE(text.find("# HELP " + name + " " + help + "\n"), std::string::npos) << name;
        EXPECT_NE(text.find(name + "{feed=\"preview\",pipeline=\"" + freshMetricsName + "\"} 0"),
                  std::string::npos)
            << name;
    }
}

TEST(PipelineMetricsTest, ChangingTheFeedContinuesInNewSeries) {
    const std::string feedsName = freshName("feeds");
    Pipeline pipeline(feedsName);
    pipeline.onFrameDropped(1000000);
    pipeline.setFeedType(FeedType::program);
    pipeline.onFrameDropped(2000000);
    pipeline.onFrameDropped(3000000);
    EXPECT_EQ(metricValue("dropped_frames", feedsName, "preview"), 1.0);
    EXPECT_EQ(metricValue("dropped_frames", feedsName, "program"), 2.0);
    EXPECT_EQ(metricValue("late_frames", feedsName, "program"), 0.0);

    LogCapture log(LogLevel::WARNING);
    pipeline.setFeedType(static_cast<FeedType>(7));
    EXPECT_TRUE(log.contains("Missing enum mapping. Defaulting to 'invalid'"));
    pipeline.onFrameDropped(1000000);
    EXPECT_EQ(metricValue("dropped_frames", feedsName, "invalid"), 1.0);
    EXPECT_EQ(metricValue("dropped_frames", feedsName, "program"), 2.0);
}

TEST(PipelineMetricsTest, MetricsWithoutLabelsSkipUpdates) {
    Gauge unlabelled("probe_unlabelled_value", "probe", false);
    EXPECT_EQ(unlabelled.current(), nullptr);
    unlabelled.set(3);
    Gauge plain("probe_plain_value", "probe", true);
    plain.set(4);
    const std::string text = metricsExposition();
    EXPECT_EQ(text.find("probe_unlabelled_value "), std::string::npos);
    EXPECT_NE(text.find("probe_plain_value 4"), std::string::npos);
}

// A reset through the system object zeroes the pipeline's counters in every feed it has used;
// the series stay and count on.
TEST(PipelineMetricsTest, ResettingTheMetricsZeroesThePipelinesCounters) {
    const std::string resetName = freshName("reset");
    Pipeline pipeline(resetName);
    pipeline.onFrameDropped(1000000);
    pipeline.setFeedType(FeedType::program);
    pipeline.onFrameDropped(1000000);
    pipeline.onFrameDropped(1000000);
    ASSERT_EQ(metricValue("dropped_frames", resetName, "program"), 2.0);
    SystemObject system;
    EXPECT_TRUE(system.resetMetrics());
    EXPECT_EQ(metricValue("dropped_frames", resetName, "preview"), 0.0);
    EXPECT_EQ(metricValue("dropped_frames", resetName, "program"), 0.0);
    pipeline.onFrameDropped(1000000);
    EXPECT_EQ(metricValue("dropped_frames", resetName, "program"), 1.0);
    EXPECT_EQ(metricValue("dropped_frames", resetName, "preview"), 0.0);
}

// Relabelling switches the series while other threads update through the metric: every
// update lands in one of the series, none is lost and nothing is torn (run under
// ThreadSanitizer, the switch shows no race).
TEST(PipelineMetricsTest, RelabellingWhileOtherThreadsUpdateLosesNothing) {
    const std::string relabelRaceName = freshName("relabel-race");
    Pipeline pipeline(relabelRaceName);
    constexpr int Updates = 20000;
    std::atomic<bool> go{false};
    std::vector<std::thread> updaters;
    for (int t = 0; t < 3; ++t)
        updaters.emplace_back([&] {
            while (!go.load()) {
            }
            for (int i = 0; i < Updates; ++i)
                pipeline.onFrameDropped(0);
        });
    std::thread relabeller([&] {
        while (!go.load()) {
        }
        for (int i = 0; i < 2000; ++i)
            pipeline.setFeedType(i % 2 ? FeedType::program : FeedType::preview);
    });
    LogCapture quiet(LogLevel::ERROR);
    go.store(true);
    for (std::thread& t : updaters)
        t.join();
    relabeller.join();
    const double total = metricValue("dropped_frames", relabelRaceName, "preview").value_or(0) +
                         metricValue("dropped_frames", relabelRaceName, "program").value_or(0);
    EXPECT_EQ(total, 3.0 * Updates);
}

// promtool (Debian package prometheus, installed with the other dependencies) lints the
// pipelines' families, with series of every feed and a name that needs escapes. Its one
// accepted complaint: the three frame counters lack the "_total" suffix, and those names are
// the ones the server has always published.
TEST(PipelineMetricsTest, TheExpositionPassesPromtool) {
    ASSERT_EQ(std::system("command -v promtool >/dev/null 2>&1"), 0)
        << "promtool (Debian package prometheus, scripts/install-deps.sh) is not installed";
    Pipeline pipeline(freshName("promtool \"check\"\\"));
    pipeline.onFrameDropped(5000000);
    pipeline.setFeedType(FeedType::program);
    pipeline.onFrameDropped(5000000);
    {
        LogCapture quiet(LogLevel::WARNING);
        pipeline.setFeedType(static_cast<FeedType>(7));
    }
    std::vector<prometheus::MetricFamily> families;
    for (prometheus::MetricFamily& family : globalMetrics()->Collect()) {
        for (const auto& [name, help] : PipelineMetrics) {
            if (family.name == name)
                families.push_back(std::move(family));
        }
    }
    ASSERT_EQ(families.size(), PipelineMetrics.size());
    TempDir temp;
    const std::string input = temp.file("metrics.txt");
    const std::string output = temp.file("promtool.txt");
    std::ofstream(input) << prometheus::TextSerializer().Serialize(families);
    const int status =
        std::system(("promtool check metrics < '" + input + "' > '" + output + "' 2>&1").c_str());
    std::ifstream report(output);
    std::set<std::string> complaints;
    for (std::string line; std::getline(report, line);) {
        if (!line.empty())
            complaints.insert(line);
    }
    EXPECT_EQ(complaints, (std::set<std::string>{
                              R"(dropped_frames counter metrics should have "_total" suffix)",
                              R"(duplicated_frames counter metrics should have "_total" suffix)",
                              R"(late_frames counter metrics should have "_total" suffix)",
                          }));
    // 3 is promtool's "lint problems found"; anything else means it did not lint at all.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << status;
}

class PresentationMetrics : public PipelineTest {};

TEST_F(PresentationMetrics, LateAndDuplicatedFramesCountOnlyWhilePlaying) {
    constexpr int64_t T0 = 7000000 * Ms;
    runInApplication([&] {
        const std::string presentationName = freshName("presentation");
        auto pipeline = std::make_unique<Pipeline>(presentationName);
        pipeline->setInput("test://clip?duration=4000&fps=25");
        // Room for the picture on screen and one more.
        renderer->setProperty("maxInFlight", Variant(2));
        pipeline->setHwContextFactory(renderer.get());
        pipeline->pushEvent(
            {PipelineEventType::SetPlayState, int64_t(SourcePlayState::pause), true});
        pipeline->pushEvent({PipelineEventType::ScheduleOutput, T0, true});
        pipeline->start();
        // Paused: the one frame is shown; no presentation metric moves.
        ASSERT_TRUE(waitUntil([&] {
            pipeline->updateOutput(T0);
            return pipeline->hasVideoOutputFrame();
        }));
        pipeline->updateOutput(T0 + 500 * Ms);
        EXPECT_EQ(metricValue("duplicated_frames", presentationName), 0.0);
        EXPECT_EQ(metricValue("late_frames", presentationName), 0.0);
        EXPECT_EQ(metricValue("jitter_seconds", presentationName), 0.0);

        pipeline->pushEvent(
            {PipelineEventType::SetPlayState, int64_t(SourcePlayState::play), true});
        pipeline->pushEvent({PipelineEventType::ScheduleOutput, T0 + 1000 * Ms, true});
        ASSERT_TRUE(waitUntil([&] {
            return pipeline->isReadyToOutput() &&
                   pipeline->getScheduledOutputTime() == T0 + 1000 * Ms;
        }));
        // The next frame, shown 1.5 ms after its time: on time (within its duration).
        ASSERT_TRUE(waitUntil([&] {
            pipeline->updateOutput(T0 + 1000 * Ms + 1500000);
            return metricValue("jitter_seconds", presentationName) == 0.0015;
        }));
        EXPECT_EQ(metricValue("late_frames", presentationName), 0.0);
        // Nothing new due: the picture stays, counted as duplicated.
        pipeline->updateOutput(T0 + 1000 * Ms + 2000000);
        EXPECT_EQ(metricValue("duplicated_frames", presentationName), 1.0);
        EXPECT_EQ(metricValue("jitter_seconds", presentationName), 0.002);
        // Starved: the next frame is the only one uploaded, and it comes late.
        ASSERT_TRUE(waitUntil([&] {
            pipeline->updateOutput(T0 + 1000 * Ms + 150 * Ms);
            return metricValue("late_frames", presentationName) == 1.0;
        }));
        EXPECT_EQ(metricValue("dropped_frames", presentationName), 0.0);
        EXPECT_EQ(metricValue("jitter_seconds", presentationName), 0.11);
    });
}

} // namespace
} // namespace tessarine::testing
