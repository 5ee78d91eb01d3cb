// The loopback server under load, driven only through its sockets: players drawing full-size
// pictures for a preview viewer while clients ask, add players and export the show; a link
// line that asks for the whole scene thirty thousand times, under a memory limit; a link peer
// that never reads while large changes flow. The server answers, keeps its memory to what it
// answers, drops the peer that fell behind, and ends on SIGTERM.
#include "loopback_fixture.h"
#include "playback_clients.h"

#include "glimvane/network/json_scene_client.h"
#include "support/patience.h"

#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <optional>

#include <poll.h>
#include <sys/socket.h>

namespace tessarine::test {
namespace {

// Failure guards for a server that would never answer; never speed goals.
// Six players drawing full-size pictures on the CPU take seconds a frame on a busy machine.
constexpr auto kDrawingPatience = std::chrono::seconds(180);
constexpr int kSilencePatienceMs = 60000;

std::string player(int index) { return "/device/players/" + std::to_string(index); }

std::string serverLog(const std::string& dataFolder) {
    std::ifstream file(dataFolder + "/server.log");
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Reads lines until one answers a get of the root (it starts with the root's add), passing
// over the changes told before it; empty when none came.
Patch nextRootAnswer(testing::LoopbackSocket& link, std::string& pending) {
    while (true) {
        const auto end = pending.find('\n');
        if (end == std::string::npos) {
            const std::string more = link.receive("\n", kSilencePatienceMs);
            if (more.empty())
                return {};
            pending += more;
            continue;
        }
        Patch patch;
        const bool parsed = patch.parseString(pending.substr(0, end));
        pending.erase(0, end + 1);
        if (parsed && !patch.empty() && patch.ops.front().op == PatchOpType::add &&
            patch.ops.front().path == Path())
            return patch;
    }
}

// Reads and drops what arrives until the peer closes the connection (true) or the patience
// runs out while it is still open (false).
bool endsWithin(const testing::LoopbackSocket& socket, std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    char buffer[65536];
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd readable{socket.fd(), POLLIN, 0};
        if (left.count() <= 0 || ::poll(&readable, 1, static_cast<int>(left.count())) <= 0)
            return false;
        const ssize_t received = ::recv(socket.fd(), buffer, sizeof buffer, 0);
        if (received == 0 || (received < 0 && errno == ECONNRESET))
            return true;
        if (received < 0)
            return false;
    }
}

// The server's I/O pool has the threads of the parameter; one is the SDK's default pool.
class LoopbackDrawingLoadTest : public LoopbackServerTest,
                                public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        registerPlaceholderTypes();
        start({"--any-ports", "--io-threads", GetParam()});
    }
    // A server that hangs is killed rather than waited for.
    void TearDown() override {
        if (server)
            server->stopWithin(kStopPatience);
        if (HasFailure()) {
            const std::string log = serverLog(dataFolder());
            std::istringstream in(log);
            for (std::string l; std::getline(in, l);)
                if (l.find("WARN") != std::string::npos || l.find("ERROR") != std::string::npos ||
                    l.find("players/2") != std::string::npos)
                    fprintf(stderr, "LOG %s\n", l.substr(0, 250).c_str());
        }
    }

    // Plays the slot on the feed as a client does, until the server tells that the feed plays
    // it (a feed whose decoder waits for a free slot refuses media for a while).
    void play(PatchLink& link, const std::string& feed, const std::string& slot) {
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::milliseconds(tessarine::testing::patienceMs(60000));
        while (std::chrono::steady_clock::now() < deadline) {
            ASSERT_TRUE(link.send(R"({"op":"invoke","path":")" + feed +
                                  R"(/methods/playMedia","value":{"mediaUrl":")" + slot +
                                  R"("}})"));
            if (link.becomes(feed + "/properties/media", slot, std::chrono::seconds(5)))
                return;
        }
        ADD_FAILURE() << feed << " never played " << slot;
    }
};

