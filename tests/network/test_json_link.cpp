// The JSON patch link against real peers on 127.0.0.1: socat and nc type the lines, the SDK
// reads them as a client (run) and as a server (asynchronous reads).
#include "glimvane/network/json_client.h"
#include "glimvane/network/tcp_client.h"

#include "network/link_server.h"
#include "support/log_capture.h"
#include "support/loopback.h"
#include "support/peer_process.h"
#include "support/patience.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <netinet/tcp.h>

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
        return arrived.wait_for(lock,
                                std::chrono::milliseconds(tessarine::testing::patienceMs(20000)),
                                [&] { return ops.size() >= count; });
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
    // Many lines in one write, then one line in chunks, then lines ended by 0x04 and CRLF.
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

// Lines as the peer may send them: a patch with every kind of value (escapes, a character of
// two bytes, negative zero, exponents), a lone operation, JSON that is no patch, an operation
// tolerated with a remark between regular ones, broken JSON, trailing bytes, spaces only,
// operations of unusual shape (repeated, escaped, extra and misplaced keys; a "from" that is no
// text), and a long broken line whose log excerpt is cut inside a two-byte character.
std::vector<std::string> awkwardLines() {
    Patch all;
    all.append(PatchOp::add("/a b/é", Json(JsonObject{{"list", Json(JsonArray{Json(1.5e-7), Json(-0.0), Json(1e300), Json(-12.0)})},
                                                       {"text", Json(std::string("quote\" back\\ tab\t nl\n \x01 é"))},
                                                       {"yes", Json(true)},
                                                       {"no", Json(false)},
                                                       {"none", Json()}})));
    all.append(PatchOp::move("/x/1", "/x/0"));
    all.append(PatchOp::invoke("/players/0/methods/take", JsonObject{{"duration", Json(0.5)}}));
    all.append(PatchOp::get("/~0~1"));
    // Spaced so that the 200-byte excerpt would end inside an "é" and stops before it.
    std::string longBroken = "[" + std::string(9, ' ');
    for (int i = 0; i < 12; ++i)
        longBroken += R"({"op":"get","path":"/éé"},)";
    longBroken += "]";
    return {all.toString(),
            R"({"op":"replace","path":"/a","value":{"b":[1,2.5,-0]}})",
            "42",
            R"([{"op":"replace","path":"/a","value":1},{"op":"bogus","path":"/b"},{"op":"get"}])",
            R"([{"op":"replace","path":"/a","value":1},{"op":"invoke","path":"/m/methods/f","value":5},{"op":"get","path":"/c"}])",
            R"([{"op":"replace","path":"/a","value":1},{"op":)",
            "[] x",
            "  ",
            R"([{"value":{"op":"x"},"o\u0070":"add","path":"/a\/b\u00e9","op":"replace"},{"x":1,"op":"remove","path":"/c"},{"op":"get","path":"/d"}])",
            R"([{"op":"add","path":"/a","value":[1,{"k":"v"}],"zz":{}},{"path":"/b","op":"copy","from":7},{"op":"get","path":"/c"}])",
            longBroken};
}

// What a client makes of lines: the operations of its patches and what it warned about.
struct Outcome {
    std::vector<std::string> ops;
    std::vector<std::string> remarks;
};

