// The TCP transport on 127.0.0.1: blocking calls with time limits, asynchronous calls, and the
// listening server with its queue of accepted connections.
#include "glimvane/network/network.h"
#include "glimvane/network/tcp_client.h"
#include "glimvane/network/tcp_server.h"
#include "glimvane/core/typeinfo.h"

#include "support/log_capture.h"
#include "support/loopback.h"

#include <gtest/gtest.h>

#include <boost/system/system_error.hpp>

#include <cerrno>
#include <poll.h>
#include <future>
#include <thread>

namespace tessarine {
namespace {

using namespace std::chrono_literals;
using test::LogCapture;
using testing::eventually;
using testing::LoopbackSocket;

// Sets up one TcpClient at a time against a raw loopback socket or an in-process TcpServer, so
// each test can check both ends of the connection. Time limits are in milliseconds, and 0 waits
// without limit. Transfers give the byte count or -1, failed connects give false with an errno
// value in the optional last argument, and misuse such as a host name in place of an address
// throws. Server callbacks and asynchronous handlers can run beside the test body, so results
// cross over through a mutex with polling, or through promises.
TEST(TcpClient, ConnectTakesNumericAddressesOnlyAndResolveGivesOne) {
    auto listener = LoopbackSocket::listenOn();
    TcpClient client;
    EXPECT_THROW(client.connect("localhost", listener.port(), 2000, nullptr), boost::system::system_error);
    EXPECT_FALSE(client.isConnected());
    std::string address = "unchanged";
    EXPECT_FALSE(client.resolve("no-such-host.invalid", address));
    EXPECT_EQ(address, "unchanged");
    ASSERT_TRUE(client.resolve("localhost", address));
    int error = -1;
    ASSERT_TRUE(client.connect(address, listener.port(), 2000, &error));
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(client.isConnected());
    Network network;
    std::string viaNetwork;
    EXPECT_TRUE(network.resolve("127.0.0.1", viaNetwork));
    EXPECT_EQ(viaNetwork, "127.0.0.1");
}

TEST(TcpClient, ConnectToAClosedPortIsRefused) {
    TcpClient client;
    client.setVerbose(true);
    LogCapture log(LogLevel::ERROR);
    int error = 0;
    // Nothing listens on this port, so loopback answers at once with a refusal and the 2000 ms
    // limit plays no part.
    EXPECT_FALSE(client.connect("127.0.0.1", testing::freePort(), 2000, &error));
    EXPECT_EQ(error, ECONNREFUSED);
    EXPECT_FALSE(client.isConnected());
    EXPECT_EQ(log.messages().size(), 1u);
}

// A listener with a full backlog drops further handshakes, so the connect never completes and
// its timer ends it.
TEST(TcpClient, ConnectTimeOutCancelsAHandshakeThatNeverCompletes) {
    // Nobody accepts on this listener, so a completed connection keeps its place in the queue to
    // the end of the test.
    auto listener = LoopbackSocket::listenOn(0);
    std::vector<LoopbackSocket> filling;
    for (int i = 0; i < 4; ++i) {
        // Non-blocking, because connect on a blocking socket would hang this loop at the first
        // handshake left unanswered.
        LoopbackSocket s(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0));
        sockaddr_in address{AF_INET, htons(listener.port()), {htonl(INADDR_LOOPBACK)}, {}};
        ::connect(s.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address);
        // The sockets must stay open: closing one would give up its handshake and could leave room
        // for the client under test.
        filling.push_back(std::move(s));
    }
    // Once one handshake has completed the queue is full: the others stay unanswered.
    std::vector<pollfd> handshakes;
    // A socket becomes writable when its connect has finished, so POLLOUT marks a completed
    // handshake.
    for (const LoopbackSocket& s : filling)
        handshakes.push_back({s.fd(), POLLOUT, 0});
    // This wait has to come before the client's connect, which might otherwise take the free place
    // in the queue itself and succeed.
    ASSERT_GE(::poll(handshakes.data(), handshakes.size(), 20000), 1);
    TcpClient client;
    client.setVerbose(true);
    LogCapture log(LogLevel::WARNING);
    int error = 0;
    EXPECT_FALSE(client.connect("127.0.0.1", listener.port(), 2000, &error));
    // The time-out cancels the pending operation, so callers see ECANCELED and not ETIMEDOUT.
    EXPECT_EQ(error, ECANCELED);
    EXPECT_TRUE(log.contains(LogLevel::WARNING, "Timeout reached"));
}

TEST(TcpClient, DisconnectThenConnectAgainReopens) {
    auto listener = LoopbackSocket::listenOn();
    TcpClient client;
    EXPECT_EQ(client.getRemoteAddressString(), "<disconnected>");
    ASSERT_TRUE(client.connect("127.0.0.1", listener.port(), 2000, nullptr));
    const std::string remote = "127.0.0.1:" + std::to_string(listener.port());
    EXPECT_EQ(client.getRemoteAddressString(), remote);
    // The system picks the local port, so only the prefix is compared; rfind from position 0 gives
    // 0 just when the text starts with it.
    EXPECT_EQ(client.getLocalAddressString().rfind("127.0.0.1:", 0), 0u);
    LogCapture log(LogLevel::INFO);
    client.disconnect();
    EXPECT_TRUE(log.contains(LogLevel::INFO, "Disconnecting client: " + remote));
    EXPECT_FALSE(client.isConnected());
    client.disconnect(); // nothing open: nothing logged
    EXPECT_EQ(log.messages().size(), 1u);
    // Setting an option needs an open socket. The same call passing after the second connect shows
    // that a usable socket was opened again.
    EXPECT_THROW(client.setNoDelay(true), boost::system::system_error);
    ASSERT_TRUE(client.connect("127.0.0.1", listener.port(), 2000, nullptr));
    EXPECT_NO_THROW(client.setNoDelay(true));
}

TEST(TcpClient, ReadAfterThePeerClosedFailsWhileStillCountingAsConnected) {
    TcpClient client;
    auto peer = testing::connectedPeer(client);
    ASSERT_GE(peer.fd(), 0);
    ASSERT_TRUE(peer.sendAll("abc"));
    char buffer[16];
    // A read returns with what has arrived, here 3 bytes, and does not wait for all 16.
    EXPECT_EQ(client.read(buffer, sizeof buffer, 0), 3);
    peer.closeNow();
    // The end of the stream is reported as -1, the same as an error, and not as 0.
    EXPECT_EQ(client.read(buffer, sizeof buffer, 0), -1);
    // isConnected does not notice that the peer has gone; it turns false after the client's own
    // disconnect.
    EXPECT_TRUE(client.isConnected());
    client.disconnect();
    EXPECT_FALSE(client.isConnected());
}

// A socket whose peer has closed still counts as connected; connecting it again closes it first
// and opens a new connection (the program's patch connection reconnects this way).
TEST(TcpClient, ConnectAfterThePeerClosedOpensANewConnection) {
    Ref<TcpServer> server(new TcpServer);
    ASSERT_TRUE(server->listen("127.0.0.1", 0));
    std::mutex mutex;
    std::vector<std::shared_ptr<AbstractTcpClient>> accepted;
    server->addConnectionCallback([&] {
        std::lock_guard lock(mutex);
        // Taking the connection out of the queue hands it to the test, whose shared pointer then
        // keeps it alive for the exchange below.
        accepted.push_back(server->getNextConnection());
    });
    const auto acceptedCount = [&] {
        std::lock_guard lock(mutex);
        return accepted.size();
    };
    TcpClient client;
    ASSERT_TRUE(client.connect("127.0.0.1", server->getPort(), 2000, nullptr));
    ASSERT_TRUE(eventually([&] { return acceptedCount() == 1; }));
    accepted[0]->disconnect();
    char buffer[8];
    ASSERT_EQ(client.read(buffer, sizeof buffer, 0), -1);
    ASSERT_TRUE(client.isConnected());

    int error = -1;
    ASSERT_TRUE(client.connect("127.0.0.1", server->getPort(), 2000, &error));
    EXPECT_EQ(error, 0);
    ASSERT_TRUE(eventually([&] { return acceptedCount() == 2; }));
    // The exchange runs over accepted[1], which proves that the client really uses the new
    // connection and not the one closed above.
    ASSERT_EQ(client.write("ping", 4, 5000), 4);
    EXPECT_EQ(accepted[1]->read(buffer, sizeof buffer, 5000), 4);
    EXPECT_EQ(std::string(buffer, 4), "ping");
    EXPECT_EQ(accepted[1]->write("pong", 4, 5000), 4);
    EXPECT_EQ(client.read(buffer, sizeof buffer, 5000), 4);
    EXPECT_EQ(std::string(buffer, 4), "pong");
}

TEST(TcpClient, WriteTimeOutOnAPeerThatDoesNotReadCancelsAConcurrentRead) {
    auto client = std::make_shared<TcpClient>();
    auto peer = testing::connectedPeer(*client);
    ASSERT_GE(peer.fd(), 0);
    // The peer never sends and the read has no limit of its own, so it can end only through what
    // the failing write does to the socket.
    auto pendingRead = std::async(std::launch::async, [&] {
        char buffer[16];
        return client->read(buffer, sizeof buffer, 0);
    });
    const std::string chunk(1 << 20, 'w');
    // The kernel buffers take the first chunks, so early writes succeed. The loop stops at the
    // first -1, and 200 chunks of 1 MiB bound it should none come.
    int64_t result = 0;
    for (int i = 0; i < 200 && result >= 0; ++i)
        result = client->write(chunk.data(), chunk.size(), 300);
    EXPECT_EQ(result, -1);
    // If the write's time-out cancelled the write alone, this get would block for good.
    EXPECT_EQ(pendingRead.get(), -1);
}

TEST(TcpClient, WriteWithoutTimeOutWaitsForASlowReader) {
    TcpClient client;
    auto peer = testing::connectedPeer(client);
    ASSERT_GE(peer.fd(), 0);
    // 32 MiB is far more than loopback sockets usually buffer, so the write has to wait until the
    // reader starts, 200 ms later.
    const std::string data(32 << 20, 'd');
    auto drained = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(200ms);
        return peer.receive(std::string(), 5000).size();
    });
    EXPECT_EQ(client.write(data.data(), data.size(), 0), int64_t(data.size()));
    // Disconnecting before asking for the result gives the reader its end of stream; bytes already
    // queued still arrive first.
    client.disconnect();
    EXPECT_EQ(drained.get(), data.size());
}

