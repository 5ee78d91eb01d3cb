// The media library tree model over a library of 255 full collections (65,025 slots), beside a
// QStandardItemModel holding the same tree and values: the way to first data (a reset of ours,
// the filling of theirs), a sort by name with the filter through the sorted proxy, and the
// data() calls of a 500-row viewport for every role the views and QML read. And the HTTP
// requests the thumbnail and metadata providers send, through a media data aggregator made as
// the session's proxies make it, while a 20-row view scrolls one collection of 255 slots whose
// stills the loopback server (free ports) holds: over empty caches, and over caches the same
// scroll filled (the metadata cache at its own size and at one that holds the collection).
#include "counting_network_manager.h"
#include "media_library_sample.h"
#include "run_until.h"

#include "common/media/guimediaslot.h"
#include "common/media/mediadataaggregator.h"
#include "common/media/medialibraryprovider.h"
#include "common/media/mediastateprovider.h"
#include "common/media/metadataprovider.h"
#include "common/media/thumbnailprovider.h"
#include "common/models/medialibrarymodel.h"
#include "common/models/sortedlibrarymodel.h"

#include "support/loopback_server_process.h"
#include "support/temp_dir.h"

#undef slots
#include "glimvane/media/media_library.h"

#include <benchmark/benchmark.h>

#include <QtCore/QLoggingCategory>
#include <QtCore/QSortFilterProxyModel>
#include <QtGui/QColor>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QStandardItemModel>
#include <QtNetwork/QNetworkAccessManager>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace tessarine {
namespace {

constexpr int kCollections = 255;
constexpr int kSlots = 255;
constexpr int kColumns = 10;
constexpr int kViewportRows = 500;

// The roles a slot row is read with: the display value of each column, then the named roles.
const std::vector<int>& slotRoles() {
    static const std::vector<int> roles{MediaLibraryModel::NumberRole,
                                        MediaLibraryModel::ThumbRole,
                                        MediaLibraryModel::StateRole,
                                        MediaLibraryModel::NameRole,
                                        MediaLibraryModel::DurationRole,
                                        MediaLibraryModel::InpointRole,
                                        MediaLibraryModel::OutpointRole,
                                        MediaLibraryModel::MediaTypeRole,
                                        MediaLibraryModel::DurationSecondsRole,
                                        MediaLibraryModel::HasInfiniteDurationRole,
                                        MediaLibraryModel::UrlRole};
    return roles;
}

struct Fixture {
    Fixture() : library(bench::fullLibrary()) {
        provider = std::make_unique<MediaLibraryProvider>(library);
        provider->onReset();
        model.setMediaLibaryProvider(provider.get());
    }

    // Our model's values, copied item by item into the peer.
    void fillPeer(QStandardItemModel& peer) const {
        peer.clear();
        peer.setColumnCount(kColumns);
        QStandardItem* root = peer.invisibleRootItem();
        for (int c = 0; c < kCollections; ++c) {
            const QModelIndex collection = model.index(c, 0);
            QList<QStandardItem*> row;
            for (int column = 0; column < kColumns; ++column)
                row << new QStandardItem(model.index(c, column).data().toString());
            for (int s = 0; s < kSlots; ++s) {
                QList<QStandardItem*> slotRow;
                for (int column = 0; column < kColumns; ++column) {
                    auto* item = new QStandardItem;
                    const QModelIndex cell = model.index(s, column, collection);
                    item->setData(cell.data(), Qt::DisplayRole);
                    if (column == 0)
                        for (int role : slotRoles())
                            item->setData(cell.data(role), role);
                    slotRow << item;
                }
                row.first()->appendRow(slotRow);
            }
            root->appendRow(row);
        }
    }

    Ref<MediaLibrary> library;
    std::unique_ptr<MediaLibraryProvider> provider;
    MediaLibraryModel model;
};

Fixture& fixture() {
    static Fixture shared;
    return shared;
}

// Rows of a viewport across two collections: the last 250 slots of collection 1 and the first
// 250 of collection 2.
template <typename Visit>
void viewport(const QAbstractItemModel& model, Visit visit) {
    const QModelIndex first = model.index(0, 0);
    const QModelIndex second = model.index(1, 0);
    for (int i = 0; i < kViewportRows; ++i) {
        const QModelIndex parent = i < kViewportRows / 2 ? first : second;
        const int row =
            i < kViewportRows / 2 ? kSlots - kViewportRows / 2 + i : i - kViewportRows / 2;
        visit(model, parent, row);
    }
}

int64_t readViewport(const QAbstractItemModel& model) {
    int64_t valid = 0;
    viewport(model, [&](const QAbstractItemModel& m, const QModelIndex& parent, int row) {
        for (int column = 0; column < kColumns; ++column)
            valid += m.index(row, column, parent).data().isValid();
        const QModelIndex cell = m.index(row, 0, parent);
        for (int role : slotRoles())
            valid += cell.data(role).isValid();
    });
    return valid;
}

void BM_LibraryModel_ResetToFirstData(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        f.model.reset();
        benchmark::DoNotOptimize(f.model.index(254, 4, f.model.index(254, 0)).data());
    }
    state.counters["slots"] = kCollections * kSlots;
}
BENCHMARK(BM_LibraryModel_ResetToFirstData)->Unit(benchmark::kMicrosecond);

