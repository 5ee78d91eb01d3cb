// The per-media data providers against the loopback server (free ports), each beside a peer in
// the same run:
//   - metadata in steady state for 300 visible media, asked for once per repaint of the view:
//     with the 100-entry cache every repaint misses every media (a refetch cycle: least recently
//     used order evicts each record before its next turn), beside a 1,000-entry cache that
//     answers everything; counters: requests per repaint and per second;
//   - 1,000 thumbnails into an empty thumbnail cache (request to the last thumbnailChanged),
//     beside Qt's network access fetching the same 1,000 JPEGs without decoding them, and
//     QImage decoding the same bytes alone; counters: the process's resident memory grown by
//     the cached pixmaps, and the pixmaps' own bytes;
//   - the media data aggregator answering a repaint of 300 visible media (metadata, thumbnail,
//     media state and caveats of each, all cached), beside the same answers read from the
//     providers directly.
//   build/bin/bench_media_data --benchmark_min_time=0.5
#include <benchmark/benchmark.h>

#include "counting_network_manager.h"
#include "run_until.h"

#include "common/media/mediadataaggregator.h"
#include "common/media/mediastateprovider.h"
#include "common/media/metadataprovider.h"
#include "common/media/thumbnailprovider.h"

#include "support/loopback_server_process.h"
#include "support/temp_dir.h"

#include <QtCore/QLoggingCategory>
#include <QtGui/QColor>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPixmap>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include "glimvane/media/media_metadata.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace {

using namespace tessarine;

constexpr int kVisibleMedia = 300;
constexpr int kThumbnails = 1000;

long residentBytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

// Letters only: numbered names would also make image sequences.
std::string nameOf(int i) {
    std::string name;
    for (int n = 0; n < 3; ++n, i /= 26)
        name += char('a' + i % 26);
    return name;
}

QUrl mediaUrl(int i) { return QUrl(QString::fromStdString("file:///stills/" + nameOf(i) + ".png")); }

// The loopback server with 1,000 small stills, described before it says it is ready.
struct StillsServer {
    testing::TempDir data;
    std::unique_ptr<testing::LoopbackServerProcess> server;
    StillsServer() {
        const std::string folder = data.file("server") + "/media/stills";
        std::filesystem::create_directories(folder);
        for (int i = 0; i < kThumbnails; ++i) {
            QImage picture(160, 90, QImage::Format_RGB32);
            picture.fill(QColor(i % 256, (i * 7) % 256, (i * 13) % 256));
            picture.save(QString::fromStdString(folder + "/" + nameOf(i) + ".png"), "PNG");
        }
        server = std::make_unique<testing::LoopbackServerProcess>(
            data.file("server"), std::vector<std::string>{"--any-ports"}, std::chrono::minutes(5));
        if (!server->ready())
            std::fprintf(stderr, "the loopback server did not start\n");
    }
    static StillsServer& get() {
        static StillsServer instance;
        return instance;
    }
};

