// Websocket server and clients on 127.0.0.1, with Python's websockets package and the SDK's
// blocking client as peers, and raw sockets for peers that break the protocol or stop reading.
#include "glimvane/network/tcp_client.h"
#include "glimvane/network/websocket_server.h"
#include "glimvane/network/websocket_sync_client.h"

#include "support/log_capture.h"
#include "support/loopback.h"
#include "support/peer_process.h"
#include "support/python_websocket_client.h"

#include <gtest/gtest.h>

#include <boost/beast/websocket/detail/hybi13.hpp>
#include <boost/system/system_error.hpp>

#include <regex>
#include <thread>

namespace tessarine {
namespace {

using namespace std::chrono_literals;
using test::LogCapture;
using testing::eventually;
using testing::LoopbackSocket;
using testing::PeerProcess;

Ref<WebSocketServer> startServer() {
    Ref<WebSocketServer> server(new WebSocketServer);
    server->listen("127.0.0.1", 0);
    return server;
}

// Completes the opening handshake by hand and returns the socket.
LoopbackSocket handshake(uint16_t port) {
    auto s = LoopbackSocket::connectTo(port);
    s.sendAll("GET /any HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
              "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    s.receive("\r\n\r\n");
    return s;
}

TEST(WebSocketServer, PythonClientsReceiveEveryBroadcastInOrder) {
    auto server = startServer();
    server->broadcast("nobody listens"); // no connections: nothing happens
    constexpr int kClients = 4, kMessages = 30;
    std::vector<std::unique_ptr<PeerProcess>> clients;
    for (int i = 0; i < kClients; ++i)
        clients.push_back(testing::pythonWebSocketClient(server->getPort(), "/api/core/v1/events", kMessages));
    for (auto& client : clients)
        ASSERT_EQ(client->readUntil("\n"), "open\n");
    std::string expected = "open\n";
    for (int m = 0; m < kMessages; ++m) {
        server->broadcast("{\"event\":" + std::to_string(m) + "}");
        expected += "{\"event\":" + std::to_string(m) + "}\n";
    }
    for (auto& client : clients) {
        EXPECT_EQ(client->readOutput(expected.size()), expected);
        EXPECT_EQ(client->wait(), 0);
    }
    // The clients closed: the next broadcast drops all of them.
    ASSERT_TRUE(eventually([&] {
        server->broadcast("bye");
        return server->getConnectionCount() == 0;
    }));
}

TEST(WebSocketServer, APeerThatBreaksTheProtocolIsClosedAndDropped) {
    auto server = startServer();
    LogCapture log(LogLevel::WARNING);
    auto broken = handshake(server->getPort());
    auto reset = handshake(server->getPort());
    WebSocketSyncClient healthy;
    ASSERT_TRUE(healthy.connect("127.0.0.1", server->getPort()));
    ASSERT_TRUE(eventually([&] { return server->getConnectionCount() == 3; }));
    broken.sendAll(std::string("\x8f\x80\x00\x00\x00\x00", 6)); // masked frame with a reserved opcode
    reset.abort();
    // The server answers with a close frame (protocol error 1002); the peer then hangs up.
    EXPECT_EQ(broken.receive("\x03\xea"), std::string("\x88\x02\x03\xea", 4));
    broken.closeNow();
    ASSERT_TRUE(eventually([&] {
        server->broadcast("still here");
        return server->getConnectionCount() == 1;
    }));
    auto got = healthy.receive();
    ASSERT_TRUE(got);
    EXPECT_EQ(std::get<std::string>(*got), "still here");
    EXPECT_GE(log.messagesAt(LogLevel::WARNING).size(), 1u);
    for (const auto& message : log.messagesAt(LogLevel::WARNING))
        EXPECT_EQ(message.rfind("Failed to read: ", 0), 0u) << message;
}

TEST(WebSocketServer, APeerThatStopsReadingIsClosedOnceItsQueueIsFull) {
    auto server = startServer();
    LogCapture log(LogLevel::WARNING);
    auto stalled = handshake(server->getPort());
    ASSERT_TRUE(eventually([&] { return server->getConnectionCount() == 1; }));
    const std::string big(1 << 20, 'm');
    ASSERT_TRUE(eventually([&] {
        server->broadcast(big);
        return server->getConnectionCount() == 0;
    }, 60s));
    EXPECT_TRUE(log.contains(LogLevel::WARNING, "Write queue over 33554432 bytes; closing the connection"));
}

// A server of the test's own that keeps its connection and records what arrives.
class EchoingServer : public TcpServer {
public:
    EchoingServer() {
        addConnectionCallback([this] {
            auto client = std::dynamic_pointer_cast<TcpClient>(getNextConnection());
            Ref<WebSocketAsyncClient> connection(new WebSocketAsyncClient(*client));
            connection->addReadCallback([this, c = connection.get()](std::string text) {
                c->send(WebSocketMessage("text:" + text));
            });
            connection->addReadCallback([c = connection.get()](WebSocketBytes bytes) {
                bytes.push_back(0xff);
                c->send(WebSocketMessage(bytes));
            });
            connection->addReadCallback([](std::string) {}); // a second text callback
            std::lock_guard lock(mutex);
            kept.push_back(connection);
        });
    }
    std::mutex mutex;
    std::vector<Ref<WebSocketAsyncClient>> kept;
};

TEST(WebSocketClients, TextAndBinaryKeepTheirKindBothWays) {
    Ref<EchoingServer> server(new EchoingServer);
    ASSERT_TRUE(server->listen("127.0.0.1", 0));
    WebSocketSyncClient client;
    ASSERT_TRUE(client.connect("127.0.0.1", server->getPort()));
    ASSERT_TRUE(client.send(WebSocketMessage(std::string("hi"))));
    ASSERT_TRUE(client.send(WebSocketMessage(WebSocketBytes{1, 2})));
    auto text = client.receive();
    auto bytes = client.receive();
    ASSERT_TRUE(text && bytes);
    EXPECT_EQ(std::get<std::string>(*text), "text:hi");
    EXPECT_EQ(std::get<WebSocketBytes>(*bytes), (WebSocketBytes{1, 2, 0xff}));
    const std::string large(17 << 20, 'L'); // over the 16 MiB a message may have
    LogCapture log(LogLevel::WARNING);
    client.send(WebSocketMessage(large));
    EXPECT_FALSE(client.receive());
    EXPECT_TRUE(eventually([&] {
        std::lock_guard lock(server->mutex);
        return server->kept[0]->isClosed();
    }));
    EXPECT_FALSE(server->kept[0]->send(WebSocketMessage(std::string("late"))));
}

// A text message ended by an empty last frame is checked whole: one that stops in the middle
// of a character ends the connection (as any other bad text does) instead of reaching the
// reader; one whose character only spans its frames arrives.
TEST(WebSocketClients, TextMessagesAreValidUtf8ToTheirEnd) {
    struct Case {
        const char* name;
        std::string frames; // unmasked, as a server sends them
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"cut character, empty last frame", std::string("\x01\x02h\xc3\x80\x00", 6), std::nullopt},
        {"character across frames", std::string("\x01\x02h\xc3\x00\x01\xa9\x80\x00", 9),
         std::string("h\xc3\xa9")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto listener = LoopbackSocket::listenOn();
        std::thread server([&] {
            auto peer = listener.accept();
            const std::string request = peer.receive("\r\n\r\n");
            std::smatch key;
            ASSERT_TRUE(std::regex_search(
                request, key, std::regex("Sec-WebSocket-Key: *([^\r]*)\r\n", std::regex::icase)));
            boost::beast::websocket::detail::sec_ws_accept_type accept;
            boost::beast::websocket::detail::make_sec_ws_accept(accept, key[1].str());
            peer.sendAll("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\n"
                         "Connection: Upgrade\r\nSec-WebSocket-Accept: " +
                         std::string(accept.data(), accept.size()) + "\r\n\r\n" + c.frames);
            peer.receive(); // until the client hangs up
        });
        LogCapture log(LogLevel::WARNING);
        {
            WebSocketSyncClient client;
            ASSERT_TRUE(client.connect("127.0.0.1", listener.port()));
            const auto got = client.receive();
            if (c.expected) {
                ASSERT_TRUE(got);
                EXPECT_EQ(std::get<std::string>(*got), *c.expected);
            } else {
                EXPECT_FALSE(got);
                EXPECT_TRUE(log.contains(LogLevel::WARNING,
                                         "Failed to read: a text message that is no valid UTF-8"));
            }
        }
        server.join();
    }
}

// The same rule on the reading end of a server's connection: the cut text is never handed on
// (here: echoed), and the connection is closed.
TEST(WebSocketClients, AConnectionReadingTextCutInACharacterCloses) {
    Ref<EchoingServer> server(new EchoingServer);
    ASSERT_TRUE(server->listen("127.0.0.1", 0));
    LogCapture log(LogLevel::WARNING);
    auto peer = handshake(server->getPort());
    // Masked with a zero key: a text frame "h" plus a character's first byte, then an empty
    // last frame.
    peer.sendAll(std::string("\x01\x82\0\0\0\0h\xc3\x80\x80\0\0\0\0", 14));
    const std::string answer = peer.receive();
    EXPECT_EQ(answer.find("text:"), std::string::npos);
    ASSERT_TRUE(eventually([&] {
        std::lock_guard lock(server->mutex);
        return !server->kept.empty() && server->kept[0]->isClosed();
    }));
}

TEST(WebSocketClients, BlockingClientFailures) {
    WebSocketSyncClient client;
    EXPECT_THROW(client.connect("localhost", 80), boost::system::system_error);
    LogCapture log(LogLevel::WARNING);
    EXPECT_FALSE(client.connect("127.0.0.1", testing::freePort()));
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_EQ(log.messages()[0].rfind("Could not connect: ", 0), 0u);

    auto plain = LoopbackSocket::listenOn();
    std::thread refuser([&] {
        auto peer = plain.accept();
        peer.receive("\r\n\r\n");
        peer.sendAll("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    });
    WebSocketSyncClient other;
    EXPECT_FALSE(other.connect("127.0.0.1", plain.port()));
    refuser.join();
    EXPECT_EQ(log.messages().back().rfind("Handshake failed: ", 0), 0u);

    // A Python server that closes every connection right after the handshake.
    PeerProcess closer({"/usr/bin/python3", "-c", R"(
import asyncio, websockets
async def main():
    async with websockets.serve(lambda ws, path: ws.close(), '127.0.0.1', 0) as server:
        print(server.sockets[0].getsockname()[1], flush=True)
        await asyncio.sleep(60)
asyncio.run(main())
)"});
    const std::string port = closer.readUntil("\n");
    ASSERT_FALSE(port.empty());
    WebSocketSyncClient third;
    ASSERT_TRUE(third.connect("127.0.0.1", uint16_t(std::stoi(port))));
    EXPECT_FALSE(third.receive());
    EXPECT_EQ(log.messages().back().rfind("Failed to read: ", 0), 0u);
}

} // namespace
} // namespace tessarine
