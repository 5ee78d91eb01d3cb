// Websockets served on the HTTP server's own port: a route hands its connection to the
// websocket server. Peers on 127.0.0.1: the SDK's blocking client, Python's websockets package,
// curl for the plain routes beside it, and raw sockets for handshakes the RFC refuses.
#include "glimvane/network/websocket_server.h"
#include "glimvane/network/websocket_sync_client.h"

#include "http/curl.h"
#include "http/routed_server.h"
#include "support/log_capture.h"
#include "support/loopback.h"
#include "support/peer_process.h"
#include "support/python_websocket_client.h"
#include "support/patience.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tessarine {
namespace {

using test::LogCapture;
using testing::curl;
using testing::eventually;
using testing::LoopbackSocket;
using testing::PeerProcess;

// The RFC's own example key and the accept value it gives.
const std::string kSampleKey = "dGhlIHNhbXBsZSBub25jZQ==";
// Kept as a literal, so that the server's computation is compared with a value this test did not
// compute itself.
const std::string kSampleAccept = "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=";

// Each entry in fields must end with its own CRLF; the one appended here is the blank line that
// ends the header. With empty fields the result is a plain GET.
std::string upgradeRequest(const std::string& path, const std::string& fields) {
    return "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + fields + "\r\n";
}

// A handshake with all the fields the server asks for. The refusal cases further down leave out or
// spoil parts of this set.
std::string properUpgrade(const std::string& path) {
    return upgradeRequest(path, "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + kSampleKey +
                                    "\r\nSec-WebSocket-Version: 13\r\n");
}

// One HTTP server whose /events route passes its connections to a separate websocket server. That
// second server opens a port only in the test that calls its listen, so elsewhere its connections
// all come through the route.
class WebSocketUpgradeTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& router = server->state->router;
        testing::addHelloRoute(router);
        router.addPath("/events", [this](const HttpContext& c) {
            websockets->acceptUpgrade(*c.getClient());
            // Read after acceptUpgrade, because the connection changes hands there.
            handedOver += c.getClient()->isHandedOver() ? 1 : 0;
        }, "");
        // The routes are in place before listening starts, so no request can meet a router without
        // them.
        ASSERT_TRUE(server->listen("127.0.0.1", 0));
        port = server->port();
    }

    // Broadcasts until count connections take part (upgrades finish on the I/O threads).
    bool waitForConnections(std::size_t count) {
        // Each try sends "ping" to whoever is connected. A test that reads frames afterwards must
        // therefore accept pings ahead of its own message.
        return eventually([&] {
            websockets->broadcast("ping");
            return websockets->getConnectionCount() == count;
        });
    }

    Ref<testing::RoutedServer> server{new testing::RoutedServer};
    Ref<WebSocketServer> websockets{new WebSocketServer};
    // Atomic because the route adds to it on the server's threads while the test reads it on its
    // own.
    std::atomic<int> handedOver{0};
    uint16_t port = 0;
};

TEST_F(WebSocketUpgradeTest, ClientsUpgradeOnTheHttpPortAndReceiveEveryBroadcastWhilePlainRoutesServeOn) {
    LogCapture log(LogLevel::WARNING);
    constexpr int kMessages = 20;
    WebSocketSyncClient sdkClient;
    ASSERT_TRUE(sdkClient.connect("127.0.0.1", port, "/events"));
    std::vector<std::unique_ptr<PeerProcess>> pythonClients;
    for (int i = 0; i < 2; ++i)
        pythonClients.push_back(testing::pythonWebSocketClient(port, "/events", kMessages));
    // Each Python client prints "open" first. Waiting for that line keeps the broadcasts from
    // starting before the clients can receive them.
    for (auto& client : pythonClients)
        ASSERT_EQ(client->readUntil("\n"), "open\n");
    ASSERT_EQ(websockets->getConnectionCount(), 3u);
    EXPECT_EQ(handedOver, 3);
    // What a client sends is read and dropped; its connection stays.
    ASSERT_TRUE(sdkClient.send(std::string("ignored")));

    // The whole output due from a Python client: the opening line, then every message on a line of
    // its own, in the order sent.
    std::string expected = "open\n";
    for (int m = 0; m < kMessages; ++m) {
        const std::string text = "{\"event\":" + std::to_string(m) + "}";
        websockets->broadcast(text);
        expected += text + "\n";
        // The HTTP routes keep serving between the broadcasts.
        if (m % 5 == 0)
            EXPECT_NE(curl(port, "/hello").find("\r\n\r\nhello /hello"), std::string::npos);
    }
    // The SDK client starts reading only now, so all twenty messages had to wait for it without
    // being lost or reordered.
    for (int m = 0; m < kMessages; ++m) {
        const auto got = sdkClient.receive();
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(std::get<std::string>(*got), "{\"event\":" + std::to_string(m) + "}");
    }
    for (auto& client : pythonClients) {
        EXPECT_EQ(client->readOutput(expected.size()), expected);
        EXPECT_EQ(client->wait(), 0);
    }
    EXPECT_FALSE(websockets->isListening()); // it needs no port of its own
    // The routed connection's own answer to the handed-over request went nowhere, silently.
    EXPECT_TRUE(log.messages().empty()) << log.messages().front();
    // The Python processes have exited, which leaves the SDK client as the one connection.
    EXPECT_TRUE(waitForConnections(1));
}

