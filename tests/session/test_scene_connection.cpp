// The scene connection's own rules, with a link of the test's own behind the connection
// factory: what a first patch does to the scene, what goes out for changes the link cannot
// name, and the inactivity limit's setting.
#include "gui_thread_watch.h"

#include "loopback/loopback_clients.h"
#include "support/log_capture.h"

#include "common/session/abstractconnectionfactory.h"
#include "common/session/abstractpatchconnection.h"
#include "common/session/sceneconnection.h"

#include "glimvane/core/typeinfo.h"
#include "glimvane/object/unknown_object.h"

#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>

namespace tessarine::test {
namespace {

// A link that records what it is asked to send and delivers what the test gives it.
class RecordingLink : public AbstractPatchConnection {
public:
    int state() const override { return static_cast<int>(PatchConnectionState::Disconnected); }
    QString getConnectedAddress() override { return {}; }
    void connectToServer(QList<QString>) override {}
    void disconnectFromServer() override {}
    bool sendPatch(const Patch& patch) const override {
        sent.push_back(patch.toString());
        return true;
    }
    bool sendPatch(const PatchOp& op) const override {
        sent.push_back(op.toJson().toString(false));
        return true;
    }
    mutable std::vector<std::string> sent;
};

class RecordingFactory : public AbstractConnectionFactory {
public:
    AbstractPatchConnection* createPatchConnection() override { return link = new RecordingLink(); }
    RecordingLink* link = nullptr;
};

class SceneConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerPlaceholderTypes();
        scene = new Scene;
        connection = std::make_unique<SceneConnection>(scene.get(), &factory);
    }

    Ref<Scene> scene;
    RecordingFactory factory;
    std::unique_ptr<SceneConnection> connection;
};

TEST_F(SceneConnectionTest, AnEmptyFirstPatchStillEmptiesTheSceneAndIsAnnounced) {
    ASSERT_TRUE(scene->addObject("/device/players/0"));
    std::vector<std::string> order;
    QObject::connect(connection.get(), &SceneConnection::sceneAboutToBeLoaded, [&] {
        order.push_back(scene->findObject("/device/players/0") ? "about, player there"
                                                               : "about, no player");
    });
    QObject::connect(connection.get(), &SceneConnection::sceneLoaded, [&] {
        order.push_back(scene->findObject("/device/players/0") ? "loaded, player there"
                                                               : "loaded, no player");
    });
    factory.link->sent.clear();
    Q_EMIT factory.link->patchReceived(true, Patch());
    EXPECT_EQ(order, (std::vector<std::string>{"about, player there", "loaded, no player"}));
    // Emptying it was the server's doing: nothing goes back.
    EXPECT_TRUE(factory.link->sent.empty());

    // A later patch is applied as it is, unannounced.
    Patch later;
    ASSERT_TRUE(later.parseString(R"({"op":"add","path":"/device/players/0","value":{}})"));
    Q_EMIT factory.link->patchReceived(false, later);
    EXPECT_NE(scene->findObject("/device/players/0"), nullptr);
    EXPECT_EQ(order.size(), 2u);
    EXPECT_TRUE(factory.link->sent.empty());
}

// A server's whole scene as its first patch: players added, each named, then as many
// property changes again as make several slices of it whatever the machine's speed.
Patch wholeScene(int players, const std::string& tag) {
    Patch scene;
    for (int i = 0; i < players; ++i) {
        const std::string player = "/device/players/" + std::to_string(i);
        scene.append(PatchOp::add(player, Json(JsonObject())));
        scene.append(PatchOp::replace(player + "/properties/name", Json(tag + std::to_string(i))));
    }
    for (std::size_t i = 0; i < 3 * SceneConnection::kOpsPerSlice; ++i)
        scene.append(PatchOp::replace(
            "/device/players/" + std::to_string(i % std::size_t(players)) + "/properties/name",
            Json(tag + std::to_string(i % std::size_t(players)))));
    return scene;
}

