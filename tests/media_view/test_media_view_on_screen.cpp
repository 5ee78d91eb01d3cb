// The MEDIA page on a real X display (run under Xvfb on the xcb platform): a picture of the
// page's region taken with import, with the server files beside the demo collection.
#include "media_view_fixture.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>

namespace tessarine::test {
namespace {

bool run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(20000) && process.exitCode() == 0;
}

class MediaViewOnScreen : public MediaViewTest {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display (the Xvfb run)";
        MediaViewTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        window_->move(0, 0);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        ASSERT_TRUE(waitFor([&] { return fileRow("logo.png") != nullptr; }));
        QDir().mkpath(QStringLiteral(MEDIA_VIEW_SCREENSHOT_DIR));
    }
    // The view's region of the screen, as the X server shows it.
    QString screenshot(const QString& name) {
        const QRect area(view_->mapToGlobal(QPoint(0, 0)), view_->size());
        const QString file = QStringLiteral(MEDIA_VIEW_SCREENSHOT_DIR "/") + name + ".png";
        const QString crop = QStringLiteral("%1x%2+%3+%4")
                                 .arg(area.width())
                                 .arg(area.height())
                                 .arg(area.x())
                                 .arg(area.y());
        EXPECT_TRUE(run("import", {"-window", "root", "-crop", crop, "+repage", file}));
        return file;
    }
};

TEST_F(MediaViewOnScreen, PictureOfThePage) {
    // The slots' rows are drawn, not only made.
    QTest::qWait(0);
    const QString file = screenshot("media-page");
    QImage picture(file);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), view_->size());
    // Something besides the background: rows, captions and the file list.
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); y += 7)
        for (int x = 0; x < picture.width(); x += 7)
            colours.insert(picture.pixel(x, y));
    EXPECT_GT(colours.size(), 10);
}

} // namespace
} // namespace tessarine::test