TEST_F(WebSocketUpgradeTest, ClientsJoiningDuringBroadcastsGetEverythingSentAfterTheirHandshakeInOrder) {
    // Through the HTTP port and, for comparison, the websocket server's own.
    ASSERT_TRUE(websockets->listen("127.0.0.1", 0));
    const struct {
        const char* name;
        uint16_t port;
        const char* target;
    } ways[] = {{"HTTP port", port, "/events"}, {"own port", websockets->getPort(), "/"}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        constexpr int kClients = 16;
        std::atomic<int> next{0}, connected{0}, finished{0};
        // These vectors need no lock: they keep their size while the threads run, each thread
        // writes only to its own index, and the test reads them after the joins.
        std::vector<int> firstDue(kClients, -1);
        std::vector<std::vector<int>> received(kClients);
        std::vector<std::thread> clients;
        for (int i = 0; i < kClients; ++i) {
            // The index is captured by value, since the loop goes on changing its own copy while
            // the thread runs.
            clients.emplace_back([&, i] {
                WebSocketSyncClient client;
                if (client.connect("127.0.0.1", way.port, way.target)) {
                    // Every number broadcast from here on was sent after the client saw its
                    // handshake answered.
                    firstDue[i] = next + 1;
                    ++connected;
                    while (const auto message = client.receive()) {
                        const auto& text = std::get<std::string>(*message);
                        // Checked before the conversion, because std::stoi throws on text that is
                        // not a number.
                        if (text == "last")
                            break;
                        received[i].push_back(std::stoi(text));
                    }
                }
                // Counted outside the branch, so a client that failed to connect does not keep the
                // test waiting for it.
                ++finished;
            });
        }
        int sent = 0;
        const auto broadcastNext = [&] {
            websockets->broadcast(std::to_string(sent));
            // Stored after the broadcast, so next counts the finished ones. With next at 7,
            // numbers 0 to 6 are out and 7 may be in flight, reaching a new client or not; 8 is
            // the first it must get. That is why the clients note next + 1.
            next = ++sent;
        };
        // Broadcasting without pause while the clients join, so that their handshakes meet
        // broadcasts in flight.
        const auto patience = std::chrono::steady_clock::now() +
                              std::chrono::milliseconds(tessarine::testing::patienceMs(20000));
        // The time limit keeps a client that never connects from holding the loop forever; the
        // check after it then reports the shortfall.
        while (connected < kClients && std::chrono::steady_clock::now() < patience)
            broadcastNext();
        EXPECT_EQ(connected, kClients);
        // With everyone connected, these give even the last client to join numbers that it must
        // receive.
        for (int i = 0; i < 50; ++i)
            broadcastNext();
        // The end marker is repeated until every thread has counted itself as finished.
        EXPECT_TRUE(eventually([&] {
            websockets->broadcast("last");
            return finished == kClients;
        }));
        for (auto& client : clients)
            client.join();
        for (int i = 0; i < kClients; ++i) {
            SCOPED_TRACE(i);
            const auto& got = received[i];
            // Must stop the test here, as front and back are undefined on an empty vector.
            ASSERT_FALSE(got.empty());
            // A smaller first number is fine: the client then also caught a broadcast that was in
            // flight as it joined.
            EXPECT_LE(got.front(), firstDue[i]);
            EXPECT_EQ(got.back(), sent - 1);
            // Steps of exactly one rule out gaps, repeats and swaps. Together with the checks on
            // both ends, this proves an unbroken run up to the last number sent.
            for (std::size_t m = 1; m < got.size(); ++m)
                ASSERT_EQ(got[m], got[m - 1] + 1) << "at " << m;
        }
        // The clients ended with their threads. Their connections must be gone before the second
        // way starts, so that its count begins at zero.
        ASSERT_TRUE(waitForConnections(0));
    }
}

