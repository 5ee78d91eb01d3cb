// The modeline dialog as the operator sees it, on a real display server (Xvfb, the xcb
// platform): the manual page with the monitor's modes and the open list with its headings and
// "Preferred" chips. The pictures are saved for people to look at; the checks read colours
// that do not depend on glyphs.
#include "modeline_server_fixture.h"
#include "support/patience.h"

#include <QtCore/QDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QAbstractItemView>

namespace tessarine::test {
namespace {

void saveScreenshot(const QImage& image, const QString& name) {
    const QDir dir(QStringLiteral(MODELINE_SCREENSHOT_DIR));
    dir.mkpath(QStringLiteral("."));
    image.save(dir.filePath(name + QStringLiteral(".png")));
}

// Pixels within a few steps of the chip green.
int chipPixels(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x) {
            const QRgb p = rgb.pixel(x, y);
            n += std::abs(qRed(p) - 0) <= 6 && std::abs(qGreen(p) - 255) <= 6 &&
                 std::abs(qBlue(p) - 127) <= 6;
        }
    return n;
}

QImage grabScreen(const QWidget& window) {
    return window.screen()
        ->grabWindow(0, window.x(), window.y(), window.width(), window.height())
        .toImage();
}

class ModelineDialogScreen : public ModelineServerTest {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs a display server: runs under Xvfb as ModelineDialogOnXvfb";
        ModelineServerTest::SetUp();
    }
};

TEST_F(ModelineDialogScreen, ManualPageAndTheOpenList) {
    const DialogParts parts(dialog);
    dialog.setTitle(QStringLiteral("127.0.0.1 - Output 1"));
    dialog.resetView();
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    parts.choose(QStringLiteral("custom"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return parts.manualPage->isVisible(); },
                                tessarine::testing::patienceMs(5000)));
    // The dialog takes the size of its content, the manual page now.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialog.size() == dialog.sizeHint(); },
                                tessarine::testing::patienceMs(5000)));
    const QRect page(parts.manualPage->mapTo(&dialog, QPoint()), parts.manualPage->size());
    EXPECT_TRUE(dialog.rect().contains(page));
    EXPECT_FALSE(parts.autoPage->isVisible());
    const QImage manual = dialog.grab().toImage();
    saveScreenshot(manual, QStringLiteral("modeline-dialog-manual"));
    EXPECT_FALSE(manual.isNull());

    parts.formatBox->showPopup();
    QWidget* popup = parts.formatBox->view()->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(popup));
    const QImage list = grabScreen(*popup);
    saveScreenshot(list, QStringLiteral("modeline-dialog-list"));
    // Both 1920 x 1080 entries of the EDID carry the "Preferred" chip.
    EXPECT_GT(chipPixels(list), 100);
    parts.formatBox->hidePopup();
}

} // namespace
} // namespace tessarine::test
