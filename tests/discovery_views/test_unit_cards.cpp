// Unit cards: status and colours by connection and discovery state, connecting by click, Enter
// and player card, folding, and the transfer row's time text.
#include "discovery_views_support.h"
#include "support/patience.h"

#include <QtQml/QQmlExpression>
#include <QtTest/QSignalSpy>

namespace tessarine::test {
namespace {

// A unit card on a connection stand-in that records what it is asked to connect to.
const QByteArray kConnection =
    "QtObject { id: connection; objectName: 'connection'\n"
    "  property string hostAddress: ''\n"
    "  property int connectionStatus: ConnectionStatus.Disconnected\n"
    "  property var requests: []\n"
    "  function connectServer(hosts) { requests = requests.concat([hosts.join(',')]) } }\n";

// Builds a JavaScript object as source text; the parentheses keep its braces from being read as a
// block of statements. Name and hostname are put between single quotes without escaping, so they
// must not contain one. Addresses, status and players are inserted as bare expressions: a list, an
// enum name, and null or the id of a model.
QByteArray row(const QByteArray& name, const QByteArray& hostname, const QByteArray& addresses,
               const QByteArray& status = "DiscoveryStatus.Available",
               const QByteArray& players = "null") {
    return "({ name: '" + name + "', hostname: '" + hostname + "', addresses: " + addresses +
           ", firmwareVersion: '2.4.1', discoveryStatus: " + status + ", players: " + players +
           " })";
}

std::unique_ptr<QQuickWindow> unitCardWindow(const QByteArray& serverInfo,
                                             const QByteArray& extra = "") {
    return showDiscoveryWindow(kConnection + extra +
                                   "UnitCardDelegate { objectName: 'unit'; x: 10; y: 10;"
                                   " width: 236; height: implicitHeight\n"
                                   "  connection: connection; serverInfo: " +
                                   serverInfo + " }",
                               260, 400);
}

QStringList requests(QQuickWindow* window) {
    QObject* connection = window->findChild<QObject*>(QStringLiteral("connection"));
    return connection->property("requests").toStringList();
}

TEST(UnitCard, StatusIconAndColoursFollowConnectionAndHeartbeats) {
    struct Case {
        const char* what;
        QByteArray host;
        QByteArray status;
        QByteArray discovery;
        QVariant icon; // StatusIcon.Status, invalid for none
        bool active;
    };
    const QByteArray connected = "ConnectionStatus.Connected";
    const Case cases[] = {
        {"connected by its heartbeat address", "127.0.0.1", connected, "DiscoveryStatus.Available",
         0, true},
        {"connected by an older address", "127.0.0.4", connected, "DiscoveryStatus.Available", 0,
         true},
        {"still connecting", "127.0.0.1", "ConnectionStatus.Connecting",
         "DiscoveryStatus.Available", QVariant(), false},
        {"another server connected", "127.0.0.9", connected, "DiscoveryStatus.Available",
         QVariant(), false},
        {"connected but silent", "127.0.0.1", connected, "DiscoveryStatus.Unresponsive", 1, true},
        {"silent and not connected", "", "ConnectionStatus.Disconnected",
         "DiscoveryStatus.Unresponsive", 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto window =
            unitCardWindow(row("Alpha", "127.0.0.1", "['127.0.0.1', '127.0.0.4']", c.discovery));
        ASSERT_TRUE(window);
        QObject* connection = window->findChild<QObject*>(QStringLiteral("connection"));
        connection->setProperty("hostAddress", QString::fromLatin1(c.host));
        QQmlExpression(engine()->contextForObject(connection), connection,
                       "connectionStatus = " + QString::fromLatin1(c.status))
            .evaluate();
        QQuickItem* root = window->contentItem();
        QQuickItem* unit = findNamed(root, QStringLiteral("unit"));
        QQuickItem* icon = findNamed(root, QStringLiteral("unitStatusIcon"));
        ASSERT_TRUE(unit && icon);
        EXPECT_EQ(unit->property("isActive").toBool(), c.active);
        // Validity decides, not the number: 0 is a real status, and only an empty QVariant means
        // that the icon is hidden.
        EXPECT_EQ(icon->isVisible(), c.icon.isValid());
        if (c.icon.isValid())
            EXPECT_EQ(icon->property("status").toInt(), c.icon.toInt());
        EXPECT_EQ(colourOf(findNamed(root, QStringLiteral("unitCardFrame")), "color"),
                  palette(c.active ? colors::Zv_blue_30 : colors::Zv_white_4));
    }
}

TEST(UnitCard, ClickConnectsAnInactiveCardAndEnterConnectsAlways) {
    auto window = unitCardWindow(row("Alpha", "127.0.0.1", "['127.0.0.3', '127.0.0.1']"));
    ASSERT_TRUE(window);
    QQuickItem* unit = findNamed(window->contentItem(), QStringLiteral("unit"));
    hoverAt(window.get(), centreOf(unit));
    EXPECT_EQ(colourOf(findNamed(unit, QStringLiteral("unitCardFrame")), "color"),
              palette(colors::Zv_white_8));
    clickItem(window.get(), unit);
    EXPECT_EQ(requests(window.get()), QStringList{QStringLiteral("127.0.0.3,127.0.0.1")});

    QObject* connection = window->findChild<QObject*>(QStringLiteral("connection"));
    connection->setProperty("hostAddress", QStringLiteral("127.0.0.3"));
    // Has to be the number of the connected state; the assertion on isActive that follows would
    // stop the test if it were not.
    connection->setProperty("connectionStatus", 2);
    ASSERT_TRUE(unit->property("isActive").toBool());
    // The pointer still rests on the card from before, hence the hover shade and not the
    // Zv_blue_30 of an active card without hover.
    EXPECT_EQ(colourOf(findNamed(unit, QStringLiteral("unitCardFrame")), "color"),
              palette(colors::Zv_blue_37));
    clickItem(window.get(), unit);
    EXPECT_EQ(requests(window.get()).size(), 1) << "a click on the connected card does nothing";

    // The card is still active here, yet each key adds a request: only the click looks at whether
    // the card is connected. The count goes from one to two to three.
    unit->forceActiveFocus();
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_EQ(requests(window.get()).size(), 2);
    QTest::keyClick(window.get(), Qt::Key_Enter);
    EXPECT_EQ(requests(window.get()).size(), 3);
}

TEST(UnitCard, WithoutARowOrConnectionNothingConnects) {
    auto window = unitCardWindow("null");
    ASSERT_TRUE(window);
    QQuickItem* unit = findNamed(window->contentItem(), QStringLiteral("unit"));
    EXPECT_EQ(unit->property("unitLabel").toString(), QStringLiteral("?"));
    clickItem(window.get(), unit);
    unit->forceActiveFocus();
    // The keyboard path is tried as well, because Enter connects in cases where a click does not.
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_TRUE(requests(window.get()).isEmpty());
    clickItem(window.get(), findNamed(unit, QStringLiteral("unitExpandButton")));
    // Without a row the button has nothing to fold, so the card stays expanded.
    EXPECT_FALSE(unit->property("isCollapsed").toBool());

    // Built without kConnection, so the card's connection keeps its default; requests() cannot be
    // used on this window.
    auto unconnected = showDiscoveryWindow(
        "UnitCardDelegate { objectName: 'unit'; width: 236; height: implicitHeight; serverInfo: " +
        row("Alpha", "127.0.0.1", "['127.0.0.1']") + " }");
    ASSERT_TRUE(unconnected);
    QQuickItem* lone = findNamed(unconnected->contentItem(), QStringLiteral("unit"));
    EXPECT_FALSE(lone->property("isActive").toBool());
    clickItem(unconnected.get(), lone); // no connection to ask: must not throw
}

// Passed as extra to unitCardWindow, while the row names the model by its id. One player is
// playing a video, the other is stopped with no name, title or media type.
const QByteArray kPlayers =
    "ListModel { id: players\n"
    "  ListElement { playerId: 1; playerName: ''; playbackStatus: 'play'; playbackPosition: "
    "'00:01:00'; mediaTitle: 'clip.mp4'; mediaType: 'videoFile'; endAction: 'repeat' }\n"
    "  ListElement { playerId: 2; playerName: ''; playbackStatus: 'stop'; playbackPosition: '?';"
    " mediaTitle: ''; mediaType: ''; endAction: 'stop' } }\n";

TEST(UnitCard, FoldsAwayPlayersAndFooterAndBack) {
    auto window = unitCardWindow(
        row("Alpha", "127.0.0.1", "['127.0.0.1']", "DiscoveryStatus.Available", "players"),
        kPlayers);
    ASSERT_TRUE(window);
    QQuickItem* unit = findNamed(window->contentItem(), QStringLiteral("unit"));
    QQuickItem* list = findNamed(unit, QStringLiteral("playerCardList"));
    QQuickItem* footer = findNamed(unit, QStringLiteral("unitCardFooter"));
    // The expanded height is only worth measuring once the list holds both players; taken earlier,
    // it would be too small for the comparisons below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->property("count").toInt() == 2; },
                                tessarine::testing::patienceMs(2000)));
    const qreal expanded = unit->height();
    const qreal headerHeight = 40;
    // 40 + 2 * 80 = 200, so the open card must be taller than its header with two player cards of
    // 80 each.
    EXPECT_GT(expanded, headerHeight + 2 * 80);
    EXPECT_TRUE(list->isVisible());
    EXPECT_TRUE(footer->isVisible());

