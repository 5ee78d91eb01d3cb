// The GUI framework's data channels from the server, each beside a peer in the same run:
//   - the 65,025-slot library read whole by the media library client (request to
//     mediaLibraryReplaced), beside curl fetching the same answer, Qt's network access reading
//     it without parsing, and the SDK's parse of its bytes alone (curl and the parse together
//     are the floor);
//   - 1,000 slot adds reaching the replica as 1,000 changes and as one, beside the SDK's
//     library patcher applying the same patches alone;
//   - preview pictures at 720p and 1080p through the preview thread to QPixmap (sent by an SDK
//     preview server, one at a time), beside QPixmap::fromImage of a QImage over the same bytes.
//   build/bin/bench_server_channels --benchmark_min_time=0.5
// The preview stream's port is the program's fixed one, so the run enters a network namespace
// of its own (root).
#include <benchmark/benchmark.h>

#include "common/medialibrary/medialibraryapi.h"
#include "common/session/previewthread.h"

#include "glimvane/core/json.h"
#include "glimvane/core/patch.h"
#include "glimvane/core/surface.h"
#include "glimvane/media/media_library.h"
#include "glimvane/media/media_library_patcher.h"
#include "glimvane/media/media_slot.h"
#include "glimvane/network/preview_client.h"
#include "glimvane/network/preview_server.h"
#include "glimvane/util/malloc_allocator.h"

#include "http_fetch.h"
#include "support/loopback_server_process.h"
#include "support/network_namespace.h"
#include "support/peer_process.h"
#include "support/temp_dir.h"

#include <QtCore/QEventLoop>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <cstdio>
#include <memory>

namespace {

using namespace tessarine;

const std::string kLibraryPath = "/api/core/v1/medialibrary";

// Runs the event loop until done holds.
void runUntil(const std::function<bool()>& done) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(0);
    if (!done())
        loop.exec();
}

// The loopback server with the 65,025-slot library, started once.
struct LargeLibraryServer {
    testing::TempDir data;
    std::unique_ptr<testing::LoopbackServerProcess> server;
    std::string body;
    LargeLibraryServer() {
        server = std::make_unique<testing::LoopbackServerProcess>(
            data.file("server"), std::vector<std::string>{"--any-ports", "--extra-slots", "65025"},
            std::chrono::minutes(10));
        std::string buffer;
        body = std::string(fetchHttp(server->httpPort(), kLibraryPath, buffer).body);
    }
    static LargeLibraryServer& get() {
        static LargeLibraryServer instance;
        return instance;
    }
};

void BM_MediaLibraryApi_WholeLibrary(benchmark::State& state) {
    LargeLibraryServer& large = LargeLibraryServer::get();
    QNetworkAccessManager manager;
    Ref<MediaLibrary> replica(new MediaLibrary);
    MediaLibraryApi api(QString(), nullptr, replica.get());
    api.setConnection(QStringLiteral("127.0.0.1"), &manager);
    api.setPort(large.server->httpPort());
    int replaced = 0;
    QObject::connect(&api, &MediaLibraryApi::mediaLibraryReplaced, [&] { ++replaced; });
    for (auto _ : state) {
        const int before = replaced;
        api.requestMediaLibrary();
        runUntil([&] { return replaced > before; });
    }
    state.counters["MB"] = static_cast<double>(large.body.size()) / 1e6;
}
BENCHMARK(BM_MediaLibraryApi_WholeLibrary)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);

// Qt's share: the same answer read whole through QNetworkAccessManager, not parsed.
void BM_QNetworkReply_WholeLibrary(benchmark::State& state) {
    LargeLibraryServer& large = LargeLibraryServer::get();
    QNetworkAccessManager manager;
    Ref<MediaLibrary> unused(new MediaLibrary);
    MediaLibraryApi api(QString(), nullptr, unused.get());
    api.setConnection(QStringLiteral("127.0.0.1"), &manager);
    api.setPort(large.server->httpPort());
    for (auto _ : state) {
        QNetworkReply* reply = api.getMediaLibrary();
        runUntil([&] { return reply->isFinished(); });
        benchmark::DoNotOptimize(reply->readAll());
        delete reply;
    }
}
BENCHMARK(BM_QNetworkReply_WholeLibrary)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_Curl_WholeLibrary(benchmark::State& state) {
    LargeLibraryServer& large = LargeLibraryServer::get();
    const std::string url =
        "http://127.0.0.1:" + std::to_string(large.server->httpPort()) + kLibraryPath;
    for (auto _ : state) {
        testing::PeerProcess curl({"curl", "-s", "-o", "/dev/null", url});
        curl.wait();
    }
}
BENCHMARK(BM_Curl_WholeLibrary)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

void BM_SdkParse_WholeLibrary(benchmark::State& state) {
    LargeLibraryServer& large = LargeLibraryServer::get();
    Ref<MediaLibrary> library(new MediaLibrary);
    for (auto _ : state)
        benchmark::DoNotOptimize(library->parseJsonText(large.body));
}
BENCHMARK(BM_SdkParse_WholeLibrary)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);

// 1,000 slot adds: into collections 3 to 6, 250 slots each.
std::vector<PatchOp> slotAdds() {
    std::vector<PatchOp> ops;
    const Json slot = MediaSlot("Clip  one", "file:///clip.y4m").toJson();
    for (int i = 0; i < 1000; ++i)
        ops.push_back(PatchOp::add("/collections/" + std::to_string(3 + i / 250) + "/slots/" +
                                       std::to_string(1 + i % 250),
                                   slot));
    return ops;
}

