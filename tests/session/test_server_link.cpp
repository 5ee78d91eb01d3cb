// The session's scene replica linked to the loopback server through the connection provider:
// the connection's states and reasons, a replica equal to the server's scene through changes
// made on either end, local changes sent as patches, silence, refusals, names and restarts.
#include "session_fixture.h"

#include "common/commands/abstractsessioncommand.h"

#include <QtGui/QUndoStack>

#include <thread>

namespace tessarine::test {
namespace {

using Log = std::vector<std::string>;
using ServerLinkTest = SessionLinkTest;

const std::string kPlayerName = "/device/players/0/properties/name";

std::string replaceLine(const std::string& path, const std::string& jsonValue) {
    return R"([{"op":"replace","path":")" + path + R"(","value":)" + jsonValue + "}]";
}

TEST_F(ServerLinkTest, ConnectingGoesConnectingThenConnectedAndLoadsTheServersScene) {
    provider->connectServer({"127.0.0.1"});
    EXPECT_EQ(provider->hostAddress(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(provider->connectionStatus(), sessionConnection::ConnectionStatus::Disconnected);
    ASSERT_TRUE(waitFor([&] { return events->has("loaded"); }));
    EXPECT_EQ(events->log, (Log{"status Connecting", "connecting 127.0.0.1", "status Connected",
                                "connected 127.0.0.1", "loading", "loaded"}));
    EXPECT_TRUE(provider->isServerConnected());
    EXPECT_TRUE(session->isConnected());
    // The server's scene was applied without a line going back: only the request for it.
    EXPECT_EQ(linkLines(), Log{R"({"op":"get","path":"/"})"});
    EXPECT_EQ(differenceFromServer(), "");
}

TEST_F(ServerLinkTest, ConnectingAgainEndsTheLiveLinkOnceAsManual) {
    connectAndLoad();
    events->log.clear();
    provider->connectServer({"127.0.0.1"});
    EXPECT_EQ(events->log,
              (Log{"reason None", "disconnected 127.0.0.1 manual", "status Disconnected"}));
    ASSERT_TRUE(waitFor([&] { return events->has("loaded"); }));
    // The old link's own report of its end came too, and was passed over.
    EXPECT_EQ(events->log, (Log{"reason None", "disconnected 127.0.0.1 manual",
                                "status Disconnected", "status Connecting", "connecting 127.0.0.1",
                                "status Connected", "connected 127.0.0.1", "loading", "loaded"}));
    EXPECT_EQ(provider->disconnectReason(), sessionDisconnecting::DisconnectReason::None);

    provider->disconnectServer();
    events->log.clear();
    provider->disconnectServer();
    EXPECT_TRUE(events->log.empty());
    connectAndLoad();
    EXPECT_TRUE(events->only("disconnected").empty());
}

TEST_F(ServerLinkTest, TheReplicaFollowsChangesMadeOnTheServerAlsoManyAtOnce) {
    connectAndLoad();
    SceneReplica other;
    ASSERT_TRUE(other.connect(kLinkPort));
    ASSERT_TRUE(other.send(
        R"([{"op":"replace","path":"/device/players/0/properties/name","value":"ByOther"},)"
        R"({"op":"add","path":"/device/players/2","value":{"name":"Third"}},)"
        R"({"op":"add","path":"/device/players/2/mappings/0","value":{"target":"HDMI-1","view":"preview"}},)"
        R"({"op":"add","path":"/device/system/storages/usb","value":{"name":"Stick"}},)"
        R"({"op":"remove","path":"/device/system/jobs/index"}])"));
    // The server holds the patch once it has answered what the other client asked after it;
    // before that, the replica and the server could still agree on the scene without it.
    ASSERT_TRUE(other.sync());
    EXPECT_EQ(differenceFromServer(), "");
    EXPECT_EQ(playerName(0), "ByOther");
    EXPECT_EQ(scene->findObject("/device/system/jobs/index"), nullptr);

    // Many at once, from several clients: renames, adds and removes.
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w)
        writers.emplace_back([w] {
            SceneReplica writer;
            if (!writer.connect(kLinkPort))
                return;
            for (int n = 0; n < 100; ++n) {
                const std::string name = "\"w" + std::to_string(w) + "n" + std::to_string(n) + "\"";
                std::string patch =
                    "[" +
                    std::string(
                        R"({"op":"replace","path":"/device/players/0/properties/name","value":)") +
                    name + R"(},{"op":"add","path":"/device/players/-","value":{"name":)" + name +
                    "}}";
                if (n % 3 == 2)
                    patch += R"(,{"op":"remove","path":"/device/players/3"})";
                writer.send(patch + "]");
            }
            writer.sync();
        });
    for (std::thread& writer : writers)
        writer.join();
    EXPECT_EQ(differenceFromServer(), "");
}

TEST_F(ServerLinkTest, ALocalPropertyChangeReachesTheServerAsOneReplaceLine) {
    connectAndLoad();
    const size_t before = linkLines().size();
    ASSERT_TRUE(scene->replaceProperty(kPlayerName, Variant("Local")));
    // Shown at once, before the server has answered.
    EXPECT_EQ(playerName(0), "Local");
    ASSERT_TRUE(waitFor([&] { return linkLines().size() > before; }));
    const std::vector<std::string> lines = linkLines();
    ASSERT_EQ(lines.size(), before + 1);
    EXPECT_EQ(lines.back(), replaceLine(kPlayerName, R"("Local")"));
    EXPECT_EQ(differenceFromServer(), "");

    // Many at once: each its own line, in order.
    const size_t start = linkLines().size();
    std::vector<std::string> expected;
    for (int n = 0; n < 200; ++n) {
        const std::string path = "/device/players/" + std::to_string(n % 2) + "/properties/name";
        const std::string name = "n" + std::to_string(n);
        ASSERT_TRUE(scene->replaceProperty(path, Variant(name)));
        expected.push_back(replaceLine(path, "\"" + name + "\""));
    }
    ASSERT_TRUE(scene->replaceProperty("/device/players/0/take/properties/transitionDuration",
                                       Variant(2.5)));
    expected.push_back(replaceLine("/device/players/0/take/properties/transitionDuration", "2.5"));
    ASSERT_TRUE(waitFor([&] { return linkLines().size() >= start + expected.size(); }));
    const std::vector<std::string> all = linkLines();
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(start), all.end()),
              expected);
    EXPECT_EQ(differenceFromServer(), "");
}

TEST_F(ServerLinkTest, LocalRemovalsAndAddsGoOutAsOneLineEach) {
    connectAndLoad();
    const size_t before = linkLines().size();
    ASSERT_TRUE(scene->removeObject("/device/players/1"));
    ASSERT_TRUE(waitFor([&] { return linkLines().size() > before; }));
    ASSERT_EQ(linkLines().size(), before + 1);
    const std::string removal = linkLines().back();
    // Children first, the player last, in one line.
    EXPECT_NE(removal.find(R"({"op":"remove","path":"/device/players/1/program"})"),
              std::string::npos)
        << removal;
    EXPECT_EQ(removal.size() - removal.rfind(R"({"op":"remove","path":"/device/players/1"}])"),
              std::string(R"({"op":"remove","path":"/device/players/1"}])").size())
        << removal;
    EXPECT_EQ(differenceFromServer(), "");

    const size_t beforeAdd = linkLines().size();
    ASSERT_TRUE(scene->addObject("/device/system/storages/local"));
    ASSERT_TRUE(waitFor([&] { return linkLines().size() > beforeAdd; }));
    EXPECT_EQ(linkLines().back(),
              R"([{"op":"add","path":"/device/system/storages/local","value":{}}])");
    EXPECT_EQ(differenceFromServer(), "");
}

class NameCommand : public AbstractSessionCommand {
public:
    NameCommand(Scene* scene, std::string name) : scene_(scene), name_(std::move(name)) {
        Variant old;
        scene_->getProperty(kPlayerName, old);
        old_ = old.asString();
    }
    void redo() override { scene_->replaceProperty(kPlayerName, Variant(name_)); }
    void undo() override { scene_->replaceProperty(kPlayerName, Variant(old_)); }

private:
    Scene* scene_;
    std::string name_;
    std::string old_;
};

TEST_F(ServerLinkTest, AnExecutedCommandRunsAtOnceAndUndoesFromTheSessionsStack) {
    connectAndLoad();
    const std::string old = playerName(0);
    const size_t before = linkLines().size();
    session->executeCommand(new NameCommand(scene, "Commanded"));
    EXPECT_EQ(playerName(0), "Commanded");
    ASSERT_EQ(session->getQUndoStack()->count(), 1);
    ASSERT_TRUE(waitFor([&] { return linkLines().size() == before + 1; }));
    EXPECT_EQ(linkLines().back(), replaceLine(kPlayerName, R"("Commanded")"));

    session->getQUndoStack()->undo();
    EXPECT_EQ(playerName(0), old);
    ASSERT_TRUE(waitFor([&] { return linkLines().size() == before + 2; }));
    EXPECT_EQ(linkLines().back(), replaceLine(kPlayerName, "\"" + old + "\""));
    EXPECT_EQ(differenceFromServer(), "");
}

TEST_F(ServerLinkTest, NothingListeningGivesConnectionFailed) {
    provider->connectServer({kClosedHost});
    ASSERT_TRUE(waitFor([&] { return events->has("status Disconnected"); }));
    const std::string host = kClosedHost;
    EXPECT_EQ(events->log,
              (Log{"status Connecting", "connecting " + host, "reason ConnectionFailed",
                   "disconnected " + host, "status Disconnected"}));
    EXPECT_FALSE(provider->isServerConnected());
}

// The link comes up at the address the name resolved to and ends under the name.
TEST_F(ServerLinkTest, AHostGivenByNameEndsAsDisconnected) {
    connectAndLoad({"localhost"});
    EXPECT_EQ(provider->hostAddress(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(provider->connectionStatus(), sessionConnection::ConnectionStatus::Connected);
    stopServer();
    ASSERT_TRUE(waitFor([&] {
        return provider->connectionStatus() == sessionConnection::ConnectionStatus::Disconnected;
    })) << "the end of the link was dropped";
    EXPECT_EQ(provider->disconnectReason(), sessionDisconnecting::DisconnectReason::ConnectionLost);
    EXPECT_TRUE(events->has("disconnected localhost"));
    EXPECT_FALSE(provider->isServerConnected());

    // A manual end of a link to a name is reported once, as manual.
    startServer();
    connectAndLoad({"localhost"});
    provider->disconnectServer();
    EXPECT_EQ(provider->connectionStatus(), sessionConnection::ConnectionStatus::Disconnected);
    EXPECT_EQ(provider->disconnectReason(), sessionDisconnecting::DisconnectReason::None);
    connectAndLoad({"127.0.0.1"});
    EXPECT_EQ(events->only("disconnected"),
              (Log{"disconnected localhost", "disconnected 127.0.0.1 manual"}));
}

// The loopback server starts with its two seeded players whatever it had before.
TEST_F(ServerLinkTest, AServerRestartedWithoutSomePlayersGivesAReplicaWithoutThem) {
    connectAndLoad();
    SceneReplica other;
    ASSERT_TRUE(other.connect(kLinkPort));
    ASSERT_TRUE(other.send(R"([{"op":"add","path":"/device/players/-","value":{"name":"Extra"}},)"
                           R"({"op":"add","path":"/device/players/-","value":{"name":"More"}}])"));
    ASSERT_TRUE(other.sync());
    other.disconnect();
    ASSERT_TRUE(waitFor([&] { return scene->findObject("/device/players/3") != nullptr; }));
    stopServer();
    ASSERT_TRUE(waitFor([&] { return events->has("reason ConnectionLost"); }));
    // The replica keeps what it had while no server is there.
    EXPECT_NE(scene->findObject("/device/players/3"), nullptr);

    startServer();
    const size_t loads = events->count("loading");
    connectAndLoad();
    EXPECT_EQ(events->count("loading"), loads + 1) << "the new scene was not announced";
    EXPECT_NE(scene->findObject("/device/players/1"), nullptr);
    EXPECT_EQ(scene->findObject("/device/players/2"), nullptr);
    EXPECT_EQ(scene->findObject("/device/players/3"), nullptr);
    EXPECT_EQ(differenceFromServer(), "");
}

TEST_F(ServerLinkTest, AServerOfManyPlayersIsLoadedInTurnsOfTheEventLoopAsItsSceneIs) {
    // Some 300 players make a first patch of several slices whatever the machine's speed.
    SceneReplica grower;
    ASSERT_TRUE(grower.connect(kLinkPort));
    std::string adds = "[";
    for (int i = 0; i < 300; ++i)
        adds += std::string(i ? "," : "") +
                R"({"op":"add","path":"/device/players/-","value":{"name":"P)" + std::to_string(i) +
                R"("}})";
    ASSERT_TRUE(grower.send(adds + "]"));
    ASSERT_TRUE(grower.sync());
    grower.disconnect();

    // Turns of the event loop while the scene went in, counted by a timer that fires once a
    // turn; and whether the session's scene was whole when announced.
    int turns = 0;
    int turnsWhenLoaded = -1;
    bool wholeWhenLoaded = false;
    QTimer turn;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, [&] { ++turns; });
    QObject::connect(provider, &ConnectionProvider::sceneLoadingStarted, [&] {
        turns = 0;
        turn.start();
    });
    QObject::connect(provider, &ConnectionProvider::sceneLoadingFinished, [&] {
        turnsWhenLoaded = turns;
        turn.stop();
        wholeWhenLoaded = scene->findObject("/device/players/301") != nullptr;
    });
    const size_t before = linkLines().size();
    connectAndLoad();
    EXPECT_GE(turnsWhenLoaded, 2);
    EXPECT_TRUE(wholeWhenLoaded);
    // The scene was the server's: only the request for it went out.
    const Log lines = linkLines();
    EXPECT_EQ(Log(lines.begin() + long(std::min(before, lines.size())), lines.end()),
              Log{R"({"op":"get","path":"/"})"});
    EXPECT_EQ(differenceFromServer(), "");
}

