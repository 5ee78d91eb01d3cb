// The player list of one server: program feeds read into rows, rows keyed by player number,
// changes of program feeds only, the time display mode, and the private replica of a real
// server (the loopback server on its fixed ports) with what it merges into the server row.
#include "discovery_test_support.h"

#include "support/loopback_players.h"
#include "support/loopback_server_process.h"
#include "support/network_namespace.h"
#include "support/temp_dir.h"

#include "common/config/configuration.h"
#include "common/session/sceneconnection.h"
#include "common/session/session.h"
#include "common/shell/playerlistmodel.h"
#include "common/shell/serverlistmodel.h"
#include "common/widgets/timestampformatter.h"

#include "glimvane/core/variant.h"
#include "glimvane/object/scene.h"

#include <gtest/gtest.h>

#include <QtCore/QPointer>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include <memory>

namespace tessarine::test {
namespace {

using PlayerInfo = PlayerListModel::PlayerInfo;

// A program feed as the replica holds it, with only the properties given.
Ref<Object> feedWith(const std::map<std::string, Variant>& properties) {
    // The returned reference owns the feed, which belongs to no scene. In a call such as
    // feedWith(...).get() the temporary lives until the end of the full expression, so the raw
    // pointer is good for that one call and must not be kept.
    Ref<Object> feed(new Object());
    for (const auto& [name, value] : properties)
        feed->addCustomProperty(name, value);
    return feed;
}

// A position of 30 s in a clip of 90 s leaves 60 s, so elapsed and remaining time can't be
// mistaken for each other. There is no feedType here; tests that go through the change callback
// add it themselves.
std::map<std::string, Variant> playingFeed() {
    return {{"state", Variant("play")},          {"mediaName", Variant("Clip")},
            {"mediaType", Variant("videoFile")}, {"position", Variant(30.0)},
            {"duration", Variant(90.0)},         {"fps", Variant(25.0)},
            {"endAction", Variant("repeat")}};
}

// Builds the expected text with the display mode the session has at that moment, so the checks
// hold under whichever mode is configured. Seconds become nanoseconds (60 gives 60'000'000'000),
// and the 25 frames per second must match the rate in playingFeed.
QString clockText(double seconds) {
    const auto mode = static_cast<TimecodeViewMode>(
        Session::instance()->configuration()->value(TIMECODE_DISPLAY_MODE).toInt());
    return TimestampFormatter::toString(static_cast<long long>(seconds * 1e9), mode, 25.0);
}

TEST(PlayerFields, AProgramFeedReadsIntoARowWithItsRemainingTime) {
    PlayerInfo info;
    ASSERT_TRUE(PlayerListModel::getFields(feedWith(playingFeed()).get(), 2, info));
    EXPECT_EQ(info.playerId, 2);
    EXPECT_TRUE(info.playerName.isEmpty());
    EXPECT_EQ(info.playbackStatus, "play");
    EXPECT_EQ(info.mediaTitle, "Clip");
    EXPECT_EQ(info.mediaType, "videoFile");
    EXPECT_EQ(info.endAction, "repeat");
    ASSERT_TRUE(info.positionFormatter);
    // The formatter holds the time left, in nanoseconds: 90 - 30 = 60 s.
    EXPECT_EQ(info.positionFormatter->time(), 60'000'000'000);
    EXPECT_EQ(info.positionFormatter->formattedTimestamp(), clockText(60));
    // Guards the check above: if 30 s and 60 s gave the same text, a row showing the elapsed time
    // would pass too.
    EXPECT_NE(info.positionFormatter->formattedTimestamp(), clockText(30));

    // Whole numbers and booleans count as numbers; a feed without a frame rate has no time.
    auto fields = playingFeed();
    // A boolean position and an integer duration must not make the read fail. The record still
    // holds the formatter of the first read, so the null check below also proves that a later read
    // clears it.
    fields["position"] = Variant(true);
    fields["duration"] = Variant(11LL);
    fields.erase("fps");
    ASSERT_TRUE(PlayerListModel::getFields(feedWith(fields).get(), 1, info));
    EXPECT_FALSE(info.positionFormatter);
}

// Takes away one property at a time, so each is shown to be required by itself. The frame rate is
// not in the list, because a feed without it still reads. The values 7 and "kept" are set
// beforehand to show that a failed read writes nothing into the caller's record, not even the
// player number passed in.
TEST(PlayerFields, AFeedMissingAPropertyGivesNoRowAndLeavesTheRecord) {
    for (const char* missing :
         {"state", "mediaName", "mediaType", "position", "duration", "endAction"}) {
        auto fields = playingFeed();
        fields.erase(missing);
        PlayerInfo info;
        info.playerId = 7;
        info.mediaTitle = "kept";
        EXPECT_FALSE(PlayerListModel::getFields(feedWith(fields).get(), 1, info)) << missing;
        EXPECT_EQ(info.playerId, 7) << missing;
        EXPECT_EQ(info.mediaTitle, "kept") << missing;
    }
    PlayerInfo info;
    EXPECT_FALSE(PlayerListModel::getFields(nullptr, 1, info));
}

// A player list whose own link goes nowhere (nothing serves the patch port), fed by hand: the
// rows and the change callback with a scene of the test's own.
class PlayerRows : public ::testing::Test {
protected:
    // The fatal tester checks the model's signals and indexes throughout each test, so a badly
    // announced insert or change fails even where no test line looks for it. The scene belongs to
    // the fixture and is not the one behind the model's own link; it reaches the model through
    // handleSceneChange.
    void SetUp() override {
        ServerListModel::ServerInfo info;
        info.id = "unit";
        info.name = "Unit";
        info.addresses = {"127.0.0.2"};
        model = std::make_unique<PlayerListModel>(&servers, info, nullptr);
        tester = std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        scene = new Scene();
        for (const char* player : {"/device/players/0", "/device/players/1"})
            ASSERT_TRUE(scene->addObject(std::string(player)));
    }

    // Paths count players from 0 while rows carry numbers from 1, so feed(1, "program") is the
    // program feed of the player whose row has the id 2.
    Object* feed(int player, const char* name) {
        return scene->find("/device/players/" + std::to_string(player) + "/" + name).deref();
    }
    // The feed's properties, then the change of one of them as the replica reports it.
    void change(int player, const char* feedName, const std::map<std::string, Variant>& values) {
        // The properties are written before the callback runs, because the model reads the feed's
        // current state and not just the change it is handed.
        Object* object = feed(player, feedName);
        ASSERT_TRUE(object);
        for (const auto& [name, value] : values)
            ASSERT_TRUE(object->setProperty(name, value)) << name;
        SceneChange modified;
        modified.type = SceneChangeType::modified;
        modified.object = object;
        // The change names "state" whichever properties were set, and its value is the first in
        // key order, "duration" for a whole playing feed. The row must therefore come from reading
        // the feed again. The map must not be empty, as its first entry is dereferenced.
        modified.property = object->findProperty("state");
        modified.value = values.begin()->second;
        PlayerListModel::handleSceneChange(scene.get(), 1, &modified, model.get());
    }
    // A row made without a feed: it has no formatter, so its time reads "?" until a feed change
    // supplies one.
    PlayerInfo row(int playerId, const char* endAction) {
        PlayerInfo info;
        info.playerId = playerId;
        info.playbackStatus = "stop";
        info.endAction = endAction;
        return info;
    }

    // Members are destroyed in reverse order, so the tester goes before the model it watches, and
    // the model before the server list whose address it was given. Keep this order when adding
    // members.
    ServerListModel servers;
    std::unique_ptr<PlayerListModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
    Ref<Scene> scene;
};

TEST_F(PlayerRows, RowsKeepPlayerOrder) {
    QSignalSpy count(model.get(), &PlayerListModel::playerCountChanged);
    // Added as 3, 1, 2 and expected as 1, 2, 3: the place comes from the player number, not from
    // the order of arrival. Each insert also reports a new count, hence three signals.
    model->addPlayerInfo(row(3, "next"));
    model->addPlayerInfo(row(1, "next"));
    model->addPlayerInfo(row(2, "next"));
    ASSERT_EQ(model->playerCount(), 3);
    EXPECT_EQ(count.count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(model->data(i, PlayerListModel::PlayerIdRole).toInt(), i + 1);
    EXPECT_EQ(model->data(0, PlayerListModel::PlaybackPositionRole).toString(), "?");
    EXPECT_EQ(model->data(0, PlayerListModel::PlayerNameRole).toString(), "");
    // Row 3 is one past the last of three rows, and the role after EndActionRole is outside the
    // table; both give an invalid value instead of a neighbour's data.
    EXPECT_FALSE(model->data(3, PlayerListModel::PlayerIdRole).isValid());
    EXPECT_FALSE(model->data(0, PlayerListModel::EndActionRole + 1).isValid());
    EXPECT_EQ(model->getPlayerInfoByIndex(3), nullptr);
    EXPECT_EQ(model->roleNames().value(PlayerListModel::PlaybackPositionRole), "playbackPosition");
    EXPECT_EQ(model->roleNames().size(), 7);
}

TEST_F(PlayerRows, AProgramFeedChangeLandsOnItsPlayersRow) {
    // The first player has no row (its feed could not be read when the replica loaded).
    model->addPlayerInfo(row(2, "next"));
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    auto fields = playingFeed();
    fields["feedType"] = Variant("program");
    // Scene player 1 is row id 2, which here sits at index 0. A model that took the scene number
    // for a row index would look for a second row that doesn't exist.
    change(1, "program", fields);
    ASSERT_EQ(model->playerCount(), 1);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(model->data(0, PlayerListModel::PlayerIdRole).toInt(), 2);
    EXPECT_EQ(model->data(0, PlayerListModel::EndActionRole).toString(), "repeat");
    EXPECT_EQ(model->data(0, PlayerListModel::MediaTitleRole).toString(), "Clip");
    EXPECT_EQ(model->data(0, PlayerListModel::PlaybackPositionRole).toString(), clockText(60));
    // The third argument of dataChanged is the list of roles. The player number is the row's key
    // and stays the same, so it must not be reported as changed.
    const auto roles = changed.at(0).at(2).value<QList<int>>();
    EXPECT_TRUE(roles.contains(PlayerListModel::PlaybackPositionRole));
    EXPECT_FALSE(roles.contains(PlayerListModel::PlayerIdRole));

    // Later the time moves on the row's own formatter, and a lost frame rate reads "?".
    const TimestampFormatter* formatter = model->getPlayerInfoByIndex(0)->positionFormatter.get();
    // Now 90 - 80 = 10 s remain. The same formatter object is updated in place, so a pointer to it
    // stays good across the change, and the time is the one role reported because the other fields
    // read as before.
    change(1, "program", {{"position", Variant(80.0)}});
    EXPECT_EQ(model->getPlayerInfoByIndex(0)->positionFormatter.get(), formatter);
    EXPECT_EQ(model->data(0, PlayerListModel::PlaybackPositionRole).toString(), clockText(10));
    EXPECT_EQ(changed.at(1).at(2).value<QList<int>>(),
              QList<int>{PlayerListModel::PlaybackPositionRole});

    // The first player's feed becomes readable: its row joins in front.
    auto first = playingFeed();
    first["feedType"] = Variant("program");
    first["mediaName"] = Variant("Other");
    change(0, "program", first);
    ASSERT_EQ(model->playerCount(), 2);
    EXPECT_EQ(model->data(0, PlayerListModel::MediaTitleRole).toString(), "Other");
    EXPECT_EQ(model->data(1, PlayerListModel::MediaTitleRole).toString(), "Clip");
}

TEST_F(PlayerRows, PreviewFeedsAndUnreadableFeedsLeaveTheRows) {
    model->addPlayerInfo(row(1, "next"));
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    auto preview = playingFeed();
    preview["feedType"] = Variant("preview");
    // This feed has all the properties a row needs, so nothing but its feedType can keep it out.
    // Had it been taken, the row's end action would read "repeat" instead of "next".
    change(0, "preview", preview);
    // A program feed that lost a property it needs.
    Ref<Object> lone = feedWith({{"feedType", Variant("program")}});
    SceneChange modified;
    modified.type = SceneChangeType::modified;
    modified.object = lone.get();
    PlayerListModel::handleSceneChange(scene.get(), 1, &modified, model.get());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(model->data(0, PlayerListModel::EndActionRole).toString(), "next");
}

TEST_F(PlayerRows, TheTimeDisplayModeRefreshesEveryRowsTime) {
    model->addPlayerInfo(row(1, "next"));
    model->addPlayerInfo(row(2, "next"));
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    Configuration* configuration = Session::instance()->configuration();
    const QVariant before = configuration->value(TIMECODE_DISPLAY_MODE);
    configuration->setValue(TIMECODE_DISPLAY_MODE, 1);
    // One signal has to cover both rows, from index 0 to index 1, instead of one signal for each
    // row. The wait allows for a refresh that comes after setValue has returned.
    ASSERT_TRUE(waitUntil([&] { return changed.count() == 1; }));
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 0);
    EXPECT_EQ(changed.at(0).at(1).toModelIndex().row(), 1);
    EXPECT_EQ(changed.at(0).at(2).value<QList<int>>(),
              QList<int>{PlayerListModel::PlaybackPositionRole});
    // Writing another setting back with its own value is not meant to refresh the times. Restoring
    // the mode then brings the second signal, and also leaves the session, which other tests
    // share, as it was found.
    configuration->setValue(TEXT_SIZE, configuration->value(TEXT_SIZE));
    configuration->setValue(TIMECODE_DISPLAY_MODE, before);
    ASSERT_TRUE(waitUntil([&] { return changed.count() == 2; }));
}

// The loopback server on its fixed ports, named so that its scene and its heartbeats differ.
class PlayerReplica : public ::testing::Test {
protected:
    // The namespace is required before the process starts, since fixed ports could otherwise meet
    // another server on the machine. The server's own name and firmware differ from those in the
    // heartbeats, which shows where each value in a row came from.
    void SetUp() override {
        REQUIRE_PROCESS_NETWORK_NAMESPACE();
        server = std::make_unique<testing::LoopbackServerProcess>(
            folder.file("server"),
            std::vector<std::string>{"--name", "Unit A", "--firmware", "4.5.6-test"});
        ASSERT_TRUE(server->ready()) << "the loopback server did not start";
        servers.setClock(clock.clock());
        tester = std::make_unique<QAbstractItemModelTester>(
            &servers, QAbstractItemModelTester::FailureReportingMode::Fatal);
    }

    PlayerListModel* playersAt(int row) const {
        return servers.data(row, ServerListModel::PlayersRole).value<PlayerListModel*>();
    }

    // Destruction runs upwards from the last member: the list and its links go first, then the
    // clock the list reads, then the server process, and last the folder that process was given.
    testing::TempDir folder;
    std::unique_ptr<testing::LoopbackServerProcess> server;
    ManualClock clock;
    ServerListModel servers;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST_F(PlayerReplica, TheServersPlayersFillTheListAndItsNameTheRow) {
    servers.onHeartbeatReceived(heartbeatFrom("127.0.0.1", "unit-a", "Heard name", "0.0.1"));
    // Heard again, from another address, before the replica has loaded.
    clock.advanceSeconds(2);
    // The later address goes to the front and becomes the hostname, and the heartbeat time moves
    // on by two seconds. The checks after loading show that merging the replica's name and
    // firmware doesn't bring back older values of these.
    servers.onHeartbeatReceived(heartbeatFrom("127.0.0.2", "unit-a", "Heard name", "0.0.1"));
    PlayerListModel* players = playersAt(0);
    ASSERT_TRUE(players);
    QAbstractItemModelTester playerTester(players,
                                          QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The scene arrives over the link while events are processed, so the list may still be empty
    // when the heartbeat call returns.
    ASSERT_TRUE(waitUntil([&] { return players->playerCount() == 2; }));
    EXPECT_EQ(players->data(0, PlayerListModel::PlayerIdRole).toInt(), 1);
    EXPECT_EQ(players->data(1, PlayerListModel::PlayerIdRole).toInt(), 2);
    EXPECT_EQ(players->data(0, PlayerListModel::PlaybackStatusRole).toString(), "stop");

    // Name and firmware come from the replica; the rest of the row stays as heard.
    const ServerListModel::ServerInfo* row = servers.getServerInfoByIndex(0);
    EXPECT_EQ(row->name, "Unit A");
    EXPECT_EQ(row->firmwareVersion, "4.5.6-test");
    EXPECT_EQ(row->addresses, (QStringList{"127.0.0.2", "127.0.0.1"}));
    EXPECT_EQ(row->hostname, "127.0.0.2");
    EXPECT_EQ(row->lastHeartbeat, clock.now);

    // A reload (the link came back) gives the same rows, not the players twice.
    QSignalSpy loaded(players->sceneConnection(), &SceneConnection::sceneLoaded);
    players->sceneConnection()->disconnectServer();
    players->sceneConnection()->connectServer({"127.0.0.1"});
    ASSERT_TRUE(waitUntil([&] { return loaded.count() == 1; }));
    EXPECT_EQ(players->playerCount(), 2);
}

TEST_F(PlayerReplica, AServerOfManyPlayersFillsTheListAtOnceInPlayerOrder) {
    constexpr int kPlayers = 300;
    // The players are added before the heartbeat creates the link, so the first scene the list
    // loads already has all 300.
    ASSERT_TRUE(testing::growPlayers(server->linkPort(), kPlayers));
    servers.onHeartbeatReceived(heartbeatFrom("127.0.0.1", "unit-a", "Heard name"));
    PlayerListModel* players = playersAt(0);
    ASSERT_TRUE(players);
    QAbstractItemModelTester playerTester(players,
                                          QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The spy must be in place before the wait, which is where the rows arrive.
    QSignalSpy inserted(players, &QAbstractItemModel::rowsInserted);
    ASSERT_TRUE(waitUntil([&] { return players->playerCount() == kPlayers; }));
    // One insert for the whole scene: views lay their rows out once, not once per player.
    ASSERT_EQ(inserted.count(), 1);
    // Arguments 1 and 2 of rowsInserted are the first and last new row, so 300 players give 0 and
    // 299.
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 0);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), kPlayers - 1);
    for (int row = 0; row < kPlayers; ++row)
        ASSERT_EQ(players->data(row, PlayerListModel::PlayerIdRole).toInt(), row + 1) << row;

    // A reload replaces them the same way.
    QSignalSpy loaded(players->sceneConnection(), &SceneConnection::sceneLoaded);
    QSignalSpy reset(players, &QAbstractItemModel::modelReset);
    players->sceneConnection()->disconnectServer();
    players->sceneConnection()->connectServer({"127.0.0.1"});
    ASSERT_TRUE(waitUntil([&] { return loaded.count() == 1; }));
    // A reload is one reset and one further insert, which brings the inserts to two: one for the
    // first load and one for this.
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(inserted.count(), 2);
    EXPECT_EQ(players->playerCount(), kPlayers);
    EXPECT_EQ(players->data(kPlayers - 1, PlayerListModel::PlayerIdRole).toInt(), kPlayers);
}

TEST_F(PlayerReplica, AManualConnectionsRowTakesTheServersName) {
    // No heartbeat is sent, so the name can come from the replica alone. The row keeps its
    // placeholder id after it is renamed, and still counts as available without having been heard.
    servers.onServerConnected("127.0.0.1");
    ASSERT_TRUE(waitUntil(
        [&] { return servers.data(0, ServerListModel::NameRole).toString() == "Unit A"; }));
    EXPECT_EQ(servers.getServerInfoByIndex(0)->id, ServerListModel::kConnectedId);
    EXPECT_EQ(servers.data(0, ServerListModel::DiscoveryStatusRole).value<DiscoveryStatus>(),
              DiscoveryStatus::Available);
}

} // namespace
} // namespace tessarine::test
