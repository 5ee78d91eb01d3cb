// One playlist row: what it shows of the library table, renaming in place (sent, unchanged,
// refused), the drag of its playlist, the hover expansion, the selection among its siblings and
// the read-only table of its entries.
#include "playlists_tab_fixture.h"

#include "common/dragdrop/mediamimedata.h"
#include "common/models/playlistmodel.h"
#include "common/playlists/playlistcontainer.h"
#include "common/playlists/playlisttransitiontypeeditor.h"
#include "common/playlists/playlistview.h"
#include "support/patience.h"

#include <QtCore/QJsonObject>
#include <QtCore/QMimeData>
#include <QtGui/QDragEnterEvent>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QScrollBar>

namespace tessarine::test {
namespace {

using PlaylistRowTest = PlaylistsTabTest;

// The row is built on its own over a one-row table, not taken from a tab, so each expected text
// depends on nothing but the cells given to it.
TEST_F(PlaylistRowTest, ShowsTheLibraryCellsOfItsPlaylist) {
    struct Case {
        double seconds;
        int entries;
        const char* duration;
        bool collapsible;
    };
    // The durations are hours, minutes, seconds and milliseconds: 3723.004 is 3600 + 120 + 3.004
    // seconds, hence 01:02:03.004. The case without entries is the one whose collapse button must
    // be disabled.
    const Case cases[] = {
        {90.5, 3, "00:01:30.500", true},
        {0.0, 0, "00:00:00.000", false},
        {3723.004, 120, "01:02:03.004", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        const auto table = playlistTable(5, QStringLiteral("Five"), c.seconds, c.entries);
        PlaylistRow row;
        // part() finds a child by the row's object name plus a suffix, so the names have to be set
        // before any lookup below; a failed lookup returns null and would be dereferenced.
        row.setObjectNames(QStringLiteral("row"));
        // The index points at the count cell, yet the number, name and duration are expected too:
        // the row reads the other columns of the same table row. Other tests pass column 0 or 1
        // for the same reason.
        row.setData(table->index(0, 3));
        EXPECT_EQ(row.playlistNumber(), 5);
        EXPECT_EQ(row.entryCount(), c.entries);
        EXPECT_EQ(part<ElidedLabel>(&row, "-name")->fullText(), QStringLiteral("5: Five"));
        EXPECT_EQ(part<StringEdit>(&row, "-editor")->text(), QStringLiteral("Five"));
        EXPECT_EQ(part<ZvLabel>(&row, "-duration")->text(), QLatin1String(c.duration));
        EXPECT_EQ(part<ZvLabel>(&row, "-count")->text(), QString::number(c.entries));
        EXPECT_EQ(part<CollapseButton>(&row, "-collapse")->isEnabled(), c.collapsible);
        EXPECT_EQ(row.entriesModel()->playlistNumber(), 5u);
    }
}

// Both playlists sit at row 0 of their own tables, so the position in the index is not enough to
// tell that a change belongs to someone else.
TEST_F(PlaylistRowTest, AChangeOfAnotherPlaylistLeavesTheRowAsItIs) {
    const auto five = playlistTable(5, QStringLiteral("Five"), 1.0, 1);
    const auto six = playlistTable(6, QStringLiteral("Six"), 2.0, 0);
    PlaylistRow row;
    row.setObjectNames(QStringLiteral("row"));
    row.setData(five->index(0, 1));
    // The changed range spans all seven columns of playlist 6. A row that took over whatever range
    // it is handed would now show "6: Six".
    row.onDataChanged(six->index(0, 0), six->index(0, 6), {});
    EXPECT_EQ(part<ElidedLabel>(&row, "-name")->fullText(), QStringLiteral("5: Five"));
    five->setData(five->index(0, 3), 7);
    // The same slot with a single changed cell of its own playlist must take effect, so the count
    // goes from 1 to 7. Without this half, a row that ignored each change would pass.
    row.onDataChanged(five->index(0, 3), five->index(0, 3), {});
    EXPECT_EQ(row.entryCount(), 7);
}

TEST_F(PlaylistRowTest, RenamingInPlaceSendsTheNewNameOnce) {
    ASSERT_NO_FATAL_FAILURE(showTab());
    PlaylistRow* other = row(2);
    ASSERT_NE(other, nullptr);
    ElidedLabel* label = part<ElidedLabel>(other, "-name");
    // The double click has to land on the name label; the case table of the next test shows that
    // other cells do not open the editor.
    QTest::mouseDClick(label, Qt::LeftButton);
    ASSERT_TRUE(editing(other));
    StringEdit* editor = part<StringEdit>(other, "-editor");
    // The editor holds the bare name, not the label "2: Other", and selects all of it, so the keys
    // typed next replace the name instead of adding to it.
    EXPECT_EQ(editor->selectedText(), QStringLiteral("Other"));
    QSignalSpy modified(api, &MediaLibraryApi::libraryModified);
    const int commandsBefore = stack->count();
    QTest::keyClicks(editor, QStringLiteral("Encore"));
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_FALSE(editing(other));
    // One command more, not two: Return both commits the name and closes the editor, and the
    // closing must not commit it a second time.
    EXPECT_EQ(stack->count(), commandsBefore + 1);
    // The new name is awaited on the server first and in the row afterwards. serverLibrary() may
    // give something other than an object, so that is tested before indexing into it.
    ASSERT_TRUE(waitFor([&] {
        const nlohmann::json library = serverLibrary();
        return library.is_object() && library["playlists"]["2"]["name"] == "Encore";
    }));
    // The row is looked up again at each poll and tested for null, because the view may have
    // replaced it since the rename; the earlier pointer is not used from here on.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            PlaylistRow* renamed = row(2);
            return renamed &&
                   part<ElidedLabel>(renamed, "-name")->fullText() == QStringLiteral("2: Encore");
        },
        tessarine::testing::patienceMs(10000)));

