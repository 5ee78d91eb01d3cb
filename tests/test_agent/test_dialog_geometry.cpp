// Every kind of dialog the program shows, on a real X server (run under Xvfb bare and framed by a
// window manager): a click of the X server's pointer at the centre of the rectangle the resolver
// gives for a dialog's button lands on that button, as a test script's click does. Off a display
// server there is nowhere to click: the tests are skipped there.
#include "common/shell/qmlmanager.h"
#include "common/testagent/locatorresolverimpl.h"
#include "common/widgets/confirmationdialog.h"
#include "common/widgets/errordialog.h"
#include "common/widgets/pushbutton.h"
#include "common/widgets/qmldialogwrapper.h"

#include "support/patience.h"
#include "support/peer_process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtQml/QQmlComponent>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtQuickWidgets/QQuickWidget>
#include <QtTest/QTest>
#include <QtWidgets/QDialog>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <functional>
#include <string>

namespace tessarine::test {
namespace {

#define REQUIRE_X_SERVER()                                                                         \
    do {                                                                                           \
        if (QGuiApplication::platformName() != QLatin1String("xcb"))                               \
            GTEST_SKIP() << "clicks with the X server's pointer (the Xvfb runs)";                  \
    } while (false)

bool waitFor(const std::function<bool()>& done) {
    return QTest::qWaitFor(done, testing::patienceMs(10000));
}

// A click of the X server's pointer at the centre of the element's rectangle, which the
// resolver gives in the X server's own (device) pixels.
void clickAt(QObject* element) {
    LocatorResolverImpl resolver;
    QRectF rect;
    ASSERT_TRUE(resolver.getGlobalRect(element, rect)) << "no rectangle";
    ASSERT_GT(rect.width(), 0);
    testing::PeerProcess xdotool({"xdotool", "mousemove", std::to_string(int(rect.center().x())),
                                  std::to_string(int(rect.center().y())), "click", "1"});
    xdotool.readAll();
    ASSERT_EQ(xdotool.wait(), 0);
}

class DialogGeometry : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_X_SERVER();
        window_.setGeometry(120, 90, 900, 600);
        window_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }

    QMainWindow window_;
    testing::TempDir folder_;
};

// The widget dialogs: one without a parent shown at once (the modeline dialog's import error,
// closed by its CLOSE button), one of the window opened window-modal (the show manager's
// confirmations) and a plain Qt dialog (the developer tools').
TEST_F(DialogGeometry, AClickAtAWidgetDialogsButtonLandsOnIt) {
    // A window manager may place a new window in a way the program is not told of, now and
    // then (a race at the window's mapping): the reported import error is shown again and
    // again, and each time its CLOSE is clicked where the resolver says it is.
    for (int time = 0; time < 30; ++time) {
        SCOPED_TRACE(time);
        QPointer<ErrorDialog> error = new ErrorDialog(nullptr);
        error->setObjectName(QStringLiteral("modeline-error-dialog"));
        error->setTitle(QStringLiteral("Error importing EDID file"));
        error->setErrorText(QStringLiteral("Cannot interpret file content."));
        error->setConfirmButtonText(QStringLiteral("CLOSE"));
        error->setModal(true);
        error->setAttribute(Qt::WA_DeleteOnClose);
        error->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(error));
        ASSERT_NO_FATAL_FAILURE(clickAt(error->acceptButton()));
        const bool closed = waitFor([&] { return error.isNull(); });
        EXPECT_TRUE(closed) << "CLOSE did not close it";
        if (!closed)
            delete error;
    }

    ConfirmationDialog confirmation(&window_);
    confirmation.setTitle(QStringLiteral("Clear show"));
    confirmation.setText(QStringLiteral("Clear the show?"));
    bool confirmed = false;
    QObject::connect(&confirmation, &ConfirmationDialog::confirmed, [&] { confirmed = true; });
    confirmation.open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&confirmation));
    ASSERT_NO_FATAL_FAILURE(clickAt(confirmation.acceptButton()));
    EXPECT_TRUE(waitFor([&] { return confirmed; })) << "the confirmation was not clicked";

    QDialog plain;
    auto* layout = new QVBoxLayout(&plain);
    auto* button = new QPushButton(QStringLiteral("Cancel transfer"));
    layout->addWidget(button);
    bool clicked = false;
    QObject::connect(button, &QPushButton::clicked, [&] { clicked = true; });
    plain.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plain));
    ASSERT_NO_FATAL_FAILURE(clickAt(button));
    EXPECT_TRUE(waitFor([&] { return clicked; })) << "the plain dialog's button was not clicked";
}

