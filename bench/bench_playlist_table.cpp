// The preview editor's playlist table (the playlist container: table view, painted header and
// entry delegate, at the medium text size) over a 5,000-entry playlist model read through the
// providers as the session makes them: the model's reset to the first paint, a scroll through
// the whole playlist page by page with each page painted, one full repaint of the viewport, and
// one entry's media data changing with the repaint it causes. Beside it, a plain QTableView with
// Qt's default delegate over a QStandardItemModel holding the same texts, filled, scrolled,
// repainted and changed the same way, in a window of the same size; and, for the change, the
// same plain table with the playlist table's columns sized to their contents.
#include "long_playlist_model.h"
#include "offscreen_application.h"

#include "common/playlists/playlistcontainer.h"
#include "common/playlists/playlistview.h"

#include <benchmark/benchmark.h>

#include <QtCore/QLoggingCategory>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableView>

#include <vector>

namespace tessarine {
namespace {

constexpr int kEntries = 5000;
constexpr int kChangedEntry = 2500;
const QSize kWindow(1200, 800);

// The model on playlist 1, the table showing it, and the peers.
struct Rig : bench::LongPlaylistModel {
    PlaylistContainer* table = nullptr;
    // The model's texts, row by row, which the peer is filled from.
    std::vector<QStringList> texts;
    QStandardItemModel plain;
    QTableView* plainTable = nullptr;
    QStandardItemModel plainSized;
    QTableView* plainSizedTable = nullptr;