TEST(TcpClient, AsynchronousCallsReportCountsOrMinusOne) {
    // The asynchronous calls need a client owned by a shared_ptr; the last check of this test
    // shows what happens without one.
    auto client = std::make_shared<TcpClient>();
    auto peer = testing::connectedPeer(*client);
    ASSERT_GE(peer.fd(), 0);
    // The handlers capture these promises by reference, so each result is awaited before the test
    // goes on. The text and the buffer must likewise outlive their operations.
    std::promise<int64_t> wrote, read, failed;
    const std::string text = "hello";
    client->writeAsync(text.data(), text.size(), [&](int64_t n) { wrote.set_value(n); });
    EXPECT_EQ(wrote.get_future().get(), 5);
    EXPECT_EQ(peer.receive("hello"), "hello");
    char buffer[8];
    client->readAsync(buffer, sizeof buffer, [&](int64_t n) { read.set_value(n); });
    peer.sendAll("xy");
    EXPECT_EQ(read.get_future().get(), 2);
    peer.closeNow();
    client->readAsync(buffer, sizeof buffer, [&](int64_t n) { failed.set_value(n); });
    EXPECT_EQ(failed.get_future().get(), -1);
    TcpClient unowned;
    // The missing owner shows up as an exception from the call itself, not as -1 through the
    // handler.
    EXPECT_THROW(unowned.readAsync(buffer, 1, [](int64_t) {}), std::bad_weak_ptr);
}