std::string textOf(Scene& scene) {
    Patch save;
    EXPECT_TRUE(scene.save(Path(), save));
    return sceneText(std::move(save));
}

// The same patch applied to a scene of its own in one call.
std::string appliedWhole(const Patch& patch) {
    Ref<Scene> whole(new Scene);
    whole->apply(patch, false);
    return textOf(*whole);
}

TEST_F(SceneConnectionTest, AWholeSceneGoesInSlicesAndIsAnnouncedOnceAllOfItIsIn) {
    const Patch first = wholeScene(40, "P");
    Patch later;
    later.append(PatchOp::replace("/device/players/0/properties/name", Json("Later")));
    // Turns of the event loop, counted by a timer that fires once a turn.
    int turns = 0;
    QTimer turn;
    turn.setInterval(0);
    QObject::connect(&turn, &QTimer::timeout, [&] { ++turns; });
    std::vector<std::string> order;
    int turnsWhenLoaded = -1;
    std::string loadedText;
    QObject::connect(connection.get(), &SceneConnection::sceneAboutToBeLoaded,
                     [&] { order.push_back("about"); });
    QObject::connect(connection.get(), &SceneConnection::sceneLoaded, [&] {
        order.push_back("loaded");
        turnsWhenLoaded = turns;
        loadedText = textOf(*scene);
    });
    factory.link->sent.clear();
    turn.start();
    Q_EMIT factory.link->patchReceived(true, first);
    // Part of it is in at once, the rest waits for the event loop, with a change that came
    // after it.
    EXPECT_TRUE(connection->isLoadingScene());
    EXPECT_GT(connection->backlogSize(), 0u);
    Q_EMIT factory.link->patchReceived(false, later);
    EXPECT_EQ(order, std::vector<std::string>{"about"});
    ASSERT_TRUE(waitFor([&] { return connection->backlogSize() == 0; }));

    EXPECT_EQ(order, (std::vector<std::string>{"about", "loaded"}));
    EXPECT_FALSE(connection->isLoadingScene());
    // The loop turned between the slices, and the scene was announced as the server sent it,
    // before the change behind it.
    EXPECT_GE(turnsWhenLoaded, 2);
    EXPECT_EQ(loadedText, appliedWhole(first));
    Patch both = first;
    both.append(later.ops.front());
    EXPECT_EQ(textOf(*scene), appliedWhole(both));
    // All of it was the server's: nothing went back.
    EXPECT_TRUE(factory.link->sent.empty());
}

TEST_F(SceneConnectionTest, ANewConnectionsSceneReplacesOneStillBeingLoaded) {
    std::vector<std::string> order;
    QObject::connect(connection.get(), &SceneConnection::sceneAboutToBeLoaded,
                     [&] { order.push_back("about"); });
    QObject::connect(connection.get(), &SceneConnection::sceneLoaded,
                     [&] { order.push_back("loaded"); });
    Q_EMIT factory.link->patchReceived(true, wholeScene(40, "Old"));
    ASSERT_TRUE(connection->isLoadingScene());
    Patch changeOfOld;
    changeOfOld.append(PatchOp::replace("/device/players/30/properties/name", Json("Stale")));
    Q_EMIT factory.link->patchReceived(false, changeOfOld);
    const Patch second = wholeScene(3, "New");
    Q_EMIT factory.link->patchReceived(true, second);
    ASSERT_TRUE(waitFor([&] { return !connection->isLoadingScene(); }));
    ASSERT_TRUE(waitFor([&] { return connection->backlogSize() == 0; }));
    EXPECT_EQ(order, (std::vector<std::string>{"about", "about", "loaded"}));
    EXPECT_EQ(textOf(*scene), appliedWhole(second));
}