    // Enter on an unchanged name sends nothing.
    PlaylistRow* again = row(2);
    again->openEditor();
    ASSERT_TRUE(editing(again));
    QTest::keyClick(part<StringEdit>(again, "-editor"), Qt::Key_Return);
    EXPECT_FALSE(editing(again));
    // Still the one command of the first rename, so closing with the same text added nothing.
    EXPECT_EQ(stack->count(), commandsBefore + 1);
    EXPECT_EQ(part<ElidedLabel>(again, "-name")->fullText(), QStringLiteral("2: Encore"));
}

TEST_F(PlaylistRowTest, DoubleClickOpensTheEditorOnlyOnTheNameOfAnEditableRow) {
    struct Case {
        const char* target;
        bool editable;
        bool opens;
    };
    const Case cases[] = {
        {"-name", true, true},
        {"-duration", true, false},
        {"-count", true, false},
        {"-name", false, false},
    };
    ASSERT_NO_FATAL_FAILURE(showTab());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.target) + (c.editable ? " editable" : " read-only"));
        // All cases share one tab, so the editing state is set in each of them and the last case
        // leaves it read-only.
        view()->setEditingEnabled(c.editable);
        PlaylistRow* show = row(1);
        QSignalSpy selected(show, &PlaylistRow::playlistSelected);
        QTest::mouseDClick(part<QWidget>(show, c.target), Qt::LeftButton);
        EXPECT_EQ(editing(show), c.opens);
        // The click selects the row whether or not the editor opens, even on a read-only row. A
        // double click brings more than one press, so the test asks for at least one signal and
        // not for an exact number.
        EXPECT_FALSE(selected.isEmpty());
        // The name was not touched, so closing commits nothing; it only gives the next case a
        // closed editor to start from.
        show->closeEditor();
    }
}

// The rename of a playlist the library no longer has cannot be prepared: nothing is sent, and
// the row goes back to the name it had instead of keeping the typed one.
TEST_F(PlaylistRowTest, ARenameThatCannotBePreparedSendsNothingAndRestoresTheName) {
    // The fixture's library has no playlist 77. The table merely gives the row something to show,
    // while the rename has to look the playlist up in the library and fails there.
    const auto gone = playlistTable(77, QStringLiteral("Gone"), 1.0, 1);
    PlaylistRow row;
    row.setObjectNames(QStringLiteral("row"));
    row.setData(gone->index(0, 0));
    row.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&row));
    const int commandsBefore = stack->count();
    row.openEditor();
    StringEdit* editor = part<StringEdit>(&row, "-editor");
    editor->setText(QStringLiteral("Typed"));
    // No Return key is pressed: closing the editor is itself what commits the typed text, so this
    // call attempts the rename and has to undo the text when it fails.
    row.closeEditor();
    EXPECT_EQ(stack->count(), commandsBefore);
    EXPECT_EQ(editor->text(), QStringLiteral("Gone"));
    EXPECT_EQ(part<ElidedLabel>(&row, "-name")->fullText(), QStringLiteral("77: Gone"));
    EXPECT_TRUE(warnings.lines.join('\n').contains(QLatin1String("Unable to rename playlist")))
        << warnings.lines.join('\n').toStdString();
}

