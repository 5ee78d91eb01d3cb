// Pictures of the whole window, saved for people to look at (under Xvfb as the display server
// draws them): disconnected, dimmed while a link is being made to a host that never answers,
// and connected. Only what does not depend on glyphs is checked: the overlay darkens the pages
// and leaves the status bar as it was.
#include "main_window_fixture.h"
#include "shell/window_picture.h"

#include "session/link_fixture.h"
#include "common/shell/statusbar.h"
#include "support/patience.h"

namespace tessarine::test {
namespace {

void save(const QImage& image, const QString& name) {
    savePicture(image, QStringLiteral(MAIN_WINDOW_SCREENSHOT_DIR), name);
}

using MainWindowPictures = MainWindowTest;

TEST_F(MainWindowPictures, DimmedWhileConnectingAboveAReadableStatusBar) {
    ASSERT_NO_FATAL_FAILURE(makeWindow({QSize(1600, 800), QPoint(0, 0), true}));
    const QImage disconnected = pictureOf(*window);
    save(disconnected, QStringLiteral("main-window-disconnected"));

    SilentHost silent;
    ASSERT_TRUE(silent.ready());
    provider()->connectServer({QString::fromLatin1(kSilentHost)});
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->isOverlayVisible(); },
                                tessarine::testing::patienceMs(10000)));
    const QImage connecting = pictureOf(*window);
    save(connecting, QStringLiteral("main-window-connecting"));

    const QPoint inPages(window->width() / 2, window->height() / 2);
    EXPECT_LT(connecting.pixelColor(inPages).lightness(),
              disconnected.pixelColor(inPages).lightness())
        << "the pages are dimmed";
    StatusBar* bar = window->serverStatusBar();
    const QPoint onStatusBarEdge(window->width() - 3, window->height() - bar->height() / 2);
    EXPECT_EQ(connecting.pixelColor(onStatusBarEdge), disconnected.pixelColor(onStatusBarEdge))
        << "the status bar is not";

    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(connectServer());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isOverlayVisible(); },
                                tessarine::testing::patienceMs(10000)));
    save(pictureOf(*window), QStringLiteral("main-window-connected"));
}

} // namespace
} // namespace tessarine::test