TEST_F(SceneConnectionTest, ALinkThatEndsWhileTheSceneLoadsIsReportedDownAfterAllOfIt) {
    std::vector<std::string> order;
    QObject::connect(connection.get(), &SceneConnection::sceneLoaded,
                     [&] { order.push_back("loaded"); });
    QObject::connect(connection.get(), &SceneConnection::serverDisconnected,
                     [&](const QString&) { order.push_back("disconnected"); });
    const Patch first = wholeScene(40, "P");
    Q_EMIT factory.link->patchReceived(true, first);
    ASSERT_TRUE(connection->isLoadingScene());
    Q_EMIT factory.link->disconnected(QStringLiteral("127.0.0.1"));
    EXPECT_EQ(order, (std::vector<std::string>{"loaded", "disconnected"}));
    EXPECT_EQ(textOf(*scene), appliedWhole(first));
}

TEST_F(SceneConnectionTest, TheChangesLimitCountsWhatWaitsBehindTheSceneNotTheScene) {
    QSignalSpy exceeded(connection.get(), &SceneConnection::backlogExceeded);
    // A scene as large as the limit, and changes behind it up to the limit: the link stays.
    Patch first;
    first.append(PatchOp::add("/device/players/0", Json(JsonObject())));
    for (std::size_t i = 0; i < SceneConnection::kMaxBacklogOps; ++i)
        first.append(PatchOp::replace("/device/players/0/properties/name", Json("n")));
    Q_EMIT factory.link->patchReceived(true, first);
    Patch changes;
    for (std::size_t i = 0; i < SceneConnection::kMaxBacklogOps; ++i)
        changes.append(PatchOp::replace("/device/players/0/properties/name", Json("c")));
    Q_EMIT factory.link->patchReceived(false, changes);
    EXPECT_EQ(exceeded.count(), 0);
    // One more is too many: the changes go, the scene is still loaded whole.
    Patch more;
    more.append(PatchOp::replace("/device/players/0/properties/name", Json("m")));
    Q_EMIT factory.link->patchReceived(false, more);
    EXPECT_EQ(exceeded.count(), 1);
    EXPECT_TRUE(connection->isLoadingScene());
    ASSERT_TRUE(waitFor([&] { return connection->backlogSize() == 0; }));
    Variant name;
    ASSERT_TRUE(scene->getProperty("/device/players/0/properties/name", name));
    EXPECT_EQ(name.asString(), "n");
}

TEST_F(SceneConnectionTest, AChangeOfAnObjectOutsideTheSceneNamesNothingOnTheServer) {
    // A placeholder that no tree holds: its path would be the root's.
    const TypeInfo* type = TypeInfo::get("Player");
    ASSERT_NE(type, nullptr);
    Ref<UnknownObject> loose(new UnknownObject(type));
    PropertyInfo* name = loose->findProperty("name");
    ASSERT_NE(name, nullptr);
    scene->notifyPropertyChange(loose.get(), name, Variant("Nobody"));
    EXPECT_EQ(factory.link->sent, std::vector<std::string>{"[]"});

    // The same change of an object in the tree goes out on its path.
    factory.link->sent.clear();
    ASSERT_TRUE(scene->addObject("/device/players/0"));
    factory.link->sent.clear();
    ASSERT_TRUE(scene->replaceProperty("/device/players/0/properties/name", Variant("Somebody")));
    EXPECT_EQ(
        factory.link->sent,
        std::vector<std::string>{
            R"([{"op":"replace","path":"/device/players/0/properties/name","value":"Somebody"}])"});
}

