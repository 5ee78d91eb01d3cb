// The playlist editors against the loopback server. Drops are synthesised drag events at
// chosen places of the table (QDrag::exec runs a loop of its own); entry drags are started by
// the editor and their payload dropped before that loop could start. Menu actions and drops
// are checked in the library the server then serves over HTTP.
#include "playlist_editor_fixture.h"

#include "common/dragdrop/mediamimedata.h"
#include "common/media/guimediaslot.h"
#include "common/media/guiplaylist.h"
#include "common/media/playlistprovider.h"
#include "common/models/playlistselectionmodel.h"
#include "common/playlists/playlistcontainer.h"
#include "common/playlists/playlisteditor.h"
#include "common/playlists/playlistmenu.h"
#include "common/widgets/confirmationdialog.h"
#include "common/widgets/stringedit.h"
#include "common/widgets/textinputdialog.h"
#include "common/widgets/zvdrag.h"
#include "common/widgets/zvlabel.h"

#include <QtCore/QMimeData>
#include <QtGui/QAction>
#include <QtGui/QDragEnterEvent>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>

namespace tessarine::test {
namespace {

// Where in a row a synthesised event lands. The first three lie inside the addressed row, while
// BelowRows ignores which row it is and aims under the last one.
enum class Band { TopFifth, Middle, BottomFifth, BelowRows };

// Drives the editors with hand-made drag events: pointAt turns a row address into a point in
// editor coordinates, dragTo sends the events there, and dragEntry does the same with the payload
// of a drag the editor started itself.
class PlaylistEditorOnServer : public PlaylistWidgetTest {
protected:
    // A point of the editor over the row of the address (or the first row), in the band.
    QPoint pointAt(PlaylistEditor& editor, const QString& address, Band band) {
        PlaylistView* table = view(editor);
        QAbstractItemModel* model = table->model();
        const int row = rowOf(model, address);
        // The clamp only keeps the index valid: when no row has the address, the branch below
        // replaces this rectangle, so an unknown or empty address lands under the rows.
        QRect rect = table->visualRect(model->index(std::max(row, 0), 6));
        if (row < 0 || band == Band::BelowRows) {
            const int last = model->rowCount() - 1;
            const QRect lastRect =
                last >= 0 ? table->visualRect(model->index(last, 6)) : QRect(10, 0, 10, 0);
            rect = QRect(lastRect.left(), lastRect.bottom() + 1, lastRect.width(), 30);
        }
        // The outer bands are hit a tenth of the height from the edge, the middle of their fifth.
        // For a row from 0 to 29 that gives y 3 for the top, 26 for the bottom and 14 for the
        // centre.
        int y = rect.center().y();
        if (band == Band::TopFifth)
            y = rect.top() + rect.height() / 10;
        else if (band == Band::BottomFifth)
            y = rect.bottom() - rect.height() / 10;
        else if (band == Band::BelowRows)
            y = rect.top() + 10;
        // visualRect answers in viewport coordinates, but the events are sent to the editor, so
        // the point is mapped; mapTo needs the editor to be an ancestor of the viewport.
        return table->viewport()->mapTo(&editor, QPoint(rect.center().x(), y));
    }

    // Enter, move to the point, and optionally drop; answers whether the drop was accepted.
    bool dragTo(PlaylistEditor& editor, QMimeData* mime, QPoint at, bool drop = true) {
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(at, actions, mime, Qt::LeftButton, Qt::NoModifier);
        // sendEvent delivers synchronously, so the editor's drag state can be checked as soon as
        // dragTo returns. The events only borrow the payload, which the caller must keep alive.
        QApplication::sendEvent(&editor, &enter);
        QDragMoveEvent move(at, actions, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&editor, &move);
        // Without a drop the answer is whether the move was accepted, and the drag stays open: the
        // caller has to end it with a leave or a drop event of its own.
        if (!drop)
            return move.isAccepted();
        QDropEvent dropped(QPointF(at), actions, mime, Qt::LeftButton, Qt::NoModifier);
        dropped.setDropAction(Qt::MoveAction);
        QApplication::sendEvent(&editor, &dropped);
        return dropped.isAccepted();
    }