TEST(TcpServer, ListensOnAChosenPortOnceAndQueuesEveryConnection) {
    Ref<TcpServer> server(new TcpServer);
    EXPECT_THROW(server->getPort(), boost::system::system_error);
    LogCapture log(LogLevel::INFO);
    ASSERT_TRUE(server->listen("127.0.0.1", 0));
    EXPECT_TRUE(server->isListening());
    EXPECT_NE(server->getPort(), 0);
    // The message repeats the port that was asked for, 0, and not the one the system chose;
    // getPort tells that.
    EXPECT_TRUE(log.contains(LogLevel::INFO, "Listening on 127.0.0.1:0"));
    EXPECT_FALSE(server->listen("127.0.0.1", 0));
    ASSERT_EQ(log.messagesAt(LogLevel::WARNING).size(), 1u);
    EXPECT_EQ(log.messagesAt(LogLevel::WARNING)[0].rfind("Could not open TcpServer: ", 0), 0u);
    // A malformed address throws even while the server already listens, where a valid one just
    // gives false. Neither attempt disturbs the open listener, which takes the connections below.
    EXPECT_THROW(server->listen("not an address", 0), boost::system::system_error);

    std::mutex mutex;
    std::vector<std::shared_ptr<AbstractTcpClient>> taken;
    server->addConnectionCallback([&] {
        std::lock_guard lock(mutex);
        taken.push_back(server->getNextConnection());
    });
    auto first = LoopbackSocket::connectTo(server->getPort());
    auto second = LoopbackSocket::connectTo(server->getPort());
    ASSERT_TRUE(eventually([&] {
        std::lock_guard lock(mutex);
        return taken.size() == 2;
    }));
    for (const auto& client : taken) {
        ASSERT_TRUE(client);
        EXPECT_TRUE(client->isConnected());
    }
    // Both connections were taken by the callback, so the queue is empty, and that yields a null
    // pointer without waiting.
    EXPECT_FALSE(server->getNextConnection());
}

TEST(TcpServer, DestroyedWhileAnAcceptIsPendingStopsListening) {
    // Kept outside the block because the server can no longer be asked once its last reference is
    // gone.
    uint16_t port = 0;
    {
        Ref<TcpServer> server(new TcpServer);
        ASSERT_TRUE(server->listen("127.0.0.1", 0));
        port = server->getPort();
    }
    // Polled, since the listener may close a little after the reference is dropped; a negative
    // descriptor means the connect failed.
    EXPECT_TRUE(eventually([&] { return LoopbackSocket::connectTo(port).fd() < 0; }));
}

TEST(Network, RegistersItsTypes) {
    Object::registerType();
    registerNetwork();
    Ref<Object> made = TypeInfo::instantiate("TcpServer");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->getTypeName(), "TcpServer");
    ASSERT_TRUE(TypeInfo::get("Network"));
    // Network is a known type that cannot be created by name: the lookup succeeds but instantiate
    // gives null.
    EXPECT_FALSE(TypeInfo::instantiate("Network"));
}

} // namespace
} // namespace tessarine
