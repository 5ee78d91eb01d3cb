// Preview pictures on one core, 1080p and 720p: the server's encoding (colour planes and LZ4)
// and the client's decoding (LZ4 and colour), beside plain LZ4 of the raw rgb24 picture and
// LZ4 of the encoded planes alone (the floor: what is left with a colour conversion that costs
// nothing) in the same run. Counters give frames per second.
// Run: build/bin/bench_preview --benchmark_min_time=0.5
#include <benchmark/benchmark.h>

#include "glimvane/core/surface.h"
#include "glimvane/network/preview_client.h"
#include "glimvane/network/preview_server.h"
#include "glimvane/network/tcp_client.h"
#include "glimvane/util/malloc_allocator.h"

#include <lz4.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace tessarine;

// A camera-like picture: smooth gradients with two bits of noise; or grey, whose pixels the
// encoder's vector loop finishes with a table.
Frame picture(uint32_t width, uint32_t height, bool grey = false) {
    auto surface = std::make_unique<Surface>(SurfaceType::rgb24);
    surface->width = width;
    surface->height = height;
    surface->buffer = MallocAllocator::get()->alloc(uint64_t{width} * height * 3, 0);
    surface->planes[0] = surface->buffer->data;
    surface->linesizes[0] = width * 3;
    uint32_t state = 1;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = surface->planes[0] + (size_t{y} * width + x) * 3;
            state = state * 1664525u + 1013904223u;
            const uint32_t noise = state >> 30;
            p[0] = static_cast<uint8_t>(x * 255 / width + noise);
            p[1] = static_cast<uint8_t>(y * 255 / height + noise);
            p[2] = static_cast<uint8_t>((x + y) / 8 + noise);
            if (grey)
                p[0] = p[1] = p[2];
        }
    return Frame(std::move(surface), 0);
}

