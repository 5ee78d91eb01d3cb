// The "Units" drawer: its width follows the QML between 52 and 264 px, its state is kept, and
// its cards fill from the loopback server's heartbeats and scene, with live thumbnails, and
// connect on a click or Enter. Pictures of cards and drawer are saved for people to look at.
#include "server_fixture.h"

#include "discovery_shell/discovery_test_support.h"

#include "common/config/configuration.h"
#include "common/session/sceneconnection.h"
#include "common/shell/discoverypanel.h"
#include "common/shell/playerlistmodel.h"
#include "common/shell/serverlistmodel.h"
#include "common/widgets/connectdialog.h"
#include "support/loopback_players.h"
#include "support/patience.h"

#include <QtCore/QPointer>
#include <QtGui/QWheelEvent>
#include <QtQuick/QQuickItem>
#include <QtTest/QSignalSpy>

#include <algorithm>
#include <functional>
#include <set>

namespace tessarine::test {
namespace {

Configuration* configuration() { return Session::instance()->configuration(); }

QQuickItem* named(DiscoveryPanel& panel, const char* name) {
    return findNamed(panel.rootObject(), QLatin1String(name));
}

void clickIn(DiscoveryPanel& panel, QQuickItem* item) {
    ASSERT_TRUE(item);
    QTest::mouseClick(&panel, Qt::LeftButton, {}, centreOf(item));
}

// The toggle button, once the title has left the row of a narrow drawer.
void clickToggle(DiscoveryPanel& panel) {
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return centreOf(named(panel, "toggleButton")).x() < panel.width(); },
                        tessarine::testing::patienceMs(2000)));
    clickIn(panel, named(panel, "toggleButton"));
}

// The panel once its scene has joined its signals and read the stored state.
std::unique_ptr<DiscoveryPanel> showPanel() {
    auto panel = std::make_unique<DiscoveryPanel>();
    panel->resize(panel->sizeHint().width(), 700);
    panel->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
    EXPECT_TRUE(panel->rootObject());
    QTest::qWait(50);
    return panel;
}

TEST(DiscoveryPanel, StartsClosedOpensAnimatedAndRemembers) {
    configuration()->resetValue(DISCOVERY_DRAWER_EXPANDED);
    auto panel = showPanel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->width() == 52; },
                                tessarine::testing::patienceMs(2000)));
    EXPECT_FALSE(panel->isExpanded());
    EXPECT_EQ(panel->sizeHint().width(), 52);
    // The title and the cards fade out, and then leave the layout.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !named(*panel, "titleLabel")->isVisible(); },
                                tessarine::testing::patienceMs(2000)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !named(*panel, "unitCardView")->isVisible(); },
                                tessarine::testing::patienceMs(2000)));
    EXPECT_EQ(named(*panel, "toggleToolTip")->property("text").toString(),
              QStringLiteral("Show Units"));

    std::set<int> widths;
    QObject::connect(panel->rootObject(), &QQuickItem::implicitWidthChanged, panel.get(),
                     [&] { widths.insert(panel->width()); });
    QSignalSpy expanded(panel.get(), &DiscoveryPanel::discoveryPanelExpanded);
    clickToggle(*panel);
    EXPECT_TRUE(panel->isExpanded());
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel->width() == 264; },
                                tessarine::testing::patienceMs(2000)));
    // The widget followed the steps of the animation.
    EXPECT_GE(std::count_if(widths.begin(), widths.end(), [](int w) { return w > 52 && w < 264; }),
              1);
    EXPECT_EQ(expanded.count(), 1);
    EXPECT_TRUE(configuration()->value(DISCOVERY_DRAWER_EXPANDED).toBool());
    EXPECT_TRUE(named(*panel, "titleLabel")->isVisible());
    EXPECT_EQ(named(*panel, "toggleToolTip")->property("text").toString(),
              QStringLiteral("Hide Units"));
    // No server on the network: the note instead of cards (rows of an earlier test in the
    // same run live on for 27 s; ctest runs each test alone).
    if (Session::instance()->serverListModel()->rowCount() == 0) {
        EXPECT_TRUE(named(*panel, "noServersRow")->isVisible());
        EXPECT_EQ(named(*panel, "noServersLabel")->property("text").toString(),
                  QStringLiteral("No Servers on Network"));
    }

    // A new panel opens as the last one was left.
    auto again = showPanel();
    EXPECT_TRUE(again->isExpanded());
    EXPECT_EQ(again->width(), 264);

    widths.clear();
    QObject::connect(again->rootObject(), &QQuickItem::implicitWidthChanged, again.get(),
                     [&] { widths.insert(again->width()); });
    again->collapseDiscoveryPanel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return again->width() == 52; },
                                tessarine::testing::patienceMs(2000)));
    EXPECT_GE(std::count_if(widths.begin(), widths.end(), [](int w) { return w > 52 && w < 264; }),
              1);
    EXPECT_FALSE(configuration()->value(DISCOVERY_DRAWER_EXPANDED).toBool());
    EXPECT_EQ(expanded.count(), 1) << "closing is not announced";
}

