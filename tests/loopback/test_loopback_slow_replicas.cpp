// Many patch-link peers writing the same properties as fast as they can, while other peers
// follow the scene as replicas that read slowly through small socket buffers, so that the
// server's queue for each of them grows: once the writers stop, each replica reads as a fresh
// answer of the server.
#include "loopback_fixture.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace tessarine::test {
namespace {

constexpr int kSameWriters = 32;
constexpr int kSameRounds = 40;
constexpr int kSlowReplicas = 4;

// The same three properties of player 0 for every writer, each value told apart by writer and
// round.
std::string sameChange(int link, int round) {
    const int serial = link * kSameRounds + round;
    return R"([{"op":"replace","path":"/device/players/0/properties/name","value":"w)" +
           std::to_string(link) + "r" + std::to_string(round) + R"("},)" +
           R"({"op":"replace","path":"/device/players/0/program/properties/volume","value":)" +
           std::to_string(double(serial) / (kSameWriters * kSameRounds)) + "}," +
           R"({"op":"replace","path":"/device/players/0/take/properties/transitionDuration","value":)" +
           std::to_string(serial % 50 / 10.0) + "}]";
}

// A replica on a plain socket with a small receive buffer that reads a little at a time.
class SlowReplica {
public:
    explicit SlowReplica(uint16_t port) {
        registerPlaceholderTypes();
        scene_ = new Scene;
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int small = 4096;
        ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        connected_ = connected_ && sendLine(R"({"op":"get","path":"/"})");
    }
    ~SlowReplica() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool connected() const { return connected_; }
    bool sendLine(const std::string& text) {
        const std::string line = text + "\n";
        return ::send(fd_, line.data(), line.size(), MSG_NOSIGNAL) == ssize_t(line.size());
    }
    // Reads at most bytes, applying each whole line; false when the server closed.
    bool readSome(size_t bytes) {
        char buffer[512];
        const ssize_t got = ::recv(fd_, buffer, std::min(bytes, sizeof buffer), 0);
        if (got <= 0)
            return false;
        pending_.append(buffer, size_t(got));
        for (size_t end = pending_.find('\n'); end != std::string::npos;
             end = pending_.find('\n')) {
            Patch patch;
            EXPECT_TRUE(patch.parseString(pending_.substr(0, end)));
            pending_.erase(0, end + 1);
            if (!patch.empty() && patch.ops.front().op == PatchOpType::get &&
                patch.ops.front().path == Path{"schema"}) {
                markerSeen_ = true;
                continue;
            }
            std::lock_guard lock(*scene_->getMutex());
            scene_->apply(patch, false);
        }
        return true;
    }
    // Everything the server sent before the answer to a marker get sent now, applied.
    bool catchUp() {
        markerSeen_ = false;
        if (!sendLine(R"({"op":"get","path":"/schema"})"))
            return false;
        while (!markerSeen_)
            if (!readSome(512))
                return false;
        return true;
    }
    std::string save() {
        std::lock_guard lock(*scene_->getMutex());
        Patch patch;
        EXPECT_TRUE(scene_->save(Path(), patch));
        return sceneText(std::move(patch));
    }

private:
    Ref<Scene> scene_;
    int fd_ = -1;
    bool connected_ = false;
    bool markerSeen_ = false;
    std::string pending_;
};

class LoopbackSlowReplicasTest : public LoopbackServerTest {};

TEST_F(LoopbackSlowReplicasTest, SlowReplicasEqualTheServerAfterWritersOfTheSameProperties) {
    std::vector<std::unique_ptr<SlowReplica>> slow;
    for (int n = 0; n < kSlowReplicas; ++n) {
        slow.push_back(std::make_unique<SlowReplica>(server->linkPort()));
        ASSERT_TRUE(slow.back()->connected());
    }
    std::vector<std::unique_ptr<SceneReplica>> writers;
    for (int link = 0; link < kSameWriters; ++link) {
        writers.push_back(std::make_unique<SceneReplica>());
        ASSERT_TRUE(writers.back()->connect(server->linkPort())) << "link " << link;
    }
    std::atomic<int> refused{0};
    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int link = 0; link < kSameWriters; ++link)
        threads.emplace_back([&, link] {
            for (int round = 0; round < kSameRounds; ++round)
                if (!writers[link]->send(sameChange(link, round)))
                    ++refused;
            ++finished;
        });
    // The slow replicas read a little, one after another, while the writers write (a read
    // that finds nothing waits for the next change, the uptime's at the latest).
    while (finished < kSameWriters)
        for (auto& replica : slow)
            ASSERT_TRUE(replica->readSome(64));
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_EQ(refused, 0);
    // Each link is read in order: once a writer's marker is answered, all its changes are in.
    for (int link = 0; link < kSameWriters; ++link)
        ASSERT_TRUE(writers[link]->sync()) << "writer " << link;
    for (int n = 0; n < kSlowReplicas; ++n) {
        ASSERT_TRUE(slow[n]->catchUp()) << "slow replica " << n;
        EXPECT_EQ(firstDifference(slow[n]->save(), writers[0]->serverSave()), "")
            << "slow replica " << n;
    }
    for (int link = 0; link < kSameWriters; ++link)
        EXPECT_EQ(writers[link]->differenceFromServer(), "") << "writer " << link;
}

} // namespace
} // namespace tessarine::test