    Rig() : LongPlaylistModel(kEntries) {
        for (int row = 0; row < model.rowCount(); ++row) {
            QStringList line;
            for (int column = 0; column < PlaylistModel::kColumnCount; ++column)
                line << model.index(row, column).data().toString();
            texts.push_back(line);
        }
        table = new PlaylistContainer({PlaybackViewMode::Preview}, true, nullptr);
        table->setModel(&model);
        table->resize(kWindow);
        table->show();
        fillPlain();
        plainTable = new QTableView;
        plainTable->setModel(&plain);
        plainTable->resize(kWindow);
        plainTable->show();
        // Columns 0 to 8 sized to their contents, as the playlist container sizes them.
        fill(plainSized);
        plainSizedTable = new QTableView;
        plainSizedTable->setModel(&plainSized);
        for (int column = 0; column <= 8; ++column)
            plainSizedTable->horizontalHeader()->setSectionResizeMode(
                column, QHeaderView::ResizeToContents);
        plainSizedTable->horizontalHeader()->setStretchLastSection(true);
        plainSizedTable->resize(kWindow);
        plainSizedTable->show();
        QApplication::processEvents();
    }
    void fillPlain() { fill(plain); }
    void fill(QStandardItemModel& target) const {
        target.clear();
        target.setColumnCount(PlaylistModel::kColumnCount);
        target.setRowCount(static_cast<int>(texts.size()));
        for (int row = 0; row < static_cast<int>(texts.size()); ++row)
            for (int column = 0; column < PlaylistModel::kColumnCount; ++column)
                target.setItem(row, column, new QStandardItem(texts[size_t(row)][column]));
    }
    static Rig& get() {
        static Rig rig;
        return rig;
    }
};

// Paints the viewport now, as the window system would after an expose.
void paintNow(QAbstractItemView* view) { view->viewport()->repaint(); }

// Page by page from the top to the end, each page painted; the pages painted.
int scrollThrough(QAbstractItemView* view) {
    // The scroll range follows the last fill once the view has laid its items out.
    QApplication::processEvents();
    QScrollBar* bar = view->verticalScrollBar();
    int pages = 0;
    for (int value = 0;; value += bar->pageStep()) {
        bar->setValue(std::min(value, bar->maximum()));
        paintNow(view);
        ++pages;
        if (value >= bar->maximum())
            return pages;
    }
}

void BM_PlaylistTable_ResetToFirstPaint(benchmark::State& state) {
    Rig& rig = Rig::get();
    for (auto _ : state) {
        rig.model.onReset();
        paintNow(rig.table->list());
    }
    state.counters["rows"] = rig.model.rowCount();
}
BENCHMARK(BM_PlaylistTable_ResetToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PlainTable_FillToFirstPaint(benchmark::State& state) {
    Rig& rig = Rig::get();
    for (auto _ : state) {
        rig.fillPlain();
        paintNow(rig.plainTable);
    }
    state.counters["rows"] = rig.plain.rowCount();
}
BENCHMARK(BM_PlainTable_FillToFirstPaint)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_PlaylistTable_ScrollThroughPainted(benchmark::State& state) {
    Rig& rig = Rig::get();
    int pages = 0;
    for (auto _ : state)
        pages = scrollThrough(rig.table->list());
    state.counters["pages"] = pages;
}
BENCHMARK(BM_PlaylistTable_ScrollThroughPainted)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlainTable_ScrollThroughPainted(benchmark::State& state) {
    Rig& rig = Rig::get();
    int pages = 0;
    for (auto _ : state)
        pages = scrollThrough(rig.plainTable);
    state.counters["pages"] = pages;
}
BENCHMARK(BM_PlainTable_ScrollThroughPainted)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlaylistTable_FullViewportRepaint(benchmark::State& state) {
    Rig& rig = Rig::get();
    rig.table->list()->verticalScrollBar()->setValue(kChangedEntry - 10);
    for (auto _ : state)
        paintNow(rig.table->list());
}
BENCHMARK(BM_PlaylistTable_FullViewportRepaint)->Unit(benchmark::kMicrosecond);

void BM_PlainTable_FullViewportRepaint(benchmark::State& state) {
    Rig& rig = Rig::get();
    rig.plainTable->verticalScrollBar()->setValue(kChangedEntry - 10);
    for (auto _ : state)
        paintNow(rig.plainTable);
}
BENCHMARK(BM_PlainTable_FullViewportRepaint)->Unit(benchmark::kMicrosecond);

// The shown entry's clip reports new metadata: the model announces the row, the view repaints
// what changed once events are handled.
void BM_PlaylistTable_OneEntryChange(benchmark::State& state) {
    Rig& rig = Rig::get();
    rig.table->list()->verticalScrollBar()->setValue(kChangedEntry - 10);
    const QUrl& url = rig.urls[size_t(kChangedEntry)];
    const MediaMetadataPtr record = rig.metadata.getMetadataFromCache(url);
    for (auto _ : state) {
        rig.aggregator.handleMetadataChanged(url, record);
        QApplication::sendPostedEvents();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_PlaylistTable_OneEntryChange)->Unit(benchmark::kMicrosecond);

// A cell of the changed entry takes a new text, and the view repaints what changed.
void changeOneCell(benchmark::State& state, QStandardItemModel& model, QTableView* view,
                   int column) {
    view->verticalScrollBar()->setValue(kChangedEntry - 10);
    qint64 bump = 0;
    for (auto _ : state) {
        ++bump;
        model.item(kChangedEntry, column)->setText(QString::number(bump % 10));
        QApplication::sendPostedEvents();
        QApplication::processEvents();
    }
}

void BM_PlainTable_OneEntryChange(benchmark::State& state) {
    Rig& rig = Rig::get();
    changeOneCell(state, rig.plain, rig.plainTable, 10);
}
BENCHMARK(BM_PlainTable_OneEntryChange)->Unit(benchmark::kMicrosecond);

void BM_PlainTableSizedToContents_OneEntryChange(benchmark::State& state) {
    Rig& rig = Rig::get();
    changeOneCell(state, rig.plainSized, rig.plainSizedTable, 8);
}
BENCHMARK(BM_PlainTableSizedToContents_OneEntryChange)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tessarine

int main(int argc, char** argv) {
    tessarine::bench::startOffscreenApplication("bench_playlist_table");
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