class DiscoveryPanelWithServer : public LoopbackServerTest {
protected:
    void SetUp() override {
        LoopbackServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        configuration()->setValue(DISCOVERY_DRAWER_EXPANDED, true);
        panel_ = showPanel();
        ASSERT_TRUE(waitForRow());
        ASSERT_TRUE(QTest::qWaitFor([&] { return unit() != nullptr; },
                                    tessarine::testing::patienceMs(kServerPatienceMs)));
    }
    QQuickItem* unit() {
        return findItem(panel_->rootObject(), [](QQuickItem* item) {
            return item->objectName().isEmpty() && item->property("unitLabel").isValid() &&
                   item->property("isCollapsed").isValid();
        });
    }
    QList<QQuickItem*> playerCards() { return findAllNamed(unit(), QStringLiteral("playerCard")); }

    std::unique_ptr<DiscoveryPanel> panel_;
};

TEST_F(DiscoveryPanelWithServer, CardFillsFromHeartbeatAndSceneAndConnectsOnClickOrEnter) {
    QQuickItem* card = unit();
    EXPECT_FALSE(named(*panel_, "noServersRow")->isVisible());
    EXPECT_EQ(card->property("unitLabel").toString(), QStringLiteral("loopback"));
    EXPECT_EQ(findNamed(card, QStringLiteral("addressLabel"))->property("text").toString(),
              QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return findNamed(card, QStringLiteral("firmwareLabel"))->property("text").toString() ==
                   QStringLiteral("FW: 0.1.0-loopback");
        },
        tessarine::testing::patienceMs(kServerPatienceMs)));
    EXPECT_FALSE(findNamed(card, QStringLiteral("unitStatusIcon"))->isVisible());

    // The players of the server's scene, each with its remaining time and live picture.
    ASSERT_TRUE(QTest::qWaitFor([&] { return playerCards().size() == 2; },
                                tessarine::testing::patienceMs(kServerPatienceMs)));
    QList<QQuickItem*> cards = playerCards();
    EXPECT_EQ(cards[0]->property("playerIndex").toInt(), 1);
    EXPECT_EQ(cards[1]->property("playerIndex").toInt(), 2);
    for (QQuickItem* player : cards) {
        EXPECT_FALSE(player->property("playbackPosition").toString().isEmpty());
        EXPECT_EQ(player->property("serverIp").toString(), QStringLiteral("127.0.0.1"));
    }
    QQuickItem* picture = findNamed(cards[0], QStringLiteral("thumbnailImageA"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return picture->property("status").toInt() == 1; },
                                tessarine::testing::patienceMs(kServerPatienceMs)))
        << picture->property("source").toString().toStdString();

    // A click connects; the card then shows itself active.
    clickIn(*panel_, findNamed(card, QStringLiteral("unitCardFooter")));
    ASSERT_TRUE(waitForStatus(Status::Connected));
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->property("isActive").toBool(); },
                                tessarine::testing::patienceMs(2000)));
    EXPECT_TRUE(findNamed(card, QStringLiteral("unitStatusIcon"))->isVisible());
    EXPECT_EQ(findNamed(card, QStringLiteral("unitStatusIcon"))->property("status").toInt(), 0);
    EXPECT_TRUE(cards[0]->property("cardActive").toBool());

    // Enter on the focused card connects again, even to the connected server.
    QSignalSpy connecting(connection(), &ConnectionProvider::serverConnecting);
    card->forceActiveFocus();
    QTest::keyClick(panel_.get(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return connecting.count() >= 1; },
                                tessarine::testing::patienceMs(kServerPatienceMs)));
    ASSERT_TRUE(waitForStatus(Status::Connected));
}