TEST_F(PlaylistRowTest, DragsItsPlaylistAsAPlaylistItem) {
    ASSERT_NO_FATAL_FAILURE(showTab());
    // The caller owns the returned data, hence the unique_ptr. No drag is started here; only its
    // payload is examined.
    std::unique_ptr<QMimeData> data(row(1)->createDragData());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(mediaItemFromMimeData(data.get()), MediaItemType::Playlist);
    const QList<QJsonObject> items = jsonFromMimeData(data.get());
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].value(QLatin1String("number")).toInt(), 1);
    EXPECT_EQ(items[0].value(QLatin1String("name")).toString(), QStringLiteral("Show"));
    // The count matches the four entries of "Show" in the library, the same number its row
    // displays.
    EXPECT_EQ(items[0].value(QLatin1String("entryCount")).toInt(), 4);
}

// A row can outlive its playlist until the next rebuild: its drag has no playlist to carry and
// is refused instead of reading the missing playlist.
TEST_F(PlaylistRowTest, ARowWhosePlaylistIsGoneStartsNoDrag) {
    const auto gone = playlistTable(77, QStringLiteral("Gone"), 1.0, 1);
    PlaylistRow row;
    // No object names are set, since nothing here looks up a child of the row.
    row.setData(gone->index(0, 0));
    EXPECT_EQ(row.createDragData(), nullptr);
    // With no data to carry, the handler has to return after logging; the null checked above must
    // not reach a drag.
    row.handleDragStart();
    EXPECT_TRUE(warnings.lines.join('\n').contains(QLatin1String("Not dragging playlist 77")))
        << warnings.lines.join('\n').toStdString();
}

TEST_F(PlaylistRowTest, ASurfaceDragExpandsACollapsedRow) {
    struct Case {
        const char* format;
        bool expandedBefore;
        bool expandedAfter;
    };
    // The second case rules out a toggle: an already open row stays open. The third shows that the
    // format decides, not the mere arrival of a drag.
    const Case cases[] = {
        {"vey/surface", false, true},
        {"vey/surface", true, true},
        {"application/json", false, false},
    };
    ASSERT_NO_FATAL_FAILURE(showTab());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + (c.expandedBefore ? " expanded" : " collapsed"));
        PlaylistRow* show = row(1);
        // The same row serves each case, and the earlier ones leave it expanded, so the starting
        // state is set explicitly.
        show->setExpanded(c.expandedBefore);
        QMimeData data;
        data.setData(QLatin1String(c.format), QByteArray("1"));
        // The event only points at the mime data and does not own it, so data is declared first
        // and outlives it.
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
        // sendEvent() delivers synchronously, so the checks below need no waiting.
        QApplication::sendEvent(show, &enter);
        EXPECT_EQ(show->isExpanded(), c.expandedAfter);
        EXPECT_EQ(part<CollapseButton>(show, "-collapse")->isChecked(), c.expandedAfter);
    }
}

TEST_F(PlaylistRowTest, SelectingARowUnselectsEveryOther) {
    ASSERT_NO_FATAL_FAILURE(showTab());
    // Playlist 21 is selected before the spy exists. That gives the second click something to
    // unselect and keeps the first selection out of the count.
    clickRow(row(21));
    QSignalSpy selected(view(), &PlaylistsView::playlistSelected);
    clickRow(row(2));
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0][0].toInt(), 2);
    EXPECT_EQ(view()->selectedPlaylist(), 2);
    // The property is text, "true" or "false", not a bool. Rows that were never clicked must carry
    // "false" as well, so an unset property would fail here.
    for (const PlaylistRow* r : view()->rows())
        EXPECT_EQ(selectedProperty(r), r->playlistNumber() == 2 ? "true" : "false")
            << r->playlistNumber();
}

TEST_F(PlaylistRowTest, TheCollapseButtonExpandsAndSelects) {
    ASSERT_NO_FATAL_FAILURE(showTab());
    PlaylistRow* show = row(1);
    QSignalSpy selected(show, &PlaylistRow::playlistSelected);
    QTest::mouseClick(part<CollapseButton>(show, "-collapse"), Qt::LeftButton);
    EXPECT_TRUE(show->isExpanded());
    // Expanding and selecting come from one click and must announce the selection once, not once
    // for each effect.
    EXPECT_EQ(selected.size(), 1);
    // The entries list shows the playlist's four entries.
    ASSERT_TRUE(QTest::qWaitFor([&] { return show->entriesModel()->rowCount() == 4; },
                                tessarine::testing::patienceMs(5000)));
    EXPECT_NE(part<QWidget>(show, "-playlist"), nullptr);
}