// Six players play on both feeds while a viewer watches: the players that a client added
// have no mapping and draw full-size pictures on the CPU, seconds a frame on a busy machine.
// Meanwhile the client adds players and asks for state, and four exports of the show run at
// once. Every request is answered, and the server ends on SIGTERM once the clients left.
TEST_P(LoopbackDrawingLoadTest, ControlAnswersWhilePlayersDrawAndTheServerStops) {
    ASSERT_TRUE(writeSolidClip(dataFolder() + "/media/red.y4m", kRed, 60));
    ASSERT_EQ(patchLibrary(
                  R"([{"op":"add","path":"/collections/9","value":{"name":"Colours","slots":{}}},)"
                  R"({"op":"add","path":"/collections/9/slots/1","value":)" +
                  slotJson("Red", "red.y4m") + "}]")
                  .status,
              204);
    auto link = std::make_unique<PatchLink>();
    auto preview = std::make_unique<PreviewWatcher>();
    ASSERT_TRUE(link->connect(server->linkPort(), "/device/players"));
    ASSERT_TRUE(preview->connect(server->port("preview")));
    // The server drops a viewer whose writes stall for seconds, which a viewer starved on a busy
    // machine can be: like the program's preview, the watcher then connects again.
    int reconnects = 0;
    const auto seesRed = [&](const std::string& channel) {
        const auto deadline = std::chrono::steady_clock::now() + kDrawingPatience;
        while (true) {
            const auto left = std::chrono::duration_cast<std::chrono::seconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            if (preview->waitForPicture(channel, isRed, left))
                return true;
            if (!preview->ended())
                return false;
            ++reconnects;
            preview = std::make_unique<PreviewWatcher>();
            if (!preview->connect(server->port("preview")))
                return false;
        }
    };
    // The players of the demo scene draw into their small outputs: pictures go out all the
    // time, and each added player opens its feeds' preview channels meanwhile.
    for (int i = 0; i < 2; ++i)
        for (const char* feed : {"/program", "/preview"})
            play(*link, player(i) + feed, kRedSlot);
    ASSERT_TRUE(seesRed(player(1) + "/preview"))
        << "no red picture (the viewer connected again " << reconnects << " times)";
    for (int i = 2; i < 6; ++i) {
        const std::string name = "P" + std::to_string(i);
        ASSERT_TRUE(link->send(R"([{"op":"add","path":")" + player(i) + R"(","value":{}},)" +
                               R"({"op":"replace","path":")" + player(i) +
                               R"(/properties/name","value":")" + name + R"("}])"));
        ASSERT_EQ(link->current(player(i) + "/properties/name").asString(), name)
            << "no answer after adding " << i;
    }
    // The added players have no mapping: they draw full-size pictures.
    for (int i = 2; i < 6; ++i)
        for (const char* feed : {"/program", "/preview"})
            play(*link, player(i) + feed, kRedSlot);
    ASSERT_TRUE(seesRed(player(5) + "/program"))
        << "no red picture (the viewer connected again " << reconnects << " times)";

    std::vector<std::future<HttpAnswer>> exports;
    for (int i = 0; i < 4; ++i)
        exports.push_back(std::async(std::launch::async, [&] {
            return curlRequest(server->url("/api/core/v1/show/current"));
        }));
    EXPECT_EQ(link->current(player(5) + "/properties/name").asString(), "P5");
    for (auto& answer : exports) {
        const HttpAnswer exported = answer.get();
        EXPECT_EQ(exported.status, 200);
        EXPECT_FALSE(exported.body.empty());
    }
    EXPECT_EQ(link->current(player(0) + "/preview/properties/media").asString(), kRedSlot);
    EXPECT_TRUE(seesRed(player(3) + "/preview"))
        << "no red picture (the viewer connected again " << reconnects << " times)";

    link.reset();
    preview.reset();
    EXPECT_EQ(rawRequest(server->httpPort(), "GET", "/api/core/v1/system").status, 200);
    EXPECT_EQ(server->stopWithin(kStopPatience), std::optional<int>(0));
}

INSTANTIATE_TEST_SUITE_P(IoThreads, LoopbackDrawingLoadTest, ::testing::Values("1", "4"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string("Pool") + info.param;
                         });

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define GLIM_SHADOW_MEMORY_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define GLIM_SHADOW_MEMORY_SANITIZER 1
#endif
#endif