Ref<MediaLibrary> libraryForAdds() {
    Ref<MediaLibrary> library(new MediaLibrary);
    for (int collection = 1; collection <= 6; ++collection)
        library->collections.insert(collection,
                                    MediaCollection("Collection " + std::to_string(collection)));
    return library;
}

// range(0): 1 for one change of 1,000 operations, 0 for 1,000 changes.
void BM_MediaLibraryApi_SlotAdds(benchmark::State& state) {
    const std::vector<PatchOp> ops = slotAdds();
    std::vector<Patch> patches;
    if (state.range(0)) {
        patches.emplace_back();
        patches.back().ops = ops;
    } else {
        for (const PatchOp& op : ops)
            patches.emplace_back().append(op);
    }
    int modified = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Ref<MediaLibrary> replica = libraryForAdds();
        MediaLibraryApi api(QString(), nullptr, replica.get());
        QObject::connect(&api, &MediaLibraryApi::libraryModified, [&] { ++modified; });
        state.ResumeTiming();
        for (const Patch& patch : patches)
            api.applyMediaLibraryPatch(patch);
    }
    state.counters["signals"] =
        static_cast<double>(modified) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MediaLibraryApi_SlotAdds)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SdkPatcher_SlotAdds(benchmark::State& state) {
    const std::vector<PatchOp> ops = slotAdds();
    std::vector<Patch> patches;
    if (state.range(0)) {
        patches.emplace_back();
        patches.back().ops = ops;
    } else {
        for (const PatchOp& op : ops)
            patches.emplace_back().append(op);
    }
    for (auto _ : state) {
        state.PauseTiming();
        Ref<MediaLibrary> replica = libraryForAdds();
        state.ResumeTiming();
        for (const Patch& patch : patches) {
            MediaLibraryPatcher patcher;
            patcher.patch(*replica, patch);
        }
    }
}
BENCHMARK(BM_SdkPatcher_SlotAdds)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

Frame picture(uint32_t width, uint32_t height) {
    auto surface = std::make_unique<Surface>(SurfaceType::rgb24);
    surface->width = width;
    surface->height = height;
    surface->buffer = MallocAllocator::get()->alloc(uint64_t{width} * height * 3, 0);
    surface->planes[0] = surface->buffer->data;
    surface->linesizes[0] = width * 3;
    uint32_t noise = 1;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = surface->planes[0] + (size_t{y} * width + x) * 3;
            noise = noise * 1664525u + 1013904223u;
            p[0] = static_cast<uint8_t>(x * 255 / width + (noise >> 30));
            p[1] = static_cast<uint8_t>(y * 255 / height + (noise >> 30));
            p[2] = static_cast<uint8_t>((x + y) / 8);
        }
    return Frame(std::move(surface), 0);
}

void countFrames(benchmark::State& state) {
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(std::to_string(state.range(0)) + "x" + std::to_string(state.range(1)));
}

// One picture at a time: the server compresses it, the preview thread receives and decodes it,
// the GUI thread makes the QPixmap.
void BM_PreviewThread_FramesToPixmap(benchmark::State& state) {
    const Frame frame =
        picture(static_cast<uint32_t>(state.range(0)), static_cast<uint32_t>(state.range(1)));
    Ref<PreviewServer> server(new PreviewServer());
    server->listen("127.0.0.1", PreviewThread::kPreviewPort);
    Ref<PreviewChannel> channel(new PreviewChannel("bench"));
    PreviewThread thread;
    int received = 0;
    QObject::connect(&thread, &PreviewThread::previewFrame, [&] { ++received; });
    // As a feed's preview shows it.
    thread.showStream("bench", 0);
    thread.subscribe(QStringLiteral("127.0.0.1"));
    runUntil([&] { return server->getClientCount() == 1; });
    for (auto _ : state) {
        const int before = received;
        server->sendVideoYUV(frame, channel.get());
        runUntil([&] { return received > before; });
    }
    thread.unsubscribe();
    countFrames(state);
}
BENCHMARK(BM_PreviewThread_FramesToPixmap)
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The GUI thread's share alone: a QImage over the decoded bytes, made a QPixmap.
void BM_QImage_FramesToPixmap(benchmark::State& state) {
    const Frame frame =
        picture(static_cast<uint32_t>(state.range(0)), static_cast<uint32_t>(state.range(1)));
    const Surface* surface = frame.getSurface();
    for (auto _ : state) {
        const QImage image(surface->planes[0], static_cast<int>(surface->width),
                           static_cast<int>(surface->height),
                           static_cast<qsizetype>(surface->linesizes[0]), QImage::Format_RGB888);
        benchmark::DoNotOptimize(QPixmap::fromImage(image));
    }
    countFrames(state);
}
BENCHMARK(BM_QImage_FramesToPixmap)
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    const std::string failure = testing::enterNetworkNamespace();
    if (!failure.empty()) {
        std::fprintf(stderr,
                     "bench_server_channels needs a network namespace of its own (root): %s\n",
                     failure.c_str());
        return 1;
    }
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The client's per-chunk and per-change debug lines are off in the program too.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