void BM_MetadataRepaintsOf300VisibleMedia(benchmark::State& state) {
    StillsServer& stills = StillsServer::get();
    QNetworkAccessManager qt;
    bench::CountingNetworkManager manager(&qt);
    MetadataProvider metadata(QStringLiteral("127.0.0.1"), &manager, 1000);
    metadata.setPort(stills.server->httpPort());
    metadata.setCacheCapacity(static_cast<int>(state.range(0)));
    long arrived = 0;
    QObject::connect(&metadata, &MetadataProvider::metadataChanged, [&] { ++arrived; });
    // A view repaint asks for every visible media, then the replies of the misses come in.
    const auto repaint = [&] {
        const long before = manager.sent;
        for (int i = 0; i < kVisibleMedia; ++i)
            metadata.getMetadata(mediaUrl(i));
        const long expected = arrived + (manager.sent - before);
        bench::runUntil([&] { return arrived >= expected; });
    };
    // Steady state: the first repaint fills what the cache can hold.
    repaint();
    const long sentBefore = manager.sent;
    for (auto _ : state)
        repaint();
    const double requests = double(manager.sent - sentBefore);
    state.counters["requests_per_repaint"] = requests / double(state.iterations());
    state.counters["requests_per_second"] = benchmark::Counter(requests, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MetadataRepaintsOf300VisibleMedia)
    ->Arg(MetadataProvider::kCacheEntries)
    ->Arg(1000)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_ThousandThumbnailsIntoAnEmptyCache(benchmark::State& state) {
    StillsServer& stills = StillsServer::get();
    QNetworkAccessManager qt;
    NetworkAccessManager manager(&qt);
    double grown = 0, pixmapBytes = 0;
    for (auto _ : state) {
        const long before = residentBytes();
        ThumbnailProvider thumbnails(QStringLiteral("127.0.0.1"), &manager, 1000);
        thumbnails.setPort(stills.server->httpPort());
        int arrived = 0;
        QObject::connect(&thumbnails, &ThumbnailProvider::thumbnailChanged, [&] { ++arrived; });
        for (int i = 0; i < kThumbnails; ++i)
            thumbnails.getThumbnail(mediaUrl(i));
        bench::runUntil([&] { return arrived == kThumbnails; });
        state.PauseTiming();
        grown += double(residentBytes() - before);
        double bytes = 0;
        for (int i = 0; i < kThumbnails; ++i)
            if (const ThumbnailPtr picture = thumbnails.getThumbnailFromCache(mediaUrl(i)))
                bytes += double(picture->toImage().sizeInBytes());
        pixmapBytes += bytes;
        state.ResumeTiming();
    }
    state.counters["resident_growth_MiB"] = grown / double(state.iterations()) / (1 << 20);
    state.counters["pixmap_MiB"] = pixmapBytes / double(state.iterations()) / (1 << 20);
}
BENCHMARK(BM_ThousandThumbnailsIntoAnEmptyCache)->UseRealTime()->Unit(benchmark::kMillisecond);

// The peer: the same 1,000 requests through Qt's network access, bodies read, nothing decoded.
std::vector<QByteArray> fetchAllThumbnails(QNetworkAccessManager& qt, uint16_t port) {
    std::vector<QByteArray> bodies(kThumbnails);
    int done = 0;
    for (int i = 0; i < kThumbnails; ++i) {
        const QByteArray key = QUrl::toPercentEncoding(mediaUrl(i).toString(QUrl::FullyEncoded));
        QNetworkReply* reply = qt.get(QNetworkRequest(
            QUrl(QStringLiteral("http://127.0.0.1:%1/api/core/v1/thumbnails/?file=").arg(port) +
                 QString::fromLatin1(key))));
        QObject::connect(reply, &QNetworkReply::finished, [&, reply, i] {
            bodies[i] = reply->readAll();
            reply->deleteLater();
            ++done;
        });
    }
    bench::runUntil([&] { return done == kThumbnails; });
    return bodies;
}

void BM_ThousandThumbnailsPeerQtFetchOnly(benchmark::State& state) {
    StillsServer& stills = StillsServer::get();
    QNetworkAccessManager qt;
    for (auto _ : state)
        benchmark::DoNotOptimize(fetchAllThumbnails(qt, stills.server->httpPort()));
}
BENCHMARK(BM_ThousandThumbnailsPeerQtFetchOnly)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_ThousandThumbnailsPeerDecodeOnly(benchmark::State& state) {
    StillsServer& stills = StillsServer::get();
    QNetworkAccessManager qt;
    const std::vector<QByteArray> bodies = fetchAllThumbnails(qt, stills.server->httpPort());
    for (auto _ : state)
        for (const QByteArray& body : bodies)
            benchmark::DoNotOptimize(QPixmap::fromImage(QImage::fromData(body, "JPG")));
}
BENCHMARK(BM_ThousandThumbnailsPeerDecodeOnly)->UseRealTime()->Unit(benchmark::kMillisecond);

// The providers with every visible media's record and thumbnail cached, and the aggregator and
// state provider over them, as the session's proxies make them (no feeds, no library here).
struct CachedMediaData {
    QNetworkAccessManager qt;
    NetworkAccessManager manager{&qt};
    MetadataProvider metadata{QStringLiteral("127.0.0.1"), &manager, 1000};
    ThumbnailProvider thumbnails{QStringLiteral("127.0.0.1"), &manager, 1000};
    MediaStateProvider states{nullptr, nullptr, nullptr, nullptr, &metadata};
    MediaDataAggregator aggregator{&metadata, &thumbnails, &states};
    std::vector<QUrl> urls;

    CachedMediaData() {
        for (int i = 0; i < kVisibleMedia; ++i)
            urls.push_back(mediaUrl(i));
        const uint16_t port = StillsServer::get().server->httpPort();
        metadata.setPort(port);
        thumbnails.setPort(port);
        metadata.setCacheCapacity(kVisibleMedia);
        for (const QUrl& url : urls)
            aggregator.refreshData(url);
        bench::runUntil([&] {
            for (const QUrl& url : urls)
                if (!metadata.getMetadataFromCache(url) || !thumbnails.getThumbnailFromCache(url))
                    return false;
            return true;
        });
    }
};

void BM_AggregatorAnswersARepaintOf300VisibleMedia(benchmark::State& state) {
    CachedMediaData data;
    for (auto _ : state)
        for (const QUrl& url : data.urls) {
            benchmark::DoNotOptimize(data.aggregator.metadata(url));
            benchmark::DoNotOptimize(data.aggregator.thumbnail(url));
            benchmark::DoNotOptimize(data.aggregator.mediaState(url));
            benchmark::DoNotOptimize(data.aggregator.mediaCaveats(url));
        }
    state.SetItemsProcessed(state.iterations() * kVisibleMedia);
}
BENCHMARK(BM_AggregatorAnswersARepaintOf300VisibleMedia)->Unit(benchmark::kMicrosecond);

// The peer: the same answers straight from the providers' caches.
void BM_ProvidersAnswerARepaintOf300VisibleMediaDirectly(benchmark::State& state) {
    CachedMediaData data;
    for (auto _ : state)
        for (const QUrl& url : data.urls) {
            const MediaMetadataPtr record = data.metadata.getMetadata(url);
            benchmark::DoNotOptimize(record);
            benchmark::DoNotOptimize(data.thumbnails.getThumbnail(url));
            benchmark::DoNotOptimize(MediaStateProvider::metadataToMediaState(record));
            benchmark::DoNotOptimize(record->caveats.size());
        }
    state.SetItemsProcessed(state.iterations() * kVisibleMedia);
}
BENCHMARK(BM_ProvidersAnswerARepaintOf300VisibleMediaDirectly)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The providers' per-request debug lines are off in the program too.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
