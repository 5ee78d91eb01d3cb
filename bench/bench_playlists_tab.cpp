// The playlists tab's list after one playlist is inserted: every row is made anew (title,
// entries model and entries list) for a library of 200 playlists of 50 entries, read through the
// session's playlist provider and table as the program reads them. Beside it, a plain QListView
// in icon mode over a QStandardItemModel holding the same 200 labels, laid out again after the
// same insert.
#include "media_library_sample.h"

#include "common/media/playlistprovider.h"
#include "common/mediaviews/playlistsview.h"
#include "common/models/playlistlibrarymodel.h"
#include "common/session/session.h"

#undef slots
#include "glimvane/media/media_library.h"

#include <benchmark/benchmark.h>

#include <QtCore/QLoggingCategory>
#include <QtCore/QSortFilterProxyModel>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLayout>
#include <QtWidgets/QListView>

namespace tessarine {
namespace {

constexpr int kPlaylists = 200;
constexpr int kEntries = 50;

// The session's library filled with the playlists, its provider and table read again.
void fillSessionLibrary() {
    Session* session = Session::instance();
    MediaLibrary* library = session->getMediaLibrary();
    library->collections.findOrCreate(1)->insertMediaSlot(1, bench::sampleSlot(1, 1), true);
    for (int p = 1; p <= kPlaylists; ++p) {
        Playlist playlist;
        playlist.setName("Playlist " + std::to_string(p));
        for (int e = 1; e <= kEntries; ++e)
            playlist.addEntry(EntryAddress(e, 0),
                              PlaylistEntry("core://collections/1/slots/1", EndAction::next,
                                            TransitionType::crossfade, 0.5));
        library->playlists.insert(p, std::move(playlist));
    }
    session->playlistProvider()->onReset();
    session->playlistLibraryModel()->reset();
}

void BM_PlaylistsView_RebuildAfterInsert(benchmark::State& state) {
    QSortFilterProxyModel proxy;
    proxy.setSourceModel(Session::instance()->playlistLibraryModel());
    proxy.sort(4);
    PlaylistsView view;
    view.setObjectNames(QStringLiteral("bench"));
    view.resize(600, 800);
    view.setModel(&proxy);
    view.show();
    QCoreApplication::processEvents();
    if (view.rows().size() != kPlaylists)
        state.SkipWithError("the rows are not all there");
    for (auto _ : state) {
        // What the proxy's rowsInserted starts, and the layout pass that shows it.
        view.redoList();
        view.layout()->activate();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        benchmark::DoNotOptimize(view.rows().size());
    }
    state.counters["rows"] = static_cast<double>(view.rows().size());
}
BENCHMARK(BM_PlaylistsView_RebuildAfterInsert)->Unit(benchmark::kMillisecond);

void BM_PlainIconListView_InsertAndLayout(benchmark::State& state) {
    QStandardItemModel model;
    for (int p = 1; p <= kPlaylists; ++p)
        model.appendRow(new QStandardItem(QString::number(p) + QStringLiteral(": Playlist ") +
                                          QString::number(p)));
    QListView view;
    view.setViewMode(QListView::IconMode);
    view.resize(600, 800);
    view.setModel(&model);
    view.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        model.appendRow(new QStandardItem(QStringLiteral("201: New playlist 201")));
        view.doItemsLayout();
        state.PauseTiming();
        model.removeRow(model.rowCount() - 1);
        view.doItemsLayout();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlainIconListView_InsertAndLayout)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tessarine

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    tessarine::Session::initialize();
    tessarine::fillSessionLibrary();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete tessarine::Session::instance();
    return 0;
}