    clickItem(window.get(), findNamed(unit, QStringLiteral("unitExpandButton")));
    EXPECT_TRUE(unit->property("isCollapsed").toBool());
    EXPECT_FALSE(list->isVisible());
    EXPECT_FALSE(footer->isVisible());
    // Visibility is checked at once, but the height is given time to follow. A drop of more than
    // 100 comes first, then the final limit.
    ASSERT_TRUE(QTest::qWaitFor([&] { return unit->height() < expanded - 100; },
                                tessarine::testing::patienceMs(2000)));
    // 40 + 2 * 8 + 1 = 57: folded, little more than the header may remain.
    ASSERT_TRUE(QTest::qWaitFor([&] { return unit->height() <= headerHeight + 2 * 8 + 1; },
                                tessarine::testing::patienceMs(2000)));
    EXPECT_TRUE(requests(window.get()).isEmpty()) << "folding does not connect";

    clickItem(window.get(), findNamed(unit, QStringLiteral("unitExpandButton")));
    EXPECT_TRUE(list->isVisible());
    EXPECT_TRUE(footer->isVisible());
    // Unfolding must bring back the measured height; heights are real numbers, so half a pixel of
    // difference is allowed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return qAbs(unit->height() - expanded) < 0.5; },
                                tessarine::testing::patienceMs(2000)));
}

