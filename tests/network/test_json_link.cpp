// The JSON patch link against real peers on 127.0.0.1: socat and nc type the lines, the SDK
// reads them as a client (run) and as a server (asynchronous reads).
#include "glimvane/network/json_client.h"
#include "glimvane/network/tcp_client.h"

#include "network/link_server.h"
#include "support/log_capture.h"
#include "support/loopback.h"
#include "support/peer_process.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

namespace tessarine {
namespace {

using namespace std::chrono_literals;
using test::LogCapture;
using testing::eventually;
using testing::LoopbackSocket;
using testing::PeerProcess;

// Collects what the receive callback announces, taking every queued patch at once.
struct Receiver {
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::string> ops; // one compact JSON text per operation
    int calls = 0;

    static void onReceive(JsonClient* client, void* data) {
        auto* self = static_cast<Receiver*>(data);
        Patch patch;
        const bool got = client->recvAllPatches(patch);
        std::lock_guard lock(self->mutex);
        ++self->calls;
        if (got)
            for (const PatchOp& op : patch)
                self->ops.push_back(op.toJson().toString(false));
        self->arrived.notify_all();
    }
    bool waitFor(size_t count) {
        std::unique_lock lock(mutex);
        return arrived.wait_for(lock, 20s, [&] { return ops.size() >= count; });
    }
};

std::string replaceLine(int n) {
    return R"({"op":"replace","path":"/value","value":)" + std::to_string(n) + "}";
}

// socat listens on a free loopback port; the SDK client connects to it.
struct SocatListener {
    uint16_t port = testing::freePort();
    PeerProcess peer{{"socat", "-", "TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr"}};
};

// Connects once socat listens; the client's own time-out is the one the program uses.
bool connectWithin(JsonClient& client, uint16_t port) {
    return eventually([&] { return client.connect("127.0.0.1", port, 2000, nullptr); });
}

TEST(JsonLinkClient, LinesTypedBySocatArriveInOrderAcrossSplitAndBatchedReads) {
    SocatListener socat;
    auto client = std::make_shared<JsonClient>();
    Receiver receiver;
    client->setRecvCallback(&Receiver::onReceive, &receiver);
    ASSERT_TRUE(connectWithin(*client, socat.port));
    ASSERT_TRUE(client->sendPatch(PatchOp::get("/")));
    EXPECT_EQ(socat.peer.readOutput(24), "{\"op\":\"get\",\"path\":\"/\"}\n");

    std::thread reader([&] { client->run(); });
    // Many lines in one write, then one line in pieces, then lines ended by 0x04 and CRLF.
    std::string batch;
    for (int i = 0; i < 40; ++i)
        batch += replaceLine(i) + "\n";
    ASSERT_TRUE(socat.peer.write(batch));
    ASSERT_TRUE(receiver.waitFor(40));
    const std::string split = "[" + replaceLine(40) + "," + replaceLine(41) + "]\n";
    for (size_t at = 0; at < split.size(); at += 7) {
        ASSERT_TRUE(socat.peer.write(split.substr(at, 7)));
        std::this_thread::sleep_for(2ms);
    }
    ASSERT_TRUE(socat.peer.write(replaceLine(42) + "\x04" + replaceLine(43) + "\r\n"));
    ASSERT_TRUE(receiver.waitFor(44));

    client->disconnect();
    reader.join();
    ASSERT_EQ(receiver.ops.size(), 44u);
    for (int i = 0; i < 44; ++i)
        EXPECT_EQ(receiver.ops[i], replaceLine(i)) << i;
}

TEST(JsonLinkServer, LinesFromNcArriveAsPatchesInOrderOnEveryConnection) {
    auto server = testing::startLinkServer();
    const std::string port = std::to_string(server->getPort());
    constexpr int kPeers = 12, kLines = 50;
    std::vector<std::unique_ptr<PeerProcess>> peers;
    for (int p = 0; p < kPeers; ++p) {
        std::string lines;
        for (int i = 0; i < kLines; ++i)
            lines += replaceLine(p * 1000 + i) + "\n";
        peers.push_back(std::make_unique<PeerProcess>(std::vector<std::string>{"nc", "-N", "127.0.0.1", port}));
        ASSERT_TRUE(peers.back()->write(lines));
        peers.back()->closeInput();
    }
    ASSERT_TRUE(server->record->waitForTotal(kPeers * kLines));
    // Each connection kept its own order; which peer got which connection number is open.
    std::set<int> firsts;
    for (int c = 1; c <= kPeers; ++c) {
        const auto got = server->record->of(c);
        ASSERT_EQ(got.size(), size_t(kLines));
        const int base = std::stoi(got[0].substr(got[0].rfind(':') + 1)) ;
        firsts.insert(base);
        for (int i = 0; i < kLines; ++i)
            EXPECT_EQ(got[i], "[" + replaceLine(base + i) + "]");
    }
    EXPECT_EQ(firsts.size(), size_t(kPeers));
    for (auto& peer : peers)
        peer->wait();
    EXPECT_TRUE(eventually([&] { return server->record->live == 0; }));
}

TEST(JsonLinkServer, BadLinesAreDroppedWithBoundedLogLinesAndReadingGoesOn) {
    auto server = testing::startLinkServer();
    LogCapture log(LogLevel::WARNING);
    auto peer = LoopbackSocket::connectTo(server->getPort());
    const std::string longGarbage(100000, 'x');
    ASSERT_TRUE(peer.sendAll("\n" + longGarbage + "\n" +
                             R"([{"op":"replace","path":"/a","value":1},{"op":"bogus","path":"/b"}])" "\n" +
                             "42\n" + replaceLine(7) + "\n"));
    ASSERT_TRUE(server->record->waitForTotal(1));
    EXPECT_EQ(server->record->of(1), std::vector<std::string>{"[" + replaceLine(7) + "]"});

    const auto warnings = log.messagesAt(LogLevel::WARNING);
    EXPECT_TRUE(log.contains("Invalid JSON: ''"));
    const std::string bounded = "Invalid JSON: '" + std::string(200, 'x') + "... (100000 bytes)'";
    EXPECT_TRUE(log.contains(bounded));
    EXPECT_TRUE(log.contains(R"(Could not parse patch '[{"op":"replace","path":"/a","value":1},{"op":"bogus","path":"/b"}]')"));
    EXPECT_TRUE(log.contains("Could not parse patch '42'"));
    for (const auto& message : warnings)
        EXPECT_LT(message.size(), 400u) << message.substr(0, 80);
}

TEST(JsonLinkClient, BytesAfterTheLastLineEndAreNeverDelivered) {
    auto client = std::make_shared<JsonClient>();
    auto peer = testing::connectedPeer(*client);
    ASSERT_GE(peer.fd(), 0);
    ASSERT_TRUE(peer.sendAll(replaceLine(1) + "\n" + replaceLine(2)));
    peer.closeNow();
    client->run(); // returns at the end of the stream
    Patch patch;
    ASSERT_TRUE(client->recvPatch(patch));
    EXPECT_EQ(patch.toJson().toString(false), "[" + replaceLine(1) + "]");
    EXPECT_FALSE(client->recvPatch(patch));
    EXPECT_EQ(patch.size(), 1u); // untouched
}

TEST(JsonLinkClient, RecvAllPatchesAppendsOldestFirstAndLeavesAnEmptyQueueAlone) {
    JsonClient client;
    Patch out;
    out.append(PatchOp::get("/kept"));
    EXPECT_FALSE(client.recvAllPatches(out));
    EXPECT_EQ(out.size(), 1u);
    client.onLine(replaceLine(1));
    client.onLine("[" + replaceLine(2) + "," + replaceLine(3) + "]");
    ASSERT_TRUE(client.recvAllPatches(out));
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out.ops[0].toJson().toString(false), R"({"op":"get","path":"/kept"})");
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(out.ops[i].toJson().toString(false), replaceLine(i));
    EXPECT_FALSE(client.recvPatch(out));
}

TEST(JsonLinkClient, SendWritesOneCompactLineEachAndFailsOnAnUnconnectedTransport) {
    JsonClient client;
    auto peer = testing::connectedPeer(client);
    ASSERT_GE(peer.fd(), 0);
    EXPECT_TRUE(client.sendPatch(Patch()));
    Patch two;
    two.append(PatchOp::get("/a"));
    two.append(PatchOp::get("/b"));
    EXPECT_TRUE(client.sendPatch(two));
    EXPECT_EQ(peer.receive("}]\n"), "[]\n" R"([{"op":"get","path":"/a"},{"op":"get","path":"/b"}])" "\n");

    client.disconnect();
    LogCapture log(LogLevel::WARNING);
    EXPECT_FALSE(client.sendPatch(PatchOp::get("/")));
    EXPECT_TRUE(log.contains("Error writing to socket"));
}

// The peer accepts but never reads: once its buffers are full, the write waits 10 s, fails,
// and disconnects, which also ends the run blocked on the other thread.
TEST(JsonLinkClient, WriteTimeOutOnAPeerThatDoesNotReadReleasesABlockedRun) {
    auto client = std::make_shared<JsonClient>();
    auto peer = testing::connectedPeer(*client);
    ASSERT_GE(peer.fd(), 0);
    std::atomic<bool> runEnded{false};
    std::thread reader([&] {
        client->run();
        runEnded = true;
    });
    LogCapture log(LogLevel::WARNING);
    Patch big;
    big.append(PatchOp::add("/blob", Json(std::string(1 << 20, 'b'))));
    int sent = 0;
    while (client->sendPatch(big) && sent < 1000)
        ++sent;
    EXPECT_LT(sent, 1000);
    EXPECT_TRUE(log.contains("Error writing to socket"));
    reader.join();
    EXPECT_TRUE(runEnded);
    EXPECT_FALSE(client->getTransport()->isConnected());
}

TEST(JsonLinkServer, QueuedPatchesGoOutOneLineEachInQueueOrder) {
    auto server = testing::startLinkServer(/*echo=*/true);
    auto peer = LoopbackSocket::connectTo(server->getPort());
    std::string lines, expected;
    for (int i = 0; i < 300; ++i) {
        lines += replaceLine(i) + "\n";
        expected += "[" + replaceLine(i) + "]\n";
    }
    ASSERT_TRUE(peer.sendAll(lines));
    EXPECT_EQ(peer.receive("[" + replaceLine(299) + "]\n"), expected);
}

TEST(JsonLinkServer, AsynchronousPathsNeedSharedOwnership) {
    JsonClient unowned;
    unowned.sendNextPatchAsync(); // nothing queued: nothing to do
    unowned.onLine(replaceLine(1));
    EXPECT_THROW(unowned.sendNextPatchAsync(), std::bad_weak_ptr);
    auto listener = LoopbackSocket::listenOn();
    ASSERT_TRUE(unowned.connect("127.0.0.1", listener.port(), 2000, nullptr));
    EXPECT_THROW(unowned.doRead(), std::bad_weak_ptr);
}

} // namespace
} // namespace tessarine
