// The frame graph's own cost per frame (10 and 100 passes against a back end that does
// nothing), a 1080p crossfade drawn by the CPU back end beside a plain blend loop doing the
// same work in the same run, and a demo clip's picture (160 x 90) drawn scaled onto an output
// by the CPU back end, as the loopback server's players draw every frame, beside Qt's smooth
// scaling of the same picture to the same size.
// Run: build/bin/bench_frame_graph --benchmark_min_time=0.2
#include <benchmark/benchmark.h>

#include "cpu_graphics/cpu_fg_context.h"
#include "cpu_graphics/cpu_hw_frame.h"
#include "cpu_graphics/null_fg_context.h"

#include "glimvane/graphics/frame_draw_parameters.h"

#include "glimvane/graphics/frame_graph.h"
#include "glimvane/graphics/standard_passes.h"

#include <QtGui/QImage>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

namespace {

using namespace tessarine;

// A scene's frame: every pass draws one texture from one or two earlier ones (sources,
// layers, transitions), created in a shuffled order; the last pass reads the result back.
void describeFrame(FrameGraph& graph, int passCount, std::mt19937& random) {
    std::vector<FGTexture*> textures;
    std::vector<FGPassDesc> descs;
    for (int i = 0; i < passCount; ++i) {
        FGTextureDesc textureDesc;
        textureDesc.name = "layer";
        textureDesc.width = 1920;
        textureDesc.height = 1080;
        FGTexture* output = graph.createTexture(textureDesc);
        FGPassDesc desc;
        desc.name = "draw";
        desc.setOutput(0, output);
        if (!textures.empty())
            desc.setInput(0, textures[textures.size() - 1]);
        if (textures.size() > 1)
            desc.setInput(1, textures[random() % (textures.size() - 1)]);
        desc.setFunc([](FGContext& context) { context.draw(nullptr); });
        descs.push_back(desc);
        textures.push_back(output);
    }
    descs.back().sideEffect = true;
    std::shuffle(descs.begin(), descs.end() - 1, random);
    for (const FGPassDesc& desc : descs)
        graph.createPass(desc);
}

// Described once, executed every frame.
void BM_FrameGraphExecute(benchmark::State& state) {
    const int passes = int(state.range(0));
    std::mt19937 random(7);
    FrameGraph graph;
    describeFrame(graph, passes, random);
    NullFGContext context;
    for (auto _ : state) {
        graph.execute(context);
        benchmark::DoNotOptimize(graph.executionOrder().data());
    }
    state.counters["passes/s"] =
        benchmark::Counter(double(passes), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FrameGraphExecute)->Arg(10)->Arg(100);

// Described anew and executed every frame, as a scene does.
void BM_FrameGraphDescribeAndExecute(benchmark::State& state) {
    const int passes = int(state.range(0));
    std::mt19937 random(7);
    FrameGraph graph;
    NullFGContext context;
    for (auto _ : state) {
        graph.clear();
        describeFrame(graph, passes, random);
        graph.execute(context);
        benchmark::DoNotOptimize(graph.executionOrder().data());
    }
    state.counters["passes/s"] =
        benchmark::Counter(double(passes), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FrameGraphDescribeAndExecute)->Arg(10)->Arg(100);

constexpr int Width = 1920;
constexpr int Height = 1080;

std::vector<uint8_t> noise(uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> pixels(size_t(Width) * Height * 4);
    for (uint8_t& byte : pixels)
        byte = uint8_t(random());
    return pixels;
}

struct CrossfadeTextures {
    CpuFGContext context;
    FGTexture first, second, output;

    CrossfadeTextures() {
        for (FGTexture* t : {&first, &second, &output}) {
            t->width = Width;
            t->height = Height;
        }
        for (FGTexture* t : {&first, &second})
            context.allocateTexture(t);
        context.uploadTexture(&first, noise(1).data(), Width, Height);
        context.uploadTexture(&second, noise(2).data(), Width, Height);
    }
    ~CrossfadeTextures() {
        for (FGTexture* t : {&first, &second, &output})
            context.releaseTexture(t);
    }
};

void setBytes(benchmark::State& state) {
    // Two pictures read, one written.
    state.SetBytesProcessed(int64_t(state.iterations()) * Width * Height * 4 * 3);
}

// The draw alone, into a texture that stays real.
void BM_CpuCrossfadeDraw(benchmark::State& state) {
    CrossfadeTextures t;
    t.context.allocateTexture(&t.output);
    const FGPassDesc pass =
        createTransitionPassDesc(&t.output, &t.first, &t.second, 0.4f, TransitionType::crossfade);
    t.context.bindInput(0, &t.first);
    t.context.bindInput(1, &t.second);
    t.context.bindOutput(0, &t.output);
    t.context.beginPass(nullptr);
    for (auto _ : state) {
        pass.func(t.context);
        benchmark::ClobberMemory();
    }
    setBytes(state);
}
BENCHMARK(BM_CpuCrossfadeDraw)->Unit(benchmark::kMillisecond);

// A whole frame: the graph makes the output real, draws, reads it back and releases it.
void BM_CpuCrossfadeFrame(benchmark::State& state) {
    CrossfadeTextures t;
    t.first.imported = true;
    t.second.imported = true;
    for (auto _ : state) {
        FrameGraph graph;
        FGTexture* first = graph.createTexture(t.first);
        FGTexture* second = graph.createTexture(t.second);
        FGTexture* output = graph.createTexture(t.output);
        first->imported = second->imported = true;
        first->resource = t.first.resource;
        second->resource = t.second.resource;
        graph.createPass(
            createTransitionPassDesc(output, first, second, 0.4f, TransitionType::crossfade));
        FGReadback readback;
        FGPassDesc read;
        read.name = "read back";
        read.sideEffect = true;
        read.setInput(0, output);
        read.setFunc([&](FGContext& c) { c.readTexture(output, Width, Height, readback); });
        graph.createPass(read);
        graph.execute(t.context);
        benchmark::DoNotOptimize(t.context.takeReadback(readback).get());
    }
    setBytes(state);
}
BENCHMARK(BM_CpuCrossfadeFrame)->Unit(benchmark::kMillisecond);

// Peer: the blend as a plain loop over the bytes, in floats, rounded.
void BM_PlainLoopCrossfade(benchmark::State& state) {
    const std::vector<uint8_t> a = noise(1);
    const std::vector<uint8_t> b = noise(2);
    std::vector<uint8_t> out(a.size());
    const float progress = 0.4f;
    for (auto _ : state) {
        for (size_t i = 0; i < a.size(); ++i)
            out[i] = uint8_t(float(a[i]) + (float(b[i]) - float(a[i])) * progress + 0.5f);
        benchmark::ClobberMemory();
    }
    setBytes(state);
}
BENCHMARK(BM_PlainLoopCrossfade)->Unit(benchmark::kMillisecond);

// A demo clip's picture (160 x 90), on an output of the size of the arguments.
constexpr int PictureWidth = 160;
constexpr int PictureHeight = 90;

CpuImage clipPicture() {
    const std::vector<uint8_t> pixels = noise(3);
    return CpuImage(PictureWidth, PictureHeight, pixels.data());
}

void setFrameBytes(benchmark::State& state) {
    // The output written.
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0) * state.range(1) * 4);
}

// The picture scaled over the whole output, sampled linearly, as a player draws a feed.
void BM_CpuFrameDraw(benchmark::State& state) {
    CpuFGContext context;
    FGTexture output;
    output.width = int32_t(state.range(0));
    output.height = int32_t(state.range(1));
    context.allocateTexture(&output);
    const std::shared_ptr<HWFrame> frame =
        makeCpuHWFrame(std::make_shared<CpuImage>(clipPicture()));
    FrameDrawParameters parameters;
    parameters.scaling = 1;
    context.bindOutput(0, &output);
    context.beginPass(nullptr);
    context.setViewport(0, 0, output.width, output.height);
    for (auto _ : state) {
        context.drawHWFrame(frame.get(), &parameters);
        benchmark::ClobberMemory();
    }
    context.releaseTexture(&output);
    setFrameBytes(state);
}
BENCHMARK(BM_CpuFrameDraw)->Args({320, 180})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

// Peer: Qt's smooth (bilinear) scaling of the same picture to the same size.
void BM_QImageSmoothScale(benchmark::State& state) {
    const CpuImage picture = clipPicture();
    const QImage source(picture.pixels.data(), PictureWidth, PictureHeight, PictureWidth * 4,
                        QImage::Format_RGBA8888);
    for (auto _ : state) {
        QImage scaled = source.scaled(int(state.range(0)), int(state.range(1)),
                                      Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        benchmark::DoNotOptimize(scaled.constBits());
    }
    setFrameBytes(state);
}
BENCHMARK(BM_QImageSmoothScale)
    ->Args({320, 180})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond);

} // namespace