void BM_StandardItemModel_FillToFirstData(benchmark::State& state) {
    Fixture& f = fixture();
    QStandardItemModel peer;
    for (auto _ : state) {
        f.fillPeer(peer);
        benchmark::DoNotOptimize(peer.index(254, 4, peer.index(254, 0)).data());
    }
    state.counters["slots"] = kCollections * kSlots;
}
BENCHMARK(BM_StandardItemModel_FillToFirstData)->Unit(benchmark::kMillisecond)->Iterations(2);

// A proxy made over the model, sorted by name (descending, so that every level reorders) and
// filtered, then every collection's slot level mapped as a view that opens each would.
template <typename Proxy>
void sortAndFilter(benchmark::State& state, QAbstractItemModel& source) {
    for (auto _ : state) {
        Proxy proxy;
        proxy.setSourceModel(&source);
        proxy.sort(4, Qt::DescendingOrder);
        int64_t rows = 0;
        for (int c = 0; c < proxy.rowCount(); ++c)
            rows += proxy.rowCount(proxy.index(c, 0));
        benchmark::DoNotOptimize(rows);
    }
    state.counters["slots"] = kCollections * kSlots;
}

void BM_SortedLibraryModel_SortAndFilter(benchmark::State& state) {
    sortAndFilter<SortedLibraryModel>(state, fixture().model);
}
BENCHMARK(BM_SortedLibraryModel_SortAndFilter)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StandardItemModel_SortAndFilter(benchmark::State& state) {
    static QStandardItemModel peer;
    if (peer.rowCount() == 0)
        fixture().fillPeer(peer);
    sortAndFilter<SortedLibraryModel>(state, peer);
}
BENCHMARK(BM_StandardItemModel_SortAndFilter)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LibraryModel_ViewportAllRoles(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(readViewport(f.model));
    state.counters["rows"] = kViewportRows;
}
BENCHMARK(BM_LibraryModel_ViewportAllRoles)->Unit(benchmark::kMicrosecond);

void BM_StandardItemModel_ViewportAllRoles(benchmark::State& state) {
    static QStandardItemModel peer;
    if (peer.rowCount() == 0)
        fixture().fillPeer(peer);
    for (auto _ : state)
        benchmark::DoNotOptimize(readViewport(peer));
    state.counters["rows"] = kViewportRows;
}
BENCHMARK(BM_StandardItemModel_ViewportAllRoles)->Unit(benchmark::kMicrosecond);

// The same viewport through the sorted proxy, as the media view reads it.
void BM_SortedLibraryModel_ViewportAllRoles(benchmark::State& state) {
    SortedLibraryModel proxy;
    proxy.setSourceModel(&fixture().model);
    for (auto _ : state)
        benchmark::DoNotOptimize(readViewport(proxy));
    state.counters["rows"] = kViewportRows;
}
BENCHMARK(BM_SortedLibraryModel_ViewportAllRoles)->Unit(benchmark::kMicrosecond);

// --- HTTP requests while one collection is scrolled ----------------------------------------

constexpr int kVisibleRows = 20;

// Letters only: numbered names would also make image sequences.
std::string stillName(int i) {
    std::string name;
    for (int n = 0; n < 3; ++n, i /= 26)
        name += char('a' + i % 26);
    return name;
}

// The loopback server holding one small still per slot, and a library whose collection 1 has
// one slot for each.
struct ScrolledCollection {
    testing::TempDir data;
    std::unique_ptr<testing::LoopbackServerProcess> server;
    Ref<MediaLibrary> library{new MediaLibrary};
    std::unique_ptr<MediaLibraryProvider> provider;
    std::vector<QUrl> urls;

    ScrolledCollection() {
        const std::string folder = data.file("server") + "/media/stills";
        std::filesystem::create_directories(folder);
        MediaCollection* collection = library->collections.findOrCreate(1);
        collection->setName("Stills");
        for (int s = 0; s < kSlots; ++s) {
            QImage picture(160, 90, QImage::Format_RGB32);
            picture.fill(QColor(s, (s * 7) % 256, (s * 13) % 256));
            picture.save(QString::fromStdString(folder + "/" + stillName(s) + ".png"), "PNG");
            const std::string url = "file:///stills/" + stillName(s) + ".png";
            collection->insertMediaSlot(s + 1, MediaSlot(stillName(s), url), true);
            urls.push_back(QUrl(QString::fromStdString(url)));
        }
        server = std::make_unique<testing::LoopbackServerProcess>(
            data.file("server"), std::vector<std::string>{"--any-ports", "--record", recordFile()},
            std::chrono::minutes(5));
        if (!server->ready())
            std::fprintf(stderr, "the loopback server did not start\n");
        provider = std::make_unique<MediaLibraryProvider>(library);
        provider->onReset();
    }
    std::string recordFile() { return data.file("traffic.record"); }