// The player list reloads (its link came back) under the pointer: the cards it had go
// without their mouse areas telling that the pointer left them.
TEST_F(DiscoveryPanelWithServer, ACardGoneUnderThePointerLeavesItsUnitUnhovered) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return playerCards().size() == 2; },
                                tessarine::testing::patienceMs(kServerPatienceMs)));
    QQuickItem* card = unit();
    const QPointer<QQuickItem> first = playerCards()[0];
    hoverAt(panel_->windowHandle(), centreOf(first));
    ASSERT_TRUE(card->property("isHovered").toBool());

    auto* players = servers()->data(0, ServerListModel::PlayersRole).value<PlayerListModel*>();
    ASSERT_TRUE(players);
    QSignalSpy loaded(players->sceneConnection(), &SceneConnection::sceneLoaded);
    players->sceneConnection()->disconnectServer();
    players->sceneConnection()->connectServer({QStringLiteral("127.0.0.1")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() == 1; },
                                tessarine::testing::patienceMs(kServerPatienceMs)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !first && playerCards().size() == 2; },
                                tessarine::testing::patienceMs(kServerPatienceMs)));

    hoverAt(panel_->windowHandle(), named(*panel_, "titleLabel")->mapToScene({4, 4}).toPoint());
    EXPECT_FALSE(card->property("isHovered").toBool());
    // A unit that thinks a player card is under the pointer ignores clicks.
    clickIn(*panel_, findNamed(card, QStringLiteral("unitCardFooter")));
    ASSERT_TRUE(waitForStatus(Status::Connected));
}

TEST_F(DiscoveryPanelWithServer, CardsKeepTheirStateAcrossClosingTheDrawer) {
    QQuickItem* card = unit();
    clickIn(*panel_, findNamed(card, QStringLiteral("unitExpandButton")));
    ASSERT_TRUE(card->property("isCollapsed").toBool());
    panel_->collapseDiscoveryPanel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel_->width() == 52; },
                                tessarine::testing::patienceMs(2000)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !named(*panel_, "unitCardView")->isVisible(); },
                                tessarine::testing::patienceMs(2000)));
    clickToggle(*panel_);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel_->width() == 264; },
                                tessarine::testing::patienceMs(2000)));
    EXPECT_TRUE(named(*panel_, "unitCardView")->isVisible());
    EXPECT_EQ(unit(), card);
    EXPECT_TRUE(card->property("isCollapsed").toBool());
}

TEST_F(DiscoveryPanelWithServer, ServerNamedFirstGoesOnTopAndTabFollowsTheListOrder) {
    // Another host of the namespace's loopback, named to sort before the loopback server.
    DatagramSender sender;
    ASSERT_TRUE(sender.send(R"({"port": 11050, "source": "127.0.0.5", "id": "aardvark-1",)"
                            R"( "name": "Aardvark", "firmware": "9.9"})"));
    QQuickItem* list = named(*panel_, "unitCardList");
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->property("count").toInt() == 2; },
                                tessarine::testing::patienceMs(kServerPatienceMs)));
    ASSERT_EQ(servers()->data(0, ServerListModel::NameRole).toString(), QStringLiteral("Aardvark"));
    // The list has both rows before its view has made and placed both cards: Tab walks only
    // what is there, so the cards are waited for, the new one on top.
    const auto cardsTopDown = [&] {
        QList<QQuickItem*> cards;
        const std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
            if (item->objectName().isEmpty() && item->property("unitLabel").isValid() &&
                item->property("isCollapsed").isValid() && item->isVisible())
                cards << item;
            for (QQuickItem* child : item->childItems())
                walk(child);
        };
        walk(qobject_cast<QQuickItem*>(panel_->rootObject()));
        std::sort(cards.begin(), cards.end(), [](QQuickItem* a, QQuickItem* b) {
            return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y();
        });
        QStringList labels;
        for (QQuickItem* card : cards)
            labels << card->property("unitLabel").toString();
        return labels;
    };
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return cardsTopDown() ==
                   QStringList{QStringLiteral("Aardvark"), QStringLiteral("loopback")};
        },
        tessarine::testing::patienceMs(kServerPatienceMs)))
        << cardsTopDown().join(", ").toStdString();

    // From the drawer's toggle button, Tab goes through the cards (and their fold buttons) from
    // the top, though the card on top was made last.
    named(*panel_, "toggleButton")->forceActiveFocus();
    QTest::keyClick(panel_.get(), Qt::Key_Tab);
    QStringList order;
    for (int i = 0; i < 4; ++i) {
        QQuickItem* focused = panel_->quickWindow()->activeFocusItem();
        while (focused && !focused->property("unitLabel").isValid())
            focused = focused->parentItem();
        ASSERT_TRUE(focused);
        const QString label = focused->property("unitLabel").toString();
        if (order.isEmpty() || order.last() != label)
            order << label;
        QTest::keyClick(panel_.get(), Qt::Key_Tab);
    }
    EXPECT_EQ(order, (QStringList{QStringLiteral("Aardvark"), QStringLiteral("loopback")}));
}