TEST_F(ServerLinkTest, ASilentServerIsDroppedAsLostWhileTheGuiThreadRunsOn) {
    connectAndLoad();
    pauseServer();
    GuiThreadWatch watch;
    // Local changes and questions go on as usual while nothing answers.
    ASSERT_TRUE(scene->replaceProperty(kPlayerName, Variant("Unheard")));
    EXPECT_EQ(session->connectionProvider()->isServerConnected(), true);
    ASSERT_TRUE(waitFor([&] { return events->has("status Disconnected"); }));
    EXPECT_EQ(provider->disconnectReason(), sessionDisconnecting::DisconnectReason::ConnectionLost);
    // A stopped server's kernel still takes the connection; nothing comes over it.
    provider->connectServer({"127.0.0.1"});
    ASSERT_TRUE(waitFor([&] { return events->count("status Disconnected") == 2; }));
    EXPECT_TRUE(watch.neverStalled())
        << "the GUI thread waited " << watch.longestWaitMs() << " ms between two ticks, up to "
        << watch.longestWaitTickMs() << " ms after the start";
    EXPECT_EQ(events->only("reason"), (Log{"reason ConnectionLost", "reason ConnectionLost"}));
    EXPECT_EQ(events->only("status"),
              (Log{"status Connecting", "status Connected", "status Disconnected",
                   "status Connecting", "status Connected", "status Disconnected"}));
    EXPECT_EQ(playerName(0), "Unheard") << "the replica kept its content";
}

} // namespace
} // namespace tessarine::test
