// The connect dialog on the session's real server list and connection: rows from the loopback
// server's heartbeats with their statuses, connecting by row or by typed host, the failure and
// lost texts, "Reconnect", disconnecting, Escape, and closing itself once connected.
#include "server_fixture.h"

#include "common/widgets/connectdialog.h"
#include "support/patience.h"

#include <QtQml/QQmlExpression>
#include <QtQuick/QQuickWindow>
#include <QtTest/QSignalSpy>

namespace tessarine::test {
namespace {

// The tests compare this and the next two texts whole, so a change of wording in the dialog has to
// be made here as well.
const QString kNoServersText = QStringLiteral(
    "No servers available on the Network. Check your Network connection or Server status.");
const QString kFailedText =
    QStringLiteral("Unable to connect to the server. The server may be unreachable or offline.");
const QString kLostText = QStringLiteral(
    "Lost connection to the server. Please try to reconnect or select another server to continue.");

// The dialog window and its parts by name.
class DialogView {
public:
    // Keeps a reference to the dialog, so the dialog has to outlive the view; the tests declare it
    // first for that reason.
    explicit DialogView(ConnectDialog& dialog) : dialog_(dialog) {}

    // Looked up afresh on each call rather than stored. The cast gives null when there is no
    // active dialog or it is not a Qt Quick window, and the other methods use the result
    // unchecked, so each test asserts window() before it reads anything else.
    QQuickWindow* window() const { return qobject_cast<QQuickWindow*>(dialog_.activeDialog()); }
    QQuickItem* named(const char* name) const {
        return findNamed(window()->contentItem(), QLatin1String(name));
    }
    // The class is tested by name because QQuickAbstractButton has no public C++ header. An item
    // of the same name that is no button is passed over, and the search goes on among its
    // children.
    QQuickItem* button(const QString& objectName) const {
        return findItem(window()->contentItem(), [&](QQuickItem* item) {
            return item->inherits("QQuickAbstractButton") && item->objectName() == objectName;
        });
    }
    // The dialog's two standard roles carry the connection's actions: accepting connects and
    // rejecting disconnects. The tests therefore watch the accepted and rejected signals for
    // clicks on these buttons.
    QQuickItem* connectButton() const { return button(QStringLiteral("acceptButton")); }
    QQuickItem* disconnectButton() const { return button(QStringLiteral("cancelButton")); }
    // A hidden or absent box reads as an empty string, so comparing with QString() means that no
    // message is on show, whatever text the hidden label may still hold.
    QString statusText() const {
        QQuickItem* box = named("statusBox");
        return box && box->isVisible() ? named("statusTextLabel")->property("text").toString()
                                       : QString();
    }
    QObject* list() const { return named("serverList"); }
    // The server row delegates, in list order.
    QList<QQuickItem*> rows() const {
        // The backgrounds are what carries a name in each row; the delegate itself, with its
        // "selected" property, is the parent of its background.
        QList<QQuickItem*> found =
            findAllNamed(window()->contentItem(), QStringLiteral("rowBackground"));
        QList<QQuickItem*> rows;
        for (QQuickItem* background : found)
            rows.append(background->parentItem());
        return rows;
    }
    // The row has to exist. Past the end, value() gives null, findNamed passes the null on, and
    // the text is then read from it; wait for the row first.
    QString rowStatus(int row) const {
        return findNamed(rows().value(row), QStringLiteral("statusText"))
            ->property("text")
            .toString();
    }
    QQuickItem* rowIcon(int row) const {
        return findNamed(rows().value(row), QStringLiteral("statusIcon"));
    }
    void click(QQuickItem* item) const { clickItem(window(), item); }
    // Replaces the typed host instead of adding to it. The click comes first because the keys go
    // to whichever item has the focus, and it also clears the selection in the server list, so
    // that the typed text is what gets connected.
    void typeHost(const QString& text) const {
        QQuickItem* input = named("hostInput");
        click(input);
        QQuickItem* field = findNamed(input, QStringLiteral("textInputField"));
        field->setProperty("text", QString());
        typeText(window(), text);
    }

private:
    ConnectDialog& dialog_;
};

using ConnectDialogTest = LoopbackServerTest;

// Not derived from LoopbackServerTest, so no server is started and the list can stay empty. A row
// left by an earlier test in the same process would break what is expected here.
class ConnectDialogWithoutServers : public ::testing::Test {};

TEST_F(ConnectDialogWithoutServers, SaysSoAndConnectsOnlyOnceAnAddressIsTyped) {
    ConnectDialog dialog(nullptr);
    dialog.show();
    DialogView view(dialog);
    ASSERT_TRUE(view.window());
    // The focus and the keys sent below need a window that is really on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window()));
    EXPECT_EQ(view.window()->title(), QStringLiteral("Connect to Server"));
    EXPECT_TRUE(shown(view.named("noServersRow")));
    EXPECT_EQ(view.named("noServersLabel")->property("text").toString(),
              QStringLiteral("No Servers available"));
    EXPECT_EQ(view.statusText(), kNoServersText);
    EXPECT_EQ(view.named("statusBoxIcon")->property("status").toInt(), 1 /* Warning */);
    ASSERT_TRUE(view.connectButton() && view.disconnectButton());
    EXPECT_FALSE(view.connectButton()->isEnabled());
    EXPECT_FALSE(view.disconnectButton()->isEnabled());
    EXPECT_EQ(view.connectButton()->property("text").toString(), QStringLiteral("Connect"));
    // The address field has the focus from the start.
    EXPECT_TRUE(
        findNamed(view.named("hostInput"), QStringLiteral("textInputField"))->hasActiveFocus());

    // One letter is enough: the button asks for some text, not for a well-formed address. The
    // Backspace empties the field and disables it again.
    typeText(view.window(), QStringLiteral("h"));
    EXPECT_TRUE(view.connectButton()->isEnabled());
    QTest::keyClick(view.window(), Qt::Key_Backspace);
    EXPECT_FALSE(view.connectButton()->isEnabled());
}

// One dialog taken through a whole life: selecting and connecting, opening again while connected,
// losing the server, and reconnecting. Each stage starts from the selection and connection that
// the one before left, so the steps cannot be reordered.
TEST_F(ConnectDialogTest, ConnectsByRowClosesItselfAndReadsReconnectAndLost) {
    ConnectDialog dialog(nullptr);
    dialog.show();
    DialogView view(dialog);
    ASSERT_TRUE(view.window());
    ASSERT_TRUE(waitForRow());
    // A second wait after waitForRow(): that one sees the row in the model, this one the delegate
    // that the view makes from it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.rows().size() == 1; },
                                tessarine::testing::patienceMs(kServerPatienceMs)));
    EXPECT_FALSE(shown(view.named("noServersRow")));
    EXPECT_EQ(view.statusText(), QString());
    EXPECT_EQ(findNamed(view.rows()[0], QStringLiteral("serverName"))->property("text").toString(),
              QStringLiteral("loopback"));
    EXPECT_EQ(view.rowStatus(0), QStringLiteral("Available"));
    EXPECT_FALSE(view.rowIcon(0)->isVisible());
    EXPECT_EQ(view.list()->property("currentIndex").toInt(), -1) << "no selection at the start";
    EXPECT_FALSE(view.connectButton()->isEnabled());

