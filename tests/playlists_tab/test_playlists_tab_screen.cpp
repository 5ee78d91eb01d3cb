// The playlists tab as the operator sees it, on a real display server (Xvfb, the xcb platform),
// with the program's fonts and style sheet: one row expanded, another selected. The picture is
// saved for people to look at; the check reads the selection frame's colour, not glyphs.
#include "playlists_tab_fixture.h"
#include "support/patience.h"

#include <QtCore/QDir>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QMainWindow>

namespace tessarine::test {
namespace {

// Pixels within a few steps of the selected row's frame, #439DE1.
int framePixels(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb p = rgb.pixel(x, y);
            n += std::abs(qRed(p) - 0x43) <= 6 && std::abs(qGreen(p) - 0x9D) <= 6 &&
                 std::abs(qBlue(p) - 0xE1) <= 6;
        }
    return n;
}

class PlaylistsTabScreen : public PlaylistsTabTest {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs a display server: runs under Xvfb as PlaylistsTabOnXvfb";
        PlaylistsTabTest::SetUp();
    }
};

TEST_F(PlaylistsTabScreen, RowsWithOneExpandedAndOneSelected) {
    // In the program the tab sits in the main window, whose background the style sheet gives.
    QMainWindow window;
    ASSERT_NO_FATAL_FAILURE(showTab());
    window.setCentralWidget(tab.get());
    // The fixture keeps the tab: the window gives it back before it goes.
    const std::unique_ptr<QMainWindow, void (*)(QMainWindow*)> giveBack(
        &window, [](QMainWindow* w) { w->takeCentralWidget(); });
    window.resize(540, 660);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QImage plain = window.grab().toImage();
    row(1)->expand();
    ASSERT_TRUE(QTest::qWaitFor([&] { return row(1)->entriesModel()->rowCount() == 4; },
                                tessarine::testing::patienceMs(5000)));
    clickRow(row(2));
    ASSERT_EQ(selectedProperty(row(2)), QStringLiteral("true"));
    QCoreApplication::processEvents();
    const QImage picture = window.grab().toImage();
    const QDir dir(QStringLiteral(PLAYLISTS_TAB_SCREENSHOT_DIR));
    dir.mkpath(QStringLiteral("."));
    picture.save(dir.filePath(QStringLiteral("playlists-tab.png")));
    EXPECT_FALSE(picture.isNull());
    // The frame of the selected row is drawn; the tab before the selection had none.
    EXPECT_GT(framePixels(picture), 200);
    EXPECT_LT(framePixels(plain), 20);
}

} // namespace
} // namespace tessarine::test