TEST_F(SceneConnectionTest, TheInactivityLimitTakesOnlyANewNonZeroValue) {
    QSignalSpy changed(connection.get(), &SceneConnection::inactiveTimeoutMsChanged);
    EXPECT_EQ(connection->inactiveTimeoutMs(), 10000u);
    const struct {
        size_t set;
        size_t expected;
        int signals;
    } cases[] = {{0, 10000, 0}, {10000, 10000, 0}, {2500, 2500, 1}, {2500, 2500, 1}, {0, 2500, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        connection->setInactiveTimeoutMs(c.set);
        EXPECT_EQ(connection->inactiveTimeoutMs(), c.expected);
        EXPECT_EQ(changed.count(), c.signals);
    }
    EXPECT_EQ(connection->property("inactiveTimeoutMs").value<size_t>(), 2500u);
}

TEST_F(SceneConnectionTest, ALongBurstIsAppliedInSlicesThatLetTheEventLoopRunBetween) {
    Q_EMIT factory.link->patchReceived(true, Patch());
    ASSERT_TRUE(scene->addObject("/device/players/0"));
    const std::size_t total = 8 * SceneConnection::kOpsPerSlice;
    Patch burst;
    for (std::size_t i = 0; i < total; ++i)
        burst.append(
            PatchOp::replace("/device/players/0/properties/name", Json("n" + std::to_string(i))));
    std::vector<std::string> seen;
    factory.link->sent.clear();
    Q_EMIT factory.link->patchReceived(false, burst);
    // Something the event loop was given to do once the burst had come.
    QTimer::singleShot(0, [&] {
        Variant name;
        scene->getProperty("/device/players/0/properties/name", name);
        seen.push_back(name.asString());
    });
    EXPECT_GE(connection->backlogSize(), total - SceneConnection::kOpsPerSlice);
    ASSERT_TRUE(waitFor([&] { return connection->backlogSize() == 0; }));
    Variant name;
    scene->getProperty("/device/players/0/properties/name", name);
    EXPECT_EQ(name.asString(), "n" + std::to_string(total - 1));
    // It ran while the burst was still being applied.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_NE(seen.front(), name.asString());
    // The changes were the server's: nothing went back.
    EXPECT_TRUE(factory.link->sent.empty());
}

TEST_F(SceneConnectionTest, MoreChangesWaitingThanTheLimitDropTheLinkOnce) {
    Q_EMIT factory.link->patchReceived(true, Patch());
    QSignalSpy exceeded(connection.get(), &SceneConnection::backlogExceeded);
    Patch burst;
    ASSERT_TRUE(scene->addObject("/device/players/0"));
    // Half the limit waits after the first slice of the first burst; the second is too much.
    for (std::size_t i = 0; i < SceneConnection::kMaxBacklogOps / 2 + SceneConnection::kOpsPerSlice;
         ++i)
        burst.append(PatchOp::replace("/device/players/0/properties/name", Json("n")));
    Q_EMIT factory.link->patchReceived(false, burst);
    EXPECT_EQ(exceeded.count(), 0);
    Q_EMIT factory.link->patchReceived(false, burst);
    EXPECT_EQ(exceeded.count(), 1);
    EXPECT_EQ(connection->backlogSize(), 0u);
}

TEST_F(SceneConnectionTest, RemovalsOfTheFixedObjectsAreRefusedBeforeTheyReachTheScene) {
    Q_EMIT factory.link->patchReceived(true, Patch());
    ASSERT_TRUE(scene->addObject("/device/players/0"));
    Patch bad;
    const std::vector<std::string> fixed{"/",
                                         "/device",
                                         "/device/players",
                                         "/device/system",
                                         "/device/system/gpus",
                                         "/device/system/storages",
                                         "/device/system/jobs",
                                         "/device/system/discovery",
                                         "/device/timecodes",
                                         "/device/timecodes/sources",
                                         "/device/showConfiguration"};
    for (int round = 0; round < 10; ++round)
        for (const std::string& path : fixed)
            bad.append(PatchOp::remove(path));
    // An item of a container stays the server's to remove.
    bad.append(PatchOp::remove("/device/players/0"));
    LogCapture log(LogLevel::WARNING);
    Q_EMIT factory.link->patchReceived(false, bad);
    ASSERT_TRUE(waitFor([&] { return connection->backlogSize() == 0; }));
    for (const std::string& path : fixed)
        EXPECT_NE(scene->findObject(path), nullptr) << path;
    EXPECT_EQ(scene->findObject("/device/players/0"), nullptr);
    // None of them cost the scene a walk and a warning of its own.
    for (const std::string& message : log.messages())
        EXPECT_EQ(message.find("Can't remove"), std::string::npos) << message;
}

} // namespace
} // namespace tessarine::test
