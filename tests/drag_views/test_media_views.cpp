// The media grid and the media table over the session's media library model while the loopback
// server plays on player 0: the grid's layout by width and text size, what a tile and a table
// row draw for slots with and without media, infinite slots and the feeds' states, the table's
// drag start and its refusal to scroll by itself. Pictures of both at the four text sizes are
// saved (and checked by colour) in media_view_pictures.cpp.
#include "media_views_fixture.h"
#include "paint_recorder.h"

#include "support/columns_fitted.h"
#include "support/text_size_scope.h"

#include "common/mediaviews/mediagriddelegate.h"
#include "common/mediaviews/medialibrarylistdelegate.h"
#include "common/mediaviews/medialist.h"
#include "common/mediaviews/medialistheader.h"
#include "common/mediaviews/medialistview.h"
#include "common/mediaviews/mediaviewpalette.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QMouseEvent>
#include <QtGui/QStandardItemModel>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QScrollBar>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace tessarine::test {
namespace {

TEST(MediaGridLayout, ColumnsAndTileSizesFollowWidthAndTextSize) {
    struct Case {
        FontSize size;
        int width;
        int columns;
        int tile;
        int thumbnail;
        int bar;
        int spacing;
    };
    const Case cases[] = {
        {Medium, 600, 3, 189, 103, 18, 7},
        // Narrower than two minimum tiles: still two columns.
        {Medium, 300, 2, 137, 75, 18, 7},
        {Small, 600, 4, 141, 77, 14, 6},
        {Large, 1200, 4, 289, 158, 27, 8},
        {Huge, 1200, 3, 387, 212, 36, 9},
    };
    for (const Case& c : cases) {
        MediaGridDelegate delegate;
        delegate.setFontSize(c.size);
        delegate.setGridWidth(c.width);
        EXPECT_EQ(delegate.columns(), c.columns) << c.size << " " << c.width;
        EXPECT_EQ(delegate.tileWidth(), c.tile) << c.size << " " << c.width;
        EXPECT_EQ(delegate.thumbnailHeight(), c.thumbnail) << c.size << " " << c.width;
        // Every tile but the last of a line keeps one spacing after it.
        QStandardItemModel items(2 * c.columns, 1);
        for (int row = 0; row < items.rowCount(); ++row) {
            const QSize hint = delegate.sizeHint(QStyleOptionViewItem(), items.index(row, 0));
            const bool endsLine = (row + 1) % c.columns == 0;
            EXPECT_EQ(hint.width(), endsLine ? c.tile : c.tile + c.spacing)
                << c.size << " row " << row;
            EXPECT_EQ(hint.height(), c.thumbnail + c.bar + c.spacing) << c.size << " row " << row;
        }
    }
}

TEST(MediaGridLayout, TextSizeChangesWaitForTheNextWidthAndIgnoreUnknownSizes) {
    MediaGridDelegate delegate;
    delegate.setFontSize(Medium);
    delegate.setGridWidth(600);
    delegate.setFontSize(Huge);
    // The tile stays; the bar and spacing are the new size's.
    EXPECT_EQ(delegate.tileWidth(), 189);
    QStandardItemModel items(1, 1);
    EXPECT_EQ(delegate.sizeHint(QStyleOptionViewItem(), items.index(0, 0)).height(), 103 + 36 + 9);
    delegate.setGridWidth(600);
    EXPECT_EQ(delegate.columns(), 2);
    EXPECT_EQ(delegate.tileWidth(), 285);
    // An unknown size keeps the huge metrics.
    delegate.setFontSize(FontSize(7));
    delegate.setGridWidth(600);
    EXPECT_EQ(delegate.columns(), 2);
    EXPECT_EQ(delegate.tileWidth(), 285);
}

using MediaGridOnServer = MediaViewsTest;
using MediaTableOnServer = MediaViewsTest;

QStyleOptionViewItem tileOption(const MediaGridDelegate& delegate, QPoint at, bool selected) {
    QStyleOptionViewItem option;
    option.rect = QRect(at, QSize(delegate.tileWidth() + 7, delegate.thumbnailHeight() + 25));
    option.state = QStyle::State_Enabled;
    if (selected)
        option.state |= QStyle::State_Selected;
    return option;
}

TEST_F(MediaGridOnServer, TilesDrawTheirSlotDurationStateAndFrame) {
    ASSERT_NO_FATAL_FAILURE(playOnBothFeeds());
    MediaGridDelegate delegate;
    delegate.setFontSize(Medium);
    delegate.setGridWidth(600);
    const QColor dashed(0xB0, 0xB3, 0xB5);
    const QColor nameBar(0x28, 0x32, 0x39);

    struct Case {
        const char* what;
        int slot;
        bool selected;
        std::optional<QColor> frame;
    };
    const Case cases[] = {
        {"preview", kPreviewSlot, false, mediaview::kPreviewColor},
        {"program", kProgramSlot, false, mediaview::kProgramColor},
        {"selected on preview", kPreviewSlot, true, mediaview::kSelectionColor},
        {"idle", 4, false, std::nullopt},
        {"infinite", kInfiniteSlot, false, std::nullopt},
    };
    for (const Case& c : cases) {
        PaintRecorder picture;
        QPainter painter(&picture);
        const QStyleOptionViewItem option = tileOption(delegate, {10, 20}, c.selected);
        delegate.paint(&painter, option, slotIndex(c.slot));
        painter.end();
        // Number box, duration box, name; the name in the grid's grey.
        ASSERT_GE(picture.texts().size(), 3) << c.what;
        EXPECT_EQ(picture.texts().first(), QString::number(c.slot)) << c.what;
        const PaintOp* name = picture.textOp(slotIndex(c.slot, 4).data().toString());
        ASSERT_TRUE(name) << c.what << ": " << picture.texts().join(", ").toStdString();
        EXPECT_EQ(name->pen.color(), dashed) << c.what;
        const QString duration = picture.texts().at(1);
        if (c.slot == kInfiniteSlot)
            EXPECT_EQ(duration, QStringLiteral("Infinite"));
        else
            EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d$"))
                            .match(duration)
                            .hasMatch())
                << c.what << ": " << duration.toStdString();
        // The name bar spans the tile under the thumbnail; one state icon.
        const std::vector<QRectF> bars = picture.fills(nameBar);
        ASSERT_EQ(bars.size(), 1u) << c.what;
        EXPECT_EQ(bars.front().toRect(), QRect(11, 20 + 103, 189, 18)) << c.what;
        EXPECT_EQ(picture.pixmapCount() >= 1, true) << c.what;
        if (c.frame) {
            const auto frames = picture.strokes(*c.frame);
            ASSERT_EQ(frames.size(), 1u) << c.what;
            EXPECT_EQ(frames.front()->rect.toRect(), QRect(11, 21, 187, 119)) << c.what;
        }
        for (const QColor& other :
             {mediaview::kPreviewColor, mediaview::kProgramColor, mediaview::kSelectionColor})
            if (!c.frame || other != *c.frame)
                EXPECT_TRUE(picture.strokes(other).empty()) << c.what;
        EXPECT_TRUE(picture.strokes(dashed).empty()) << c.what;
    }
}

