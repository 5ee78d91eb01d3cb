// The loopback server's scene over the patch link: SDK clients hold replicas equal to the
// server's scene through changes made on every end, also many at once.
#include "loopback_fixture.h"

#include <thread>

namespace tessarine::test {
namespace {

const std::string kPlayerName = "/device/players/0/properties/name";

std::string replace(const std::string& path, const std::string& jsonValue) {
    return R"({"op":"replace","path":")" + path + R"(","value":)" + jsonValue + "}";
}

TEST_F(LoopbackServerTest, ReplicaHoldsTheSeededSceneAndFollowsChangesFromBothClients) {
    SceneReplica first, second;
    ASSERT_TRUE(first.connect(server->linkPort()));
    ASSERT_TRUE(second.connect(server->linkPort()));
    // The demo scene: players, a storage and a job.
    EXPECT_NE(first.scene().findObject("/device/players/1"), nullptr);
    EXPECT_NE(first.scene().findObject("/device/system/storages/internal"), nullptr);
    EXPECT_NE(first.scene().findObject("/device/system/jobs/index"), nullptr);

    ASSERT_TRUE(first.send(replace(kPlayerName, R"("ByFirst")")));
    ASSERT_TRUE(second.send(
        R"([{"op":"add","path":"/device/players/2","value":{"name":"Third"}},)"
        R"({"op":"add","path":"/device/players/2/mappings/0","value":{"target":"HDMI-1","view":"preview"}},)"
        R"({"op":"add","path":"/device/system/storages/usb","value":{"name":"Stick"}},)"
        R"({"op":"remove","path":"/device/system/jobs/index"}])"));
    // Once each marker is answered, the server has taken both clients' changes.
    ASSERT_TRUE(first.sync());
    ASSERT_TRUE(second.sync());
    for (SceneReplica* replica : {&first, &second}) {
        const std::string server = replica->serverSave();
        ASSERT_FALSE(server.empty());
        EXPECT_EQ(replica->differenceFrom(server), "");
    }
    Variant name;
    ASSERT_TRUE(second.scene().getProperty(kPlayerName, name));
    EXPECT_EQ(name.asString(), "ByFirst");
    EXPECT_EQ(first.scene().findObject("/device/system/jobs/index"), nullptr);
}

TEST_F(LoopbackServerTest, ManyClientsChangingAtOnceAllEndWithTheServersScene) {
    constexpr int kClients = 8;
    constexpr int kChanges = 40;
    std::vector<std::unique_ptr<SceneReplica>> replicas;
    for (int i = 0; i < kClients; ++i) {
        replicas.push_back(std::make_unique<SceneReplica>());
        ASSERT_TRUE(replicas.back()->connect(server->linkPort()));
    }
    // Each client adds players, renames the shared one and removes what it added before.
    std::vector<std::thread> writers;
    for (int i = 0; i < kClients; ++i) {
        writers.emplace_back([&, i] {
            for (int n = 0; n < kChanges; ++n) {
                const std::string value =
                    "\"c" + std::to_string(i) + "n" + std::to_string(n) + "\"";
                std::string patch = "[" + replace(kPlayerName, value) +
                                    R"(,{"op":"add","path":"/device/players/-","value":{"name":)" +
                                    value + "}}";
                if (n % 3 == 2)
                    patch += R"(,{"op":"remove","path":"/device/players/3"})";
                patch += "]";
                EXPECT_TRUE(replicas[i]->send(patch));
            }
        });
    }
    for (auto& writer : writers)
        writer.join();
    // Once each client's marker is answered, the server has taken all of its changes.
    for (auto& replica : replicas)
        ASSERT_TRUE(replica->sync());
    const std::string reference = replicas.front()->serverSave();
    ASSERT_FALSE(reference.empty());
    for (auto& replica : replicas) {
        ASSERT_TRUE(replica->sync());
        EXPECT_EQ(replica->differenceFrom(reference), "");
    }
}

TEST_F(LoopbackServerTest, StoppedServerKeepsItsSceneAndAReconnectedClientSeesIt) {
    SceneReplica replica;
    ASSERT_TRUE(replica.connect(server->linkPort()));
    ASSERT_TRUE(replica.send(kKeptChanges));
    const std::string before = replica.serverSave();
    restart();
    ASSERT_TRUE(replica.connect(server->linkPort()));
    EXPECT_EQ(replica.differenceFrom(before), "");
    EXPECT_EQ(firstDifference(replica.serverSave(), before), "");
    // Spot checks that the changes were made at all.
    Variant value;
    ASSERT_TRUE(
        replica.scene().getProperty("/device/players/0/take/properties/transitionDuration", value));
    EXPECT_EQ(value.as<double>(), 2.5);
    ASSERT_TRUE(replica.scene().getProperty("/device/system/gpus/0/outputs/0/properties/modelineId",
                                            value));
    EXPECT_EQ(value.asString(), "1280x720p@60");
    ASSERT_TRUE(replica.scene().getProperty("/device/system/discovery/properties/heartbeatInterval",
                                            value));
    EXPECT_EQ(value.as<int>(), 5);
}

// Choosing an output's mode makes its driver report the output; the report goes out at the
// server's next tick. A client's change of the output in the same line is made after the
// report: the report must not take it back in the replicas.
TEST_F(LoopbackServerTest, AChangeRightAfterAnOutputsReportStaysInEveryReplica) {
    const std::string output = "/device/system/gpus/0/outputs/0";
    const std::string mode = output + "/properties/modelineId";
    SceneReplica replica;
    ASSERT_TRUE(replica.connect(server->linkPort()));
    ASSERT_TRUE(replica.send(R"([{"op":"invoke","path":")" + output +
                             R"(/methods/selectModeline",)"
                             R"("value":{"modelineId":"1280x720p@60","maxLinkRate":false}},)" +
                             replace(mode, R"("720x576p@50")") + "]"));
    // The change comes back at once, the report at a tick: before the uptime of any later one.
    ASSERT_TRUE(replica.applyUntil([&](const PatchOp& op) { return op.path.toString() == mode; }));
    ASSERT_TRUE(replica.applyUntil([](const PatchOp& op) {
        return op.path.toString() == "/device/system/properties/uptime";
    }));
    EXPECT_EQ(replica.differenceFromServer(), "");
    Variant value;
    ASSERT_TRUE(replica.scene().getProperty(mode, value));
    EXPECT_EQ(value.asString(), "720x576p@50");
}

// A client that connects at once is sent the whole scene and then only what changes: the
// server's first tick does not tell every property again (clients notify their views of each
// value told).
TEST_F(LoopbackServerTest, AClientConnectingAtOnceIsToldNothingTwice) {
    SceneReplica replica;
    ASSERT_TRUE(replica.connect(server->linkPort()));
    std::vector<std::string> told;
    // The uptime comes once a second: by then many ticks have passed.
    ASSERT_TRUE(replica.applyUntil([&](const PatchOp& op) {
        told.push_back(op.path.toString());
        return op.path.toString() == "/device/system/properties/uptime";
    }));
    told.pop_back();
    EXPECT_TRUE(told.empty()) << told.size() << " operations, the first " << told.front();
}

} // namespace
} // namespace tessarine::test
