// Peers that misbehave must neither stop the server from accepting nor let its memory grow:
// an endless line, a silent peer, thousands of connections dropped at once, and accept errors
// while the process is out of descriptors.
#include "network/link_server.h"
#include "support/log_capture.h"
#include "support/loopback.h"

#include <gtest/gtest.h>

#include <fcntl.h>

namespace tessarine {
namespace {

using namespace std::chrono_literals;
using test::LogCapture;
using testing::eventually;
using testing::LoopbackSocket;

const std::string kLine = R"({"op":"replace","path":"/x","value":1})";

// The server still takes a new peer and reads its line.
void expectStillServing(testing::LinkServer& server) {
    const size_t before = server.record->total;
    auto probe = LoopbackSocket::connectTo(server.getPort());
    ASSERT_GE(probe.fd(), 0);
    ASSERT_TRUE(probe.sendAll(kLine + "\n"));
    EXPECT_TRUE(server.record->waitForTotal(before + 1));
}

TEST(JsonLinkServerLimits, APeerSendingAnEndlessLineIsDroppedAndFreed) {
    auto server = testing::startLinkServer();
    LogCapture log(LogLevel::WARNING);
    auto peer = LoopbackSocket::connectTo(server->getPort());
    const std::string chunk(1 << 20, 'a');
    size_t sent = 0;
    while (sent <= JsonClient::kMaxLineLength + chunk.size() * 8 && peer.sendAll(chunk))
        sent += chunk.size();
    // The server closed the connection before the peer got far past the limit.
    EXPECT_LE(sent, JsonClient::kMaxLineLength + chunk.size() * 8);
    ASSERT_TRUE(eventually([&] { return server->record->live == 0; }));
    const auto warnings = log.messagesAt(LogLevel::WARNING);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("longer than 33554432 bytes; closing the connection"), std::string::npos)
        << warnings[0];
    expectStillServing(*server);
}

TEST(JsonLinkClientLimits, AnEndlessLineEndsRunWithTheConnection) {
    auto client = std::make_shared<JsonClient>();
    auto peer = testing::connectedPeer(*client);
    ASSERT_GE(peer.fd(), 0);
    LogCapture log(LogLevel::WARNING);
    std::thread writer([&] {
        const std::string chunk(1 << 20, 'a');
        while (peer.sendAll(chunk)) {
        }
    });
    client->run();
    writer.join();
    EXPECT_FALSE(client->getTransport()->isConnected());
    EXPECT_EQ(log.messagesAt(LogLevel::WARNING).size(), 1u);
}

TEST(JsonLinkServerLimits, SilentPeersAndTwoThousandDroppedConnectionsLeaveItAccepting) {
    ASSERT_GE(testing::raiseDescriptorLimit(8192), 4200u) << "needs descriptors for both ends";
    auto server = testing::startLinkServer();
    auto silent = LoopbackSocket::connectTo(server->getPort());
    ASSERT_TRUE(eventually([&] { return server->record->live == 1; }));

    std::vector<LoopbackSocket> burst;
    for (int i = 0; i < 2000; ++i) {
        burst.push_back(LoopbackSocket::connectTo(server->getPort()));
        ASSERT_GE(burst.back().fd(), 0) << i;
    }
    for (size_t i = 0; i < burst.size(); ++i) {
        if (i % 3 == 0)
            burst[i].sendAll(R"({"op":"rep)"); // half a line, then gone
        if (i % 2 == 0)
            burst[i].abort();
        else
            burst[i].closeNow();
    }
    // Every dropped connection is released; only the silent one stays.
    EXPECT_TRUE(eventually([&] { return server->record->accepted == 2001 && server->record->live == 1; }, 60s))
        << server->record->accepted << " accepted, " << server->record->live << " live";
    expectStillServing(*server);
    EXPECT_EQ(server->record->total, 1u); // half lines were never delivered
}

// Fills the descriptor table so that accept fails with EMFILE, then frees it: the server logs
// the error, pauses, and accepts the waiting connection and later ones.
TEST(JsonLinkServerLimits, AcceptErrorsDoNotStopAccepting) {
    auto server = testing::startLinkServer();
    // One whole connection first, while descriptors are free. UndefinedBehaviorSanitizer checks
    // the dynamic type of a polymorphic object the first time it meets it, probing the memory
    // through a pipe; with no descriptor left that probe fails and the check reports a sound
    // object as having an invalid vptr. After this warm-up, the code the server runs while the
    // table is full has been checked already.
    expectStillServing(*server);
    ASSERT_TRUE(eventually([&] { return server->record->live == 0; }));
    LogCapture log(LogLevel::ERROR);
    testing::raiseDescriptorLimit(4096);
    std::vector<int> filler;
    for (;;) {
        const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            break;
        filler.push_back(fd);
    }
    ASSERT_GT(filler.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        ::close(filler.back());
        filler.pop_back();
    }
    auto first = LoopbackSocket::connectTo(server->getPort());   // takes one descriptor
    ASSERT_TRUE(eventually([&] { return server->record->live == 1; })); // the server's end: one more
    auto second = LoopbackSocket::connectTo(server->getPort());  // the last free descriptor
    ASSERT_GE(second.fd(), 0);
    ASSERT_TRUE(log.waitFor(1));
    EXPECT_EQ(log.messages()[0], "Error accepting connection: Too many open files");
    for (int fd : filler)
        ::close(fd);
    ASSERT_TRUE(eventually([&] { return server->record->live == 2; }));
    ASSERT_TRUE(second.sendAll(kLine + "\n"));
    EXPECT_TRUE(server->record->waitForTotal(2));
    expectStillServing(*server);
}

} // namespace
} // namespace tessarine