    // A click on a row selects it and enables the button; connecting is left to the button.
    view.click(view.rows()[0]);
    EXPECT_EQ(view.list()->property("currentIndex").toInt(), 0);
    EXPECT_TRUE(view.rows()[0]->property("selected").toBool());
    ASSERT_TRUE(view.connectButton()->isEnabled());
    EXPECT_EQ(view.connectButton()->property("text").toString(), QStringLiteral("Connect"));

    // Made before the click, since a spy counts from its creation. The signal comes during the
    // click, so the count is read without waiting, while the connection itself has to be waited
    // for.
    QSignalSpy accepted(&dialog, &QmlDialogWrapper::accepted);
    view.click(view.connectButton());
    EXPECT_EQ(accepted.count(), 1);
    ASSERT_TRUE(waitForStatus(Status::Connected));
    EXPECT_EQ(connection()->hostAddress(), QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.window()->isVisible(); },
                                tessarine::testing::patienceMs(2000)))
        << "the dialog closes itself once connected";

    // Opened again, it keeps its selection: the selected server is the connected one.
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window()));
    EXPECT_EQ(view.list()->property("currentIndex").toInt(), 0);
    EXPECT_EQ(view.rowStatus(0), QStringLiteral("Connected"));
    EXPECT_TRUE(view.rowIcon(0)->isVisible());
    EXPECT_EQ(view.rowIcon(0)->property("status").toInt(), 0 /* Success */);
    EXPECT_EQ(view.connectButton()->property("text").toString(), QStringLiteral("Reconnect"));
    EXPECT_TRUE(view.disconnectButton()->isEnabled());
    EXPECT_FALSE(view.named("manualConnectionStatusLabel")->isVisible())
        << "the connected server is in the list";

    // Ends the server process while the dialog is open. Its heartbeats stop too, but the row has
    // to stay in the list for the checks below and for the click that reconnects.
    stopServer();
    ASSERT_TRUE(waitForStatus(Status::Disconnected));
    // The reason tells a lost link from a disconnection by hand, which ends in the same status
    // with Reason::None and shows no message.
    EXPECT_EQ(connection()->disconnectReason(), Reason::ConnectionLost);
    EXPECT_TRUE(view.window()->isVisible());
    EXPECT_EQ(view.statusText(), kLostText);
    EXPECT_EQ(view.named("statusBoxIcon")->property("status").toInt(), 2 /* Error */);
    EXPECT_EQ(view.rowStatus(0), QStringLiteral("Connection lost"));
    EXPECT_EQ(view.rowIcon(0)->property("status").toInt(), 2);
    EXPECT_EQ(
        findNamed(view.rowIcon(0), QStringLiteral("statusToolTip"))->property("text").toString(),
        QStringLiteral("Connection lost"));
    EXPECT_EQ(view.connectButton()->property("text").toString(), QStringLiteral("Reconnect"));
    EXPECT_FALSE(view.disconnectButton()->isEnabled());

    // Focusing the address field clears the selection: the typed text decides now.
    view.click(view.named("hostInput"));
    EXPECT_EQ(view.list()->property("currentIndex").toInt(), -1);
    EXPECT_EQ(view.connectButton()->property("text").toString(), QStringLiteral("Connect"));
    EXPECT_FALSE(view.connectButton()->isEnabled());

    // Reconnecting by the row brings the server back.
    startServer();
    // The restarted server has the same address, so the row that is still in the list stands for
    // it. Selecting it brings back "Reconnect", which clearing the selection had turned into
    // "Connect".
    view.click(view.rows()[0]);
    ASSERT_EQ(view.connectButton()->property("text").toString(), QStringLiteral("Reconnect"));
    view.click(view.connectButton());
    ASSERT_TRUE(waitForStatus(Status::Connected));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !view.window()->isVisible(); },
                                tessarine::testing::patienceMs(2000)));
}

