// The inspector's outline as the display shows it (under Xvfb): the pointer is moved onto a
// button by xdotool through the X server, the inspector follows it on its own, and the button's
// edge turns green on the overlay. The pictures are saved for people to look at.
#include "dev_menu_fixture.h"

#include "shell/window_picture.h"

#include "common/testagent/locatorresolverimpl.h"
#include "support/patience.h"

#include <QtCore/QProcess>

namespace tessarine::test {
namespace {

class InspectorPicture : public DevToolsTest {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display (the Xvfb run)";
        DevToolsTest::SetUp();
    }

    static void movePointer(QPoint global) {
        QProcess process;
        process.start(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QString::number(global.x()),
                       QString::number(global.y())});
        ASSERT_TRUE(process.waitForStarted(tessarine::testing::patienceMs(5000))) << "no xdotool";
        ASSERT_TRUE(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; },
                                    tessarine::testing::patienceMs(10000)));
        ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    }
};

TEST_F(InspectorPicture, TheButtonUnderThePointerIsOutlinedInGreen) {
    auto* button = window->findChild<QWidget*>(QStringLiteral("mainNavigationBar-mainmenu-button"));
    ASSERT_TRUE(button);
    // The middle of the button's top edge, in the window's picture.
    const QPoint topEdge = button->mapTo(window.get(), QPoint(button->width() / 2, 0));
    const QImage before = pictureOf(*window);
    savePicture(before, QStringLiteral(DEV_MENU_SCREENSHOT_DIR),
                QStringLiteral("before-inspector"));

    InspectorWidget* inspector = openInspector();
    ASSERT_TRUE(inspector);
    // Out of the main window's way.
    inspector->move(0, 950);
    ASSERT_NO_FATAL_FAILURE(movePointer(centreOf(button)));
    const QString expected = LocatorResolverImpl().getLocator(button);
    ASSERT_TRUE(QTest::qWaitFor([&] { return inspector->locatorPath() == expected; },
                                tessarine::testing::patienceMs(10000)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return inspector->overlay()->size() == window->size(); },
                                tessarine::testing::patienceMs(10000)))
        << "the overlay has painted";

    QImage outlined;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            outlined = pictureOf(*window);
            const QColor edge = outlined.pixelColor(topEdge);
            return edge.green() >= 200 && edge.green() > edge.red() + 60;
        },
        tessarine::testing::patienceMs(10000)))
        << "the top edge is " << qPrintable(outlined.pixelColor(topEdge).name()) << ", it was "
        << qPrintable(before.pixelColor(topEdge).name());
    savePicture(outlined, QStringLiteral(DEV_MENU_SCREENSHOT_DIR),
                QStringLiteral("inspector-outline"));
    EXPECT_LT(before.pixelColor(topEdge).green(), 200) << "it was not green before";

    // The popup stands beside the pointer, under and right of it.
    QWidget* popup = inspector->overlay()->popup();
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->mapToGlobal(QPoint(0, 0)), centreOf(button) + QPoint(10, 10));
}

} // namespace
} // namespace tessarine::test