TEST_F(MediaGridOnServer, AnEmptyPositionShowsOnlyItsOutlineAndNumber) {
    MediaGridDelegate delegate;
    delegate.setFontSize(Medium);
    delegate.setGridWidth(600);
    PaintRecorder picture;
    QPainter painter(&picture);
    delegate.paint(&painter, tileOption(delegate, {0, 0}, true), slotIndex(kEmptySlot));
    painter.end();
    EXPECT_EQ(picture.texts(), QStringList{QStringLiteral("5")});
    EXPECT_EQ(picture.pixmapCount(), 0);
    const auto outline = picture.strokes(QColor(0xB0, 0xB3, 0xB5));
    ASSERT_EQ(outline.size(), 1u);
    EXPECT_EQ(outline.front()->pen.style(), Qt::DashLine);
    EXPECT_EQ(outline.front()->rect.toRect(), QRect(1, 1, 186, 118));
    // Selected or not: no frame, no name bar.
    EXPECT_TRUE(picture.strokes(mediaview::kSelectionColor).empty());
    EXPECT_TRUE(picture.fills(QColor(0x28, 0x32, 0x39)).empty());
}

// The cells of one table row as the view would paint them, recorded.
void paintRow(PaintRecorder& picture, MediaList& list, int slot, bool selected) {
    QPainter painter(&picture);
    MediaListView* view = list.view();
    auto* delegate = static_cast<MediaLibraryListDelegate*>(view->itemDelegate());
    const QModelIndex root = list.getRoot();
    for (int column = 0; column < view->model()->columnCount(root); ++column) {
        if (view->isColumnHidden(column))
            continue;
        QStyleOptionViewItem option;
        option.rect = view->visualRect(view->model()->index(slot - 1, column, root));
        option.state = QStyle::State_Enabled;
        if (selected)
            option.state |= QStyle::State_Selected;
        option.fontMetrics = view->fontMetrics();
        delegate->paint(&painter, option, view->model()->index(slot - 1, column, root));
    }
    painter.end();
}

