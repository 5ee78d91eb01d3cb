// The MEDIA page on a real X display (run under Xvfb on the xcb platform): a picture of the
// page's region taken with import, with the server files beside the demo collection, and the
// operator's drags made by xdotool through the X server, checked in the server's library.
#include "media_view_fixture.h"

#include "common/media/guimediaslot.h"
#include "support/patience.h"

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
    return process.waitForFinished(tessarine::testing::patienceMs(20000)) &&
           process.exitCode() == 0;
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
    // Press, moves of 6 pixels each through the X server, release.
    void xdragFromTo(QQuickItem* from, QQuickItem* to) {
        ASSERT_TRUE(from && to);
        const QPoint start = quick()->mapToGlobal(centreOf(from));
        const QPoint end = quick()->mapToGlobal(centreOf(to));
        ASSERT_TRUE(run("xdotool", {"mousemove", QString::number(start.x()),
                                    QString::number(start.y()), "mousedown", "1"}));
        QTest::qWait(50);
        const int steps = std::max(5, static_cast<int>(QLineF(start, end).length() / 6));
        for (int step = 1; step <= steps; ++step) {
            const QPoint at = start + (end - start) * step / steps;
            ASSERT_TRUE(
                run("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y())}));
            QTest::qWait(5);
        }
        ASSERT_TRUE(run("xdotool", {"mouseup", "1"}));
    }
    static QString serverSlot(int collection, int slot) {
        const auto found = library()->slot(SlotIdentifier{collection, slot});
        return found ? found->getName() + QLatin1Char('|') + found->getUrl().toString() : QString();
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

// A slot dragged onto an empty slot moves there; a server file dragged onto another empty slot
// becomes its media (no question: both targets are empty).
TEST_F(MediaViewOnScreen, RealDragsOfASlotAndAServerFileWriteTheServersLibrary) {
    const QString countdown = serverSlot(1, 1);
    ASSERT_FALSE(countdown.isEmpty());
    xdragFromTo(slotRow(1), slotRow(6));
    ASSERT_TRUE(waitFor([&] { return serverSlot(1, 6) == countdown; }))
        << "slot 6: " << serverSlot(1, 6).toStdString();
    EXPECT_TRUE(waitFor([&] { return serverSlot(1, 1).startsWith(QLatin1Char('|')) ||
                                     serverSlot(1, 1).isEmpty(); }))
        << "slot 1: " << serverSlot(1, 1).toStdString();

    QQuickItem* file = nullptr;
    ASSERT_TRUE(waitFor([&] { return (file = fileRow("tone.wav")) != nullptr; }));
    xdragFromTo(file, slotRow(8));
    ASSERT_TRUE(waitFor([&] { return serverSlot(1, 8).endsWith(QStringLiteral("tone.wav")); }))
        << "slot 8: " << serverSlot(1, 8).toStdString();
    EXPECT_FALSE(dialog("tessarine::ConfirmationDialog"));
}

} // namespace
} // namespace tessarine::test