    // The metadata and thumbnail requests the server's traffic record holds so far: what the
    // server received, beside what the client counted as sent.
    long mediaRequestsReceived() {
        std::ifstream record(recordFile());
        long received = 0;
        for (std::string line; std::getline(record, line);)
            received += line.rfind("http GET /api/core/v1/metadata/", 0) == 0 ||
                        line.rfind("http GET /api/core/v1/thumbnails/", 0) == 0;
        return received;
    }
    static ScrolledCollection& get() {
        static ScrolledCollection instance;
        return instance;
    }
};

// The providers, state provider and aggregator as the session's proxies make them, and the
// model reading through them.
struct ScrollingView {
    QNetworkAccessManager qt;
    bench::CountingNetworkManager manager{&qt};
    MetadataProvider metadata{QStringLiteral("127.0.0.1"), &manager, 1000};
    ThumbnailProvider thumbnails{QStringLiteral("127.0.0.1"), &manager, 1000};
    MediaStateProvider states{nullptr, nullptr, nullptr, nullptr, &metadata};
    MediaDataAggregator aggregator{&metadata, &thumbnails, &states};
    MediaLibraryModel model;
    long arrived = 0;
    long hits = 0;

    explicit ScrollingView(int metadataEntries) {
        const uint16_t port = ScrolledCollection::get().server->httpPort();
        metadata.setPort(port);
        thumbnails.setPort(port);
        metadata.setCacheCapacity(metadataEntries);
        model.setMediaDataAggregator(&aggregator);
        model.setMediaStateProvider(&states);
        model.setMediaLibaryProvider(ScrolledCollection::get().provider.get());
        QObject::connect(&metadata, &MetadataProvider::metadataChanged, [this] { ++arrived; });
        QObject::connect(&thumbnails, &ThumbnailProvider::thumbnailChanged, [this] { ++arrived; });
    }

    // One view repaint per step: the visible rows read as the view reads them (every column's
    // display value, then the named roles), the replies that came in meanwhile handled between
    // steps. The lookups the caches answered are counted before the reads.
    void scroll() {
        const std::vector<QUrl>& urls = ScrolledCollection::get().urls;
        const QModelIndex collection = model.index(0, 0);
        const long sentBefore = manager.sent;
        const long arrivedBefore = arrived;
        for (int top = 0; top + kVisibleRows <= kSlots; ++top) {
            for (int row = top; row < top + kVisibleRows; ++row) {
                hits += metadata.getMetadataFromCache(urls[row]) != nullptr;
                hits += thumbnails.getThumbnailFromCache(urls[row]) != nullptr;
                for (int column = 0; column < kColumns; ++column)
                    benchmark::DoNotOptimize(model.index(row, column, collection).data());
                const QModelIndex cell = model.index(row, 0, collection);
                for (int role : slotRoles())
                    benchmark::DoNotOptimize(cell.data(role));
            }
            QCoreApplication::processEvents();
        }
        // Every request answered before the next scroll (one reply, found or not, each).
        const long expected = arrivedBefore + (manager.sent - sentBefore);
        bench::runUntil([&] { return arrived >= expected; });
    }
};

void countScroll(benchmark::State& state, long requests, long received, long hits) {
    const double scrolls = double(state.iterations());
    state.counters["requests_per_scroll"] = double(requests) / scrolls;
    state.counters["server_received_per_scroll"] = double(received) / scrolls;
    state.counters["cache_hits_per_scroll"] = double(hits) / scrolls;
    // Two lookups (record and thumbnail) per visible row per step.
    state.counters["lookups_per_scroll"] = 2.0 * kVisibleRows * (kSlots - kVisibleRows + 1);
}

void BM_LibraryModel_ScrollCollectionColdCaches(benchmark::State& state) {
    ScrolledCollection& collection = ScrolledCollection::get();
    const long receivedBefore = collection.mediaRequestsReceived();
    long requests = 0, hits = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto view = std::make_unique<ScrollingView>(MetadataProvider::kCacheEntries);
        state.ResumeTiming();
        view->scroll();
        state.PauseTiming();
        requests += view->manager.sent;
        hits += view->hits;
        view.reset();
        state.ResumeTiming();
    }
    countScroll(state, requests, collection.mediaRequestsReceived() - receivedBefore, hits);
}
BENCHMARK(BM_LibraryModel_ScrollCollectionColdCaches)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same scroll again over what the first one left in the caches.
void BM_LibraryModel_ScrollCollectionWarmCaches(benchmark::State& state) {
    ScrolledCollection& collection = ScrolledCollection::get();
    ScrollingView view(static_cast<int>(state.range(0)));
    view.scroll();
    const long sentBefore = view.manager.sent;
    const long receivedBefore = collection.mediaRequestsReceived();
    view.hits = 0;
    for (auto _ : state)
        view.scroll();
    countScroll(state, view.manager.sent - sentBefore,
                collection.mediaRequestsReceived() - receivedBefore, view.hits);
}
BENCHMARK(BM_LibraryModel_ScrollCollectionWarmCaches)
    ->Arg(MetadataProvider::kCacheEntries)
    ->Arg(kSlots)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tessarine

int main(int argc, char** argv) {
    // Thumbnails are pixmaps.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