TEST_F(MediaTableOnServer, RowsDrawMediaStatesAndFramesAndEmptyPositionsTheirNumberOnly) {
    ASSERT_NO_FATAL_FAILURE(playOnBothFeeds());
    MediaList list;
    list.setObjectNames(QStringLiteral("mediaPanelWidget-collections-list"));
    list.setModel(model);
    list.resize(900, 400);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    EXPECT_EQ(list.view()->objectName(), QStringLiteral("mediaPanelWidget-collections-list"));
    EXPECT_EQ(list.view()->horizontalHeader()->objectName(),
              QStringLiteral("mediaPanelWidget-collections-list-header"));
    EXPECT_EQ(list.getRoot(), collectionIndex());
    for (int hidden : {3, 6, 9})
        EXPECT_TRUE(list.view()->isColumnHidden(hidden)) << hidden;
    const mediaview::TableShades& shades = mediaview::tableShades();

    {
        // An empty position: its number over the row shade and the cell lines, nothing else.
        PaintRecorder empty;
        paintRow(empty, list, kEmptySlot, true);
        EXPECT_EQ(empty.texts(), QStringList{QStringLiteral("5")});
        EXPECT_EQ(empty.pixmapCount(), 0);
        EXPECT_FALSE(empty.strokes(shades.cellLine).empty());
        EXPECT_TRUE(empty.strokes(mediaview::kSelectionColor).empty());
        EXPECT_FALSE(empty.fills(shades.evenRow).empty()); // row 4
    }
    {
        PaintRecorder preview;
        paintRow(preview, list, kPreviewSlot, false);
        EXPECT_FALSE(preview.strokes(mediaview::kPreviewColor).empty());
        EXPECT_FALSE(preview.fills(shades.oddRow).empty()); // row 1
        EXPECT_TRUE(preview.texts().contains(QStringLiteral("Colour bars")));
        // The thumbnail backdrop and the state icon.
        EXPECT_FALSE(preview.fills(mediaview::kThumbnailBackdrop).empty());
        EXPECT_GE(preview.pixmapCount(), 1);
    }
    {
        // Program gets no frame in the table; selection does.
        PaintRecorder program;
        paintRow(program, list, kProgramSlot, false);
        EXPECT_TRUE(program.strokes(mediaview::kProgramColor).empty());
        EXPECT_TRUE(program.strokes(mediaview::kPreviewColor).empty());
        PaintRecorder selected;
        paintRow(selected, list, kProgramSlot, true);
        const auto frame = selected.strokes(mediaview::kSelectionColor);
        // Top and bottom of every shown cell, and the left edge of the first.
        EXPECT_EQ(frame.size(), 2u * 7u + 1u);
    }
}

TEST_F(MediaTableOnServer, DragsStartOncePerPressOnSlotsWithMediaOnly) {
    MediaList list;
    list.setModel(model);
    list.resize(900, 400);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    QSignalSpy drags(&list, &MediaList::handleDragStarted);
    QRect dragRect;
    QObject::connect(&list, &MediaList::handleDragStarted, &list,
                     [&](QRect& rect) { dragRect = rect; });
    MediaListView* view = list.view();
    QWidget* viewport = view->viewport();
    const int distance = QApplication::startDragDistance();
    auto cellCentre = [&](int slot) {
        return view->visualRect(view->model()->index(slot - 1, 4, list.getRoot())).center();
    };
    auto press = [&](QPoint at) {
        QTest::mousePress(viewport, Qt::LeftButton, {}, at);
    };
    auto moveHeld = [&](QPoint to) {
        QMouseEvent move(QEvent::MouseMove, to, viewport->mapToGlobal(to), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
    };

    // An empty position: no drag however far the pointer goes.
    const QPoint empty = cellCentre(kEmptySlot);
    press(empty);
    moveHeld(empty + QPoint(0, 3 * distance));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, empty + QPoint(0, 3 * distance));
    EXPECT_EQ(drags.count(), 0);

    // A slot with media: nothing short of the distance, then one drag for the press.
    const QPoint slot = cellCentre(1);
    press(slot);
    moveHeld(slot + QPoint(distance - 1, 0));
    EXPECT_EQ(drags.count(), 0);
    moveHeld(slot + QPoint(distance, 0));
    moveHeld(slot + QPoint(distance, 2 * distance));
    ASSERT_EQ(drags.count(), 1);
    EXPECT_EQ(dragRect.x(), view->columnViewportPosition(1));
    EXPECT_EQ(dragRect.width(), 50);
    // Moving with the button held selected nothing beyond the pressed row.
    EXPECT_EQ(view->selectedRows().size(), 1);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, slot);

    // The next press arms the next drag.
    const QPoint other = cellCentre(4);
    press(other);
    moveHeld(other + QPoint(2 * distance, 0));
    EXPECT_EQ(drags.count(), 2);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, other);
}

