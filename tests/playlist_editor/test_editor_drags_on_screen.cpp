// Real drags into the preview playlist editor on an X display (run under Xvfb on the xcb
// platform): the pointer is pressed, moved and released by xdotool through the X server, so the
// drag runs Qt's own drag loop, which offscreen tests cannot drive. Slots come from the media
// table (its drag start, with the payload the media listing sends), a playlist from a playlist
// row of the playlists tab, entries from the editor's own table; each drop is checked in the
// library the server then serves.
#include "playlist_editor_fixture.h"

#include "common/mediaviews/medialist.h"
#include "common/mediaviews/medialistview.h"
#include "common/mediaviews/playlistrow.h"
#include "common/models/medialibrarymodel.h"
#include "common/models/playlistlibrarymodel.h"
#include "common/widgets/elidedlabel.h"
#include "common/widgets/zvdrag.h"
#include "support/patience.h"

#include <QtCore/QProcess>
#include <QtGui/QGuiApplication>
#include <QtTest/QTest>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QVBoxLayout>

namespace tessarine::test {
namespace {

class EditorDragsOnScreen : public PlaylistWidgetTest {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display (the Xvfb run)";
        PlaylistWidgetTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(waitFor([&] { return session->playlistLibraryModel()->rowCount() == 6; }));
        ASSERT_TRUE(waitFor([&] { return session->mediaLibraryModel()->rowCount() > 0; }));
    }

    // Press at from, move there in small steps through the X server, release: one xdotool run,
    // apart from this process, whose event loop meanwhile runs the drag.
    void xdrag(QPoint from, QPoint to) {
        QStringList script{"mousemove",
                           QString::number(from.x()),
                           QString::number(from.y()),
                           "sleep",
                           "0.2",
                           "mousedown",
                           "1"};
        const int steps = std::max(8, static_cast<int>(QLineF(from, to).length() / 12));
        for (int step = 1; step <= steps; ++step) {
            const QPoint at = from + (to - from) * step / steps;
            script << "sleep"
                   << "0.03"
                   << "mousemove" << QString::number(at.x()) << QString::number(at.y());
        }
        // The target sees the pointer rest before the release.
        script << "sleep"
               << "0.3"
               << "mousemove" << QString::number(to.x()) << QString::number(to.y()) << "sleep"
               << "0.2"
               << "mouseup"
               << "1";
        auto process = std::make_unique<QProcess>();
        process->start(QStringLiteral("xdotool"), script);
        ASSERT_TRUE(process->waitForStarted(tessarine::testing::patienceMs(5000))) << "no xdotool";
        ASSERT_TRUE(waitFor([&] { return process->state() == QProcess::NotRunning; }))
            << "xdotool still running";
        EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
    }

    // The global point of the table cell of the entry, in the row's band: 0.1 top fifth, 0.5
    // middle, 0.9 bottom fifth.
    QPoint entryPoint(PlaylistEditor& editor, const QString& address, double band) {
        PlaylistView* table = view(editor);
        const QRect cell =
            table->visualRect(table->model()->index(rowOf(table->model(), address), 6));
        return table->viewport()->mapToGlobal(
            QPoint(cell.center().x(), cell.top() + static_cast<int>(cell.height() * band)));
    }
};

TEST_F(EditorDragsOnScreen, SlotsPlaylistsAndEntriesDraggedWithThePointerLandWhereDropped) {
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* sources = new QVBoxLayout;
    layout->addLayout(sources, 1);

    // The media table of the demo clips; its drag start carries the pressed slot, as the
    // media listing drags it.
    auto* slots = new MediaList(&window);
    slots->setModel(session->mediaLibraryModel());
    sources->addWidget(slots, 1);
    int draggedSlot = 0;
    QObject::connect(slots->view(), &MediaListView::dragStarted, &window,
                     [&](const QModelIndex& index) {
                         draggedSlot = index.row() + 1;
                         auto* drag = new ZvDrag(slots);
                         drag->setMimeData(slotPayload({{1, draggedSlot}}).release());
                         drag->startDrag(Qt::CopyAction | Qt::MoveAction);
                     });

    // Playlist 2 as the playlists tab shows it.
    auto* row = new PlaylistRow(&window);
    PlaylistLibraryModel* library = session->playlistLibraryModel();
    for (int r = 0; r < library->rowCount(); ++r)
        if (library->index(r, 4).data().toUInt() == 2)
            row->setData(library->index(r, 0));
    ASSERT_EQ(row->playlistNumber(), 2);
    row->setDragEnabled(true);
    sources->addWidget(row);

    auto* editor = new PlaylistEditor(PlaybackViewMode::Preview, &window);
    layout->addWidget(editor, 1);
    ASSERT_NO_FATAL_FAILURE(showPreview(1));
    window.resize(1400, 700);
    window.move(0, 0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(waitFor([&] { return rowText(previewEditor()) == "1 2 3 4"; }));

    // Slot 3 onto the middle of entry 2: replaced.
    MediaListView* table = slots->view();
    ASSERT_TRUE(waitFor([&] { return table->model()->rowCount(slots->getRoot()) >= 4; }));
    const QRect tone = table->visualRect(table->model()->index(2, 4, slots->getRoot()));
    ASSERT_NO_FATAL_FAILURE(
        xdrag(table->viewport()->mapToGlobal(tone.center()), entryPoint(*editor, "2", 0.5)));
    EXPECT_EQ(draggedSlot, 3);
    ASSERT_TRUE(waitFor([&] { return servedMedia("1", "2.0") == kToneSlot; }))
        << servedMedia("1", "2.0") << " " << servedEntries("1");
    EXPECT_EQ(servedEntries("1"), "1.0 2.0 3.0 4.0");
    EXPECT_FALSE(editor->isDragging());
    EXPECT_EQ(view(*editor)->dragTarget(), -1);

    // Entry 1 into the bottom fifth of entry 4: moved after it.
    ASSERT_TRUE(waitFor([&] { return replicaLibrary() == serverLibrary(); }));
    ASSERT_NO_FATAL_FAILURE(xdrag(entryPoint(*editor, "1", 0.5), entryPoint(*editor, "4", 0.9)));
    ASSERT_TRUE(waitFor([&] { return servedMedia("1", "1.0") == "none"; })) << servedEntries("1");
    ASSERT_TRUE(waitFor([&] {
        return previewEditor()->rowCount() == 4 &&
               previewEditor()->index(3, 6).data() == "Countdown";
    })) << rowText(previewEditor());
    // The drag ends in the view's own time once the drop is handled.
    EXPECT_TRUE(waitFor([&] { return !view(*editor)->isDragSource(); }));

    // Playlist 2 from its row: shown in the editor.
    auto* name = row->findChild<ElidedLabel*>();
    ASSERT_NE(name, nullptr);
    ASSERT_NO_FATAL_FAILURE(
        xdrag(name->mapToGlobal(name->rect().center()),
              entryPoint(*editor, previewEditor()->index(1, 0).data().toString(), 0.5)));
    ASSERT_TRUE(waitFor([&] { return previewEditor()->playlistNumber() == 2u; }))
        << previewEditor()->playlistNumber();
    EXPECT_EQ(servedEntries("2"), "1.0 2.0");
    EXPECT_FALSE(editor->isDragging());
}

} // namespace
} // namespace tessarine::test