// Covers the path from a player card to its unit's connection: the inner card gets the click, the
// unit makes the request with its own address list, and an established connection stops it.
TEST(UnitCard, PlayerCardAsksItsUnitToConnectUnlessConnected) {
    auto window = unitCardWindow(
        row("Alpha", "127.0.0.1", "['127.0.0.1']", "DiscoveryStatus.Available", "players"),
        kPlayers);
    ASSERT_TRUE(window);
    QQuickItem* unit = findNamed(window->contentItem(), QStringLiteral("unit"));
    QList<QQuickItem*> cards = findAllNamed(unit, QStringLiteral("playerCard"));
    // The list follows the model, so cards[0] is player 1 and cards[1] is player 2; the size is
    // asserted before either is used.
    ASSERT_EQ(cards.size(), 2);
    // The player cards carry their rows, and the unit's address for their pictures.
    EXPECT_EQ(cards[0]->property("playerIndex").toInt(), 1);
    EXPECT_EQ(cards[0]->property("playbackPosition").toString(), QStringLiteral("00:01:00"));
    EXPECT_EQ(cards[0]->property("thumbnailUrl").toString(),
              QStringLiteral("http://127.0.0.1/api/core/dev/players/1/program/thumbnail"));

    hoverAt(window.get(), centreOf(cards[1]));
    // Hovering a player card has to count as hovering the unit around it.
    EXPECT_TRUE(unit->property("isHovered").toBool());
    clickItem(window.get(), cards[1]);
    EXPECT_EQ(requests(window.get()), QStringList{QStringLiteral("127.0.0.1")})
        << "one request: the card's own, not the unit's click as well";

    // The same click is repeated with the unit connected: the player card turns active and the
    // number of requests stays at one.
    QObject* connection = window->findChild<QObject*>(QStringLiteral("connection"));
    connection->setProperty("hostAddress", QStringLiteral("127.0.0.1"));
    connection->setProperty("connectionStatus", 2);
    EXPECT_TRUE(cards[1]->property("cardActive").toBool());
    clickItem(window.get(), cards[1]);
    EXPECT_EQ(requests(window.get()).size(), 1);
}