// Sends the line in chunks of chunkSize bytes, each read on its own, and expects the client to
// make of it what it makes of the line arriving whole.
void expectChunksReadAsWhole(const std::string& line, std::size_t chunkSize) {
    Outcome whole, chunks;
    {
        LogCapture log(LogLevel::WARNING);
        auto client = std::make_shared<JsonClient>();
        Receiver receiver;
        client->setRecvCallback(&Receiver::onReceive, &receiver);
        client->onLine(line);
        whole = {receiver.ops, log.messages()};
    }
    {
        auto client = std::make_shared<JsonClient>();
        Receiver receiver;
        client->setRecvCallback(&Receiver::onReceive, &receiver);
        auto peer = testing::connectedPeer(*client);
        ASSERT_GE(peer.fd(), 0);
        const int on = 1;
        setsockopt(peer.fd(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        LogCapture log(LogLevel::WARNING);
        std::thread reader([&] { client->run(); });
        for (std::size_t at = 0; at < line.size(); at += chunkSize) {
            ASSERT_TRUE(peer.sendAll(line.substr(at, chunkSize)));
            std::this_thread::sleep_for(500us);
        }
        // A last regular line marks the end of the one under test.
        ASSERT_TRUE(peer.sendAll("\n" + replaceLine(99) + "\n"));
        ASSERT_TRUE(receiver.waitFor(whole.ops.size() + 1));
        client->disconnect();
        reader.join();
        chunks = {receiver.ops, log.messages()};
    }
    ASSERT_FALSE(chunks.ops.empty());
    EXPECT_EQ(chunks.ops.back(), replaceLine(99));
    chunks.ops.pop_back();
    EXPECT_EQ(chunks.ops, whole.ops);
    EXPECT_EQ(chunks.remarks, whole.remarks);
}

TEST(JsonLinkClient, ALineArrivingAByteAtATimeReadsAsTheSameLineArrivingWhole) {
    const std::vector<std::string> lines = awkwardLines();
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        expectChunksReadAsWhole(line, 1);
    }
    // The table means what it says: the first line comes back as it was written, the broken
    // ones are named.
    LogCapture log(LogLevel::WARNING);
    JsonClient client;
    client.onLine(lines[0]);
    Patch first;
    ASSERT_TRUE(client.recvPatch(first));
    EXPECT_EQ(first.toString(), lines[0]);
    client.onLine(lines.back());
    EXPECT_TRUE(log.contains("Invalid JSON: '" + lines.back().substr(0, 199) + "... (" +
                             std::to_string(lines.back().size()) + " bytes)'"));
    client.onLine(lines[3]);
    EXPECT_TRUE(log.contains("Could not parse patch '" + lines[3] + "'"));
    client.onLine(lines[4]);
    Patch tolerated;
    ASSERT_TRUE(client.recvPatch(tolerated));
    EXPECT_EQ(tolerated.size(), 3u);
}

// Chunks of two and three bytes end inside keys and texts at every offset, so that the parser
// hands over their last bytes with the closing quote as well as alone.
TEST(JsonLinkClient, ALineArrivingInSmallChunksReadsAsTheSameLineArrivingWhole) {
    for (const std::string& line : awkwardLines()) {
        SCOPED_TRACE(line);
        for (std::size_t chunkSize : {2u, 3u})
            expectChunksReadAsWhole(line, chunkSize);
    }
}

// A patch of thousands of operations goes out in chunks; the peer gets exactly its line, and
// the lines queued around it keep their order.
TEST(JsonLinkServer, ALongPatchGoesOutAsExactlyItsLineBetweenTheOthers) {
    auto server = testing::startLinkServer(/*echo=*/true);
    auto peer = LoopbackSocket::connectTo(server->getPort());
    Patch big;
    for (int i = 0; i < 20000; ++i)
        big.append(PatchOp::replace("/players/" + std::to_string(i) + "/properties/name",
                                    Json("player \"" + std::to_string(i) + "\" é")));
    const std::string bigLine = big.toString();
    ASSERT_GT(bigLine.size(), 1u << 20);
    const std::string lines = bigLine + "\n" + replaceLine(1) + "\n" + bigLine + "\n" + replaceLine(2) + "\n";
    ASSERT_TRUE(peer.sendAll(lines));
    const std::string expected = bigLine + "\n[" + replaceLine(1) + "]\n" + bigLine + "\n[" + replaceLine(2) + "]\n";
    EXPECT_EQ(peer.receive("[" + replaceLine(2) + "]\n"), expected);
    ASSERT_TRUE(server->record->waitForTotal(4));
    const auto received = server->record->of(1);
    ASSERT_EQ(received.size(), 4u);
    EXPECT_EQ(received[0], bigLine);
    EXPECT_EQ(received[2], bigLine);

    // A peer that goes away in the middle of such a line costs the server nothing else.
    {
        auto leaving = LoopbackSocket::connectTo(server->getPort());
        ASSERT_TRUE(leaving.sendAll(bigLine + "\n"));
        ASSERT_TRUE(server->record->waitForTotal(5));
        leaving.abort();
    }
    auto next = LoopbackSocket::connectTo(server->getPort());
    ASSERT_TRUE(next.sendAll(replaceLine(3) + "\n"));
    EXPECT_EQ(next.receive("]\n"), "[" + replaceLine(3) + "]\n");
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