// Tries a host that fails and then one that answers, in the same dialog, to show where each result
// appears: beside the typed address when no row has that host, otherwise on the row.
TEST_F(ConnectDialogTest, ConnectsToATypedHostAndShowsTheFailure) {
    ConnectDialog dialog(nullptr);
    dialog.show();
    DialogView view(dialog);
    ASSERT_TRUE(view.window());
    ASSERT_TRUE(waitForRow());
    // The row plays no part in the typed connection, but its status is read after the failure and
    // again after the success.
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.rows().size() == 1; },
                                tessarine::testing::patienceMs(kServerPatienceMs)));

    // Nothing listens on this address of the namespace's loopback.
    view.typeHost(QStringLiteral("127.0.0.2"));
    QTest::keyClick(view.window(), Qt::Key_Return);
    // The reason is waited for before the status. The connection is Disconnected before the
    // attempt too, so a wait for the status alone could end before anything had been tried.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return connection()->disconnectReason() == Reason::ConnectionFailed; },
        tessarine::testing::patienceMs(kServerPatienceMs)));
    ASSERT_TRUE(waitForStatus(Status::Disconnected));
    EXPECT_EQ(connection()->hostAddress(), QStringLiteral("127.0.0.2"));
    EXPECT_EQ(view.statusText(), kFailedText);
    EXPECT_EQ(view.named("statusBoxIcon")->property("status").toInt(), 2 /* Error */);
    EXPECT_TRUE(view.named("manualConnectionStatusLabel")->isVisible());
    EXPECT_EQ(view.named("manualConnectionStatusLabel")->property("text").toString(),
              QStringLiteral("Connection failed"));
    EXPECT_TRUE(view.named("manualConnectionStatusIcon")->isVisible());
    EXPECT_EQ(view.rowStatus(0), QStringLiteral("Available")) << "the failed host is not the row's";

    // The Connect button takes the typed host as well.
    view.typeHost(QStringLiteral("127.0.0.1"));
    view.click(view.connectButton());
    ASSERT_TRUE(waitForStatus(Status::Connected));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.window()->isVisible(); },
                                tessarine::testing::patienceMs(2000)));

    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window()));
    // The host was typed, yet its address is the row's, so the row shows the status and the label
    // beside the field stays hidden.
    EXPECT_EQ(view.rowStatus(0), QStringLiteral("Connected"));
    EXPECT_FALSE(view.named("manualConnectionStatusLabel")->isVisible());
    EXPECT_EQ(view.statusText(), QString());

    // Disconnect disconnects and leaves the dialog open.
    QSignalSpy rejected(&dialog, &QmlDialogWrapper::rejected);
    view.click(view.disconnectButton());
    EXPECT_EQ(rejected.count(), 1);
    ASSERT_TRUE(waitForStatus(Status::Disconnected));
    // With no reason left behind, the row falls back to what the heartbeats say, "Available", and
    // the status box stays away.
    EXPECT_EQ(connection()->disconnectReason(), Reason::None);
    EXPECT_TRUE(view.window()->isVisible());
    EXPECT_EQ(view.rowStatus(0), QStringLiteral("Available"));
    EXPECT_EQ(view.statusText(), QString());
}