// A server of many players, heard only once it has them all: until it has grown it sends its
// heartbeats to a port the program does not listen on, so that the drawer's first scene of it
// is the whole one.
class DiscoveryPanelWithManyPlayers : public LoopbackServerTest {
protected:
    static constexpr int kPlayers = 300;

    void SetUp() override {
        REQUIRE_PROCESS_NETWORK_NAMESPACE();
        startServer({"--discovery-port", "11051"});
        ASSERT_TRUE(testing::growPlayers(server_->linkPort(), kPlayers));
        const auto link = testing::LoopbackSocket::connectTo(server_->linkPort());
        ASSERT_TRUE(testing::sendAnswered(
            link, R"({"op":"replace","path":"/device/system/discovery/properties/portNumber",)"
                  R"("value":11050})"));
        configuration()->setValue(DISCOVERY_DRAWER_EXPANDED, true);
        panel_ = showPanel();
        ASSERT_TRUE(waitForRow());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                list_ = named(*panel_, "playerCardList");
                return list_ && list_->property("count").toInt() == kPlayers;
            },
            tessarine::testing::patienceMs(kServerPatienceMs)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !cards().isEmpty(); },
                                    tessarine::testing::patienceMs(kServerPatienceMs)));
    }
    QList<QQuickItem*> cards() { return findAllNamed(list_, QStringLiteral("playerCard")); }
    // The players of the cards the list shows (wholly or in part), top down.
    QList<int> shownPlayers() {
        QList<std::pair<qreal, int>> shown;
        const QRectF view(0, 0, list_->width(), list_->height());
        for (QQuickItem* card : cards()) {
            const QRectF at = card->mapRectToItem(list_, card->boundingRect());
            if (card->isVisible() && at.intersects(view))
                shown.append({at.top(), card->property("playerIndex").toInt()});
        }
        std::sort(shown.begin(), shown.end());
        QList<int> players;
        for (const auto& [top, player] : shown)
            players.append(player);
        return players;
    }
    qreal contentY() { return list_->property("contentY").toReal(); }
    void wheelDown(QPoint at) {
        QWheelEvent wheel(QPointF(at), QPointF(panel_->mapToGlobal(at)), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // A wheel's notches come apart in time, as a hand turns it.
        wheelTime_ += 250;
        wheel.setTimestamp(wheelTime_);
        QApplication::sendEvent(panel_.get(), &wheel);
    }

    std::unique_ptr<DiscoveryPanel> panel_;
    QQuickItem* list_ = nullptr;
    quint64 wheelTime_ = 0;
};