// A popup menu, a window of its own: its entry.
TEST_F(DialogGeometry, AClickAtAPopupMenusEntryLandsOnIt) {
    QMenu menu(&window_);
    menu.addAction(QStringLiteral("Rename"));
    QAction* remove = menu.addAction(QStringLiteral("Remove"));
    bool triggered = false;
    QObject::connect(remove, &QAction::triggered, [&] { triggered = true; });
    menu.popup(window_.mapToGlobal(QPoint(200, 150)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    ASSERT_NO_FATAL_FAILURE(clickAt(remove));
    EXPECT_TRUE(waitFor([&] { return triggered; })) << "the entry was not clicked";
}

// The QML dialogs: the widget code's wrapper of a QML dialog (the connect and network dialogs),
// which a script finds by the wrapper's class name, and a dialog window that QML code opens
// through a loader (the timecode panel's information). Each is a window filled by a mouse area.
TEST_F(DialogGeometry, AClickAtAQmlDialogLandsOnIt) {
    QMLManager::instance()->initialize();
    const QString path = QString::fromStdString(folder_.file("StatusDialog.qml"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(
            "import QtQuick\nimport QtQuick.Window\n"
            "Window { id: dialog; width: 320; height: 200; title: \"Network configuration\"\n"
            "  flags: Qt.Dialog | Qt.FramelessWindowHint\n"
            "  property int clicks: 0\n"
            "  MouseArea { anchors.fill: parent; onClicked: dialog.clicks++ } }\n");
    }
    QmlDialogWrapper wrapper(QUrl::fromLocalFile(path), &window_);
    wrapper.show();
    auto* shown = qobject_cast<QQuickWindow*>(wrapper.activeDialog());
    ASSERT_TRUE(shown) << "the dialog was not made";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(shown));
    ASSERT_NO_FATAL_FAILURE(clickAt(&wrapper));
    EXPECT_TRUE(waitFor([&] { return shown->property("clicks").toInt() == 1; }))
        << "the wrapper's dialog was not clicked";
    shown->close();

    QQuickWidget panel(&window_);
    panel.setResizeMode(QQuickWidget::SizeRootObjectToView);
    panel.setGeometry(10, 10, 400, 300);
    QQmlComponent component(panel.engine());
    component.setData("import QtQuick\nimport QtQuick.Window\n"
                      "Rectangle { property alias info: loader\n"
                      "  Loader { id: loader; active: false\n"
                      "    sourceComponent: Window { id: info; width: 300; height: 180\n"
                      "      title: \"Info\"; flags: Qt.Dialog | Qt.FramelessWindowHint\n"
                      "      property int clicks: 0\n"
                      "      MouseArea { objectName: \"area\"; anchors.fill: parent\n"
                      "        onClicked: info.clicks++ } } } }\n",
                      QUrl(QStringLiteral("qrc:/dialog-test/Panel.qml")));
    QObject* root = component.create();
    ASSERT_TRUE(root) << component.errorString().toStdString();
    panel.setContent(component.url(), &component, root);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    QObject* loader = root->property("info").value<QObject*>();
    ASSERT_TRUE(loader);
    loader->setProperty("active", true);
    auto* info = loader->property("item").value<QQuickWindow*>();
    ASSERT_TRUE(info);
    info->setPosition(window_.mapToGlobal(QPoint(300, 200)));
    info->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(info));
    auto* area = info->findChild<QQuickItem*>(QStringLiteral("area"));
    ASSERT_TRUE(area);
    ASSERT_NO_FATAL_FAILURE(clickAt(area));
    EXPECT_TRUE(waitFor([&] { return info->property("clicks").toInt() == 1; }))
        << "the panel's dialog was not clicked";
    info->close();
}

} // namespace
} // namespace tessarine::test