// The entries are the playlist table every view shows, read-only and without selection; the
// list keeps the one name locators look for, inside a container of its own name.
TEST_F(PlaylistRowTest, TheEntriesAreAReadOnlyPlaylistTableUnderTheRowsNames) {
    ASSERT_NO_FATAL_FAILURE(showTab());
    PlaylistRow* show = row(1);
    auto* container = part<PlaylistContainer>(show, "-entries");
    auto* list = part<PlaylistView>(show, "-playlist");
    ASSERT_NE(container, nullptr);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(container->list(), list);
    EXPECT_EQ(list->model(), show->entriesModel());
    // These names would appear if the row's name or the list's suffix were applied a second time
    // inside the container; a locator would then find the list under the wrong name.
    for (const char* doubled : {"-playlist-playlist", "-entries-playlist"})
        EXPECT_EQ(show->findChild<QWidget*>(show->objectName() + QLatin1String(doubled)), nullptr)
            << doubled;
    EXPECT_EQ(list->selectionMode(), QAbstractItemView::NoSelection);
    // The row is opened so that the list is laid out; the cell's rectangle below is only
    // meaningful once its four rows are there.
    QTest::mouseClick(part<CollapseButton>(show, "-collapse"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount() == 4; },
                                tessarine::testing::patienceMs(5000)));
    // Double clicking a transition cell opens no editor there.
    const QModelIndex transition = list->model()->index(0, PlaylistModel::TransitionColumn);
    const QPoint at = list->visualRect(transition).center();
    // visualRect() is in viewport coordinates, so the double click goes to the viewport and not to
    // the list itself.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    // Editors would open on the viewport.
    EXPECT_TRUE(list->viewport()->findChildren<QWidget*>().isEmpty());
    EXPECT_EQ(list->findChildren<PlaylistTransitionTypeEditor*>().size(), 0);
    EXPECT_EQ(list->selectionModel()->selectedRows().size(), 0);
}

// A row whose playlist gains entries while it is open grows with them, and shrinks again.
TEST_F(PlaylistRowTest, AnExpandedRowFitsItsEntriesAsTheyChange) {
    ASSERT_NO_FATAL_FAILURE(showTab());
    PlaylistRow* other = row(2);
    QTest::mouseClick(part<CollapseButton>(other, "-collapse"), Qt::LeftButton);
    auto* list = part<PlaylistView>(other, "-playlist");
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount() == 2; },
                                tessarine::testing::patienceMs(5000)));
    // All rows and the header, with nothing to scroll.
    auto fits = [&] {
        // The header is counted as one more row: two entries need at least three row heights, four
        // entries need five. The scroll bar's maximum of 0 says that nothing is cut off.
        return list->verticalScrollBar()->maximum() == 0 &&
               list->height() >= (list->model()->rowCount() + 1) * list->rowHeight(0);
    };
    ASSERT_TRUE(QTest::qWaitFor(fits, tessarine::testing::patienceMs(5000)));
    // Measured only after the row has settled, because the end of the test expects exactly this
    // height again.
    const int twoRows = other->height();
    // Playlist 2 starts with two entries, so two new keys in one patch must lead to four rows.
    ASSERT_NO_FATAL_FAILURE(serverPatch(R"([{"op": "add", "path": "/playlists/2/entries/3.0",
        "value": {"mediaUrl": "core://collections/1/slots/3"}}, {"op": "add",
        "path": "/playlists/2/entries/4.0", "value": {"mediaUrl": "core://collections/1/slots/4"}}])"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount() == 4; },
                                tessarine::testing::patienceMs(10000)));
    // An assertion and not an expectation: other and list are used until the end, and a rebuilt
    // row would leave both pointing at deleted widgets.
    ASSERT_EQ(row(2), other) << "the row was rebuilt";
    EXPECT_TRUE(QTest::qWaitFor(fits, tessarine::testing::patienceMs(5000)))
        << list->height() << " for " << list->model()->rowCount() << " rows";
    EXPECT_GT(other->height(), twoRows);
    ASSERT_NO_FATAL_FAILURE(serverPatch(R"([{"op": "remove", "path": "/playlists/2/entries/4.0"},
        {"op": "remove", "path": "/playlists/2/entries/3.0"}])"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount() == 2; },
                                tessarine::testing::patienceMs(10000)));
    // Equality, not merely "smaller": growing and shrinking must not leave any leftover height
    // behind.
    EXPECT_TRUE(QTest::qWaitFor([&] { return other->height() == twoRows; },
                                tessarine::testing::patienceMs(5000)))
        << other->height() << " instead of " << twoRows;
}

} // namespace
} // namespace tessarine::test
