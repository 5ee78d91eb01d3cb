// The server list: rows from heartbeats, sorted by name, merged by instance id, aged by a
// steady clock the test moves, a placeholder for a manual connection, and the bound on rows.
// Each row's player list links to its server on the patch port; nothing answers there in these
// tests, so the lists stay empty.
#include "discovery_test_support.h"
#include "framework/qt_message_capture.h"

#include "common/shell/playerlistmodel.h"
#include "common/shell/serverlistmodel.h"

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include <memory>

namespace tessarine::test {
namespace {

// The clock is put in place before the first heartbeat, so ages depend on what a test advances and
// not on how long it runs. The model is declared after the clock it reads and before the tester
// that watches it, so it is destroyed between the two.
class ServerList : public ::testing::Test {
protected:
    void SetUp() override {
        model.setClock(clock.clock());
        tester = std::make_unique<QAbstractItemModelTester>(
            &model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    QString nameAt(int row) const { return model.data(row, ServerListModel::NameRole).toString(); }
    QString idAt(int row) const { return model.getServerInfoByIndex(row)->id; }
    DiscoveryStatus statusAt(int row) const {
        return model.data(row, ServerListModel::DiscoveryStatusRole).value<DiscoveryStatus>();
    }
    // Calls the status update by its name through Qt's meta-object system. Model and test share a
    // thread, so the call is direct and its effects can be checked on the next line. A renamed
    // method fails here at run time, not when compiling.
    void tick() { ASSERT_TRUE(QMetaObject::invokeMethod(&model, "updateDiscoveryStatuses")); }

    ManualClock clock;
    ServerListModel model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(ServerList, RowsSortByNameAndALaterEqualNameGoesAbove) {
    model.onHeartbeatReceived(heartbeatFrom("127.0.0.2", "b", "Bravo"));
    model.onHeartbeatReceived(heartbeatFrom("127.0.0.3", "c", "Charlie"));
    model.onHeartbeatReceived(heartbeatFrom("127.0.0.4", "a", "Alpha"));
    // The second "Bravo" arrives last and is placed above the first, so equal names are ordered by
    // arrival with the newest on top. The ids tell the two rows apart.
    model.onHeartbeatReceived(heartbeatFrom("127.0.0.5", "b2", "Bravo"));
    ASSERT_EQ(model.serverCount(), 4);
    EXPECT_EQ(nameAt(0), "Alpha");
    EXPECT_EQ(idAt(1), "b2");
    EXPECT_EQ(idAt(2), "b");
    EXPECT_EQ(nameAt(3), "Charlie");
    EXPECT_EQ(model.data(3, ServerListModel::HostnameRole).toString(), "127.0.0.3");
    EXPECT_EQ(model.data(3, ServerListModel::AddressesRole).toStringList(),
              QStringList{"127.0.0.3"});
}

TEST_F(ServerList, AnotherAddressOfAServerKeepsOneRowAndOnlyTheThreeNewest) {
    model.onHeartbeatReceived(heartbeatFrom("127.0.0.2", "unit", "Unit", " 2.1.0 \n"));
    model.onHeartbeatReceived(heartbeatFrom("127.0.0.3", "unit", "Unit"));
    ASSERT_EQ(model.serverCount(), 1);
    EXPECT_EQ(model.data(0, ServerListModel::AddressesRole).toStringList(),
              (QStringList{"127.0.0.3", "127.0.0.2"}));
    EXPECT_EQ(model.data(0, ServerListModel::HostnameRole).toString(), "127.0.0.3");
    // Heard again from an address it knows: the list keeps its order.
    model.onHeartbeatReceived(heartbeatFrom("127.0.0.2", "unit", "Unit"));
    EXPECT_EQ(model.data(0, ServerListModel::AddressesRole).toStringList(),
              (QStringList{"127.0.0.3", "127.0.0.2"}));
    EXPECT_EQ(model.data(0, ServerListModel::HostnameRole).toString(), "127.0.0.2");
    model.onHeartbeatReceived(heartbeatFrom("127.0.0.4", "unit", "Unit"));
    // A new address goes to the front and the last one falls off beyond three: .3 .2 becomes .4 .3
    // .2, then .5 .4 .3. Lookups by address must forget the dropped one too, hence the -1 below.
    model.onHeartbeatReceived(heartbeatFrom("127.0.0.5", "unit", "Unit"));
    EXPECT_EQ(model.data(0, ServerListModel::AddressesRole).toStringList(),
              (QStringList{"127.0.0.5", "127.0.0.4", "127.0.0.3"}));
    EXPECT_EQ(model.indexOfAddressOrHostname("127.0.0.4"), 0);
    EXPECT_EQ(model.indexOfAddressOrHostname("127.0.0.2"), -1);
    EXPECT_TRUE(model.isAlreadyDiscovered("127.0.0.3"));
    EXPECT_FALSE(model.isAlreadyDiscovered("127.0.0.2"));
}

TEST_F(ServerList, AHeartbeatReportsOnlyWhatChanged) {
    model.onHeartbeatReceived(heartbeatFrom("127.0.0.2", "unit", "Unit", "1.0.0"));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    clock.advanceSeconds(1);
    model.onHeartbeatReceived(heartbeatFrom("127.0.0.2", "unit", "Unit", "1.0.0"));
    // An identical heartbeat still gives one signal, because the time of the last heartbeat has
    // moved, but it names just the status role so that views needn't read the rest again.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(2).value<QList<int>>(),
              QList<int>{ServerListModel::DiscoveryStatusRole});

    clock.advanceSeconds(1);
    model.onHeartbeatReceived(heartbeatFrom("127.0.0.2", "unit", "Renamed", "1.1.0"));
    ASSERT_EQ(changed.count(), 2);
    // The lists are compared element by element, so the order in which the model gathers its roles
    // matters here as well as their number.
    EXPECT_EQ(changed.at(1).at(2).value<QList<int>>(),
              (QList<int>{ServerListModel::NameRole, ServerListModel::FirmwareVersionRole,
                          ServerListModel::DiscoveryStatusRole}));
    EXPECT_EQ(nameAt(0), "Renamed");
    EXPECT_EQ(model.data(0, ServerListModel::FirmwareVersionRole).toString(), "1.1.0");
}

TEST_F(ServerList, StatusFollowsTheAgeOfTheLastHeartbeat) {
    struct Case {
        double ageSeconds;
        DiscoveryStatus status;
    };
    // Each limit belongs to the worse status: exactly 9 s is already unresponsive and exactly 27 s
    // already unavailable, while a nanosecond less is not.
    const Case cases[] = {
        {0, DiscoveryStatus::Available},    {8.999999999, DiscoveryStatus::Available},
        {9, DiscoveryStatus::Unresponsive}, {26.999999999, DiscoveryStatus::Unresponsive},
        {27, DiscoveryStatus::Unavailable}, {3600, DiscoveryStatus::Unavailable}};
    ServerListModel::ServerInfo heard;
    heard.id = "unit";
    heard.lastHeartbeat = 5'000'000'000'000;
    // The placeholder has the same old heartbeat time and differs in its id alone. It must read as
    // available at every age in the table, even after an hour.
    ServerListModel::ServerInfo placeholder = heard;
    placeholder.id = ServerListModel::kConnectedId;
    for (const Case& c : cases) {
        const qint64 now = heard.lastHeartbeat + static_cast<qint64>(c.ageSeconds * 1e9);
        EXPECT_EQ(ServerListModel::getDiscoveryStatus(now, heard), c.status) << c.ageSeconds;
        EXPECT_EQ(ServerListModel::getDiscoveryStatus(now, placeholder),
                  DiscoveryStatus::Available);
    }
}

TEST_F(ServerList, ASilentServerTurnsUnresponsiveThenGoesWithItsPlayerList) {
    model.onHeartbeatReceived(heartbeatFrom("127.0.0.2", "unit", "Unit"));
    model.onHeartbeatReceived(heartbeatFrom("127.0.0.3", "unit", "Unit"));
    // A QPointer turns null when its object is destroyed, which lets the end of the test see the
    // list go without touching freed memory. The list is a child of the model, so callers must not
    // delete it.
    QPointer<PlayerListModel> players =
        model.data(0, ServerListModel::PlayersRole).value<PlayerListModel*>();
    ASSERT_TRUE(players);
    EXPECT_EQ(players->parent(), &model);
    QSignalSpy statuses(&model, &ServerListModel::discoveryStatusChanged);

    clock.advanceSeconds(9);
    tick();
    EXPECT_EQ(statusAt(0), DiscoveryStatus::Unresponsive);
    ASSERT_EQ(statuses.count(), 1);
    // The signal names the server by the address last heard, .3 and not .2.
    EXPECT_EQ(statuses.at(0).at(0).toString(), "127.0.0.3");
    EXPECT_EQ(statuses.at(0).at(1).value<DiscoveryStatus>(), DiscoveryStatus::Unresponsive);

    // 9 + 17.9 = 26.9 s is still short of 27, so the row stays. The next 0.1 s reaches the limit
    // and removes it.
    clock.advanceSeconds(17.9);
    tick();
    ASSERT_EQ(model.serverCount(), 1);
    clock.advanceSeconds(0.1);
    tick();
    EXPECT_EQ(model.serverCount(), 0);
    ASSERT_EQ(statuses.count(), 3);
    // The last report still carries the address and the new status, although the row itself is
    // gone by the time the call returns. A further tick on the empty list reports nothing more.
    EXPECT_EQ(statuses.at(2).at(0).toString(), "127.0.0.3");
    EXPECT_EQ(statuses.at(2).at(1).value<DiscoveryStatus>(), DiscoveryStatus::Unavailable);
    tick();
    EXPECT_EQ(statuses.count(), 3);
    // The row's player list, with its scene link, goes too.
    EXPECT_TRUE(waitUntil([&] { return players.isNull(); }));
}

TEST_F(ServerList, AManualConnectionIsListedUntilItsServerIsHeard) {
    model.onServerConnected("127.0.0.9");
    ASSERT_EQ(model.serverCount(), 1);
    EXPECT_EQ(idAt(0), ServerListModel::kConnectedId);
    EXPECT_EQ(nameAt(0), "127.0.0.9");
    EXPECT_TRUE(model.data(0, ServerListModel::PlayersRole).value<PlayerListModel*>());
    EXPECT_TRUE(model.isConnectedAndUndiscovered("127.0.0.9"));
    // Nothing has been heard from this host, so its row must not age; it stays until a heartbeat
    // takes its place or the connection ends.
    clock.advanceSeconds(3600);
    tick();
    ASSERT_EQ(model.serverCount(), 1);
    EXPECT_EQ(statusAt(0), DiscoveryStatus::Available);

    QPointer<PlayerListModel> placeholderPlayers =
        model.data(0, ServerListModel::PlayersRole).value<PlayerListModel*>();
    // A heartbeat from the same address replaces the placeholder instead of adding a second row.
    // The placeholder's player list is destroyed with it, so a pointer taken from the row earlier
    // doesn't carry over to the new one.
    model.onHeartbeatReceived(heartbeatFrom("127.0.0.9", "unit", "Unit"));
    ASSERT_EQ(model.serverCount(), 1);
    EXPECT_EQ(idAt(0), "unit");
    EXPECT_FALSE(model.isConnectedAndUndiscovered("127.0.0.9"));
    EXPECT_TRUE(waitUntil([&] { return placeholderPlayers.isNull(); }));

    // A host already heard from gets no placeholder; an unknown one does, until disconnected.
    model.onServerConnected("127.0.0.9");
    EXPECT_EQ(model.serverCount(), 1);
    model.onServerConnected("127.0.0.10");
    EXPECT_EQ(model.serverCount(), 2);
    // Disconnecting takes away the placeholder but not the row of a server that was heard, even
    // though that host was connected to as well.
    model.onServerDisconnected();
    ASSERT_EQ(model.serverCount(), 1);
    EXPECT_EQ(idAt(0), "unit");
}

TEST_F(ServerList, AFloodOfNewIdsStaysWithinTheBound) {
    QtMessageCapture log;
    int most = 0;
    // Records the highest count seen at each insert, as a list that overshot and was then trimmed
    // would look right at the end.
    QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                     [&] { most = std::max(most, model.serverCount()); });
    for (int i = 0; i < 3 * ServerListModel::kMaximumServerCount; ++i)
        model.onHeartbeatReceived(
            heartbeatFrom("127.0.0.2", "flood-" + std::to_string(i), "Flood " + std::to_string(i)));
    EXPECT_EQ(model.serverCount(), ServerListModel::kMaximumServerCount);
    EXPECT_EQ(most, ServerListModel::kMaximumServerCount);
    // Two thirds of the ids are turned away, yet the warning is logged once, so a flood can't fill
    // the log as well.
    EXPECT_EQ(log.count(QtWarningMsg, "servers listed; heartbeats of new ones are ignored"), 1);
    // Known servers are still heard, and a manual connection is still listed.
    model.onHeartbeatReceived(heartbeatFrom("127.0.0.3", "flood-0", "Flood 0"));
    // The row is looked up by its new address because names decide the order, and the flood's rows
    // all started with the same 127.0.0.2.
    EXPECT_EQ(
        model.data(model.indexOfAddressOrHostname("127.0.0.3"), ServerListModel::AddressesRole)
            .toStringList(),
        (QStringList{"127.0.0.3", "127.0.0.2"}));
    // The placeholder comes on top of the bound: a full list must not hide the server the user
    // connected to.
    model.onServerConnected("127.0.0.20");
    EXPECT_EQ(model.serverCount(), ServerListModel::kMaximumServerCount + 1);

    // Once the flood has aged out, new servers are listed again.
    clock.advanceSeconds(27);
    tick();
    ASSERT_EQ(model.serverCount(), 1);
    model.onHeartbeatReceived(heartbeatFrom("127.0.0.4", "late", "Late"));
    EXPECT_EQ(model.serverCount(), 2);
}

TEST_F(ServerList, ReadsOutsideTheTableGiveNothing) {
    model.onHeartbeatReceived(heartbeatFrom("127.0.0.2", "unit", "Unit"));
    struct Case {
        int row;
        int role;
    };
    // Covers a row on either side of the single valid one, and for the valid row a standard Qt
    // role and the numbers just before and after the model's own roles.
    const Case cases[] = {{-1, ServerListModel::NameRole},
                          {1, ServerListModel::NameRole},
                          {0, Qt::DisplayRole},
                          {0, ServerListModel::NameRole - 1},
                          {0, ServerListModel::PlayersRole + 1}};
    for (const Case& c : cases)
        EXPECT_FALSE(model.data(c.row, c.role).isValid()) << c.row << " " << c.role;
    EXPECT_FALSE(model.data(QModelIndex(), ServerListModel::NameRole).isValid());
    EXPECT_EQ(model.getServerInfoByIndex(-1), nullptr);
    EXPECT_EQ(model.getServerInfoByIndex(1), nullptr);
    EXPECT_EQ(model.indexOfAddressOrHostname("127.0.0.99"), -1);

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // This is a copy, so changing its name leaves the row alone until it is passed back. Updates
    // with a row outside the table, or with an id that no row has, must be dropped without a
    // signal.
    ServerListModel::ServerInfo info = *model.getServerInfoByIndex(0);
    info.name = "Changed";
    model.updateServerInfo(1, info);
    model.updateServerInfo(-1, info);
    info.id = "nobody";
    model.updateServerInfo(info);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(nameAt(0), "Unit");

    // Compares the whole table, because views find these values by their names: a renamed or added
    // role has to be changed here too.
    EXPECT_EQ(model.roleNames(),
              (QHash<int, QByteArray>{{ServerListModel::NameRole, "name"},
                                      {ServerListModel::HostnameRole, "hostname"},
                                      {ServerListModel::AddressesRole, "addresses"},
                                      {ServerListModel::FirmwareVersionRole, "firmwareVersion"},
                                      {ServerListModel::DiscoveryStatusRole, "discoveryStatus"},
                                      {ServerListModel::PlayersRole, "players"}}));
}

TEST_F(ServerList, RemoteTextIsKeptAsItCame) {
    // Markup in a unit's name is text: the views show it as plain text.
    const std::string name = "<b>Unit</b><img src=\"file:///etc/passwd\">&amp;";
    model.onHeartbeatReceived(heartbeatFrom("127.0.0.2", "unit", name, "<i>9</i>"));
    // The stored name must equal the received one character for character. Escaping or stripping
    // in the model would alter what plain-text views show.
    EXPECT_EQ(nameAt(0), QString::fromStdString(name));
    EXPECT_EQ(model.data(0, ServerListModel::FirmwareVersionRole).toString(), "<i>9</i>");
}

} // namespace
} // namespace tessarine::test
