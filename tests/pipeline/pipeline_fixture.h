#pragma once
// Runs test bodies inside a running application that has the stand-in video and audio drivers
// and the stand-in media module loaded, as the decode pipeline expects of a server process.
#include "glimvane/audio/audio_renderer.h"
#include "glimvane/core/application.h"
#include "glimvane/core/audio_driver.h"
#include "glimvane/core/module_manager.h"
#include "glimvane/core/renderer.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/core/video_driver.h"
#include "glimvane/core/variant.h"
#include "glimvane/pipeline/pipeline.h"
#include "glimvane/time/clock.h"
#include "glimvane/time/synchronizable_clock.h"
#include "glimvane/util/metrics.h"

#include <gtest/gtest.h>
#include <prometheus/registry.h>
#include <prometheus/text_serializer.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace tessarine::testing {

constexpr int64_t Ms = 1000000;

// A clock that stands still until the test moves it: the master of the video driver's clock in
// output timing tests, so that presentation is checked on a virtual time line.
class ManualClock : public Clock {
public:
    int64_t now() override { return time.load(); }
    void wait(long long t) override {
        while (time.load() < t)
            std::this_thread::yield();
    }
    std::atomic<int64_t> time{0};
};

class BodyApplication : public Application {
public:
    using Application::Application;
    void main() override { body(); }
    std::function<void()> body;
};

// True once predicate holds; false after patience (the test then fails on its own check).
inline bool waitUntil(const std::function<bool()>& predicate,
                      std::chrono::milliseconds patience = std::chrono::seconds(20)) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!predicate()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

class PipelineTest : public ::testing::Test {
protected:
    // Runs body as the application's main, with the drivers registered and the modules loaded.
    void runInApplication(const std::function<void()>& body) {
        BodyApplication app("pipeline-test");
        app.body = [&] {
            ModuleManager::get()->setSearchPaths({GLIM_MODULE_DIR});
            for (const char* module :
                 {"stand_in_media", "virtual_video", "null_audio", "soundtouch"})
                ASSERT_NE(ModuleManager::get()->tryLoad(module), nullptr) << module;
            video = make<VideoDriver>("VirtualVideoDriver");
            audio = make<AudioDriver>("NullAudioDriver");
            renderer = make<Renderer>("MemoryRenderer");
            ASSERT_TRUE(video && audio && renderer);
            app.registerVideoDriver(video);
            app.registerAudioDriver(audio);
            body();
            for (Object* owner : audioOwners_)
                audio->removeOutputCallback(owner);
            audioOwners_.clear();
            audio->threadStop();
            // Objects of module code go before the modules do.
            renderer = nullptr;
        };
        const std::string exe = std::filesystem::canonical("/proc/self/exe").string();
        const char* argv[] = {exe.c_str()};
        app.run(1, argv);
        video = nullptr;
        audio = nullptr;
    }

    template <typename T>
    static Ref<T> make(const std::string& type) {
        Ref<Object> object = TypeInfo::instantiate(type);
        return Ref<T>(dynamic_cast<T*>(object.get()));
    }

    // A pipeline over url with the memory renderer, the given config and play state queued.
    std::unique_ptr<Pipeline> makePipeline(const std::string& url, PipelineConfig config,
                                           SourcePlayState state = SourcePlayState::play,
                                           const std::string& name = "pipeline-0") {
        auto pipeline = std::make_unique<Pipeline>(name);
        pipeline->setInput(url);
        pipeline->setInitialConfig(config);
        pipeline->setHwContextFactory(renderer.get());
        pipeline->pushEvent({PipelineEventType::SetPlayState, int64_t(state), true});
        return pipeline;
    }

    // Plays the pipeline's sound on the null audio driver (in real time), as a player would;
    // false when the pipeline has none.
    bool playAudioOf(Pipeline& pipeline) {
        if (!waitUntil([&] { return pipeline.isRunning() || pipeline.isStopped(); }))
            return false;
        Ref<AudioRenderer> sound = pipeline.getAudioRenderer();
        if (!sound)
            return false;
        audio->addOutputCallback(
            [sound](const AudioData& block, Object*) { sound->renderAudio(block); }, sound.get());
        audioOwners_.push_back(sound.get());
        if (audioOwners_.size() == 1) {
            audio->open();
            audio->start();
            audio->threadStart();
        }
        return true;
    }

    int64_t rendererCount(const std::string& property) const {
        Variant value;
        renderer->getProperty(property, value);
        return value.as<int64_t>();
    }

    Ref<VideoDriver> video;
    Ref<AudioDriver> audio;
    Ref<Renderer> renderer;

private:
    std::vector<Object*> audioOwners_;
};

// The current value of a metric's series with these labels; none when there is no such series.
inline std::optional<double> metricValue(const std::string& name, const std::string& pipeline,
                                         const std::string& feed = "preview") {
    for (const prometheus::MetricFamily& family : globalMetrics()->Collect()) {
        if (family.name != name)
            continue;
        for (const prometheus::ClientMetric& metric : family.metric) {
            std::string p, f;
            for (const auto& label : metric.label) {
                if (label.name == "pipeline")
                    p = label.value;
                if (label.name == "feed")
                    f = label.value;
            }
            if (p != pipeline || f != feed)
                continue;
            return family.type == prometheus::MetricType::Counter ? metric.counter.value
                                                                  : metric.gauge.value;
        }
    }
    return std::nullopt;
}

// Metric series outlive their pipelines: a name of its own keeps a test's series fresh when
// tests repeat in one process.
inline std::string freshName(const std::string& base) {
    static std::atomic<int> next{0};
    return base + "-" + std::to_string(next++);
}

inline std::string metricsExposition() {
    return prometheus::TextSerializer().Serialize(globalMetrics()->Collect());
}

} // namespace tessarine::testing
