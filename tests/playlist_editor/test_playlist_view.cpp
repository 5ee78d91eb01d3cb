// The playlist table and its header: drags start from a pressed row and never extend the
// selection, the table never scrolls by itself, the placeholder needs room, sizes follow the
// text size, and the selection is restored after entries come or go.
#include "playlist_editor_fixture.h"

#include "support/columns_fitted.h"

#include "common/models/playlistselectionmodel.h"
#include "common/playlists/playlistcontainer.h"
#include "common/playlists/playlistheader.h"
#include "common/playlists/playlistview.h"

#include <QtGui/QStandardItemModel>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <functional>
#include <string>

namespace tessarine::test {
namespace {

// A table of the playlist model's shape whose first column holds the given texts.
std::unique_ptr<QStandardItemModel> table(const QStringList& addresses) {
    // The column count is fixed at 11 rather than taken from the texts, so an empty list gives a
    // model with no rows whose columns and header labels still exist. The tests rely on that when
    // they address columns such as 5 and 9 by number.
    auto model = std::make_unique<QStandardItemModel>(static_cast<int>(addresses.size()), 11);
    for (int row = 0; row < addresses.size(); ++row)
        model->setItem(row, 0, new QStandardItem(addresses[row]));
    // Labels 5 and 9 are blank on purpose: the header tests treat column 5 as an icon column
    // without text, and the text at index 1 is what headerWidth(1) is measured against.
    model->setHorizontalHeaderLabels({"#", "End action", "Transition", "Runtime before",
                                      "Runtime after", "", "Media", "Duration", "TransDur", "",
                                      "Size"});
    return model;
}

// Texts run from "1" to count, so row r holds the address r + 1; count 0 gives an empty list.
QStringList numbers(int count) {
    QStringList texts;
    for (int i = 1; i <= count; ++i)
        texts << QString::number(i);
    return texts;
}

// The event goes straight to the target through sendEvent, so its handler has finished when this
// returns and callers can check results without waiting. button is the one that caused the event
// (NoButton for a move), held is the state of the buttons after it: a release passes NoButton
// there, a drag move passes the left button.
void sendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// The point is in viewport coordinates, as visualRect gives them, so mouse events built from it
// have to be sent to view.viewport() and not to the view.
QPoint centreOf(const PlaylistView& view, int row) {
    return view.visualRect(view.model()->index(row, 0)).center();
}

// The gesture is played event by event: a press on row 1, a move one pixel short of the platform's
// drag distance, then two moves over row 3. ExtendedSelection is set because in that mode a plain
// Qt table would stretch the selection over the rows the pointer crosses, which is what must not
// happen here.
TEST(PlaylistViewAlone, ADragStartsOnceFromThePressedRowAndNeverExtendsTheSelection) {
    auto model = table(numbers(5));
    PlaylistView view;
    view.setModel(model.get());
    view.setSelectionBehavior(QAbstractItemView::SelectRows);
    view.setSelectionMode(QAbstractItemView::ExtendedSelection);
    view.resize(400, 300);
    view.show();
    QSignalSpy started(&view, &PlaylistView::dragStarted);
    QWidget* viewport = view.viewport();
    const int distance = QApplication::startDragDistance();

    const QPoint press = centreOf(view, 1);
    sendMouse(viewport, QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton);
    // Not far enough yet.
    sendMouse(viewport, QEvent::MouseMove, press + QPoint(distance - 1, 0), Qt::NoButton,
              Qt::LeftButton);
    EXPECT_EQ(started.size(), 0);
    // Across two more rows: one drag of the pressed row, and the selection stays on it.
    sendMouse(viewport, QEvent::MouseMove, centreOf(view, 3), Qt::NoButton, Qt::LeftButton);
    // A second move past the threshold within the same press; without a latch on the first drag
    // the signal would come twice.
    sendMouse(viewport, QEvent::MouseMove, centreOf(view, 3) + QPoint(5, 0), Qt::NoButton,
              Qt::LeftButton);
    ASSERT_EQ(started.size(), 1);
    // The signal's argument has to be the row that was pressed (1), not the row under the pointer
    // when the threshold was passed (3).
    EXPECT_EQ(started.first().first().value<QModelIndex>().row(), 1);
    EXPECT_EQ(view.selectedRows().size(), 1);
    EXPECT_EQ(view.selectedRows().first().row(), 1);
    sendMouse(viewport, QEvent::MouseButtonRelease, centreOf(view, 3), Qt::LeftButton,
              Qt::NoButton);

    // Moves without the button, and a press below the last row, start nothing.
    sendMouse(viewport, QEvent::MouseMove, centreOf(view, 0), Qt::NoButton, Qt::NoButton);
    // Twenty pixels under the lower edge of the last row no index is found. The move that follows
    // does cross row 0 with the button held, but there is no pressed row for a drag to start from.
    const QPoint belowRows(press.x(), view.visualRect(model->index(4, 0)).bottom() + 20);
    sendMouse(viewport, QEvent::MouseButtonPress, belowRows, Qt::LeftButton, Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseMove, centreOf(view, 0), Qt::NoButton, Qt::LeftButton);
    // The spy is not cleared between the parts, so 1 still stands for the first drag alone.
    EXPECT_EQ(started.size(), 1);
}

// Both calls that would normally bring a row into view, making it current and scrollTo, must leave
// the bar at 0. After that, handleScrollPositionChanged is the one thing that moves it.
TEST(PlaylistViewAlone, NeverScrollsByItselfOnlyByStepsAskedFor) {
    auto model = table(numbers(60));
    PlaylistView view;
    view.setModel(model.get());
    view.resize(300, 150);
    view.show();
    QScrollBar* bar = view.verticalScrollBar();
    // Without room to scroll, a value of 0 would prove nothing, and the steps below go as far as
    // position 2.
    ASSERT_GT(bar->maximum(), 2);
    view.setCurrentIndex(model->index(50, 0));
    view.scrollTo(model->index(55, 0), QAbstractItemView::PositionAtCenter);
    EXPECT_EQ(bar->value(), 0);

    struct Step {
        int direction;
        int expected;
    };
    // Positions from 0: down to 1, down to 2, up to 1; directions 0 and 7 are neither up nor down
    // and change nothing; up to 0, and a further up stays at 0. Each expected value builds on the
    // steps before it, so the order matters.
    const Step steps[] = {{1, 1}, {1, 2}, {-1, 1}, {0, 1}, {7, 1}, {-1, 0}, {-1, 0}};
    for (const Step& s : steps) {
        view.handleScrollPositionChanged(static_cast<ScrollDirection>(s.direction));
        // Positions are counted in single steps, so the check holds whether the bar counts rows or
        // pixels.
        EXPECT_EQ(bar->value(), s.expected * bar->singleStep()) << "direction " << s.direction;
    }
}

TEST(PlaylistViewAlone, AClickOnASelectedEditableCellEditsAtOnce) {
    auto model = table(numbers(3));
    PlaylistView view;
    view.setModel(model.get());
    view.setEditTriggers(QAbstractItemView::SelectedClicked);
    view.resize(400, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const QPoint cell = view.visualRect(model->index(1, 0)).center();
    // SelectedClicked opens an editor only if the cell was already selected before the click, so
    // the cell is made current first; a first click on an unselected cell would merely select it.
    view.setCurrentIndex(model->index(1, 0));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, cell);
    // No double-click delay: the editor is open before the event loop runs again.
    EXPECT_NE(view.viewport()->findChild<QLineEdit*>(), nullptr);
}

// Whether the placeholder's frame shows on the left edge of the viewport.
bool placeholderShown(PlaylistView& view) {
    // One pixel at the left edge, half way down, is enough to tell the frame's colour. The height
    // is taken from the picture and not from the widget, so the point stays in the middle when the
    // screen scales pixels.
    const QImage picture = view.viewport()->grab().toImage();
    return picture.pixelColor(0, picture.height() / 2) == QColor(0x28, 0x32, 0x39);
}

TEST(PlaylistViewAlone, ThePlaceholderNeedsMoreRoomThanItsTextSize) {
    auto model = table({});
    struct Room {
        FontSize size;
        int height;
        bool shown;
    };
    // Each pair brackets the limit by one pixel. Both limits are the placeholder point size
    // expected in SizesFollowTheTextSize plus 15: 8 + 15 = 23 for Small and 21 + 15 = 36 for Huge,
    // and the height must exceed them.
    const Room rooms[] = {
        {Small, 24, true}, {Small, 23, false}, {Huge, 37, true}, {Huge, 36, false}};
    for (const Room& r : rooms) {
        PlaylistView view;
        view.setModel(model.get());
        // Header, frame and scroll bars would each take pixels from the viewport. With them gone
        // its height equals the height passed to resize, which the assertion below confirms before
        // the one-pixel limits are tested.
        view.horizontalHeader()->hide();
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setPlaceholderText(QStringLiteral("Nothing here"));
        view.setTextSize(r.size);
        view.resize(200, r.height);
        view.show();
        ASSERT_EQ(view.viewport()->height(), r.height);
        EXPECT_EQ(placeholderShown(view), r.shown) << r.size << " at " << r.height;
    }
    // A table with rows shows none.
    auto rows = table(numbers(1));
    PlaylistView view;
    view.setModel(rows.get());
    view.setPlaceholderText(QStringLiteral("Nothing here"));
    view.resize(200, 200);
    view.show();
    EXPECT_FALSE(placeholderShown(view));
}

TEST(PlaylistViewAlone, SizesFollowTheTextSize) {
    auto model = table(numbers(3));
    struct Sizes {
        FontSize size;
        int thumbnail, state, row, placeholder, headerHeight, padding;
    };
    // From here on this array hides the table() helper inside the test, so the model has to be
    // built before it.
    const Sizes table[] = {{Small, 40, 20, 23, 8, 20, 14},
                           {Medium, 50, 24, 28, 11, 24, 18},
                           {Large, 56, 28, 32, 16, 28, 24},
                           {Huge, 69, 35, 39, 21, 35, 32}};
    PlaylistView view;
    auto* header = new PlaylistHeader(Qt::Horizontal, &view);
    view.setHorizontalHeader(header);
    view.setModel(model.get());
    view.show();
    for (const Sizes& s : table) {
        view.setTextSize(s.size);
        header->setTextSize(s.size);
        EXPECT_EQ(view.columnWidth(9), s.thumbnail) << s.size;
        EXPECT_EQ(view.columnWidth(5), s.state) << s.size;
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(view.rowHeight(row), s.row) << s.size;
        EXPECT_EQ(view.placeholderPointSize(), s.placeholder) << s.size;
        // The header's new height may arrive only once the event loop has run, so it is polled;
        // the other sizes are checked directly after the call.
        EXPECT_TRUE(QTest::qWaitFor([&] { return header->height() == s.headerHeight; }))
            << s.size << " " << header->height();
        EXPECT_EQ(header->padding(), s.padding) << s.size;
        // The width is the label measured in the header's current font plus the padding for that
        // size, for example the width of "End action" plus 18 at Medium.
        EXPECT_EQ(header->headerWidth(1),
                  header->fontMetrics().horizontalAdvance(QStringLiteral("End action")) +
                      s.padding);
    }
    // A value outside the four leaves the table alone; the header takes its largest.
    view.setTextSize(Large);
    // The loop ended on Huge, so the table is first set back to Large: 56 and 32 afterwards show
    // that it kept its size, while 69 and 39 would show that it had jumped to the largest.
    view.setTextSize(static_cast<FontSize>(7));
    header->setTextSize(static_cast<FontSize>(7));
    EXPECT_EQ(view.columnWidth(9), 56);
    EXPECT_EQ(view.rowHeight(0), 32);
    EXPECT_TRUE(QTest::qWaitFor([&] { return header->height() == 35; })) << header->height();
    EXPECT_EQ(header->padding(), 32);
}

TEST(PlaylistViewAlone, TheHeaderPaintsItsSectionsDarkWithADivider) {
    auto model = table(numbers(1));
    PlaylistView view;
    auto* header = new PlaylistHeader(Qt::Horizontal, &view);
    view.setHorizontalHeader(header);
    view.setModel(model.get());
    view.resize(900, 200);
    view.show();
    const QImage picture = header->grab().toImage();
    // The divider is drawn in the section's last pixel column, hence position plus size minus 1.
    const int right = header->sectionViewportPosition(0) + header->sectionSize(0) - 1;
    EXPECT_EQ(picture.pixelColor(1, 1), QColor(0x17, 0x20, 0x26));
    EXPECT_EQ(picture.pixelColor(right, header->height() / 2), QColor(0x08, 0x14, 0x1B));
    // The icon columns carry an icon and no text: something brighter than the section.
    const int state = header->sectionViewportPosition(5) + header->sectionSize(5) / 2;
    // The scan goes down the middle of section 5 and stops at the first bright pixel. The section
    // colour has a lightness of about 30 and the divider about 17, so neither can pass 120; an
    // icon drawn there has to.
    bool icon = false;
    for (int y = 0; y < header->height() && !icon; ++y)
        icon = picture.pixelColor(state, y).lightness() > 120;
    EXPECT_TRUE(icon);
}

// Columns 0 to 8 of a playlist table are as wide as the header's resize-to-contents mode would
// make them (Qt's own measure of the column and of its header) whenever the table is painted,
// whatever changed before: cells widened and narrowed, rows added and removed, a reset.
TEST(PlaylistContainerAlone, ColumnsFitTheirContentsWheneverPainted) {
    auto model = table(numbers(40));
    for (int row = 0; row < 40; ++row) {
        model->setItem(row, 1, new QStandardItem(QStringLiteral("Next")));
        model->setItem(row, 6, new QStandardItem(QStringLiteral("Clip %1").arg(row)));
        model->setItem(row, 7, new QStandardItem(QStringLiteral("00:00:10:00")));
    }
    PlaylistContainer container({PlaybackViewMode::Preview}, true, nullptr);
    container.setModel(model.get());
    container.resize(1200, 400);
    container.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&container));
    PlaylistView* view = container.list();
    // Gives an empty string when no listed column is off, otherwise text that goes into the
    // failure message. Columns 3 and 4 are not among those measured.
    const auto unfitted = [&] { return unfittedColumns(view, {0, 1, 2, 5, 6, 7, 8}); };
    // Only the first layout may take several rounds of the event loop. The steps below get no such
    // wait: one repaint, then the check.
    ASSERT_TRUE(QTest::qWaitFor([&] { return unfitted().empty(); })) << unfitted();
    const QString wide = QStringLiteral("A clip whose name takes a good part of the table");
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    // The steps share one model and run in order, each starting from the rows and texts that the
    // one before it left.
    const std::vector<Step> steps = {
        {"one cell widened",
         [&] {
             model->item(20, 6)->setText(wide);
         }},
        {"the widest cell narrowed",
         [&] {
             model->item(20, 6)->setText(QStringLiteral("C"));
         }},
        {"a cell of a row far out of view",
         [&] {
             model->item(39, 0)->setText(QStringLiteral("2147483647.2147483647"));
         }},
        {"a row of cells at once",
         [&] {
             model->setItemData(model->index(3, 1), {{Qt::DisplayRole, QStringLiteral("Repeat")}});
             // setItemData reports only the cell it changed. This emits a second change by hand
             // that spans columns 0 to 10, so a handler that looks only at the first column of a
             // range would miss the wider text in column 1.
             model->dataChanged(model->index(3, 0), model->index(3, 10));
         }},
        {"a row added",
         [&] {
             // Inserting at 5 pushes the old row 39, which holds the long address, down to 40; the
             // next step removes it by that number.
             model->insertRow(5, {new QStandardItem(QStringLiteral("4.5")),
                                  new QStandardItem(QStringLiteral("Pause and wait"))});
         }},
        {"the widest row removed",
         [&] {
             model->removeRow(40);
         }},
        {"all rows but one removed",
         [&] {
             // Row 0 stays. The model has 40 rows at this point, so 39 go and the columns have to
             // shrink to one row and the header.
             model->removeRows(1, model->rowCount() - 1);
         }},
        {"rows again after a reset",
         [&] {
             // Setting the row count to 0 keeps the columns and their labels, so the header texts
             // still set a minimum width. The new row fills just two columns; the others have
             // nothing but their header to fit.
             model->setRowCount(0);
             model->appendRow({new QStandardItem(QStringLiteral("1")),
                               new QStandardItem(QStringLiteral("Stop"))});
         }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        // Seen by the operator in the very next paint.
        view->viewport()->repaint();
        EXPECT_EQ(unfitted(), "");
    }
}

TEST(PlaylistViewAlone, ThePrecedingEntrySkipsRowsThatAreNoAddress) {
    auto model = table({"1", "x", "3", "2.5", ""});
    PlaylistView view;
    view.setModel(model.get());
    struct Case {
        EntryAddress address;
        int row;
    };
    // The answer is the greatest address strictly below the one asked for, whatever the row order:
    // 100.0 gives "3" in row 2 although "2.5" stands after it, and 2.5 gives row 0 because an
    // entry does not precede itself, while 2.6 gives row 3. Nothing lies below 1.0, so row 0 is
    // the fallback. The rows "x" and "" are never chosen.
    const Case cases[] = {{EntryAddress(100, 0), 2},
                          {EntryAddress(3, 0), 3},
                          {EntryAddress(2, 5), 0},
                          {EntryAddress(1, 0), 0},
                          {EntryAddress(2, 6), 3}};
    for (const Case& c : cases)
        EXPECT_EQ(view.findPrecedingEntry(c.address).row(), c.row) << c.address.toString(true);
}

// Adds nothing to the fixture; it gives the tests that need the loopback server a suite name of
// their own.
class PlaylistViewOnServer : public PlaylistWidgetTest {};

// updateSelection is called by hand with the addresses that changed, after the model shows the
// change. Addresses that are present get selected; if they are gone, an entry near the gap is.
TEST_F(PlaylistViewOnServer, TheSelectionFollowsEntriesThatCameOrWent) {
    PlaylistEditorModel* model = previewEditor();
    model->setPlaylistNumber(1);
    ASSERT_EQ(rowText(model), "1 2 3 4");
    PlaylistView view;
    view.setModel(model);
    PlaylistSelectionModel selection(model);
    view.setSelectionModel(&selection);
    auto selected = [&] {
        QModelIndexList rows = view.selectedRows();
        // selectedRows promises no order, so the rows are sorted before their texts are joined;
        // otherwise "2 4" could come out as "4 2".
        sortModelIndexList(rows);
        std::string text;
        for (const QModelIndex& index : rows)
            text += (text.empty() ? "" : " ") + index.data().toString().toStdString();
        return text;
    };
    selection.select(model->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);

    // Another playlist's entries, or none, leave the selection alone.
    view.updateSelection(2, {EntryAddress(2, 0)});
    view.updateSelection(1, {});
    EXPECT_EQ(selected(), "1");
    // The given entries replace the old selection rather than add to it: "1" is no longer
    // selected.
    view.updateSelection(1, {EntryAddress(2, 0), EntryAddress(4, 0)});
    EXPECT_EQ(selected(), "2 4");

    // Entries 2 and 3 go: the entry before the first of them is selected.
    ASSERT_NO_FATAL_FAILURE(serverPatch(R"([{"op": "remove", "path": "/playlists/1/entries/2.0"},
        {"op": "remove", "path": "/playlists/1/entries/3.0"}])"));
    // The removal reaches the model asynchronously. Calling updateSelection before the rows are
    // gone would find entries 2 and 3 still there and select them.
    ASSERT_TRUE(waitFor([&] { return rowText(model) == "1 4"; })) << rowText(model);
    view.updateSelection(1, {EntryAddress(2, 0), EntryAddress(3, 0)});
    EXPECT_EQ(selected(), "1");
    // The first entry goes: the first row is selected.
    ASSERT_NO_FATAL_FAILURE(
        serverPatch(R"([{"op": "remove", "path": "/playlists/1/entries/1.0"}])"));
    ASSERT_TRUE(waitFor([&] { return rowText(model) == "4"; })) << rowText(model);
    // No entry is left before 1.0, so the choice falls to row 0, which now holds 4.
    view.updateSelection(1, {EntryAddress(1, 0)});
    EXPECT_EQ(selected(), "4");
}

} // namespace
} // namespace tessarine::test