TEST_F(ConnectDialogTest, EscapeEndsTheEditThenClosesAndKeepsTheConnection) {
    // Connected before the dialog exists, because an open dialog closes itself when a connection
    // is made.
    connection()->connectServer({QStringLiteral("127.0.0.1")});
    ASSERT_TRUE(waitForStatus(Status::Connected));
    ConnectDialog dialog(nullptr);
    dialog.show();
    DialogView view(dialog);
    ASSERT_TRUE(view.window());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.window()));
    view.typeHost(QStringLiteral("old"));
    QTest::keyClick(view.window(), Qt::Key_Tab); // ends the edit: the text stands
    view.click(view.named("hostInput"));
    // These letters go into the edit that the click has just begun. Where the click puts the
    // cursor does not matter, as the check is on the text that comes back.
    typeText(view.window(), QStringLiteral("-new"));
    QSignalSpy rejected(&dialog, &QmlDialogWrapper::rejected);
    // The first Escape belongs to the edit: it restores "old", the text the edit began with, and
    // leaves the window open. Only with no edit under way does Escape reach the dialog and close
    // it.
    QTest::keyClick(view.window(), Qt::Key_Escape);
    EXPECT_EQ(view.named("hostInput")->property("text").toString(), QStringLiteral("old"));
    EXPECT_TRUE(view.window()->isVisible());
    QTest::keyClick(view.window(), Qt::Key_Escape);
    EXPECT_FALSE(view.window()->isVisible());
    // Rejecting is what the Disconnect button does, so closing by Escape must not send this
    // signal, or it would end the connection.
    EXPECT_EQ(rejected.count(), 0);
    EXPECT_EQ(connection()->connectionStatus(), Status::Connected);
}

