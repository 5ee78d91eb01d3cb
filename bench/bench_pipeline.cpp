// The decode pipeline's own cost, on the stand-in media:
//  - frames per second through a zero-cost decoder (synthetic 16x16 pictures): every frame
//    demuxed, decoded, queued, uploaded to a memory context and presented at its time on a
//    virtual output clock; beside it, the same demuxer and decoder called in a plain loop;
//  - the CPU time a paused pipeline with its frames ready spends idling for 10 s; beside it, a
//    bare thread waking every millisecond for 10 s.
//  - the latency of updateOutput (median and 99th percentile of single calls) with 1 and 8
//    pipelines presenting on one output, each call presenting that pipeline's next frame.
// Run: build/bin/bench_pipeline
#include <benchmark/benchmark.h>

#include "glimvane/core/application.h"
#include "glimvane/core/decoder.h"
#include "glimvane/core/demuxer.h"
#include "glimvane/core/formats.h"
#include "glimvane/core/frame.h"
#include "glimvane/core/module_manager.h"
#include "glimvane/core/renderer.h"
#include "glimvane/core/stream_info.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/core/variant.h"
#include "glimvane/core/video_driver.h"
#include "glimvane/pipeline/pipeline.h"
#include "glimvane/time/ustclock.h"
#include "glimvane/util/log.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <functional>
#include <thread>

