// The media library tree model over a library of 255 full collections (65,025 slots), beside a
// QStandardItemModel holding the same tree and values: the way to first data (a reset of ours,
// the filling of theirs), a sort by name with the filter through the sorted proxy, and the
// data() calls of a 500-row viewport for every role the views and QML read.
#include "media_library_sample.h"

#include "common/media/guimediaslot.h"
#include "common/media/medialibraryprovider.h"
#include "common/models/medialibrarymodel.h"
#include "common/models/sortedlibrarymodel.h"

#undef slots
#include "glimvane/media/media_library.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSortFilterProxyModel>
#include <QtGui/QStandardItemModel>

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
    Fixture() : library(new MediaLibrary), provider(nullptr) {
        for (int c = 1; c <= kCollections; ++c) {
            MediaCollection* collection = library->collections.findOrCreate(c);
            collection->setName("Act " + std::to_string(c));
            for (int s = 1; s <= kSlots; ++s)
                collection->insertMediaSlot(s, bench::sampleSlot(c, s), true);
        }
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

} // namespace
} // namespace tessarine

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
