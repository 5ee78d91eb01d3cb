// The timecode panel on a real X display (run under Xvfb on the xcb platform): pictures of the
// panel with the internal generator and with the LTC input selected, read back pixel by pixel
// where a colour says something.
#include "timecode_view_fixture.h"

#include <QtCore/QDir>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>

namespace tessarine::test {
namespace {

class TimecodeViewOnScreen : public TimecodeViewTest {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display (the Xvfb run)";
        TimecodeViewTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QDir().mkpath(QStringLiteral(TIMECODE_VIEW_SCREENSHOT_DIR));
    }
    // The panel as drawn, saved beside the build.
    QImage picture(const QString& name) {
        QTest::qWait(0);
        QImage image = view_->grab().toImage();
        EXPECT_TRUE(image.save(QStringLiteral(TIMECODE_VIEW_SCREENSHOT_DIR "/") + name + ".png"));
        return image;
    }
    QPoint inView(const QString& name) const {
        QQuickItem* found = item(name);
        return quick()->mapTo(view_, centreOf(found));
    }
    static bool near(QColor seen, QColor wanted, int tolerance = 24) {
        return std::abs(seen.red() - wanted.red()) <= tolerance &&
               std::abs(seen.green() - wanted.green()) <= tolerance &&
               std::abs(seen.blue() - wanted.blue()) <= tolerance;
    }
};

TEST_F(TimecodeViewOnScreen, PicturesOfThePanel) {
    ASSERT_NO_FATAL_FAILURE(showView(QSize(720, 640)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    ASSERT_TRUE(
        waitFor([&] { return text("timecodeStatusLabel") == QStringLiteral("Synced, Internal"); }));

    const QImage internal = picture(QStringLiteral("timecode-view-internal"));
    const QColor indicator = internal.pixelColor(inView(QStringLiteral("timecodeStatusIndicator")));
    EXPECT_TRUE(near(indicator, palette(colors::Zv_green))) << indicator.name().toStdString();

    setShowSource("analog0");
    ASSERT_TRUE(waitFor(
        [&] { return text("timecodeStatusLabel") == QStringLiteral("No signal, External"); }));
    ASSERT_TRUE(waitFor([&] { return !shown(item("internalTimecodeControls")); }));
    const QImage external = picture(QStringLiteral("timecode-view-external"));
    const QColor dark = external.pixelColor(inView(QStringLiteral("timecodeStatusIndicator")));
    EXPECT_FALSE(near(dark, palette(colors::Zv_green))) << dark.name().toStdString();
    EXPECT_LT(dark.lightness(), 60) << dark.name().toStdString();

    // The minimized panel: title and timecode line.
    window_->resize(window_->width(), 1);
    ASSERT_TRUE(waitFor([&] { return view_->height() == view_->minimizedHeight(); }));
    picture(QStringLiteral("timecode-view-minimized"));
}

} // namespace
} // namespace tessarine::test