namespace {

using namespace tessarine;

constexpr int64_t Ms = 1000000;
const char* const LongMedia = "test://bench?duration=100000000&fps=1000&width=16&height=16";

class BodyApplication : public Application {
public:
    using Application::Application;
    void main() override { body(); }
    std::function<void()> body;
};

// Runs body inside a running application with the stand-in modules and a video driver.
void inApplication(benchmark::State& state, const std::function<void(Renderer*)>& body) {
    BodyApplication app("bench");
    app.body = [&] {
        ModuleManager::get()->setSearchPaths({GLIM_MODULE_DIR});
        if (!ModuleManager::get()->tryLoad("stand_in_media") ||
            !ModuleManager::get()->tryLoad("virtual_video")) {
            state.SkipWithError("stand-in modules missing");
            return;
        }
        Ref<Object> video = TypeInfo::instantiate("VirtualVideoDriver");
        app.registerVideoDriver(Ref<VideoDriver>(dynamic_cast<VideoDriver*>(video.get())));
        Ref<Object> renderer = TypeInfo::instantiate("MemoryRenderer");
        renderer->setProperty("maxInFlight", Variant(16));
        body(dynamic_cast<Renderer*>(renderer.get()));
    };
    const std::string exe = std::filesystem::canonical("/proc/self/exe").string();
    const char* argv[] = {exe.c_str()};
    app.run(1, argv);
}

double processCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void BM_PipelinePresentedFrames(benchmark::State& state) {
    Log::set_log_level("WARNING");
    inApplication(state, [&](Renderer* renderer) {
        constexpr int64_t T0 = 1000 * Ms;
        Pipeline pipeline("bench");
        pipeline.setInput(LongMedia);
        pipeline.setHwContextFactory(renderer);
        pipeline.pushEvent({PipelineEventType::SetPlayState, int64_t(SourcePlayState::play), true});
        pipeline.pushEvent({PipelineEventType::ScheduleOutput, T0, true});
        pipeline.start();
        int64_t now = T0;
        for (auto _ : state) {
            // The next frame falls due; wait for the pipeline to have it ready.
            while (!pipeline.updateVideoOutput(now)) {
            }
            now += Ms;
        }
        state.SetItemsProcessed(state.iterations());
    });
}
BENCHMARK(BM_PipelinePresentedFrames)->UseRealTime()->MinTime(2.0);

void BM_DemuxerAndDecoderAlone(benchmark::State& state) {
    inApplication(state, [&](Renderer*) {
        Ref<Demuxer> demuxer = Formats::get()->findDemuxer(LongMedia);
        StreamInfo stream;
        demuxer->open({}, LongMedia);
        demuxer->getStreamInfo(0, stream);
        Ref<Decoder> decoder = Formats::get()->findDecoder(stream.codec);
        decoder->open({}, stream);
        for (auto _ : state) {
            Frame packet;
            demuxer->readFrame(packet);
            decoder->sendFrame(packet);
            Frame frame;
            decoder->receiveFrame(frame);
            benchmark::DoNotOptimize(frame.getSurface());
        }
        decoder->close();
        demuxer->close();
        state.SetItemsProcessed(state.iterations());
    });
}
BENCHMARK(BM_DemuxerAndDecoderAlone)->UseRealTime()->MinTime(2.0);

void BM_UpdateOutputLatency(benchmark::State& state) {
    Log::set_log_level("ERROR");
    const auto count = size_t(state.range(0));
    inApplication(state, [&](Renderer* renderer) {
        constexpr int64_t T0 = 1000 * Ms;
        std::vector<std::unique_ptr<Pipeline>> pipelines;
        for (size_t i = 0; i < count; ++i) {
            auto pipeline = std::make_unique<Pipeline>("latency-" + std::to_string(i));
            pipeline->setInput(LongMedia);
            pipeline->setHwContextFactory(renderer);
            pipeline->pushEvent(
                {PipelineEventType::SetPlayState, int64_t(SourcePlayState::play), true});
            pipeline->pushEvent({PipelineEventType::ScheduleOutput, T0, true});
            pipeline->start();
            pipelines.push_back(std::move(pipeline));
        }
        for (const auto& pipeline : pipelines)
            while (!pipeline->isReadyToOutput())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::vector<double> latencies;
        int64_t now = T0;
        for (auto _ : state) {
            // One output frame: every pipeline's next frame is due.
            for (const auto& pipeline : pipelines) {
                const auto start = std::chrono::steady_clock::now();
                benchmark::DoNotOptimize(pipeline->updateOutput(now));
                latencies.push_back(std::chrono::duration<double, std::nano>(
                                        std::chrono::steady_clock::now() - start)
                                        .count());
            }
            now += Ms;
            // Give the pipeline threads the time an output frame would.
            state.PauseTiming();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            state.ResumeTiming();
        }
        std::sort(latencies.begin(), latencies.end());
        if (!latencies.empty()) {
            state.counters["median_ns"] = latencies[latencies.size() / 2];
            state.counters["p99_ns"] = latencies[latencies.size() * 99 / 100];
        }
    });
}
BENCHMARK(BM_UpdateOutputLatency)->Arg(1)->Arg(8)->Iterations(5000)->UseRealTime();

constexpr double IdleSeconds = 10.0;

// The process's CPU time while the calling thread sleeps for IdleSeconds.
void measureIdle(benchmark::State& state) {
    for (auto _ : state) {
        const double cpu0 = processCpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(IdleSeconds));
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        const double cpu = processCpuSeconds() - cpu0;
        state.counters["cpu_seconds"] = cpu;
        state.counters["cpu_percent"] = 100.0 * cpu / wall;
    }
}

void BM_PausedPipelineIdleCpu(benchmark::State& state) {
    inApplication(state, [&](Renderer* renderer) {
        Pipeline pipeline("idle");
        pipeline.setInput(LongMedia);
        pipeline.setHwContextFactory(renderer);
        pipeline.pushEvent(
            {PipelineEventType::SetPlayState, int64_t(SourcePlayState::pause), true});
        pipeline.start();
        while (!pipeline.isReadyToOutput())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        measureIdle(state);
    });
}
BENCHMARK(BM_PausedPipelineIdleCpu)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

void BM_BareMillisecondWakeUpsIdleCpu(benchmark::State& state) {
    std::atomic<bool> running{true};
    std::thread waker([&] {
        while (running.load())
            ustclock_wait(Ms);
    });
    measureIdle(state);
    running.store(false);
    waker.join();
}
BENCHMARK(BM_BareMillisecondWakeUpsIdleCpu)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace
