// The network configuration: the stored client port as the dialog shows it, the QML dialog and
// its wrapper kept in step, the limits of its inputs, and the whole change against the loopback
// server: the listener moves to the new client port and the server's heartbeats follow the new
// server port and interval.
#include "discovery_test_support.h"
#include "framework/qt_message_capture.h"

#include "support/loopback_server_process.h"
#include "support/network_namespace.h"
#include "support/temp_dir.h"

#include "common/config/configuration.h"
#include "common/session/connectionprovider.h"
#include "common/session/session.h"
#include "common/shell/discoveryheartbeatlistener.h"
#include "common/shell/discoveryport.h"
#include "common/shell/discoveryprovider.h"
#include "common/shell/networkconfigurationdialog.h"
#include "common/shell/serverlistmodel.h"

#include <gtest/gtest.h>

#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QSignalSpy>

namespace tessarine::test {
namespace {

// Seven stored values go through discoveryPortFromSetting, and the stored value is printed with a
// failure so that the case can be told apart.
TEST(StoredDiscoveryPort, ANumberGivesItsPortAndAnythingElseTheDefault) {
    struct Case {
        QVariant stored;
        quint16 port;
    };
    // An unset value, text that is no whole number, and zero all give 11050. A number too large
    // for 16 bits is not replaced by the default but keeps its low 16 bits: 65536 + 12052 = 77588
    // comes back as 12052.
    const Case cases[] = {{QVariant(), 11050},
                          {QVariant(QStringLiteral("junk")), 11050},
                          {QVariant(QStringLiteral("12050")), 12050},
                          {QVariant(12051), 12051},
                          {QVariant(0), 11050},
                          {QVariant(65536 + 12052), 12052},
                          {QVariant(QStringLiteral("12.5")), 11050}};
    for (const Case& c : cases)
        EXPECT_EQ(discoveryPortFromSetting(c.stored), c.port) << c.stored.toString().toStdString();
}

// Each test gets a fresh wrapper. The window pointer is null until open() has run, and input(),
// type() and saveEnabled() all go through it, so open() has to come first.
class ConfigurationDialog : public ::testing::Test {
protected:
    // A failed ASSERT only leaves this function, not the test that called it. Callers therefore
    // wrap the call in ASSERT_NO_FATAL_FAILURE, or they would go on with a null window.
    void open() {
        dialog.show();
        window = qobject_cast<QQuickWindow*>(dialog.activeDialog());
        ASSERT_TRUE(window);
        // The key clicks in type() are sent to this window, so it has to be on screen before a
        // test types.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    QQuickItem* input(const char* name) const {
        auto* found = window->findChild<QQuickItem*>(QLatin1String(name));
        // EXPECT is used because ASSERT cannot return from a function with a result: a missing
        // name is recorded as a failure and null is returned.
        EXPECT_TRUE(found) << name;
        return found;
    }
    // Types the text into the input and confirms it with Return.
    void type(const char* name, const QString& text) {
        QQuickItem* number = input(name);
        auto* field = number->findChild<QQuickItem*>(QStringLiteral("numberField"));
        ASSERT_TRUE(field);
        QMetaObject::invokeMethod(field, "startEditing");
        // Ctrl+A selects the number already there, so the typed digits replace it. Without it, 80
        // would be typed into the old text, such as 11050.
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : text)
            QTest::keyClick(window, c.toLatin1());
        QTest::keyClick(window, Qt::Key_Return);
    }
    // The dialog's buttons are a repeater's delegates, outside the Qt object tree.
    static QQuickItem* findItem(QQuickItem* root, const QString& name) {
        // Searches depth first through the visual children, which include delegates that findChild
        // does not reach, and returns the first match or null.
        for (QQuickItem* child : root->childItems()) {
            if (child->objectName() == name)
                return child;
            if (QQuickItem* found = findItem(child, name))
                return found;
        }
        return nullptr;
    }
    bool saveEnabled() const {
        QQuickItem* save = findItem(window->contentItem(), QStringLiteral("acceptButton"));
        EXPECT_TRUE(save);
        // A missing button counts as disabled, besides the failure recorded above.
        return save && save->isEnabled();
    }

