// The media panel's grid painting every tile of a full collection (255 slots) at 1920 pixels
// wide, read through the session's media library model as the program reads it. Beside it, a
// plain QListView in icon mode over a QStandardItemModel holding the same 255 names with a
// thumbnail-sized picture each, as large and with tiles of the same size.
#include "media_library_sample.h"

#include "common/media/medialibraryprovider.h"
#include "common/media/playlistprovider.h"
#include "common/mediaviews/mediagrid.h"
#include "common/mediaviews/mediagriddelegate.h"
#include "common/models/medialibrarymodel.h"
#include "common/session/session.h"
#include "common/widgets/zvlistview.h"

#undef slots
#include "glimvane/media/media_library.h"

#include <benchmark/benchmark.h>

#include <QtCore/QLoggingCategory>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QListView>

namespace tessarine {
namespace {

// Slots are numbered 1 to 255 in the library, while model rows count from 0, so the last tile is
// row 254.
constexpr int kTiles = 255;
constexpr int kWidth = 1920;

// Must run after Session::initialize() and before the benchmarks, since the grid reads this
// collection through the session's model.
void fillSessionLibrary() {
    Session* session = Session::instance();
    MediaCollection* collection = session->getMediaLibrary()->collections.findOrCreate(1);
    for (int s = 1; s <= kTiles; ++s)
        collection->insertMediaSlot(s, bench::sampleSlot(1, s), true);
    // The slots went straight into the library, so the provider is told once, when all of them are
    // in.
    session->mediaLibraryProvider()->onReset();
}

// The height that shows every tile of the grid at its width.
int fullHeight(const MediaGridDelegate& tiles) {
    // Division rounded up, so a partly filled last line still counts: with 8 columns, (255 + 7) /
    // 8 = 32 lines, the last holding 7 tiles. The 18 + 7 added per line below also appears in the
    // plain view's grid size, so the two have to change together.
    const int lines = (kTiles + tiles.columns() - 1) / tiles.columns();
    return lines * (tiles.thumbnailHeight() + 18 + 7) + 20;
}

// Only the last tile is checked, as it lies on the lowest line. Its whole rectangle must be inside
// the viewport; a tile cut at the edge fails.
bool allShown(const QListView& view, const QModelIndex& root) {
    const QRect last = view.visualRect(view.model()->index(kTiles - 1, 0, root));
    return last.isValid() && view.viewport()->rect().contains(last);
}

void BM_MediaGrid_PaintFullCollection(benchmark::State& state) {
    MediaGrid grid;
    grid.setModel(Session::instance()->mediaLibraryModel());
    grid.resize(kWidth, 800);
    grid.show();
    QCoreApplication::processEvents();
    // The height depends on the column count, which the delegate has only once the grid was shown
    // at its real width. That is why the grid is first shown at 800 and its events processed
    // before this second resize.
    grid.resize(kWidth, fullHeight(*grid.delegate()));
    QCoreApplication::processEvents();
    // Item views may put off their layout; forcing it here makes the rectangles current for the
    // check and keeps the layout out of the first timed paint.
    grid.view()->doItemsLayout();
    if (!allShown(*grid.view(), grid.view()->rootIndex()))
        state.SkipWithError("not every tile is shown");
    // Allocated once outside the loop, so only painting is timed.
    QImage image(grid.view()->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        grid.view()->viewport()->render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["columns"] = grid.delegate()->columns();
    state.counters["height"] = image.height();
}
BENCHMARK(BM_MediaGrid_PaintFullCollection)->Unit(benchmark::kMillisecond);

void BM_PlainIconListView_PaintSameItems(benchmark::State& state) {
    // The tiles of the grid at the same width, for sizes.
    MediaGridDelegate tiles;
    // No view drives this delegate, so it is given the width by hand before its tile sizes are
    // read.
    tiles.setGridWidth(kWidth);
    QPixmap picture(tiles.tileWidth(), tiles.thumbnailHeight());
    picture.fill(Qt::darkGray);
    QStandardItemModel model;
    for (int s = 1; s <= kTiles; ++s)
        model.appendRow(
            new QStandardItem(QIcon(picture), QStringLiteral("Clip ") + QString::number(s)));
    QListView view;
    view.setViewMode(QListView::IconMode);
    view.setMovement(QListView::Static);
    view.setWrapping(true);
    // A horizontal scroll bar would take height from the viewport and could cover the last line.
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setIconSize(picture.size());
    // One cell is as high as one line in fullHeight(); allShown() then tells whether enough
    // columns fit as well.
    view.setGridSize(QSize(tiles.tileWidth() + 7, tiles.thumbnailHeight() + 18 + 7));
    view.setModel(&model);
    view.resize(kWidth, fullHeight(tiles));
    view.show();
    QCoreApplication::processEvents();
    view.doItemsLayout();
    if (!allShown(view, QModelIndex()))
        state.SkipWithError("not every item is shown");
    QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view.viewport()->render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
    state.counters["height"] = image.height();
}
BENCHMARK(BM_PlainIconListView_PaintSameItems)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tessarine

int main(int argc, char** argv) {
    // Has to be set before QApplication is constructed, which reads it. A platform already chosen
    // in the environment is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    // Drops every Qt message, warnings included, so that logging does not enter the timings. Take
    // it out to see what Qt reports.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    tessarine::Session::initialize();
    tessarine::fillSessionLibrary();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Deleted by hand while the QApplication still exists; app goes only when main returns.
    delete tessarine::Session::instance();
    return 0;
}