// One compressed picture packet as a server sends it, read off a loopback connection.
std::vector<uint8_t> capturePacket(const Frame& frame) {
    Ref<PreviewServer> server(new PreviewServer());
    server->listen("127.0.0.1", 0);
    auto reader = std::make_shared<TcpClient>();
    reader->connect("127.0.0.1", server->getPort(), 2000, nullptr);
    while (server->getClientCount() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Ref<PreviewChannel> channel(new PreviewChannel("bench"));
    std::thread sender([&] { server->sendVideoYUV(frame, channel.get()); });
    std::vector<uint8_t> packet(56);
    auto readExactly = [&](uint8_t* into, size_t count) {
        while (count > 0) {
            const int64_t n = reader->read(into, count, 5000);
            if (n <= 0)
                return;
            into += n;
            count -= static_cast<size_t>(n);
        }
    };
    readExactly(packet.data(), 56);
    uint32_t length = 0;
    std::memcpy(&length, packet.data() + 40, 4);
    packet.resize(56 + length);
    readExactly(packet.data() + 56, length);
    sender.join();
    return packet;
}

void countFrames(benchmark::State& state, uint32_t width, uint32_t height) {
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(std::to_string(width) + "x" + std::to_string(height));
}

// The first frame grows the server's and the client's buffers, which a stream of frames then
// reuses: it is sent before the timing starts.
void encodeFrames(benchmark::State& state, bool grey) {
    const auto width = static_cast<uint32_t>(state.range(0));
    const auto height = static_cast<uint32_t>(state.range(1));
    const Frame frame = picture(width, height, grey);
    // No listener and no clients: the packet is built, compressed and written to nobody.
    Ref<PreviewServer> server(new PreviewServer());
    Ref<PreviewChannel> channel(new PreviewChannel("bench"));
    server->sendVideoYUV(frame, channel.get());
    for (auto _ : state)
        server->sendVideoYUV(frame, channel.get());
    countFrames(state, width, height);
}

void PreviewEncode(benchmark::State& state) { encodeFrames(state, false); }

void PreviewEncodeGrey(benchmark::State& state) { encodeFrames(state, true); }

void PreviewDecode(benchmark::State& state) {
    const auto width = static_cast<uint32_t>(state.range(0));
    const auto height = static_cast<uint32_t>(state.range(1));
    const std::vector<uint8_t> packet = capturePacket(picture(width, height));
    PreviewClient client;
    PreviewFrame taken;
    auto decode = [&] {
        client.recvPreview(packet.data(), packet.size());
        client.pollFrame(taken, 0);
    };
    decode();
    for (auto _ : state)
        decode();
    state.counters["ratio"] = static_cast<double>(packet.size() - 56) / (3.0 * width * height);
    countFrames(state, width, height);
}

void PreviewEncodeAndDecode(benchmark::State& state) {
    const auto width = static_cast<uint32_t>(state.range(0));
    const auto height = static_cast<uint32_t>(state.range(1));
    const Frame frame = picture(width, height);
    const std::vector<uint8_t> packet = capturePacket(frame);
    Ref<PreviewServer> server(new PreviewServer());
    Ref<PreviewChannel> channel(new PreviewChannel("bench"));
    PreviewClient client;
    PreviewFrame taken;
    auto encodeAndDecode = [&] {
        server->sendVideoYUV(frame, channel.get());
        client.recvPreview(packet.data(), packet.size());
        client.pollFrame(taken, 0);
    };
    encodeAndDecode();
    for (auto _ : state)
        encodeAndDecode();
    countFrames(state, width, height);
}

// The peer: LZ4 of the raw rgb24 bytes and back, without any colour conversion.
void PlainLz4RoundTrip(benchmark::State& state) {
    const auto width = static_cast<uint32_t>(state.range(0));
    const auto height = static_cast<uint32_t>(state.range(1));
    const Frame frame = picture(width, height);
    const int raw = static_cast<int>(width * height * 3);
    std::vector<char> compressed(static_cast<size_t>(LZ4_compressBound(raw)));
    std::vector<char> restored(static_cast<size_t>(raw));
    const char* source = reinterpret_cast<const char*>(frame.getSurface()->planes[0]);
    int size = 0;
    for (auto _ : state) {
        size = LZ4_compress_default(source, compressed.data(), raw,
                                    static_cast<int>(compressed.size()));
        benchmark::DoNotOptimize(
            LZ4_decompress_safe(compressed.data(), restored.data(), size, raw));
    }
    state.counters["ratio"] = static_cast<double>(size) / raw;
    countFrames(state, width, height);
}

// The floor: LZ4 of the planes that the server sends and back, the colour conversions left out.
void Lz4OfPlanesRoundTrip(benchmark::State& state) {
    const auto width = static_cast<uint32_t>(state.range(0));
    const auto height = static_cast<uint32_t>(state.range(1));
    const std::vector<uint8_t> packet = capturePacket(picture(width, height));
    const int raw = static_cast<int>(width * height * 3);
    std::vector<char> planes(static_cast<size_t>(raw));
    LZ4_decompress_safe(reinterpret_cast<const char*>(packet.data() + 56), planes.data(),
                        static_cast<int>(packet.size() - 56), raw);
    std::vector<char> compressed(static_cast<size_t>(LZ4_compressBound(raw)));
    std::vector<char> restored(static_cast<size_t>(raw));
    int size = 0;
    for (auto _ : state) {
        size = LZ4_compress_default(planes.data(), compressed.data(), raw,
                                    static_cast<int>(compressed.size()));
        benchmark::DoNotOptimize(
            LZ4_decompress_safe(compressed.data(), restored.data(), size, raw));
    }
    state.counters["ratio"] = static_cast<double>(size) / raw;
    countFrames(state, width, height);
}

void Sizes(benchmark::internal::Benchmark* b) {
    b->Args({1920, 1080})->Args({1280, 720})->Unit(benchmark::kMillisecond);
}

BENCHMARK(PreviewEncode)->Apply(Sizes);
BENCHMARK(PreviewEncodeGrey)->Apply(Sizes);
BENCHMARK(PreviewDecode)->Apply(Sizes);
BENCHMARK(PreviewEncodeAndDecode)->Apply(Sizes);
BENCHMARK(PlainLz4RoundTrip)->Apply(Sizes);
BENCHMARK(Lz4OfPlanesRoundTrip)->Apply(Sizes);

} // namespace