    NetworkConfigurationDialog dialog;
    QQuickWindow* window = nullptr;
};

TEST_F(ConfigurationDialog, AStoredPortThatDoesNotConvertShowsTheDefault) {
    dialog.setClientDiscoveryPort(discoveryPortFromSetting(QVariant(QStringLiteral("not a port"))));
    // Disconnected: the server's values are still unread.
    dialog.setServerDiscoveryPort(-1);
    dialog.setHeartbeatInterval(-1);
    ASSERT_NO_FATAL_FAILURE(open());
    EXPECT_EQ(input("clientDiscoveryPortInput")->property("value").toInt(), 11050);
    EXPECT_FALSE(input("clientDiscoveryPortInput")->property("hasErrors").toBool());
    // The two -1 values do not block saving yet, because isServerEnabled is still false.
    EXPECT_TRUE(saveEnabled());
    // Once a server is connected its values count too.
    dialog.setIsServerEnabled(true);
    EXPECT_FALSE(saveEnabled());
    dialog.setServerDiscoveryPort(11050);
    dialog.setHeartbeatInterval(3);
    // Both server values had to be replaced: 11050 lies within the port range, and 3 is the lowest
    // interval accepted.
    EXPECT_TRUE(saveEnabled());
}

TEST_F(ConfigurationDialog, TheInputsKeepToTheirRangesAndDisableSave) {
    dialog.setClientDiscoveryPort(11050);
    dialog.setServerDiscoveryPort(11050);
    dialog.setHeartbeatInterval(3);
    ASSERT_NO_FATAL_FAILURE(open());
    // The port range is the server property's.
    EXPECT_EQ(window->property("minPortValue").toInt(), 1024);
    EXPECT_EQ(window->property("maxPortValue").toInt(), 49151);
    // Without a server only the client's port is editable.
    EXPECT_TRUE(input("clientDiscoveryPortInput")->isEnabled());
    EXPECT_FALSE(input("serverDiscoveryPortInput")->isEnabled());
    EXPECT_FALSE(input("serverHeartbeatIntervalInput")->isEnabled());

    QSignalSpy clientPort(&dialog, &NetworkConfigurationDialog::clientDiscoveryPortChanged);
    // 80 lies below the minimum of 1024, so the input reports an error that names the range, and
    // Save goes off until 11051 is typed.
    type("clientDiscoveryPortInput", "80");
    EXPECT_TRUE(input("clientDiscoveryPortInput")->property("hasErrors").toBool());
    EXPECT_TRUE(
        input("clientDiscoveryPortInput")->property("errorText").toString().contains("1024-49151"));
    EXPECT_FALSE(saveEnabled());
    type("clientDiscoveryPortInput", "11051");
    EXPECT_TRUE(saveEnabled());
    EXPECT_EQ(dialog.clientDiscoveryPort(), 11051);
    // Only a lower bound: whether the refused 80 was also signalled is left open here.
    EXPECT_GE(clientPort.count(), 1);

    // The interval input is disabled until this is set, so it must come before the typing below.
    dialog.setIsServerEnabled(true);
    EXPECT_TRUE(input("serverHeartbeatIntervalInput")->isEnabled());
    struct Case {
        const char* text;
        bool accepted;
    };
    // 2 and 61 lie just outside the range, 60 and 3 are its ends. The order matters: 60 moves the
    // value away from the initial 3, so the 3 checked after the loop must have come from the last
    // case.
    for (const Case c : {Case{"2", false}, Case{"61", false}, Case{"60", true}, Case{"3", true}}) {
        type("serverHeartbeatIntervalInput", QString::fromLatin1(c.text));
        EXPECT_EQ(saveEnabled(), c.accepted) << c.text;
    }
    EXPECT_EQ(dialog.heartbeatInterval(), 3);
}

TEST_F(ConfigurationDialog, TheWrapperAndTheDialogStayInStep) {
    ASSERT_NO_FATAL_FAILURE(open());
    // From the dialog to the wrapper, the interval under its QML name.
    QSignalSpy interval(&dialog, &NetworkConfigurationDialog::heartbeatIntervalChanged);
    window->setProperty("serverHeartbeatIntervalSeconds", 42);
    EXPECT_EQ(dialog.heartbeatInterval(), 42);
    EXPECT_EQ(interval.count(), 1);
    window->setProperty("serverDiscoveryPort", 12000);
    EXPECT_EQ(dialog.serverDiscoveryPort(), 12000);

    // A setter with the value the wrapper has emits nothing, yet puts all four back.
    window->setProperty("clientDiscoveryPort", 13000);
    window->setProperty("isServerEnabled", true);
    QSignalSpy clientPort(&dialog, &NetworkConfigurationDialog::clientDiscoveryPortChanged);
    // This is the 12000 written through the window above, so the setter is called with an
    // unchanged value.
    const int before = dialog.serverDiscoveryPort();
    QSignalSpy serverPort(&dialog, &NetworkConfigurationDialog::serverDiscoveryPortChanged);
    dialog.setServerDiscoveryPort(before);
    EXPECT_EQ(serverPort.count(), 0);
    // The setter writes the wrapper's values into the window, so 13000 can only survive if the
    // wrapper had already taken it over from there.
    EXPECT_EQ(window->property("clientDiscoveryPort").toInt(), 13000);
    EXPECT_EQ(window->property("isServerEnabled").toBool(), true);
    // Now the other way: a new value in the wrapper has to reach the window's property and then
    // the input bound to it.
    dialog.setClientDiscoveryPort(14000);
    EXPECT_EQ(window->property("clientDiscoveryPort").toInt(), 14000);
    EXPECT_EQ(input("clientDiscoveryPortInput")->property("value").toInt(), 14000);
}

// What the main menu does with an accepted dialog, against the loopback server.
TEST(NetworkConfiguration, MovesTheListenerAndTheServersHeartbeats) {
    // Checked before anything starts, since the server and the listener use fixed ports.
    REQUIRE_PROCESS_NETWORK_NAMESPACE();
    testing::TempDir folder;
    testing::LoopbackServerProcess server(folder.file("server"), {"--name", "Unit C"});
    ASSERT_TRUE(server.ready()) << "the loopback server did not start";
    // The session is shared by the whole program, so its configuration, listener and connection
    // are not this test's own.
    Session* session = Session::instance();
    Configuration* configuration = session->configuration();
    ServerListModel* servers = session->serverListModel();
    DiscoveryProvider* provider = session->discoveryProvider();
    ASSERT_TRUE(servers && provider);

    session->startHeartbeatListener();
    DiscoveryHeartbeatListener* listener = session->heartbeatListener();
    ASSERT_TRUE(listener);
    EXPECT_EQ(listener->port(), 11050);
    session->connectionProvider()->connectServer({"127.0.0.1"});
    // The server's values arrive some time after connecting. Waiting for 11050 and 3 gives known
    // starting points, so the later 12050 and 4 are real changes.
    ASSERT_TRUE(waitUntil([&] { return provider->portNumber() == 11050; }));
    ASSERT_TRUE(waitUntil([&] { return provider->heartbeatInterval() == 3; }));
    ASSERT_TRUE(waitUntil([&] { return servers->indexOfId("loopback-Unit C") >= 0; }));

    QtMessageCapture log;
    // Values the server's properties refuse are not sent.
    provider->setPortNumber(80);
    // Each refused call logs one warning, and the capture has to exist before the calls to count
    // them.
    provider->setHeartbeatInterval(0);
    EXPECT_EQ(log.count(QtWarningMsg, "Failed to set discovery port number"), 1);
    EXPECT_EQ(log.count(QtWarningMsg, "Failed to set discovery heartbeat interval"), 1);

    NetworkConfigurationDialog dialog;
    dialog.setIsServerEnabled(session->connectionProvider()->isServerConnected());
    dialog.setClientDiscoveryPort(
        discoveryPortFromSetting(configuration->value(NETWORK_DISCOVERY_PORT)));
    dialog.setServerDiscoveryPort(provider->portNumber());
    dialog.setHeartbeatInterval(provider->heartbeatInterval());
    dialog.show();
    QObject* qml = dialog.activeDialog();
    ASSERT_TRUE(qml);
    EXPECT_TRUE(qml->property("isServerEnabled").toBool());
    // These writes stand in for the user's edits. They reach the wrapper at once, which is why the
    // new values are read from the dialog below.
    qml->setProperty("clientDiscoveryPort", 12050);
    qml->setProperty("serverDiscoveryPort", 12050);
    qml->setProperty("serverHeartbeatIntervalSeconds", 4);

    configuration->setValue(NETWORK_DISCOVERY_PORT, dialog.clientDiscoveryPort());
    listener->changePort(static_cast<quint16>(dialog.clientDiscoveryPort()));
    provider->setHeartbeatInterval(dialog.heartbeatInterval());
    provider->setPortNumber(dialog.serverDiscoveryPort());
    // changePort only asks for the move, which the listener's own thread carries out, so the test
    // waits for listeningPort() and not port().
    ASSERT_TRUE(waitUntil([&] { return listener->listeningPort() == 12050; }));
    ASSERT_TRUE(waitUntil([&] { return provider->portNumber() == 12050; }));
    ASSERT_TRUE(waitUntil([&] { return provider->heartbeatInterval() == 4; }));

    // The server's next heartbeats arrive on the new port.
    const int row = servers->indexOfId("loopback-Unit C");
    // The row existed before the change, so its presence proves nothing. Only a heartbeat stamped
    // later than this moment, on the model's own clock, shows that the new port is heard.
    const qint64 changedAt = servers->now();
    ASSERT_TRUE(waitUntil([&] {
        // Looked up again at each poll, with a null check, as the model may change while the event
        // loop runs.
        const ServerListModel::ServerInfo* info = servers->getServerInfoByIndex(row);
        return info && info->lastHeartbeat > changedAt;
    }));
    EXPECT_EQ(discoveryPortFromSetting(configuration->value(NETWORK_DISCOVERY_PORT)), 12050);
}

} // namespace
} // namespace tessarine::test