// One row as the list draws it, for every state of the connection and of the heartbeats.
TEST(ServerRowDelegate, StatusTextIconAndToolTipFollowTheConnection) {
    // The status, reason and discovery members are enumerator names that get pasted into QML
    // source. They have to match the registered names letter for letter, and the C++ compiler
    // cannot check them.
    struct Case {
        const char* what;
        bool active;
        const char* status;
        const char* reason;
        const char* discovery;
        QString text;
        // An invalid variant, written {}, means that the icon is hidden. It differs from 0, which
        // is a valid value and asks for a visible success icon.
        QVariant icon;
        QString toolTip;
    };
    // The cases fix which source wins. A row that is not the active server ignores the connection:
    // "another server" reads "Available" although the status is Connected. For the active one a
    // failure outranks silent heartbeats: "failed" has Unresponsive and still reads "Connection
    // failed". Silence shows through once connected.
    const Case cases[] = {
        {"another server", false, "Connected", "None", "Available", "Available", {}, ""},
        {"connected", true, "Connected", "None", "Available", "Connected", 0, ""},
        {"connected, silent", true, "Connected", "None", "Unresponsive", "Unresponsive", 1,
         QStringLiteral("Unresponsive – No response from Server")},
        {"connecting", true, "Connecting", "None", "Available", "Connecting...", {}, ""},
        {"lost", true, "Disconnected", "ConnectionLost", "Available", "Connection lost", 2,
         "Connection lost"},
        {"failed", true, "Disconnected", "ConnectionFailed", "Unresponsive", "Connection failed", 2,
         "Connection failed"},
        {"disconnected by hand", true, "Disconnected", "None", "Available", "Available", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The parentheses around the braces of rowData make QML read an object; bare braces would
        // be taken for a block of statements. For "connected" the text holds "serverActive: true"
        // and "ConnectionStatus.Connected".
        const QByteArray body =
            QByteArray("ServerRowDelegate { objectName: 'row'; width: 400\n") +
            "  rowData: ({ name: 'Stage left', discoveryStatus: DiscoveryStatus." + c.discovery +
            " })\n  serverActive: " + (c.active ? "true" : "false") +
            "\n  connectionStatus: ConnectionStatus." + c.status +
            "\n  disconnectReason: DisconnectReason." + c.reason + " }";
        auto window = showDiscoveryWindow(body, 420, 60);
        ASSERT_TRUE(window);
        QQuickItem* row = findNamed(window->contentItem(), QStringLiteral("row"));
        EXPECT_EQ(findNamed(row, QStringLiteral("statusText"))->property("text").toString(),
                  c.text);
        QQuickItem* icon = findNamed(row, QStringLiteral("statusIcon"));
        EXPECT_EQ(icon->isVisible(), c.icon.isValid());
        // Needed because toInt() of an invalid variant is 0, which would be compared as if success
        // had been asked for.
        if (c.icon.isValid())
            EXPECT_EQ(icon->property("status").toInt(), c.icon.toInt());
        EXPECT_EQ(findNamed(row, QStringLiteral("statusToolTip"))->property("text").toString(),
                  c.toolTip);
    }
}

// Three rows in one window, so that the plain, selected and disabled looks are read side by side.
// The markup in the first name is there to show that it is drawn as typed.
TEST(ServerRowDelegate, ColoursByStateAndPlainName) {
    auto window = showDiscoveryWindow(
        "Column { width: 400\n"
        "  ServerRowDelegate { objectName: 'plain'; width: 400; rowData: ({ name: '<b>A</b><br>B' "
        "}) }\n"
        "  ServerRowDelegate { objectName: 'selected'; width: 400; selected: true }\n"
        "  ServerRowDelegate { objectName: 'disabled'; width: 400; enabled: false; selected: true "
        "} }",
        420, 140);
    ASSERT_TRUE(window);
    QQuickItem* root = window->contentItem();
    QQuickItem* plain = findNamed(root, QStringLiteral("plain"));
    QQuickItem* selected = findNamed(root, QStringLiteral("selected"));
    QQuickItem* disabled = findNamed(root, QStringLiteral("disabled"));
    // The rows are 400 wide in a window of 420, so x = 410 lies to the right of them all and none
    // is drawn as hovered.
    hoverAt(window.get(), QPoint(410, 130));
    // Read as rich text, the <br> would break the name into two lines.
    EXPECT_EQ(findNamed(plain, QStringLiteral("serverName"))->property("lineCount").toInt(), 1);
    EXPECT_EQ(colourOf(plain, "textColor"), palette(colors::Zv_white_70));
    EXPECT_EQ(colourOf(selected, "backgroundColor"), palette(colors::Zv_white_4));
    EXPECT_EQ(colourOf(selected, "textColor"), palette(colors::Zv_blue));
    // This row is selected as well: being disabled takes away the selected text colour.
    EXPECT_EQ(colourOf(disabled, "textColor"), palette(colors::Zv_white_70));
    EXPECT_DOUBLE_EQ(disabled->opacity(), 0.3);

    hoverAt(window.get(), centreOf(selected));
    EXPECT_EQ(colourOf(selected, "backgroundColor"), palette(colors::Zv_white_8));
    EXPECT_EQ(colourOf(selected, "textColor"), palette(colors::Zv_blue_lighter));
    // The signal is named as a string because clicked() is reached here through a QQuickItem
    // pointer, and that class declares no such signal to point at.
    QSignalSpy clicked(plain, SIGNAL(clicked()));
    clickItem(window.get(), plain);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(plain->hasActiveFocus()) << "a press gives the row the keyboard focus";
}

} // namespace
} // namespace tessarine::test