TEST_F(DiscoveryPanelWithManyPlayers, MakesOnlyTheCardsInViewAndScrollsToTheOthers) {
    QQuickItem* units = named(*panel_, "unitCardList");
    QQuickItem* card = list_->parentItem();
    while (card && !card->property("unitLabel").isValid())
        card = card->parentItem();
    ASSERT_TRUE(units && card);
    // The unit card fits the drawer, its players' list as much of it as the rest leaves.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list_->height() > 2 * 88; },
                                tessarine::testing::patienceMs(kServerPatienceMs)));
    EXPECT_LE(card->height(), units->height() + 0.5);
    EXPECT_LT(list_->height(), units->height());
    // The cards in view and a view's worth on either side, of the drawer's height at most.
    const int bound = static_cast<int>(3 * units->height() / 88) + 4;
    EXPECT_LE(cards().size(), bound) << "of " << kPlayers << " players";
    EXPECT_EQ(shownPlayers().value(0), 1);
    saveScreenshot(panel_->grabFramebuffer(), QStringLiteral("drawer-many-players"));

    // Over a card, the wheel scrolls the players; the card under the pointer when it started
    // is gone, and with it the pointer's mark on the unit card once it leaves.
    const QPoint over = list_->mapToScene(QPointF(list_->width() / 3, 40)).toPoint();
    hoverAt(panel_->windowHandle(), over);
    ASSERT_TRUE(card->property("isHovered").toBool());
    for (int turn = 0; turn < 400 && shownPlayers().value(0) <= 3 * bound; ++turn) {
        const qreal before = contentY();
        wheelDown(over);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return contentY() > before && !list_->property("moving").toBool(); },
            tessarine::testing::patienceMs(2000)))
            << "turn " << turn;
    }
    EXPECT_GT(shownPlayers().value(0), 3 * bound);
    EXPECT_LE(cards().size(), bound);
    hoverAt(panel_->windowHandle(), named(*panel_, "titleLabel")->mapToScene({4, 4}).toPoint());
    EXPECT_FALSE(card->property("isHovered").toBool());

    // Its scroll bar's handle dragged to the bottom shows the last players.
    QQuickItem* bar = list_->findChild<QQuickItem*>(QStringLiteral("verticalScrollBar"));
    ASSERT_TRUE(bar && bar->isVisible());
    auto* handle = bar->findChild<QQuickItem*>(QStringLiteral("handle"));
    ASSERT_TRUE(handle);
    const QPoint grip = centreOf(handle);
    const QPoint bottom = bar->mapToScene(QPointF(bar->width() / 2, bar->height() + 20)).toPoint();
    hoverAt(panel_->windowHandle(), grip);
    QTest::mousePress(panel_->windowHandle(), Qt::LeftButton, {}, grip);
    for (int step = 1; step <= 8; ++step)
        QTest::mouseMove(panel_->windowHandle(), grip + (bottom - grip) * step / 8);
    QTest::mouseRelease(panel_->windowHandle(), Qt::LeftButton, {}, bottom);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return shownPlayers().value(shownPlayers().size() - 1) == kPlayers; },
                        tessarine::testing::patienceMs(kServerPatienceMs)))
        << "last shown: " << shownPlayers().value(shownPlayers().size() - 1);
    EXPECT_LE(cards().size(), bound);

    // A click on one of them connects to the server, whose cards then show themselves active.
    QQuickItem* last = nullptr;
    for (QQuickItem* player : cards())
        if (player->property("playerIndex").toInt() == kPlayers)
            last = player;
    ASSERT_TRUE(last);
    clickIn(*panel_, last);
    ASSERT_TRUE(waitForStatus(Status::Connected));
    ASSERT_TRUE(QTest::qWaitFor([&] { return last->property("cardActive").toBool(); },
                                tessarine::testing::patienceMs(kServerPatienceMs)));
}

// Pictures of the drawer open and closed, of its cards and of the connect dialog, saved for
// people to look at (under Xvfb too, where the shadows and the thumbnails' rounding draw).
TEST_F(DiscoveryPanelWithServer, Pictures) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return playerCards().size() == 2; },
                                tessarine::testing::patienceMs(kServerPatienceMs)));
    QQuickItem* picture = findNamed(playerCards()[0], QStringLiteral("thumbnailImageA"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return picture->property("status").toInt() == 1; },
                                tessarine::testing::patienceMs(kServerPatienceMs)));
    connection()->connectServer({QStringLiteral("127.0.0.1")});
    ASSERT_TRUE(waitForStatus(Status::Connected));
    QTest::qWait(400);
    QImage open = panel_->grabFramebuffer();
    saveScreenshot(open, QStringLiteral("drawer-open-connected"));
    // The active card's frame is drawn in its colour.
    const QColor drawer = over(palette(colors::Zv_black_15), palette(colors::Slate_grey_900));
    EXPECT_GT(countNear(open, open.rect(), over(palette(colors::Zv_blue_30), drawer), 6), 1000);

    clickIn(*panel_, findNamed(unit(), QStringLiteral("unitExpandButton")));
    QTest::qWait(400);
    saveScreenshot(panel_->grabFramebuffer(), QStringLiteral("drawer-card-folded"));
    panel_->collapseDiscoveryPanel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel_->width() == 52; },
                                tessarine::testing::patienceMs(2000)));
    QTest::qWait(200);
    saveScreenshot(panel_->grabFramebuffer(), QStringLiteral("drawer-closed"));

    ConnectDialog dialog(nullptr);
    dialog.show();
    auto* window = qobject_cast<QQuickWindow*>(dialog.activeDialog());
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QTest::qWait(300);
    saveScreenshot(window->grabWindow(), QStringLiteral("connect-dialog-connected"));
    stopServer();
    ASSERT_TRUE(waitForStatus(Status::Disconnected));
    QTest::qWait(300);
    saveScreenshot(window->grabWindow(), QStringLiteral("connect-dialog-lost"));
}

} // namespace
} // namespace tessarine::test
