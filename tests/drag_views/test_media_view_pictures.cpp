// Pictures of the media grid (600 pixels wide) and the media table at the four text sizes,
// over the session's media library model while slot 2 plays on preview and slot 3 on program,
// slot 1 selected. Saved for people to look at (under Xvfb as the display server draws them);
// the colours of frames, bars, shades and the tile sizes are checked, not the glyphs.
#include "media_views_fixture.h"
#include "screen_picture.h"

#include "support/text_size_scope.h"

#include "common/mediaviews/mediagriddelegate.h"
#include "common/mediaviews/medialist.h"
#include "common/mediaviews/medialistview.h"
#include "common/mediaviews/mediaviewpalette.h"
#include "common/widgets/zvlistview.h"

#include <QtCore/QDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>

namespace tessarine::test {
namespace {

using MediaViewPictures = MediaViewsTest;

TEST_F(MediaViewPictures, GridAndTableAtTheFourTextSizes) {
    ASSERT_NO_FATAL_FAILURE(playOnBothFeeds());
    const QString sizes[] = {QStringLiteral("small"), QStringLiteral("medium"),
                             QStringLiteral("large"), QStringLiteral("huge")};
    for (FontSize size : {Small, Medium, Large, Huge}) {
        TextSizeScope scope(size);
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        // The grid as the media panel builds it: an icon-mode list with the tile delegate,
        // told its width.
        auto* grid = new ZvListView(&window);
        grid->setViewMode(QListView::IconMode);
        grid->setMovement(QListView::Static);
        grid->setResizeMode(QListView::Adjust);
        grid->setWrapping(true);
        grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
        auto* tiles = new MediaGridDelegate(grid);
        grid->setItemDelegate(tiles);
        grid->setModel(model);
        grid->setRootIndex(collectionIndex());
        grid->setFixedWidth(600);
        tiles->setGridWidth(600);
        auto* list = new MediaList(&window);
        list->setModel(model);
        list->setSelectionModel(grid->selectionModel());
        layout->addWidget(grid);
        layout->addWidget(list, 1);
        grid->selectionModel()->select(slotIndex(1),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        window.resize(1500, 900);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        grid->doItemsLayout();

        const QImage picture = pictureOf(window);
        savePicture(picture, QStringLiteral("media-views-") + sizes[size]);
        const QPoint gridAt = grid->viewport()->mapTo(&window, QPoint());
        const QPoint listAt = list->view()->viewport()->mapTo(&window, QPoint());
        auto gridPixel = [&](QPoint p) {
            return hex(picture.pixel(gridAt + p));
        };
        auto listPixel = [&](QPoint p) {
            return hex(picture.pixel(listAt + p));
        };

        if (size == Medium) {
            // 600 pixels: three columns of 189-pixel tiles with 103-pixel thumbnails.
            EXPECT_EQ(tiles->columns(), 3);
            EXPECT_EQ(grid->visualRect(slotIndex(1)).width(), 189 + 7);
            EXPECT_EQ(grid->visualRect(slotIndex(3)).width(), 189);
            EXPECT_EQ(grid->visualRect(slotIndex(4)).top(),
                      grid->visualRect(slotIndex(1)).top() + 103 + 18 + 7);
        }
        const int thumbnail = tiles->thumbnailHeight();
        const int tile = tiles->tileWidth();
        // The frame's top edge, away from the boxes, in each tile's colour.
        auto frameTop = [&](int slot) {
            const QRect r = grid->visualRect(slotIndex(slot));
            return gridPixel(QPoint(r.left() + tile - 6, r.top() + 1));
        };
        EXPECT_EQ(frameTop(1), mediaview::kSelectionColor.name()) << sizes[size].toStdString();
        EXPECT_EQ(frameTop(kPreviewSlot), mediaview::kPreviewColor.name());
        EXPECT_EQ(frameTop(kProgramSlot), mediaview::kProgramColor.name());
        // The name bar at the tile's right end, and no bar under an empty position.
        const QRect idle = grid->visualRect(slotIndex(4));
        EXPECT_EQ(gridPixel(QPoint(idle.left() + tile - 4, idle.top() + thumbnail + 2)),
                  QStringLiteral("#283239"));
        const QRect empty = grid->visualRect(slotIndex(kEmptySlot));
        EXPECT_NE(gridPixel(QPoint(empty.left() + tile - 4, empty.top() + thumbnail + 2)),
                  QStringLiteral("#283239"));
        int dashes = 0;
        for (int x = empty.left() + 40; x < empty.left() + tile - 4; ++x)
            dashes += gridPixel(QPoint(x, empty.top() + 1)) == QStringLiteral("#b0b3b5");
        EXPECT_GT(dashes, 10);
        EXPECT_LT(dashes, tile - 44);

        // The table: row shades, the preview row's frame, the header shade.
        MediaListView* view = list->view();
        const QModelIndex root = list->getRoot();
        auto cell = [&](int slot, int column) {
            return view->visualRect(view->model()->index(slot - 1, column, root));
        };
        const mediaview::TableShades& shades = mediaview::tableShades();
        const QRect evenEmpty = cell(7, 8);
        const QRect oddEmpty = cell(8, 8);
        EXPECT_EQ(listPixel(evenEmpty.center()), shades.evenRow.name());
        EXPECT_EQ(listPixel(oddEmpty.center()), shades.oddRow.name());
        EXPECT_EQ(listPixel(QPoint(evenEmpty.center().x(), evenEmpty.bottom())),
                  shades.cellLine.name());
        const QRect previewName = cell(kPreviewSlot, 4);
        EXPECT_EQ(listPixel(QPoint(previewName.right() - 2, previewName.top())),
                  mediaview::kPreviewColor.name());
        const QRect programName = cell(kProgramSlot, 4);
        EXPECT_NE(listPixel(QPoint(programName.right() - 2, programName.top())),
                  mediaview::kProgramColor.name());
        const QRect selectedName = cell(1, 4);
        EXPECT_EQ(listPixel(QPoint(selectedName.right() - 2, selectedName.bottom())),
                  mediaview::kSelectionColor.name());
        QHeaderView* header = view->horizontalHeader();
        const QPoint headerAt = header->mapTo(&window, QPoint());
        EXPECT_EQ(hex(picture.pixel(
                      headerAt +
                      QPoint(header->sectionViewportPosition(8) + header->sectionSize(8) - 3, 2))),
                  shades.headerBackground.name());
    }
}

} // namespace
} // namespace tessarine::test