TEST_F(WebSocketUpgradeTest, TheHandshakeIsAnsweredAsTheRfcSays) {
    auto socket = LoopbackSocket::connectTo(port);
    ASSERT_TRUE(socket.sendAll(properUpgrade("/events")));
    const std::string answer = socket.receive("\r\n\r\n");
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // a prefix.
    EXPECT_EQ(answer.rfind("HTTP/1.1 101 Switching Protocols\r\n", 0), 0u) << answer;
    // The line breaks on both sides make the match cover a whole header line, not a part of a
    // longer one.
    EXPECT_NE(answer.find("\r\nUpgrade: websocket\r\n"), std::string::npos) << answer;
    EXPECT_NE(answer.find("\r\nConnection: upgrade\r\n"), std::string::npos) << answer;
    EXPECT_NE(answer.find("\r\nSec-WebSocket-Accept: " + kSampleAccept + "\r\n"), std::string::npos) << answer;
    // Nothing of the HTTP server's answers follows the handshake.
    EXPECT_EQ(answer.find("Content-Type"), std::string::npos) << answer;
    ASSERT_TRUE(waitForConnections(1));
    // An unmasked text frame from the server, as a websocket client reads it.
    websockets->broadcast("hello");
    // 0x81 marks a final text frame and 0x05 is its length, with the mask bit clear. The text is
    // searched for, not compared, since pings from waitForConnections come before it.
    const std::string frames = socket.receive("\x81\x05hello");
    EXPECT_NE(frames.find("\x81\x05hello"), std::string::npos);
}