// One line of thirty thousand gets of the root (some 720 KB) asks for the same 24 KB answer
// each time; a server limited to 2 GiB of address space answers it once and lives on.
TEST(LoopbackMemoryLimit, ALineAskingForTheWholeSceneManyTimesIsAnsweredOnce) {
#if defined(GLIM_SHADOW_MEMORY_SANITIZER)
    GTEST_SKIP() << "the sanitizer's shadow memory does not fit an address-space limit";
#endif
    registerPlaceholderTypes();
    testing::TempDir data;
    testing::LoopbackServerProcess server(data.file("server"), {"--any-ports"},
                                          {"prlimit", "--as=" + std::to_string(2ull << 30)});
    ASSERT_TRUE(server.ready());

    auto link = testing::LoopbackSocket::connectTo(server.linkPort());
    std::string line = "[";
    for (int i = 0; i < 30000; ++i)
        line += std::string(i ? "," : "") + R"({"op":"get","path":"/"})";
    ASSERT_TRUE(link.sendAll(line + "]\n"));
    std::string pending;
    const Patch many = nextRootAnswer(link, pending);
    ASSERT_FALSE(many.empty()) << "no answer to the long line";
    ASSERT_TRUE(link.sendAll(R"({"op":"get","path":"/"})"
                             "\n"));
    const Patch once = nextRootAnswer(link, pending);
    ASSERT_FALSE(once.empty()) << "no answer after the long line";
    EXPECT_EQ(firstDifference(sceneText(many), sceneText(once)), "");
    EXPECT_EQ(server.stopWithin(kStopPatience), std::optional<int>(0));
}

// A subscriber of the whole scene that never reads, while another client makes changes of
// 1 MiB each, twice as many as a peer may leave unsent: the server closes the stalled link
// and says so in its log, while a subscriber that keeps reading holds the server's scene.
TEST_F(LoopbackServerTest, ALinkPeerThatNeverReadsIsDroppedOnceFarBehind) {
    auto stalled = testing::LoopbackSocket::connectTo(server->linkPort());
    ASSERT_TRUE(stalled.sendAll(R"({"op":"get","path":"/"})"
                                "\n"));
    // Its answer has begun: from now on every change is kept for it.
    const timeval patience{kSilencePatienceMs / 1000, 0};
    setsockopt(stalled.fd(), SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    char first;
    ASSERT_EQ(::recv(stalled.fd(), &first, 1, MSG_PEEK), 1);

    SceneReplica follower;
    ASSERT_TRUE(follower.connect(server->linkPort()));
    auto changer = testing::LoopbackSocket::connectTo(server->linkPort());
    constexpr std::size_t kChangeBytes = 1u << 20;
    const std::size_t changes = 2 * JsonSceneClient::kMaxQueuedBytes / kChangeBytes;
    for (std::size_t n = 0; n < changes; ++n) {
        const std::string name = std::to_string(n) + std::string(kChangeBytes, 'n');
        ASSERT_TRUE(changer.sendAll(
            R"({"op":"replace","path":"/device/players/0/properties/name","value":")" + name +
            "\"}\n"));
        // The follower reads as it goes, never more than a few changes behind.
        if (n % 4 == 3 || n + 1 == changes)
            ASSERT_TRUE(follower.applyUntil(
                [&](const PatchOp& op) { return op.value.asString() == name; }));
    }
    EXPECT_EQ(follower.differenceFromServer(), "");

    // What reached the stalled link ends instead of going on.
    EXPECT_TRUE(endsWithin(stalled, kStopPatience)) << "the stalled link is still open";
    EXPECT_EQ(server->stop(), 0);
    // The log is whole once the server has ended.
    const std::string log = serverLog(dataFolder());
    EXPECT_NE(log.find("bytes behind; closing the connection"), std::string::npos);
    EXPECT_EQ(log.find("bytes behind"), log.rfind("bytes behind"))
        << "a reading subscriber was dropped too";
}

} // namespace
} // namespace tessarine::test