// The sized columns of the media table are as wide as the header's resize-to-contents mode
// would make them for the rows under the table's root (Qt's own measure of the column and of
// its header) whenever the table is painted: after cells under the root widen and narrow, rows
// come, another collection changes, and the root moves to another collection.
TEST(MediaListAlone, SizedColumnsFitTheRowsUnderItsRootWheneverPainted) {
    constexpr int kColumns = 10;
    QStandardItemModel model(0, kColumns);
    for (int collection = 0; collection < 2; ++collection) {
        auto* parent = new QStandardItem(QStringLiteral("Collection %1").arg(collection));
        for (int row = 0; row < 30; ++row) {
            QList<QStandardItem*> cells;
            for (int column = 0; column < kColumns; ++column)
                cells << new QStandardItem(QStringLiteral("%1.%2").arg(row).arg(column));
            parent->appendRow(cells);
        }
        model.appendRow(parent);
    }
    MediaList list;
    list.setModel(&model);
    list.resize(1200, 300);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    MediaListView* view = list.view();
    // The last column shown stretches to the table's right edge.
    const auto unfitted = [&] { return unfittedColumns(view, {0, 1, 2, 4, 5, 7, 8}, 8); };
    const auto cell = [&](int collection, int row, int column) {
        return model.item(collection)->child(row, column);
    };
    view->viewport()->repaint();
    ASSERT_EQ(unfitted(), "");
    const QString wide = QStringLiteral("A slot name that takes a good part of the table");
    struct Step {
        const char* name;
        std::function<void()> change;
    };
    const std::vector<Step> steps = {
        {"a cell under the root widened", [&] { cell(0, 4, 2)->setText(wide); }},
        {"the widest cell narrowed", [&] { cell(0, 4, 2)->setText(QStringLiteral("x")); }},
        {"a wider cell in another collection", [&] { cell(1, 3, 5)->setText(wide); }},
        {"rows added under the root",
         [&] {
             model.item(0)->insertRow(2, {new QStandardItem(QStringLiteral("2.5")),
                                          new QStandardItem(wide)});
         }},
        {"the root moved to the other collection",
         [&] { list.setRoot(model.index(1, 0)); }},
        {"rows removed from the collection no longer shown",
         [&] { model.item(0)->removeRows(0, 10); }},
        {"the widest row of the root removed", [&] { model.item(1)->removeRow(3); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        // Seen by the operator in the very next paint.
        view->viewport()->repaint();
        EXPECT_EQ(unfitted(), "");
    }
}

TEST_F(MediaTableOnServer, NeverScrollsByItselfAndSizesFollowTheTextSize) {
    MediaList list;
    list.setModel(model);
    list.resize(900, 300);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    MediaListView* view = list.view();
    view->setCurrentIndex(view->model()->index(200, 0, list.getRoot()));
    view->selectRow(220);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->verticalScrollBar()->value(), 0);

    struct Case {
        FontSize size;
        int rowHeight;
        int headerHeight;
    };
    for (const Case& c :
         {Case{Small, 23, 20}, Case{Medium, 28, 24}, Case{Large, 32, 28}, Case{Huge, 39, 35}}) {
        TextSizeScope scope(c.size);
        EXPECT_EQ(view->rowHeight(0), c.rowHeight) << c.size;
        EXPECT_EQ(view->rowHeight(254), c.rowHeight) << c.size;
        EXPECT_EQ(view->horizontalHeader()->height(), c.headerHeight) << c.size;
        // Another collection's rows get the height as well.
        list.setRoot(view->model()->index(1, 0));
        EXPECT_EQ(view->rowHeight(10), c.rowHeight) << c.size;
        list.setRoot(collectionIndex());
        const auto* delegate = static_cast<MediaListDelegate*>(view->itemDelegate());
        EXPECT_EQ(delegate->lineHeight(), c.rowHeight) << c.size;
    }
}

} // namespace
} // namespace tessarine::test
