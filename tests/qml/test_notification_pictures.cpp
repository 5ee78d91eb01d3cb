// Pictures of the notification views at text-size multipliers 1 and 2: the status bar's pills
// and the pending popup in a QQuickWidget on the shared engine, and the list dialog. The same
// test runs under the software scene graph and under OpenGL (Xvfb with Mesa), where the
// popup's shadow draws.
#include "qml_test_support.h"

#include "common/notifications/notificationdialogwrapper.h"
#include "common/notifications/notificationmanagerimpl.h"
#include "support/patience.h"

#include <QtQuickWidgets/QQuickWidget>

#include <functional>

namespace tessarine {
namespace {

using Type = Notification::MessageType;

// The root has no size of its own; it takes the widget's. The offsets do not grow with the text
// size: at multiplier 2 the 36 pixel pills end at 10 + 36 = 46, still above the popups at 60.
const QByteArray kViews = R"(
import QtQuick
import ZvCommon
import Vey.Utils
Rectangle {
    color: colorHelper.color(Tessarine.Slate_grey_700)
    ZvNotificationStatusBar { objectName: 'bar'; x: 10; y: 10 }
    ZvNotificationPopups { objectName: 'popups'; x: 10; y: 60 }
}
)";

class QmlNotificationPicture : public ::testing::TestWithParam<FontSize> {
protected:
    // The manager is shared by the whole process, so a notification left by an earlier test would
    // add to the pills and could take the popup's place.
    void SetUp() override { NotificationManagerImpl::instance()->clear(); }
    void TearDown() override { NotificationManagerImpl::instance()->clear(); }
    // Each combination of scene graph and size gets its own file name, for instance
    // notifications-popup-software-x2.
    QString name(const char* what) const {
        return QStringLiteral("notifications-%1-%2-x%3")
            .arg(QLatin1String(what),
                 test::softwareSceneGraph() ? QStringLiteral("software") : QStringLiteral("opengl"))
            .arg(GetParam() == Huge ? 2 : 1);
    }
};

// Rounds outward to whole units. Callers use the result as picture pixels, which presumes a device
// pixel ratio of 1.
QRect region(QQuickItem* item) {
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toAlignedRect();
}

TEST_P(QmlNotificationPicture, PopupPillsAndList) {
    // Set before the views exist and held to the end, so the popup and the dialog are both drawn
    // at this size.
    test::TextSizeScope size(GetParam());
    const int m = GetParam() == Huge ? 2 : 1;
    NotificationManagerImpl* manager = NotificationManagerImpl::instance();
    // Four notifications but three types: the two errors share a pill. The plain-text one carries
    // markup that has to appear in the list as characters.
    manager->createNotification(Type::InfoMessage, "<b>Show saved</b>", "All cues were written");
    manager->createNotification(Type::WarningMessage, "<b>Disk nearly full</b>", "Ten minutes left");
    manager->createPlainTextNotification(Type::ErrorMessage, "<b>Transfer failed</b>",
                                         "Server said: <i>busy</i><img src=\"x.png\">");
    manager->createNotification(Type::ErrorMessage, "<b>Transfer failed</b>",
                                "From <code>/media/a.mov</code> to <code>/usb/a.mov</code>");

    QQuickWidget view(test::engine(), nullptr);
    view.setResizeMode(QQuickWidget::SizeRootObjectToView);
    QQmlComponent component(test::engine());
    component.setData(kViews, QUrl(QStringLiteral("qrc:/qmltest/notifications.qml")));
    QObject* root = component.create();
    ASSERT_TRUE(root) << component.errorString().toStdString();
    view.setContent(QUrl(), &component, root);
    // Leaves bare ground to the right of the popups, where the shadow check below takes its
    // reference colour.
    view.resize(760 * m, 200 * m);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    auto* bar = root->findChild<QQuickItem*>(QStringLiteral("bar"));
    auto* popups = root->findChild<QQuickItem*>(QStringLiteral("popups"));
    ASSERT_TRUE(bar && popups);
    QImage picture;
    // The popup rises in for 500 ms; the pills and the popup's red icon are there once it has.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Grabbed anew at each poll; the picture that passes is the one saved and measured
            // below. The bounds are areas, hence m * m: the dark card must show 20000 pixels at
            // multiplier 1 and 80000 at 2.
            picture = view.grabFramebuffer();
            return test::countNear(picture, region(bar), QColor("#F64747"), 10) > 20 * m * m &&
                   test::countNear(picture, region(popups), QColor("#F64747"), 30) > 40 * m * m &&
                   test::countNear(picture, region(popups), QColor("#08141B"), 4) > 20000 * m * m;
        },
        tessarine::testing::patienceMs(5000)));
    test::saveScreenshot(picture.copy(region(bar).united(region(popups)).adjusted(-5, -5, 5, 5)),
                         name("popup"));
    // Three pills (info, warning, error), each 40 by 18 at multiplier 1.
    EXPECT_EQ(bar->width(), 3 * 44 * m);
    EXPECT_EQ(bar->height(), 18 * m);
    // Red was already required by the wait; blue and orange prove the info and warning pills.
    EXPECT_GT(test::countNear(picture, region(bar), QColor("#2185D0"), 10), 20 * m * m);
    EXPECT_GT(test::countNear(picture, region(bar), QColor("#F2711C"), 10), 20 * m * m);
    // The drop shadow falls below the popup where the scene graph draws effects: darker there
    // than the ground beside it.
    if (!test::softwareSceneGraph()) {
        // Walks the visual children, because an item that a view creates need not be a QObject
        // child that findChild would reach.
        QQuickItem* popup = nullptr;
        std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            for (QQuickItem* child : item->childItems()) {
                if (child->objectName() == QLatin1String("notification-popup"))
                    popup = child;
                walk(child);
            }
        };
        walk(popups);
        ASSERT_TRUE(popup);
        const QRect card = region(popup);
        // Six pixels under the middle of the card's lower edge, within reach of a shadow that is
        // moved down.
        const QColor below = picture.pixelColor(card.center().x(), card.bottom() + 6);
        const QColor ground = picture.pixelColor(picture.width() - 2, 2);
        EXPECT_LT(below.lightness(), ground.lightness() - 3) << below.name().toStdString()
                                                             << ground.name().toStdString();
    }

    NotificationDialogWrapper wrapper;
    wrapper.show();
    auto* dialog = qobject_cast<QQuickWindow*>(wrapper.activeDialog());
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QImage list;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            list = dialog->grabWindow();
            // Two errors are listed, so the bound for red is twice the popup's 40.
            return test::countNear(list, list.rect(), QColor("#F64747"), 30) > 80 * m * m &&
                   test::countNear(list, list.rect(), QColor("#2185D0"), 30) > 20 * m * m;
        },
        tessarine::testing::patienceMs(5000)));
    // grabWindow() counts device pixels: 650 at multiplier 1 becomes 1300 at 2, times the screen's
    // ratio.
    EXPECT_EQ(list.width(), qRound(650 * m * dialog->devicePixelRatio()));
    test::saveScreenshot(list, name("list"));
    dialog->close();
}

// Everything but Huge counts as multiplier 1 in name() and in the test, so a further size needs
// both changed.
INSTANTIATE_TEST_SUITE_P(TextSizes, QmlNotificationPicture, ::testing::Values(Medium, Huge));

} // namespace
} // namespace tessarine
