// Pictures of the preview and program playlist editors at the four text sizes while the loopback
// server plays entry 2 of playlist 1 on preview and entry 3 on program (their end actions, pause
// and repeat, keep them there): entry 3 selected and a drop line under entry 4 in the preview
// table, entry 4 marked for replacement in the program table. Saved for people to look at (under
// Xvfb as the display server draws them); the per-size metrics, the column order and the colours of
// header, rows, borders and drop marks are checked by pixel, the glyphs are not.
#include "media_views_fixture.h"
#include "screen_picture.h"

#include "support/text_size_scope.h"

#include "common/mediaviews/mediaviewpalette.h"
#include "common/playlists/playlistcontainer.h"
#include "common/playlists/playlisteditor.h"
#include "common/playlists/playlistview.h"
#include "support/patience.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>

namespace tessarine::test {
namespace {

using PlaylistTablePictures = MediaViewsTest;

TEST_F(PlaylistTablePictures, BothEditorsAtTheFourTextSizes) {
    PlaylistEditorModel* preview = previewEditor();
    preview->setPlaylistNumber(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rowText(preview) == "1 2 3 4 5 6"; },
                                tessarine::testing::patienceMs(10000)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !constrained("preview"); },
                                tessarine::testing::patienceMs(20000)));
    preview->doDirectPlayPreview(preview->index(1, 0), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !constrained("program"); },
                                tessarine::testing::patienceMs(20000)));
    preview->doDirectPlayProgram(preview->index(2, 0), 0);
    auto playing = [&](const QAbstractItemModel* model, int row, int role) {
        return model->index(row, 5).data(role).toBool();
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return playing(preview, 1, PlaylistModel::PreviewPlayingEntryRole) &&
                   programEditor()->playlistNumber() == 1 &&
                   playing(programEditor(), 2, PlaylistModel::ProgramPlayingEntryRole);
        },
        tessarine::testing::patienceMs(20000)));

    const QString sizes[] = {QStringLiteral("small"), QStringLiteral("medium"),
                             QStringLiteral("large"), QStringLiteral("huge")};
    // Per size: header height, row height, thumbnail and (least) state column widths.
    const int metrics[4][4] = {
        {20, 23, 40, 20}, {24, 28, 50, 24}, {28, 32, 56, 28}, {35, 39, 69, 35}};
    const QColor replace(0x21, 0x85, 0xD0);
    const mediaview::TableShades& shades = mediaview::tableShades();
    for (FontSize size : {Small, Medium, Large, Huge}) {
        TextSizeScope scope(size);
        const std::string name = sizes[size].toStdString();
        QWidget window;
        auto* layout = new QHBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* previewEditorWidget = new PlaylistEditor(PlaybackViewMode::Preview, &window);
        auto* programEditorWidget = new PlaylistEditor(PlaybackViewMode::Program, &window);
        layout->addWidget(previewEditorWidget);
        layout->addWidget(programEditorWidget);
        window.resize(1800, 420);
        window.move(0, 0);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        PlaylistView* previewTable = previewEditorWidget->container()->list();
        PlaylistView* programTable = programEditorWidget->container()->list();
        previewTable->selectRow(2);
        previewTable->setDragTarget(3);
        previewTable->setReplaceTarget(false);
        programTable->setDragTarget(3);
        programTable->setReplaceTarget(true);
        previewTable->viewport()->update();
        programTable->viewport()->update();

        QImage picture;
        auto pixel = [&](PlaylistView* table, QPoint at) {
            return hex(picture.pixel(table->viewport()->mapTo(&window, at)));
        };
        auto cell = [&](PlaylistView* table, int row, int column) {
            return table->visualRect(table->model()->index(row, column));
        };
        // Inside a cell, clear of its text, lines and borders.
        auto inside = [&](PlaylistView* table, int row, int column) {
            const QRect r = cell(table, row, column);
            return pixel(table, QPoint(r.right() - 4, r.top() + 4));
        };

        // The display server shows the marks set last once it has the repainted tables.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                picture = pictureOf(window);
                return inside(programTable, 3, 0) == replace.name() &&
                       pixel(previewTable, QPoint(cell(previewTable, 3, 6).center().x(),
                                                  cell(previewTable, 3, 6).bottom())) ==
                           replace.name();
            },
            tessarine::testing::patienceMs(10000)))
            << name;
        savePicture(picture, QStringLiteral("playlist-table-") + sizes[size]);

        // Sizes and column order, in both tables.
        for (PlaylistView* table : {previewTable, programTable}) {
            QHeaderView* header = table->horizontalHeader();
            EXPECT_EQ(header->height(), metrics[size][0]) << name;
            EXPECT_EQ(table->rowHeight(0), metrics[size][1]) << name;
            EXPECT_EQ(table->rowHeight(5), metrics[size][1]) << name;
            EXPECT_EQ(header->sectionSize(9), metrics[size][2]) << name;
            // The state column is sized to its contents, a square of the text line, and never
            // narrower than the size's state width.
            EXPECT_GE(header->sectionSize(5), metrics[size][3]) << name;
            const int order[] = {0, 9, 5, 6, 7, 1, 2, 8, 10};
            for (int visual = 0; visual < 9; ++visual)
                EXPECT_EQ(header->logicalIndex(visual), order[visual]) << name << " " << visual;
            // The header's sections stand over the table's columns.
            for (int column : {0, 9, 6, 10})
                EXPECT_EQ(header->viewport()
                              ->mapTo(&window, QPoint(header->sectionViewportPosition(column), 0))
                              .x(),
                          table->viewport()
                              ->mapTo(&window, QPoint(table->columnViewportPosition(column), 0))
                              .x())
                    << name << " column " << column << " header viewport at "
                    << header->viewport()->x() << " header at " << header->x();
            EXPECT_TRUE(header->isSectionHidden(3));
            EXPECT_TRUE(header->isSectionHidden(4));
            // The header's shade, and its divider at a section's right edge.
            const QPoint headerAt = header->mapTo(&window, QPoint());
            const int mediaRight = header->sectionViewportPosition(6) + header->sectionSize(6) - 1;
            EXPECT_EQ(hex(picture.pixel(headerAt + QPoint(mediaRight - 3, 2))),
                      shades.headerBackground.name())
                << name;
            EXPECT_EQ(hex(picture.pixel(headerAt + QPoint(mediaRight, 2))), "#08141b") << name;
        }

        // Preview table: entry 2 in the preview-alone green, entry 3 (on program) as any other
        // row but framed as selected; the drop line under entry 4.
        EXPECT_EQ(inside(previewTable, 1, 0), "#009141") << name;
        EXPECT_EQ(inside(previewTable, 0, 0), shades.evenRow.name()) << name;
        EXPECT_EQ(inside(previewTable, 4, 0), shades.evenRow.name()) << name;
        EXPECT_EQ(inside(previewTable, 5, 0), shades.oddRow.name()) << name;
        const QRect selected = cell(previewTable, 2, 6);
        EXPECT_EQ(pixel(previewTable, QPoint(selected.center().x(), selected.top())),
                  mediaview::kSelectionColor.name())
            << name;
        const QRect target = cell(previewTable, 3, 6);
        EXPECT_EQ(pixel(previewTable, QPoint(target.center().x(), target.bottom())), replace.name())
            << name;
        EXPECT_EQ(inside(previewTable, 3, 0), shades.oddRow.name()) << name;

        // Program table: entry 3 in the program red with its border, entry 2 (on preview) as
        // any other row; entry 4 to be replaced.
        EXPECT_EQ(inside(programTable, 2, 0), "#b81619") << name;
        const QRect onProgram = cell(programTable, 2, 6);
        EXPECT_EQ(pixel(programTable, QPoint(onProgram.center().x(), onProgram.top())), "#f64747")
            << name;
        EXPECT_EQ(inside(programTable, 1, 0), shades.oddRow.name()) << name;
        EXPECT_EQ(inside(programTable, 3, 0), replace.name()) << name;
    }
}

} // namespace
} // namespace tessarine::test
