// The one QML engine: what initialize() sets up (style, registrations, root-context objects,
// image providers, the overlay flag), read from QML as the views read it.
#include "qml_test_support.h"

#include "common/media/fontproperty.h"
#include "common/notifications/notificationmanagerimpl.h"
#include "common/shell/uimessagefactory.h"

#include <QtQml/QQmlEngine>
#include <QtQuickWidgets/QQuickWidget>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

namespace tessarine {
namespace {

// Runs initialize() a second time on the process-wide manager and compares pointers taken before
// the call. The engine and its fontSizes object must stay the same ones, because views and
// bindings that already use them would be cut off from a replacement.
TEST(QmlManager, SecondInitializeKeepsTheEngineAndItsObjects) {
    QMLManager* manager = QMLManager::instance();
    QQmlEngine* engine = manager->engine();
    ASSERT_TRUE(engine);
    QObject* fontSizes =
        engine->rootContext()->contextProperty(QStringLiteral("fontSizes")).value<QObject*>();
    // The capture starts after the engine has been fetched, so the message checked below can only
    // come from the second initialize() and not from the first setup.
    test::QtMessageCapture capture;
    manager->initialize();
    EXPECT_EQ(manager->engine(), engine);
    EXPECT_EQ(engine->rootContext()->contextProperty(QStringLiteral("fontSizes")).value<QObject*>(),
              fontSizes);
    EXPECT_TRUE(capture.contains(QStringLiteral("Initializing QML manager...")));
    // The engine is also read by property name through the meta-object, which must give the same
    // pointer as the C++ getter.
    EXPECT_EQ(manager->property("engine").value<QQmlEngine*>(), engine);
}

// A manager of the test's own, beside the process-wide one.
class LocalQmlManager : public QMLManager {};

// Walks one manager through its whole life: no engine after construction, one after initialize(),
// none again after deinitialize(). The extra deinitialize() calls at both ends meet a null engine
// and must leave it null.
TEST(QmlManager, DeinitializeBeforeOrAfterItsEngineDoesNothing) {
    LocalQmlManager manager;
    EXPECT_FALSE(manager.engine());
    manager.deinitialize();
    EXPECT_FALSE(manager.isOverlayVisible());
    manager.initialize();
    ASSERT_TRUE(manager.engine());
    // A distinct engine matters here: the test destroys it, while the process-wide one has to
    // survive for the tests that go through test::engine().
    EXPECT_NE(manager.engine(), QMLManager::instance()->engine());
    // The spy has to be attached while the engine still exists. A count of 1 straight after
    // deinitialize() shows that the engine is gone by the time the call returns, not at some later
    // turn of the event loop.
    QSignalSpy destroyed(manager.engine(), &QObject::destroyed);
    manager.deinitialize();
    EXPECT_EQ(destroyed.count(), 1);
    EXPECT_FALSE(manager.engine());
    manager.deinitialize();
    EXPECT_FALSE(manager.engine());
}

// Qt Quick Controls reads these variables when it picks its style, so they must be in the
// environment before the first control is loaded. The test checks the variables first and then
// their effect on a real Button.
TEST(QmlManager, SetsTheControlsStyleBeforeAnyControl) {
    EXPECT_EQ(qgetenv("QT_QUICK_CONTROLS_STYLE"), "Material");
    EXPECT_EQ(qgetenv("QT_QUICK_CONTROLS_MATERIAL_THEME"), "Dark");
    // Nothing in this scene sets a theme, so the value that the attached Material object reports
    // is the default taken from the environment.
    auto object = test::createQml("import QtQuick\nimport QtQuick.Controls.Material\n"
                                  "Button { property int theme: Material.theme }\n");
    ASSERT_TRUE(object);
    EXPECT_EQ(object->property("theme").toInt(), 1); // Material.Dark
}

// Every root-context property that exists, as QML reads it.
TEST(QmlManager, RootContextPropertiesReadFromQml) {
    // Each binding copies one context property into a typed property of the object, which C++ then
    // compares with the singleton or value it should come from.
    auto object = test::createQml("import QtQuick\n"
                                  "QtObject {\n"
                                  "  property QtObject notifications: notificationManager\n"
                                  "  property QtObject theSession: session\n"
                                  "  property real multiplier: fontSizes.fontMultiplier\n"
                                  "  property color white: colorHelper.color(1)\n"
                                  "  property QtObject messages: uimessages\n"
                                  "  property string home: homeLocationsPath\n"
                                  "  property bool overlay: isOverlayVisible\n"
                                  "}\n");
    ASSERT_TRUE(object);
    EXPECT_EQ(object->property("notifications").value<QObject*>(),
              NotificationManagerImpl::instance());
    EXPECT_EQ(object->property("theSession").value<QObject*>(), Session::instance());
    // 1.0 is the multiplier of the Medium text size, so this holds only while the session is at
    // Medium. That is why the tests that change the size put it back.
    EXPECT_DOUBLE_EQ(object->property("multiplier").toDouble(), 1.0);
    // The argument is a colour code: 1 is also the value of Tessarine.White in the registration
    // test below.
    EXPECT_EQ(object->property("white").value<QColor>(), QColor(Qt::white));
    // With no instance to compare against, the check is on the type: the cast gives null for a
    // missing object as well as for one of another class.
    EXPECT_TRUE(qobject_cast<UIMessageFactory*>(object->property("messages").value<QObject*>()));
    EXPECT_EQ(object->property("home").toString(), QStringLiteral("Drives"));
    EXPECT_FALSE(object->property("overlay").toBool());
}

// Changes the text size in the session and checks that the object QML reads as fontSizes follows,
// with one change signal for each real change of the multiplier.
TEST(QmlManager, FontSizesFollowTheTextSize) {
    auto* fontSizes = qobject_cast<FontProperty*>(test::engine()
                                                      ->rootContext()
                                                      ->contextProperty(QStringLiteral("fontSizes"))
                                                      .value<QObject*>());
    ASSERT_TRUE(fontSizes);
    QSignalSpy changed(fontSizes, &FontProperty::fontMultiplierChanged);
    // Medium stands last on purpose. Starting from Medium, the rows go 1.0, 0.75, 1.5, 2.0, 1.0,
    // so each of the four is a change and the spy ends at 4. With Medium first, its row would
    // change nothing.
    const struct {
        FontSize size;
        double multiplier;
    } rows[] = {{Small, 0.75}, {Large, 1.5}, {Huge, 2.0}, {Medium, 1.0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.size);
        test::TextSizeScope::set(row.size);
        EXPECT_DOUBLE_EQ(fontSizes->fontMultiplier(), row.multiplier);
    }
    EXPECT_EQ(changed.count(), 4);
    // A value outside the four sizes leaves it as it is.
    Session::instance()->configuration()->setValue(TEXT_SIZE, 7);
    EXPECT_DOUBLE_EQ(fontSizes->fontMultiplier(), 1.0);
    // The multiplier did not move, so no signal may follow and the count stays at the loop's 4.
    EXPECT_EQ(changed.count(), 4);
    // The session is shared by the whole process and still holds 7 at this point; without this
    // write, later tests would start from that value.
    test::TextSizeScope::set(Medium);
}

// The registrations that exist, each as QML uses it: enumeration values through their names,
// creatable types made, uncreatable ones refused with their reason.
TEST(QmlManager, RegisteredTypesAsQmlUsesThem) {
    // All types sit in one document, so a creatable type that is not registered makes the whole
    // object fail, and the test stops at the assertion after it.
    auto object = test::createQml(
        "import QtQuick\nimport Vey\nimport Vey.Utils\nimport Vey.Models 1.0\n"
        "QtObject {\n"
        "  property int white: Tessarine.White\n"
        "  property int orange: Tessarine.OrangeColorGroup\n"
        "  property int connected: ConnectionStatus.Connected\n"
        "  property int lost: DisconnectReason.ConnectionLost\n"
        "  property var internalStorage: StorageDeviceType.Internal\n"
        "  property var usbStorage: StorageDeviceType.Usb\n"
        "  property int timecodeError: TimecodeSource.Error\n"
        "  property var cueValues: [TimecodeCue.Normal, TimecodeCue.InvalidStatus,\n"
        "    TimecodeCue.None, TimecodeCue.Play, TimecodeCue.Stop,\n"
        "    TimecodeCue.Crossfade, TimecodeCue.DipToColor, TimecodeCue.DirectCut,\n"
        "    TimecodeCue.UnknownTriggeredState, TimecodeCue.Waiting,\n"
        "    TimecodeCue.Triggered]\n"
        "  property int info: Notification.InfoMessage\n"
        "  property QtObject helper: ColorHelper {}\n"
        "  property QtObject notifications: NotificationModel {}\n"
        "  property QtObject all: AllNotificationModel {}\n"
        "  property QtObject pending: PendingNotificationModel {}\n"
        "  property QtObject status: NotificationStatusModel {}\n"
        "  property int isDirectory: FilesModel.IsDirectoryRole\n"
        "  property int pathRole: PathModel.PathRole\n"
        "  property QtObject progression: FileSystemProgression {}\n"
        "  property QtObject operations: FileSystemOperationsModel {}\n"
        "  property QtObject operationLists: FileSystemOperationsWrapper {}\n"
        "}\n");
    ASSERT_TRUE(object);
    EXPECT_EQ(object->property("white").toInt(), 1);
    EXPECT_EQ(object->property("orange").toInt(), 4);
    EXPECT_EQ(object->property("connected").toInt(), 2);
    EXPECT_EQ(object->property("lost").toInt(), 2);
    // The two storage values are held in var properties. A missing name would leave undefined
    // there, which differs from 0, whereas an int property would fall back to 0 and look like
    // Internal.
    EXPECT_EQ(object->property("internalStorage"), QVariant(0));
    EXPECT_EQ(object->property("usbStorage"), QVariant(1));
    EXPECT_EQ(object->property("timecodeError").toInt(), 3);
    // The numbers of the library's enumerations, which the cue objects pass through.
    EXPECT_EQ(object->property("cueValues").toList(),
              QVariantList({0, 1, 0, 1, 2, 0, 1, 2, 0, 1, 2}));
    EXPECT_EQ(object->property("info").toInt(), 0);
    // Custom model roles start above Qt::UserRole, which is 256: this one is UserRole + 3 and the
    // path role below is UserRole + 1.
    EXPECT_EQ(object->property("isDirectory").toInt(), 259);
    EXPECT_EQ(object->property("pathRole").toInt(), 257);
    for (const char* name : {"helper", "notifications", "all", "pending", "status", "progression",
                             "operations", "operationLists"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(object->property(name).value<QObject*>());
    }
}

// Tries to create each type inside an Item and looks for the registered reason in the resulting
// errors. Naming such a type for its enumerations stays possible, as the test above does with
// several of them.
TEST(QmlManager, UncreatableTypesAreRefusedWithTheirReason) {
    const struct {
        const char* imports;
        const char* type;
        const char* reason;
    } rows[] = {
        {"import Vey.Utils", "Tessarine", "Error: only enums"},
        {"import Vey.Utils", "Media", "Error: only enums"},
        {"import Vey.Utils", "ConnectionStatus", "Error: only enums"},
        {"import Vey.Utils", "DisconnectReason", "Error: only enums"},
        {"import Vey.Utils", "ZvWidgetDialog", "Uncreatable type"},
        {"import Vey", "NotificationManager", "Uncreatable type"},
        {"import Vey.Models", "FileSystem", "Uncreatable type"},
        {"import Vey.Models", "FilesModel", "Uncreatable type"},
        {"import Vey.Models", "PathModel", "Uncreatable type"},
        {"import Vey.Models", "FileSystemOperations", "Uncreatable type"},
        {"import Vey.Models", "StorageDeviceType", "Uncreatable type"},
        {"import Vey.Models", "TimecodeSource", "Not creatable as it is an enum type"},
        {"import Vey.Models", "TimecodeCue", "Not creatable as it is an enum type"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        // The first row, for example, builds a document that imports QtQuick and Vey.Utils and
        // contains Item { Tessarine {} }. The reason is searched for inside the text, since QML
        // errors also carry a location.
        const QString errors = test::creationErrors(QByteArray("import QtQuick\n") + row.imports +
                                                    "\nItem { " + row.type + " {} }\n");
        EXPECT_TRUE(errors.contains(QLatin1String(row.reason))) << errors.toStdString();
    }
    // A notification has no default constructor: QML names it but cannot make one.
    EXPECT_FALSE(
        test::creationErrors("import QtQuick\nimport Vey\nItem { Notification {} }\n").isEmpty());
}

// The overlay flag dims every QML surface and takes its input until it is cleared.
TEST(QmlManager, OverlayDimsEveryQmlSurfaceAndSwallowsInput) {
    QMLManager* manager = QMLManager::instance();
    const QByteArray scene = "import QtQuick\nimport ZvCommon\n"
                             "ZvQMLWidget {\n"
                             "  width: 120; height: 80\n"
                             "  property int clicks: 0\n"
                             "  MouseArea { anchors.fill: parent; onClicked: parent.clicks++ }\n"
                             "}\n";
    // Both views run on the same engine, and the flag is set only once on the manager, so the
    // second view shows that the effect is not tied to a single surface.
    QQuickWidget first(test::engine(), nullptr);
    QQuickWidget second(test::engine(), nullptr);
    for (QQuickWidget* view : {&first, &second}) {
        view->setResizeMode(QQuickWidget::SizeRootObjectToView);
        QQmlComponent component(test::engine());
        component.setData(scene, QUrl(QStringLiteral("qrc:/qmltest/overlay.qml")));
        view->setContent(QUrl(), &component, component.create());
        view->resize(120, 80);
        view->show();
        // The clicks and the framebuffer grab further down need a window that is really on screen.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    }
    QSignalSpy changed(manager, &QMLManager::isOverlayVisibleChanged);
    // The scene declares no item of this name, so a hit comes from inside ZvQMLWidget. The result
    // is null when there is none, hence the assertion before its first use.
    auto overlayOf = [](QQuickWidget& view) {
        return view.rootObject()->findChild<QQuickItem*>(QStringLiteral("overlay"));
    };
    ASSERT_TRUE(overlayOf(first));
    EXPECT_FALSE(overlayOf(first)->isVisible());

    manager->setIsOverlayVisible(true);
    EXPECT_TRUE(manager->isOverlayVisible());
    EXPECT_EQ(changed.count(), 1);
    for (QQuickWidget* view : {&first, &second}) {
        EXPECT_TRUE(overlayOf(*view)->isVisible());
        // (60, 40) is the middle of the 120 by 80 view and lies on the MouseArea that fills it, so
        // a count of 0 means the click never reached the area.
        QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(60, 40));
        EXPECT_EQ(view->rootObject()->property("clicks").toInt(), 0);
        // The dimmed picture: the background under the overlay colour.
        const QImage picture = view->grabFramebuffer();
        // The expected pixel is computed by laying the overlay colour over the background colour;
        // the last argument allows a small difference from what was really drawn.
        EXPECT_TRUE(test::near(
            picture.pixelColor(60, 40),
            test::over(test::palette(colors::Overlay), test::palette(colors::Slate_grey_900)), 3))
            << picture.pixelColor(60, 40).name().toStdString();
    }

    // Clearing the flag gives the second change signal and lets the same click through. That click
    // also proves that the scene does react, so the zeros above were the overlay's work. The
    // shared manager is left with the flag off for other tests.
    manager->setIsOverlayVisible(false);
    EXPECT_FALSE(manager->isOverlayVisible());
    EXPECT_EQ(changed.count(), 2);
    QTest::mouseClick(&first, Qt::LeftButton, {}, QPoint(60, 40));
    EXPECT_EQ(first.rootObject()->property("clicks").toInt(), 1);
    EXPECT_FALSE(overlayOf(second)->isVisible());
}

} // namespace
} // namespace tessarine
