// The end of the server link closes the open dialogs, widget and QML alike, but the connect
// dialog; the overlay of the main window and of the QML views shows only while connecting.
#include "session/session_fixture.h"

#include "common/session/disconnecthandler.h"
#include "common/shell/mainwindow.h"
#include "common/shell/qmlmanager.h"
#include "common/widgets/confirmationdialog.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickWindow>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <functional>

namespace tessarine::test {
namespace {

// The tests here drive a real link through the fixture's provider and watch what its changes of
// state do to dialogs, overlays and the log. The handler under test is built after the base set-up
// and destroyed before the base tear-down. Each test connects first, then waits on recorded
// events, signals or the status before it looks at the windows. The list returned here is static
// so that a message handler without captures can fill it, and the log test clears it before use.
std::vector<std::string>& capturedLines() {
    static std::vector<std::string> lines;
    return lines;
}

// A visible QML window whose type is named after the file name.
std::unique_ptr<QQuickWindow> qmlWindow(QQmlEngine& engine, const QString& fileName) {
    QQmlComponent component(&engine);
    // The type name comes from the last part of the URL, while the QML text is passed in directly:
    // "qrc:/handlertest/ConnectDialog.qml" gives a class name that starts with "ConnectDialog".
    component.setData("import QtQuick\nWindow { width: 60; height: 40; visible: true }",
                      QUrl(QStringLiteral("qrc:/handlertest/") + fileName));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
    EXPECT_TRUE(window) << component.errorString().toStdString();
    return window;
}

class DisconnectHandlerTest : public SessionLinkTest {
protected:
    void SetUp() override {
        SessionLinkTest::SetUp();
        // A skip or fatal failure in the base set-up returns from that function alone, so it is
        // asked for here. The handler then stays null, which reset() in the tear-down accepts.
        if (IsSkipped() || HasFatalFailure())
            return;
        handler = std::make_unique<DisconnectHandler>(provider, nullptr);
    }
    void TearDown() override {
        handler.reset();
        SessionLinkTest::TearDown();
    }
    std::unique_ptr<DisconnectHandler> handler;
};

TEST_F(DisconnectHandlerTest, TheLinksEndClosesEveryDialogButTheConnectDialog) {
    struct Case {
        const char* name;
        std::function<void()> end;
    };
    // The stopped server comes last, so no later pass has to connect to it again.
    const std::vector<Case> cases = {
        {"closed by the operator",
         [this] {
             provider->disconnectServer();
         }},
        {"lost",
         [this] {
             stopServer();
         }},
    };
    QQmlEngine engine;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(connectAndLoad());
        ConfirmationDialog modal;
        modal.show();
        QDialog hidden;
        // Declared after its parent, so it is destroyed first and leaves the parent's list of
        // children. In the other order the parent would delete an object on the stack.
        QDialog child(&modal);
        child.show();
        auto connectDialog = qmlWindow(engine, QStringLiteral("ConnectDialog.qml"));
        auto cueDialog = qmlWindow(engine, QStringLiteral("CueActionDialog.qml"));
        ASSERT_TRUE(connectDialog && cueDialog);
        ASSERT_TRUE(
            QByteArray(connectDialog->metaObject()->className()).startsWith("ConnectDialog"));
        ASSERT_TRUE(modal.isVisible() && child.isVisible() && cueDialog->isVisible());
        // One rejection, not just a hidden window: whoever waits for the dialog's result gets a
        // single "no".
        QSignalSpy rejected(&modal, &QDialog::rejected);

        // The events pile up over the passes, so the wait is for one more than before. With one
        // already recorded, it ends at the second.
        const size_t ends = events->only("disconnected").size();
        c.end();
        ASSERT_TRUE(waitFor([&] { return events->only("disconnected").size() > ends; }));
        EXPECT_FALSE(modal.isVisible());
        EXPECT_EQ(rejected.size(), 1);
        EXPECT_FALSE(child.isVisible());
        EXPECT_FALSE(hidden.isVisible());
        EXPECT_FALSE(cueDialog->isVisible());
        EXPECT_TRUE(connectDialog->isVisible());
    }
}

TEST_F(DisconnectHandlerTest, TheOverlayShowsOnlyWhileConnecting) {
    // The program's main window, whose widgets (drawer, notification popups) need the engine.
    QMLManager::instance()->initialize();
    auto owned = std::make_unique<MainWindow>();
    MainWindow& window = *owned;
    window.show();
    std::vector<bool> history;
    QObject::connect(&window, &MainWindow::isOverlayVisibleChanged, &window,
                     [&] { history.push_back(window.isOverlayVisible()); });
    std::vector<bool> qmlHistory;
    // The window is the context object, so the singleton's signal stops reaching this local list
    // once the window is destroyed.
    QObject::connect(QMLManager::instance(), &QMLManager::isOverlayVisibleChanged, &window,
                     [&] { qmlHistory.push_back(QMLManager::instance()->isOverlayVisible()); });

    ASSERT_NO_FATAL_FAILURE(connectAndLoad());
    // Comparing the whole list also rules out flicker: a second show or hide would add entries.
    EXPECT_EQ(history, (std::vector<bool>{true, false}));
    EXPECT_EQ(qmlHistory, (std::vector<bool>{true, false}));
    EXPECT_FALSE(QMLManager::instance()->isOverlayVisible());

    provider->disconnectServer();
    ASSERT_TRUE(waitFor([&] { return !session->isConnected(); }));
    EXPECT_FALSE(window.isOverlayVisible());
    EXPECT_FALSE(history.back());

    // A host that never answers: the overlay stays while the link is being made. The attempt
    // fails at the link's connect limit, which a loaded machine can spend between two looks:
    // the overlays are read as the attempt is announced.
    SilentHost silent;
    ASSERT_TRUE(silent.ready());
    history.clear();
    std::vector<bool> whileConnecting;
    // Slots run in the order they were connected, so those the handler connected when it was built
    // come before this reading.
    const QMetaObject::Connection reading =
        QObject::connect(provider, &ConnectionProvider::serverConnecting, &window, [&] {
            whileConnecting = {window.isOverlayVisible(),
                               QMLManager::instance()->isOverlayVisible()};
        });
    provider->connectServer({kSilentHost});
    ASSERT_TRUE(waitFor([&] { return !whileConnecting.empty(); }));
    // Another announcement would overwrite the reading, so it is cut off before the comparison.
    QObject::disconnect(reading);
    EXPECT_EQ(whileConnecting, (std::vector<bool>{true, true}));
    ASSERT_FALSE(history.empty());
    EXPECT_TRUE(history.front()) << "shown as the attempt began";
    provider->disconnectServer();
    // The session never connected to this host, so waiting for it to be disconnected would end at
    // once. The provider's status is what still has to change.
    ASSERT_TRUE(waitFor([&] {
        return provider->connectionStatus() == ConnectionProvider::ConnectionStatus::Disconnected;
    }));
    EXPECT_FALSE(window.isOverlayVisible());
    EXPECT_FALSE(QMLManager::instance()->isOverlayVisible());
    // The window goes before the engine that its widgets need.
    owned.reset();
    QMLManager::instance()->deinitialize();
}

TEST_F(DisconnectHandlerTest, WithNeitherWindowNorEngineOnlyTheLogTells) {
    // No main window and no QML engine: nothing to dim, and nothing complains.
    QMLManager::instance()->deinitialize();
    std::vector<std::string> lines;
    QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            capturedLines().push_back(text.toStdString());
        });
    capturedLines().clear();
    ASSERT_NO_FATAL_FAILURE(connectAndLoad());
    qInstallMessageHandler(previous);
    lines = capturedLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "Connection status is now Connected -> Overlay is hidden"),
              lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "Connection status is now Connecting -> Overlay is visible"),
              lines.end());
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "No QML engine for the overlay"), lines.end());
}

} // namespace
} // namespace tessarine::test
