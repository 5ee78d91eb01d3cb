// The playlist model over a 5,000-entry playlist (every entry its own clip, the clips' metadata
// cached), read through the playlist provider, media data aggregator and media state provider
// as the session makes them: sorted by each sortable column both ways, and given 1,000 metadata
// notifications (each also announces a placeholder thumbnail, as the aggregator does). Beside
// it, a QSortFilterProxyModel over a QStandardItemModel holding the same rows and sort keys,
// sorted the same way and given the same notifications as changes of the size and thumbnail
// cells of the rows that play the clip (found through a hash, as a plain model would).
#include "long_playlist_model.h"

#include "common/media/guiplaylistentry.h"
#include "common/media/mediadataaggregator.h"
#include "common/media/medialibraryprovider.h"
#include "common/media/mediastateprovider.h"
#include "common/media/metadataprovider.h"
#include "common/media/playlistprovider.h"
#include "common/media/thumbnailprovider.h"
#include "common/medialibrary/medialibraryapi.h"
#include "common/models/playlistmodel.h"

#undef slots
#include "glimvane/core/json.h"
#include "glimvane/media/media_library.h"

#include <benchmark/benchmark.h>

#include <QtCore/QHash>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSortFilterProxyModel>
#include <QtGui/QGuiApplication>
#include <QtGui/QStandardItemModel>

#include <memory>
#include <vector>

namespace tessarine {
namespace {

constexpr int kEntries = 5000;
constexpr int kNotifications = 1000;
const int kSortable[] = {0, 1, 2, 5, 6, 7, 10};

// The model on playlist 1, and the peer.
struct Rig : bench::LongPlaylistModel {
    QStandardItemModel plain{kEntries, PlaylistModel::kColumnCount};
    QSortFilterProxyModel proxy;
    std::vector<MediaMetadataPtr> records;
    QHash<QUrl, QList<int>> plainRowsOfUrl;

    Rig() : LongPlaylistModel(kEntries) {
        for (int i = 0; i < kNotifications; ++i)
            records.push_back(metadata.getMetadataFromCache(urls[size_t(i * 5) % urls.size()]));
        // The peer holds what the model shows, with the keys the model sorts by.
        for (int row = 0; row < model.rowCount(); ++row) {
            const auto entry = model.getEntry(model.index(row, 0));
            for (int column = 0; column < PlaylistModel::kColumnCount; ++column)
                plain.setItem(row, column,
                              new QStandardItem(model.index(row, column).data().toString()));
            const EntryAddress address = entry->getEntryAddress();
            plain.item(row, 0)->setData(qint64(address.major) << 32 | address.minor,
                                        Qt::DisplayRole);
            plain.item(row, 5)->setData(-int(model.getMediaState(entry)), Qt::DisplayRole);
            plain.item(row, 7)->setData(model.index(row, 7).data().toDouble(), Qt::DisplayRole);
            plain.item(row, 10)->setData(model.getMediaSize(entry), Qt::DisplayRole);
            plainRowsOfUrl[urls[size_t(row)]].append(row);
        }
        proxy.setSourceModel(&plain);
    }
    static Rig& get() {
        static Rig rig;
        return rig;
    }
};

void BM_PlaylistModel_SortByEachColumn(benchmark::State& state) {
    Rig& rig = Rig::get();
    for (auto _ : state)
        for (int column : kSortable)
            for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder})
                rig.model.sort(column, order);
    state.counters["entries"] = kEntries;
    state.counters["sorts"] = std::size(kSortable) * 2;
}
BENCHMARK(BM_PlaylistModel_SortByEachColumn)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SortProxy_SortByEachColumn(benchmark::State& state) {
    Rig& rig = Rig::get();
    for (auto _ : state)
        for (int column : kSortable)
            for (Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder})
                rig.proxy.sort(column, order);
    state.counters["entries"] = kEntries;
    state.counters["sorts"] = std::size(kSortable) * 2;
}
BENCHMARK(BM_SortProxy_SortByEachColumn)->Unit(benchmark::kMillisecond)->Iterations(3);

// Sorted by media name on both sides, so that the changed cells are not the sort key.
void BM_PlaylistModel_1000MetadataNotifications(benchmark::State& state) {
    Rig& rig = Rig::get();
    rig.model.sort(6, Qt::AscendingOrder);
    long changes = 0;
    QObject counter;
    QObject::connect(&rig.model, &QAbstractItemModel::dataChanged, &counter, [&] { ++changes; });
    for (auto _ : state)
        for (int i = 0; i < kNotifications; ++i)
            rig.aggregator.handleMetadataChanged(rig.urls[size_t(i * 5) % rig.urls.size()],
                                                 rig.records[size_t(i)]);
    state.counters["dataChanged"] = double(changes) / double(state.iterations());
}
BENCHMARK(BM_PlaylistModel_1000MetadataNotifications)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SortProxy_1000MetadataNotifications(benchmark::State& state) {
    Rig& rig = Rig::get();
    rig.proxy.sort(6, Qt::AscendingOrder);
    long changes = 0;
    QObject counter;
    QObject::connect(&rig.proxy, &QAbstractItemModel::dataChanged, &counter, [&] { ++changes; });
    qint64 bump = 0;
    for (auto _ : state)
        for (int i = 0; i < kNotifications; ++i) {
            const QUrl& url = rig.urls[size_t(i * 5) % rig.urls.size()];
            ++bump;
            for (int row : rig.plainRowsOfUrl.value(url)) {
                rig.plain.item(row, 9)->setData(bump, Qt::DecorationRole);
                rig.plain.item(row, 10)->setData(
                    rig.records[size_t(i)]->container.size.value_or(0) + (bump & 1),
                    Qt::DisplayRole);
            }
        }
    state.counters["dataChanged"] = double(changes) / double(state.iterations());
}
BENCHMARK(BM_SortProxy_1000MetadataNotifications)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
} // namespace tessarine

int main(int argc, char** argv) {
    // The aggregator's placeholder thumbnails are pixmaps.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