TEST(UnitCard, ShowsRemoteNamesAsPlainText) {
    auto window = unitCardWindow(row("<b>A</b><br>B", "127.0.0.1", "['127.0.0.1']"));
    ASSERT_TRUE(window);
    // Both the setting and its effect are checked, as the line break in the name would show if it
    // were taken as markup.
    QQuickItem* name = findNamed(window->contentItem(), QStringLiteral("unitName"));
    EXPECT_EQ(name->property("textFormat").toInt(), 0 /* Text.PlainText */);
    // As markup the name would take two lines.
    EXPECT_EQ(name->property("lineCount").toInt(), 1);
}

TEST(UnitCardTransferProgress, RemainingTimeTextAndHiddenWithoutTransfers) {
    auto window = showDiscoveryWindow(
        "UnitCardTransferProgress { objectName: 'progress'; width: 220; hostname: '127.0.0.1' }");
    ASSERT_TRUE(window);
    QQuickItem* progress = findNamed(window->contentItem(), QStringLiteral("progress"));
    struct Case {
        double seconds;
        const char* text;
    };
    // 3725 is 3600 + 2 * 60 + 5, hence 1h 2m 5s. Leading units of zero are left out, but those
    // after the first one shown stay, as in 1h 0m 0s. Hours do not roll over into days: 90061
    // gives 25h. A negative time counts as 0s.
    const Case cases[] = {{3725, "1h 2m 5s"}, {59, "59s"}, {3600, "1h 0m 0s"},  {60, "1m 0s"},
                          {0, "0s"},          {-4, "0s"},  {90061, "25h 1m 1s"}};
    for (const Case& c : cases) {
        QVariant text;
        // Functions written in QML take and return QVariant when called from C++, so both the
        // argument and the result are declared that way. If the call did not match, text would
        // stay empty and the comparison would fail.
        QMetaObject::invokeMethod(progress, "remainingTime", Q_RETURN_ARG(QVariant, text),
                                  Q_ARG(QVariant, c.seconds));
        EXPECT_EQ(text.toString(), QLatin1String(c.text)) << c.seconds;
    }
    EXPECT_FALSE(progress->property("isTransferring").toBool());
    EXPECT_EQ(progress->property("failureCount").toInt(), 0);
    // An implicit height of zero means the row takes no space in a layout that follows it while
    // nothing is being transferred.
    EXPECT_EQ(progress->implicitHeight(), 0);
}

} // namespace
} // namespace tessarine::test
