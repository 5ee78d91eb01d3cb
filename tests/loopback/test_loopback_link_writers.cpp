// Many patch-link peers at once, each changing the same players while it follows the whole
// scene as a replica: once the writers stop, every replica reads as a fresh answer of the
// server; and a server that is stopped while they still write ends cleanly, its state saved.
#include "loopback_fixture.h"

#include <atomic>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

namespace tessarine::test {
namespace {

constexpr int kLinks = 32;
constexpr int kRounds = 30;

// One writer's change of round: the players' names, their program volume and their take's
// transition duration, each value told apart by link and round.
std::string change(int link, int round) {
    const std::string player = "/device/players/" + std::to_string((link + round) % 2);
    const int serial = link * kRounds + round;
    return R"([{"op":"replace","path":")" + player + R"(/properties/name","value":"w)" +
           std::to_string(link) + "r" + std::to_string(round) + R"("},)" +
           R"({"op":"replace","path":")" + player + R"(/program/properties/volume","value":)" +
           std::to_string(double(serial) / (kLinks * kRounds)) + "}," +
           R"({"op":"replace","path":")" + player +
           R"(/take/properties/transitionDuration","value":)" + std::to_string(serial % 50 / 10.0) +
           "}]";
}

// The server's resident memory in MiB, from /proc.
long residentMiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string word; status >> word;)
        if (word == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib / 1024;
        }
    return -1;
}

class LoopbackLinkWritersTest : public LoopbackServerTest {
protected:
    void connectAll() {
        for (int link = 0; link < kLinks; ++link) {
            replicas.push_back(std::make_unique<SceneReplica>());
            ASSERT_TRUE(replicas.back()->connect(server->linkPort())) << "link " << link;
        }
    }

    std::vector<std::unique_ptr<SceneReplica>> replicas;
};

TEST_F(LoopbackLinkWritersTest, EveryReplicaEqualsTheServerOnceTheWritersStop) {
    connectAll();
    std::atomic<int> refused{0};
    std::vector<std::thread> writers;
    for (int link = 0; link < kLinks; ++link)
        writers.emplace_back([&, link] {
            for (int round = 0; round < kRounds; ++round)
                if (!replicas[link]->send(change(link, round)))
                    ++refused;
        });
    for (std::thread& writer : writers)
        writer.join();
    ASSERT_EQ(refused, 0);
    for (int link = 0; link < kLinks; ++link)
        EXPECT_EQ(replicas[link]->differenceFromServer(), "") << "replica " << link;
    EXPECT_EQ(server->stopWithin(kStopPatience), std::optional<int>(0));
}

// Replicas that connect while the others write: each answer lands between changes, and the
// changes told after it build on it.
TEST_F(LoopbackLinkWritersTest, ReplicasJoiningWhileOthersWriteEqualTheServer) {
    connectAll();
    std::atomic<int> sent{0};
    std::atomic<int> refused{0};
    std::vector<std::thread> writers;
    for (int link = 0; link < kLinks; ++link)
        writers.emplace_back([&, link] {
            for (int round = 0; round < kRounds; ++round) {
                if (replicas[link]->send(change(link, round)))
                    ++sent;
                else
                    ++refused;
            }
        });
    std::vector<std::unique_ptr<SceneReplica>> late;
    for (int joined = 0; joined < kLinks / 2; ++joined) {
        // Each joins once more changes have been sent since the last one joined.
        const int after = sent + 2;
        while (sent < after && sent + refused < kLinks * kRounds)
            std::this_thread::yield();
        late.push_back(std::make_unique<SceneReplica>());
        EXPECT_TRUE(late.back()->connect(server->linkPort())) << "late replica " << joined;
    }
    for (std::thread& writer : writers)
        writer.join();
    ASSERT_EQ(refused, 0);
    for (size_t joined = 0; joined < late.size(); ++joined)
        EXPECT_EQ(late[joined]->differenceFromServer(), "") << "late replica " << joined;
    for (int link = 0; link < kLinks; ++link)
        EXPECT_EQ(replicas[link]->differenceFromServer(), "") << "replica " << link;
}

// Many writers at once, every one of them a replica of the whole scene: each sends its 40
// changes in one go. Once every change is applied, every replica reads as the server does, and
// no replica was dropped for falling behind; once they are quiet, the server gives back the
// memory the burst took (120 writers left it holding some 60 MiB more for ever).
class LoopbackManyWritersTest : public LoopbackServerTest,
                                public ::testing::WithParamInterface<int> {};

TEST_P(LoopbackManyWritersTest, EveryReplicaEqualsTheServer) {
    const int links = GetParam();
    constexpr int kChanges = 40;
    std::vector<std::unique_ptr<SceneReplica>> replicas;
    for (int link = 0; link < links; ++link) {
        replicas.push_back(std::make_unique<SceneReplica>());
        ASSERT_TRUE(replicas.back()->connect(server->linkPort())) << "link " << link;
    }
    const long before = residentMiB(server->pid());
    ASSERT_GT(before, 0);
    std::atomic<int> refused{0};
    std::vector<std::thread> writers;
    for (int link = 0; link < links; ++link)
        writers.emplace_back([&, link] {
            for (int round = 0; round < kChanges; ++round)
                if (!replicas[link]->send(change(link % kLinks, (link / kLinks + round) % kRounds)))
                    ++refused;
        });
    for (std::thread& writer : writers)
        writer.join();
    ASSERT_EQ(refused, 0);
    for (int link = 0; link < links; ++link)
        EXPECT_EQ(replicas[link]->differenceFromServer(), "") << "replica " << link;
    // The free heap a quiet server keeps, and some room for what the burst's pages leave
    // partly used.
    constexpr long kKeptMiB = 16 + 8;
    long after = 0;
    EXPECT_TRUE(testing::eventually([&] {
        after = residentMiB(server->pid());
        return after <= before + kKeptMiB;
    })) << "resident "
        << after << " MiB, " << before << " MiB before the writers";
}

INSTANTIATE_TEST_SUITE_P(Links, LoopbackManyWritersTest, ::testing::Values(20, 40, 120));

// SIGTERM arrives while every link still writes and is told the others' changes.
TEST_F(LoopbackLinkWritersTest, TheServerStopsCleanlyWhileLinksWrite) {
    connectAll();
    std::atomic<int> sent{0};
    std::atomic<int> ended{0};
    std::vector<std::thread> writers;
    for (int link = 0; link < kLinks; ++link)
        writers.emplace_back([&, link] {
            // Until the server has gone: a send then fails.
            for (int round = 0; replicas[link]->send(change(link, round % kRounds)); ++round)
                ++sent;
            ++ended;
        });
    // The load is on: the links have written a few changes each.
    while (sent < 4 * kLinks && ended == 0)
        std::this_thread::yield();
    EXPECT_EQ(ended, 0) << "a link was refused before the stop";
    EXPECT_EQ(server->stopWithin(kStopPatience), std::optional<int>(0));
    // Each writer's next send fails once the server has gone.
    for (std::thread& writer : writers)
        writer.join();
}

} // namespace
} // namespace tessarine::test
