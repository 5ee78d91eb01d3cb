// The media panel's grid as the operator sees it, on a real display server (Xvfb, the xcb
// platform), with the program's fonts and style sheet, in a main window 1920 pixels wide: slot 2
// playing on preview, slot 3 on program, slot 1 selected. The picture is saved for people to
// look at; the checks read tile sizes and frame colours, not glyphs.
#include "media_panel_fixture.h"

#include "common/mediaviews/mediagriddelegate.h"
#include "common/mediaviews/mediaviewpalette.h"
#include "support/patience.h"

#include <QtCore/QDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QMainWindow>

namespace tessarine::test {
namespace {

class MediaPanelScreen : public MediaPanelTest {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs a display server: runs under Xvfb as MediaPanelOnXvfb";
        MediaPanelTest::SetUp();
    }
};

TEST_F(MediaPanelScreen, GridOfTheFirstCollectionWithFeedsAndSelection) {
    ASSERT_NO_FATAL_FAILURE(playOnBothFeeds());
    QMainWindow window;
    ASSERT_NO_FATAL_FAILURE(showPanel());
    window.setCentralWidget(panel.get());
    // The fixture keeps the panel: the window gives it back before it goes.
    const std::unique_ptr<QMainWindow, void (*)(QMainWindow*)> giveBack(
        &window, [](QMainWindow* w) { w->takeCentralWidget(); });
    window.resize(1920, 1000);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_NO_FATAL_FAILURE(selectSlots({1}));
    MediaGridDelegate* tiles = listing()->grid()->delegate();
    const int gridWidth = listing()->grid()->width();
    // The delegate knows the grid's width and the view has laid the tiles out by it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return gridView()->visualRect(shownSlot(1)).width() == tiles->tileWidth() + 7 &&
                   tiles->tileWidth() ==
                       ((gridWidth - 12) - tiles->columns() * 7) / tiles->columns();
        },
        tessarine::testing::patienceMs(5000)));
    QCoreApplication::processEvents();
    const QImage picture =
        window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QDir dir(QStringLiteral(MEDIA_PANEL_SCREENSHOT_DIR));
    dir.mkpath(QStringLiteral("."));
    picture.save(dir.filePath(QStringLiteral("media-panel-grid.png")));
    ASSERT_FALSE(picture.isNull());

    // Medium text: as many columns of the minimum width and spacing as fit, and each line of
    // the grid holds that many tiles.
    EXPECT_EQ(tiles->columns(), std::max(2, (gridWidth - 12) / (180 + 7)));
    const int columns = tiles->columns();
    EXPECT_EQ(gridView()->visualRect(shownSlot(columns + 1)).left(),
              gridView()->visualRect(shownSlot(1)).left());
    EXPECT_EQ(gridView()->visualRect(shownSlot(columns)).top(),
              gridView()->visualRect(shownSlot(1)).top());
    EXPECT_EQ(gridView()->visualRect(shownSlot(columns)).width(), tiles->tileWidth());

    const QPoint at = gridView()->viewport()->mapTo(&window, QPoint());
    auto frameTop = [&](int slot) {
        const QRect r = gridView()->visualRect(shownSlot(slot));
        return QColor(picture.pixel(at + QPoint(r.left() + tiles->tileWidth() - 6, r.top() + 1)))
            .name();
    };
    EXPECT_EQ(frameTop(1), mediaview::kSelectionColor.name());
    EXPECT_EQ(frameTop(kPreviewSlot), mediaview::kPreviewColor.name());
    EXPECT_EQ(frameTop(kProgramSlot), mediaview::kProgramColor.name());
}

} // namespace
} // namespace tessarine::test