TEST_F(WebSocketUpgradeTest, RequestsBeforeTheUpgradeAreServedOnTheSameConnection) {
    const struct {
        const char* name;
        bool pipelined;
    } cases[] = {{"one after another", false}, {"in one packet", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter runs on across both cases, so the check below compares with its value at the
        // start of this one.
        const int acceptedBefore = server->state->accepted;
        auto socket = LoopbackSocket::connectTo(port);
        const std::string hello = "GET /hello HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        const std::string missing = "GET /missing HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        std::string answers;
        if (c.pipelined) {
            ASSERT_TRUE(socket.sendAll(hello + missing + properUpgrade("/events")));
            answers = socket.receive(kSampleAccept + "\r\n");
        } else {
            ASSERT_TRUE(socket.sendAll(hello));
            // Each marker is the end of the expected body, so the next request leaves only after
            // the former answer has arrived.
            answers += socket.receive("hello /hello");
            ASSERT_TRUE(socket.sendAll(missing));
            answers += socket.receive("not found.\"}");
            ASSERT_TRUE(socket.sendAll(properUpgrade("/events")));
            answers += socket.receive(kSampleAccept + "\r\n");
        }
        const auto ok = answers.find("HTTP/1.1 200 OK");
        const auto notFound = answers.find("HTTP/1.1 404 Not Found");
        const auto switching = answers.find("HTTP/1.1 101 Switching Protocols");
        ASSERT_NE(switching, std::string::npos) << answers;
        // A missing answer also fails here: find then gives npos, the largest value, which breaks
        // one of the two comparisons.
        EXPECT_LT(ok, notFound) << answers;
        EXPECT_LT(notFound, switching) << answers;
        // A single new connection proves that all three requests travelled over the same one.
        EXPECT_EQ(server->state->accepted, acceptedBefore + 1);
        ASSERT_TRUE(eventually([&] { return websockets->getConnectionCount() == 1; }));
        websockets->broadcast("after");
        // The literal is split because a and f are hex digits: written in one piece, the escape
        // would swallow them. "hello" needs no split, as h is not one.
        EXPECT_NE(socket.receive("\x81\x05" "after").find("\x81\x05" "after"), std::string::npos);
        socket.closeNow();
        // The next case waits for a count of exactly one, so this connection has to be gone first.
        ASSERT_TRUE(waitForConnections(0));
    }
}

TEST_F(WebSocketUpgradeTest, BadUpgradesAreRefusedAsTheRfcSaysAndTheServerServesOn) {
    const std::string upgrade = "Upgrade: websocket\r\nConnection: Upgrade\r\n";
    const std::string key = "Sec-WebSocket-Key: " + kSampleKey + "\r\n";
    const struct {
        const char* name;
        std::string request;
        const char* statusLine;
        const char* fieldHeld; // a field the answer must carry; empty for none
    } cases[] = {
        {"missing key", upgradeRequest("/events", upgrade + "Sec-WebSocket-Version: 13\r\n"),
         "HTTP/1.1 400 Bad Request", ""},
        {"empty key", upgradeRequest("/events", upgrade + "Sec-WebSocket-Key: \r\nSec-WebSocket-Version: 13\r\n"),
         "HTTP/1.1 400 Bad Request", ""},
        {"key of 12 bytes",
         upgradeRequest("/events", upgrade + "Sec-WebSocket-Key: c2hvcnRlciBrZXk=\r\nSec-WebSocket-Version: 13\r\n"),
         "HTTP/1.1 400 Bad Request", ""},
        {"key not base64",
         upgradeRequest("/events", upgrade + "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25j*Q==\r\nSec-WebSocket-Version: 13\r\n"),
         "HTTP/1.1 400 Bad Request", ""},
        {"wrong version", upgradeRequest("/events", upgrade + key + "Sec-WebSocket-Version: 8\r\n"),
         "HTTP/1.1 426 Upgrade Required", "\r\nSec-WebSocket-Version: 13\r\n"},
        {"missing version", upgradeRequest("/events", upgrade + key), "HTTP/1.1 400 Bad Request", ""},
        {"no upgrade asked", upgradeRequest("/events", ""), "HTTP/1.1 400 Bad Request", ""},
        {"upgrade to another protocol",
         upgradeRequest("/events", "Upgrade: h2c\r\nConnection: Upgrade\r\n" + key + "Sec-WebSocket-Version: 13\r\n"),
         "HTTP/1.1 400 Bad Request", ""},
        {"HTTP/1.0", "GET /events HTTP/1.0\r\nHost: 127.0.0.1\r\n" + upgrade + key + "Sec-WebSocket-Version: 13\r\n\r\n",
         "HTTP/1.0 400 Bad Request", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Created anew for each case, so the first warning it holds belongs to this request.
        LogCapture log(LogLevel::WARNING);
        auto socket = LoopbackSocket::connectTo(port);
        ASSERT_TRUE(socket.sendAll(c.request));
        // The refusal, then the end of the connection.
        const std::string answer = socket.receive();
        // The expected line carries the protocol version too: a request made with HTTP/1.0 is
        // refused with an HTTP/1.0 status line.
        EXPECT_EQ(answer.rfind(std::string(c.statusLine) + "\r\n", 0), 0u) << answer;
        EXPECT_NE(answer.find(c.fieldHeld), std::string::npos) << answer;
        EXPECT_EQ(answer.find("101"), std::string::npos) << answer;
        // The client can see the connection end before the warning is captured, so the test waits
        // for it; reading index 0 needs at least one entry.
        ASSERT_TRUE(log.waitFor(1));
        EXPECT_EQ(log.messagesAt(LogLevel::WARNING)[0].rfind("Failed to accept. Error: ", 0), 0u);
        ASSERT_TRUE(waitForConnections(0));
    }
    // An upgrade asked of a path no route takes is the HTTP server's to answer; the connection
    // stays an HTTP one.
    auto socket = LoopbackSocket::connectTo(port);
    // Both requests go out together. The answer to the second one shows that the failed upgrade
    // did not close the connection.
    ASSERT_TRUE(socket.sendAll(properUpgrade("/nowhere") + "GET /hello HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
    const std::string answers = socket.receive("\r\n\r\nhello /hello");
    EXPECT_EQ(answers.rfind("HTTP/1.1 404 Not Found\r\n", 0), 0u) << answers;
    EXPECT_NE(answers.find("HTTP/1.1 200 OK\r\n"), std::string::npos) << answers;
    // A proper client is still welcome.
    WebSocketSyncClient client;
    ASSERT_TRUE(client.connect("127.0.0.1", port, "/events"));
    ASSERT_TRUE(waitForConnections(1));
}

} // namespace
} // namespace tessarine