    // Starts the editor's drag of the row and drops its payload at the point before the drag's
    // own loop could run.
    bool dragEntry(PlaylistEditor& from, const QString& address, PlaylistEditor& onto, QPoint at) {
        QAbstractItemModel* model = view(from)->model();
        // The editor makes its ZvDrag as a child of itself, which is how the next line finds it.
        // No child means that no drag was started, and the helper answers false.
        from.handleDragAndDrop(model->index(rowOf(model, address), 0));
        auto* drag = from.findChild<ZvDrag*>();
        if (!drag)
            return false;
        EXPECT_TRUE(view(from)->isDragSource());
        // The payload belongs to the drag, so it has to be dropped before the drag is deleted.
        // Deleting the drag also ends the source state of the view, which is checked on both sides
        // of it.
        const bool accepted = dragTo(onto, drag->mimeData(), at);
        delete drag;
        EXPECT_FALSE(view(from)->isDragSource());
        return accepted;
    }
};

TEST_F(PlaylistEditorOnServer, TheDragPositionPicksTheBandEvenWithoutARowToMeasure) {
    auto editor = makeEditor(PlaybackViewMode::Preview);
    EXPECT_EQ(editor->objectName(), "preview-PlaylistEditor");
    ASSERT_NO_FATAL_FAILURE(showPreview(1));
    ASSERT_EQ(rowText(previewEditor()), "1 2 3 4");
    auto mime = slotPayload({{1, 3}});
    struct Case {
        const char* name;
        unsigned int playlist;
        const char* address;
        Band band;
        int target;
        const char* dropAt;
        bool replace;
    };
    // The target is the marked row, and dropAt the address the drop refers to. The top fifth of
    // entry 2 means inserting after entry 1, so row 0 is marked; the middle marks row 1 for
    // replacing and the bottom fifth marks it for inserting after. With nothing before the place,
    // as above the first row or in an empty table, the target is -1 and the address is empty.
    const Case cases[] = {
        {"top fifth of 2", 1, "2", Band::TopFifth, 0, "1", false},
        {"middle of 2", 1, "2", Band::Middle, 1, "2", true},
        {"bottom fifth of 2", 1, "2", Band::BottomFifth, 1, "2", false},
        {"top fifth of the first row", 1, "1", Band::TopFifth, -1, "", false},
        {"below the last row", 1, "4", Band::BelowRows, 3, "4", false},
        {"an empty table", 9, "", Band::BelowRows, -1, "", false},
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(showPreview(c.playlist));
        const bool accepted =
            dragTo(*editor, mime.get(), pointAt(*editor, c.address, c.band), false);
        EXPECT_TRUE(accepted) << c.name;
        EXPECT_TRUE(editor->isDragging()) << c.name;
        EXPECT_EQ(view(*editor)->dragTarget(), c.target) << c.name;
        EXPECT_EQ(view(*editor)->isReplaceTarget(), c.replace) << c.name;
        EXPECT_EQ(editor->dropIndex().data().toString().toStdString(), c.dropAt) << c.name;
        // Each case ends its drag here, so the next one starts without a target or a running hover
        // timer left over.
        QDragLeaveEvent leave;
        QApplication::sendEvent(editor.get(), &leave);
        EXPECT_FALSE(editor->isDragging()) << c.name;
        EXPECT_FALSE(editor->isHoverTimerActive()) << c.name;
    }
}

TEST_F(PlaylistEditorOnServer, DroppedSlotsReplaceInsertOrAppendByBand) {
    auto editor = makeEditor(PlaybackViewMode::Preview);
    ASSERT_NO_FATAL_FAILURE(showPreview(1));
    auto tone = slotPayload({{1, 3}});
    auto two = slotPayload({{1, 1}, {1, 2}});
    // The middle of entry 2 replaces its media.
    ASSERT_TRUE(dragTo(*editor, tone.get(), pointAt(*editor, "2", Band::Middle)));
    // Replacing keeps the entry and its address: 2.0 gets the new media, and the list of addresses
    // stays the same.
    ASSERT_TRUE(waitFor([&] { return servedMedia("1", "2.0") == kToneSlot; }))
        << servedMedia("1", "2.0");
    EXPECT_EQ(servedEntries("1"), "1.0 2.0 3.0 4.0");
    EXPECT_EQ(view(*editor)->dragTarget(), -1);
    EXPECT_FALSE(editor->isHoverTimerActive());
    // The next drop is worked out from the local replica, so it has to have caught up with the
    // first change before more is dropped.
    ASSERT_TRUE(waitFor([&] { return replicaLibrary() == serverLibrary(); }));

    // Below the last row: two slots after entry 4, in drop order.
    ASSERT_TRUE(dragTo(*editor, two.get(), pointAt(*editor, "4", Band::BelowRows)));
    // The addresses the server will list for the new entries are not assumed; the test waits for
    // the list to grow, and then for the model's row text to exceed the 7 characters of "1 2 3 4".
    ASSERT_TRUE(waitFor([&] {
        return servedEntries("1").size() > std::string("1.0 2.0 3.0 4.0").size();
    })) << servedEntries("1");
    ASSERT_TRUE(waitFor([&] { return rowText(previewEditor()).size() > 7; }));
    const std::string rows = rowText(previewEditor());
    // A search from the end limited to position 0 is a prefix test: the four old rows keep their
    // addresses and stay in front of the new ones.
    EXPECT_EQ(rows.rfind("1 2 3 4 ", 0), 0u) << rows;
    ASSERT_EQ(previewEditor()->rowCount(), 6) << rows;
    EXPECT_EQ(previewEditor()->index(4, 6).data().toString(), "Countdown");
    EXPECT_EQ(previewEditor()->index(5, 6).data().toString(), "Colour bars");
}

TEST_F(PlaylistEditorOnServer, APlaylistDroppedOnProgramIsShownAndPlayed) {
    auto preview = makeEditor(PlaybackViewMode::Preview);
    auto program = makeEditor(PlaybackViewMode::Program);
    EXPECT_EQ(program->objectName(), "playlistEditor-program");
    EXPECT_EQ(program->menu(), nullptr);
    ASSERT_NO_FATAL_FAILURE(showPreview(1));
    auto other = playlistPayload(2);
    // On preview a playlist is only shown.
    ASSERT_TRUE(dragTo(*preview, other.get(), pointAt(*preview, "1", Band::Middle)));
    EXPECT_EQ(previewEditor()->playlistNumber(), 2u);
    auto show = playlistPayload(1);
    // A playlist dropped on program is played as well as shown, so the drop waits until the feed
    // is no longer constrained.
    ASSERT_TRUE(waitFor([&] { return !constrained("program"); }));
    ASSERT_TRUE(dragTo(*program, show.get(), pointAt(*program, "", Band::BelowRows)));
    EXPECT_EQ(programEditor()->playlistNumber(), 1u);
    // Playing starts at the first entry of the dropped playlist, which the feed's media address
    // shows.
    ASSERT_TRUE(waitFor([&] { return programFeed->media() == "core://playlists/1/entries/1.0"; }))
        << programFeed->media().toStdString();
    EXPECT_EQ(previewEditor()->playlistNumber(), 2u);

    // Slots dropped on program change nothing, and end the drag.
    const std::string before = servedEntries("1");
    auto slots = slotPayload({{1, 4}});
    // The program editor accepts the drop, yet leaves the library alone: acceptance alone does not
    // tell that something was changed.
    EXPECT_TRUE(dragTo(*program, slots.get(), pointAt(*program, "2", Band::Middle)));
    EXPECT_FALSE(program->isDragging());
    EXPECT_EQ(view(*program)->dragTarget(), -1);
    EXPECT_EQ(servedEntries("1"), before);
    EXPECT_EQ(servedMedia("1", "2.0"), kBarsSlot);
}

TEST_F(PlaylistEditorOnServer, ForeignDataIsRefusedAndEndsTheDrag) {
    auto editor = makeEditor(PlaybackViewMode::Preview);
    ASSERT_NO_FATAL_FAILURE(showPreview(1));
    struct Foreign {
        const char* name;
        std::function<void(QMimeData&)> fill;
    };
    // The cases fail at different depths: no JSON at all, valid objects under a kind the editor
    // does not take, and well-formed JSON whose elements are a number and a string.
    const Foreign cases[] = {
        {"desktop files",
         [](QMimeData& m) {
             m.setUrls({QUrl("file:///tmp/a.mov")});
         }},
        {"unknown kind",
         [](QMimeData& m) {
             m.setData("application/json", R"([{"name": "x"}])");
             m.setData("application/type", "7");
         }},
        {"entries that are no objects",
         [](QMimeData& m) {
             m.setData("application/json", "[1, \"two\"]");
             m.setData("application/type", "2");
         }},
    };
    for (const Foreign& c : cases) {
        QMimeData mime;
        c.fill(mime);
        EXPECT_FALSE(dragTo(*editor, &mime, pointAt(*editor, "2", Band::Middle))) << c.name;
        EXPECT_FALSE(editor->isDragging()) << c.name;
        EXPECT_FALSE(editor->isHoverTimerActive()) << c.name;
        EXPECT_EQ(view(*editor)->dragTarget(), -1) << c.name;
    }
    EXPECT_EQ(previewEditor()->playlistNumber(), 1u);
    EXPECT_EQ(servedEntries("1"), "1.0 2.0 3.0 4.0");
}

TEST_F(PlaylistEditorOnServer, AnEntryDropMovesWhatWasDraggedNotAnUnrelatedSelection) {
    auto editor = makeEditor(PlaybackViewMode::Preview);
    ASSERT_NO_FATAL_FAILURE(showPreview(1));
    // Entry 3 is selected; entry 1 is dragged (its row is not in the selection) below row 4.
    select(*editor, {"3"});
    // A moved entry does not keep its address: 1.0 disappears from the server, and its media turns
    // up in the last of still four rows.
    ASSERT_TRUE(dragEntry(*editor, "1", *editor, pointAt(*editor, "4", Band::BottomFifth)));
    ASSERT_TRUE(waitFor([&] { return servedMedia("1", "1.0") == "none"; })) << servedEntries("1");
    EXPECT_EQ(servedMedia("1", "3.0"), kLoopSlot);
    ASSERT_TRUE(waitFor([&] {
        return previewEditor()->rowCount() == 4 &&
               previewEditor()->index(3, 6).data() == "Countdown";
    })) << rowText(previewEditor());

    // A dragged row inside the selection moves the whole selection.
    ASSERT_TRUE(waitFor([&] { return replicaLibrary() == serverLibrary(); }));
    select(*editor, {"2", "3"});
    // The entry moved above now has a new address, so the last row's address is read from the
    // model.
    const QString last = previewEditor()->index(3, 0).data().toString();
    // Entries 2 and 3 go behind the other two in their old order, so Colour bars lands in row 2
    // and Loop in row 3, although only entry 3 was dragged.
    ASSERT_TRUE(dragEntry(*editor, "3", *editor, pointAt(*editor, last, Band::BottomFifth)));
    ASSERT_TRUE(waitFor([&] {
        return previewEditor()->rowCount() == 4 &&
               previewEditor()->index(2, 6).data() == "Colour bars" &&
               previewEditor()->index(3, 6).data() == "Loop";
    })) << rowText(previewEditor());

    // Dropped on its own first dragged entry, nothing changes.
    ASSERT_TRUE(waitFor([&] { return replicaLibrary() == serverLibrary(); }));
    const nlohmann::json before = serverLibrary();
    // With the selection cleared, the drag carries the one row alone, and the drop falls on that
    // same row.
    select(*editor, {});
    const QString first = previewEditor()->index(0, 0).data().toString();
    EXPECT_TRUE(dragEntry(*editor, first, *editor, pointAt(*editor, first, Band::Middle)));
    EXPECT_EQ(serverLibrary(), before);
}

TEST_F(PlaylistEditorOnServer, TheProgramEditorMovesItsOwnEntriesAndLeavesPreviewAlone) {
    auto preview = makeEditor(PlaybackViewMode::Preview);
    auto program = makeEditor(PlaybackViewMode::Program);
    ASSERT_NO_FATAL_FAILURE(showPreview(1));
    select(*preview, {"3", "4"});
    ASSERT_TRUE(waitFor([&] { return !constrained("program"); }));
    auto other = playlistPayload(2);
    ASSERT_TRUE(dragTo(*program, other.get(), pointAt(*program, "", Band::BelowRows)));
    ASSERT_TRUE(waitFor([&] { return programEditor()->playlistNumber() == 2; }));
    ASSERT_EQ(rowText(programEditor()), "1 2");
    // Entry 1 of playlist 2 goes after entry 2.
    ASSERT_TRUE(dragEntry(*program, "1", *program, pointAt(*program, "2", Band::BottomFifth)));
    // Only playlist 2 changes. The two rows selected in preview neither join the program editor's
    // move nor lose their selection.
    ASSERT_TRUE(waitFor([&] { return servedMedia("2", "1.0") == "none"; })) << servedEntries("2");
    EXPECT_EQ(servedEntries("1"), "1.0 2.0 3.0 4.0");
    EXPECT_EQ(preview->getSelectedEntries().size(), 2);
    // Dragged from program onto preview: another editor's entries are ignored.
    const nlohmann::json before = serverLibrary();
    // The payload has the same form as a preview entry drag; what differs is the editor it comes
    // from. The drop is accepted but the library stays as it was.
    EXPECT_TRUE(dragEntry(*program, programEditor()->index(0, 0).data().toString(), *preview,
                          pointAt(*preview, "2", Band::Middle)));
    EXPECT_EQ(serverLibrary(), before);
}

TEST_F(PlaylistEditorOnServer, ADragRestingNearTheTopOrBottomScrollsTheTableStepByStep) {
    // Thirty entries in playlist 9: more than the table shows.
    std::string patch = "[";
    // The comma goes before each operation but the first, which keeps the patch a valid JSON
    // array. Entry 1 becomes the path /playlists/9/entries/1.0.
    for (int entry = 1; entry <= 30; ++entry)
        patch += std::string(entry > 1 ? "," : "") +
                 R"({"op": "add", "path": "/playlists/9/entries/)" + std::to_string(entry) +
                 R"(.0", "value": {"mediaUrl": "core://collections/1/slots/1"}})";
    ASSERT_NO_FATAL_FAILURE(serverPatch(patch + "]"));
    auto editor = makeEditor(PlaybackViewMode::Preview);
    auto program = makeEditor(PlaybackViewMode::Program);
    ASSERT_NO_FATAL_FAILURE(showPreview(9));
    ASSERT_TRUE(waitFor([&] { return previewEditor()->rowCount() == 30; }));
    QScrollBar* bar = view(*editor)->verticalScrollBar();
    // A range above 10 with the bar at 5 leaves room on both sides, so that the single steps below
    // are not cut off at an end.
    ASSERT_TRUE(waitFor([&] { return bar->maximum() > 10; })) << bar->maximum();
    bar->setValue(5);
    PlaylistContainer* container = editor->container();
    const auto restAt = [&](QWidget* over, int y) {
        // The real cursor is moved because the hover step follows the cursor, not the position of
        // the last drag event.
        QCursor::setPos(over->mapToGlobal(QPoint(over->width() / 2, y)));
    };

    // Without a drag nothing hovers.
    EXPECT_FALSE(editor->isHoverTimerActive());
    auto slots = slotPayload({{1, 1}});
    // The drag is left open on purpose: hovering and its timer run only while a drag is over the
    // editor.
    ASSERT_TRUE(dragTo(*editor, slots.get(), pointAt(*editor, "3", Band::Middle), false));
    EXPECT_TRUE(editor->isHoverTimerActive());

    // One step per hover, by the cursor's distance from the container's edges.
    const int h = container->height();
    struct Case {
        int y;
        int step;
    };
    // The scrolling bands are 20 pixels high: y 0 to 19 steps up, 20 to h - 20 rests, and h - 19
    // onwards steps down, even 30 pixels below the container. With a single step of 1 the bar goes
    // from 5 to 3, rests, and ends at 6.
    const Case cases[] = {{0, -1},     {19, -1},    {20, 0},    {h / 2, 0},
                          {h - 20, 0}, {h - 19, 1}, {h - 1, 1}, {h + 30, 1}};
    for (const Case& c : cases) {
        restAt(container, c.y);
        const int before = bar->value();
        // The hover is called directly, so each case gets exactly one step to compare instead of
        // however many the timer would make.
        editor->dragHover();
        EXPECT_EQ(bar->value() - before, c.step * bar->singleStep()) << "y " << c.y << " of " << h;
    }

    // Resting in the bottom band, the hover timer keeps scrolling until the end.
    restAt(container, h - 5);
    ASSERT_TRUE(waitFor([&] { return bar->value() == bar->maximum(); }))
        << bar->value() << " of " << bar->maximum();
    QDragLeaveEvent leave;
    QApplication::sendEvent(editor.get(), &leave);
    EXPECT_FALSE(editor->isHoverTimerActive());

    // Dropped (even what the editor does not take), the drag ends and so does the scrolling.
    ASSERT_TRUE(dragTo(*editor, slots.get(), pointAt(*editor, "", Band::BelowRows), false));
    QMimeData files;
    files.setUrls({QUrl("file:///tmp/a.mov")});
    // The drop is built by hand, since dragTo would first send an enter with the files. Here the
    // drag began with slots the editor takes, and only the drop carries something it refuses.
    QDropEvent dropped(QPointF(pointAt(*editor, "", Band::BelowRows)), Qt::CopyAction, &files,
                       Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor.get(), &dropped);
    EXPECT_FALSE(dropped.isAccepted());
    EXPECT_FALSE(editor->isHoverTimerActive());

    // The program editor never scrolls by itself.
    QScrollBar* programBar = view(*program)->verticalScrollBar();
    auto playlist = playlistPayload(9);
    ASSERT_TRUE(waitFor([&] { return !constrained("program"); }));
    ASSERT_TRUE(dragTo(*program, playlist.get(), pointAt(*program, "", Band::BelowRows)));
    ASSERT_TRUE(waitFor([&] { return programBar->maximum() > 10; }));
    // The playlist was dropped first to give the program table enough rows to scroll. The cursor
    // then rests 5 pixels above the container's bottom, where the preview editor would step down
    // on each hover.
    ASSERT_TRUE(dragTo(*program, slots.get(), pointAt(*program, "3", Band::Middle), false));
    restAt(program->container(), program->container()->height() - 5);
    const int programBefore = programBar->value();
    program->dragHover();
    program->dragHover();
    EXPECT_EQ(programBar->value(), programBefore);
}

} // namespace
} // namespace tessarine::test
