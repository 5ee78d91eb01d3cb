// The loopback server's events websocket where the desktop program opens it, on the HTTP port:
// Qt's websocket (the desktop program's), curl and Python's websockets package as clients, and
// the handshakes the route refuses.
#include "loopback_fixture.h"

#include "glimvane/network/websocket_sync_client.h"

#include "support/peer_process.h"
#include "support/python_websocket_client.h"

#include <QCoreApplication>
#include <QUrl>
#include <QWebSocket>

namespace tessarine::test {
namespace {

// The RFC's example key and the accept value it gives.
const std::string kSampleKey = "dGhlIHNhbXBsZSBub25jZQ==";
const std::string kSampleAccept = "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=";

std::vector<std::string> curlHandshake(const std::vector<std::string>& fields, const std::string& url) {
    std::vector<std::string> argv{"curl", "-s", "-i", "-N"};
    for (const std::string& field : fields)
        argv.insert(argv.end(), {"-H", field});
    argv.push_back(url);
    return argv;
}

// Qt's websocket needs an application object before it is made, and its events processed while
// a test waits.
void ensureQtApplication() {
    static int argc = 1;
    static char name[] = "test_loopback";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

bool processEventsUntil(const std::function<bool()>& condition) {
    return testing::eventually([&] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return condition();
    });
}

// A slot's events from its add to its removal: populated, changed (by the edits, and by the
// server as it learns about the slot's media), cleared.
void expectSlotLifecycle(const std::vector<std::string>& events, const std::string& address,
                         std::size_t leastChanges) {
    ASSERT_GE(events.size(), 2 + leastChanges) << ::testing::PrintToString(events);
    EXPECT_EQ(events.front(), "slot-populated " + address);
    EXPECT_EQ(events.back(), "slot-cleared " + address);
    for (std::size_t i = 1; i + 1 < events.size(); ++i)
        EXPECT_EQ(events[i], "slot-changed " + address);
}

TEST_F(LoopbackServerTest, QtWebSocketOpensTheEventsUrlAsTheDesktopProgramDoes) {
    // As the desktop program makes it: no origin, the newest protocol version.
    ensureQtApplication();
    QWebSocket websocket(QString(), QWebSocketProtocol::VersionLatest);
    bool connected = false, ponged = false;
    std::vector<std::string> received;
    QObject::connect(&websocket, &QWebSocket::connected, [&] { connected = true; });
    QObject::connect(&websocket, &QWebSocket::pong, [&](quint64, const QByteArray&) { ponged = true; });
    QObject::connect(&websocket, &QWebSocket::textMessageReceived, [&](const QString& message) {
        Json event;
        if (Json::parseString(message.toStdString(), event))
            received.push_back(event["type"].asString() + " " + event["body"]["address"].asString());
    });
    websocket.open(QUrl(QString::fromStdString("ws://127.0.0.1:" + std::to_string(server->httpPort()) + kEventsPath)));
    ASSERT_TRUE(processEventsUntil([&] { return connected; })) << websocket.errorString().toStdString();
    // Its keepalive: an empty ping is answered.
    websocket.ping();
    EXPECT_TRUE(processEventsUntil([&] { return ponged; }));

    ASSERT_EQ(patchLibrary(R"([{"op":"add","path":"/collections/1/slots/32","value":{"name":"Thirty-two"}}])").status,
              204);
    ASSERT_EQ(patchLibrary(R"([{"op":"replace","path":"/collections/1/slots/32/name","value":"Renamed"}])").status,
              204);
    ASSERT_EQ(patchLibrary(R"([{"op":"remove","path":"/collections/1/slots/32"}])").status, 204);
    EXPECT_TRUE(processEventsUntil([&] { return !received.empty() && received.back() == "slot-cleared 1/32"; }));
    expectSlotLifecycle(received, "1/32", 1);
    websocket.close();
    EXPECT_TRUE(processEventsUntil([&] { return websocket.state() == QAbstractSocket::UnconnectedState; }));
}

TEST_F(LoopbackServerTest, CurlAndPythonClientsReceiveEventsOnTheWebsocketOfTheHttpPort) {
    // curl speaks no websocket, but it makes the opening handshake and prints the frames that
    // follow. It prints the handshake's answer only with the first frame, so changes are made
    // until one reaches it.
    testing::PeerProcess curl(curlHandshake({"Connection: Upgrade", "Upgrade: websocket",
                                             "Sec-WebSocket-Key: " + kSampleKey, "Sec-WebSocket-Version: 13"},
                                            server->url(kEventsPath)));
    ASSERT_TRUE(testing::eventually([&] {
        patchLibrary(R"([{"op":"add","path":"/collections/1/slots/40","value":{"name":"Marker"}}])");
        patchLibrary(R"([{"op":"remove","path":"/collections/1/slots/40"}])");
        return curl.readUntil("\"slot-cleared\"", std::chrono::milliseconds(100)).find("\"slot-cleared\"") !=
               std::string::npos;
    }));
    const std::string output = curl.readUntil("\r\n\r\n");
    const std::string handshake = output.substr(0, output.find("\r\n\r\n") + 4);
    EXPECT_EQ(handshake.rfind("HTTP/1.1 101 Switching Protocols\r\n", 0), 0u) << handshake;
    EXPECT_NE(handshake.find("\r\nSec-WebSocket-Accept: " + kSampleAccept + "\r\n"), std::string::npos)
        << handshake;
    // Text frames from the server: unmasked, opcode 1.
    EXPECT_EQ(output.substr(handshake.size(), 1), "\x81");

    auto python = testing::pythonWebSocketClient(server->httpPort(), kEventsPath, 100, "slot-cleared");
    ASSERT_EQ(python->readUntil("\n"), "open\n");
    ASSERT_EQ(patchLibrary(R"([{"op":"add","path":"/collections/1/slots/31","value":{"name":"Thirty-one"}}])").status,
              204);
    ASSERT_EQ(patchLibrary(R"([{"op":"remove","path":"/collections/1/slots/31"}])").status, 204);

    std::string lines = python->readAll();
    EXPECT_EQ(python->wait(), 0);
    std::vector<std::string> received;
    for (auto end = lines.find('\n'); end != std::string::npos; end = lines.find('\n')) {
        Json event;
        if (Json::parseString(lines.substr(0, end), event))
            received.push_back(event["type"].asString() + " " + event["body"]["address"].asString());
        lines.erase(0, end + 1);
    }
    expectSlotLifecycle(received, "1/31", 0);
    // curl's frames from the slot's first event on end with its removal too.
    const auto slotFrames = [&] {
        // What came since the last look too (the marker's events hold the same words, so
        // waiting for a word would not read on).
        const std::size_t seen = curl.readOutput(0).size();
        const std::string frames = curl.readOutput(seen + 1, std::chrono::milliseconds(50));
        const auto first = frames.find("\"address\":\"1/31\"");
        return first == std::string::npos ? std::string() : frames.substr(first);
    };
    ASSERT_TRUE(testing::eventually([&] { return slotFrames().find("\"slot-cleared\"") != std::string::npos; }));
    const std::string frames = slotFrames();
    EXPECT_LT(frames.find("\"slot-populated\""), frames.find("\"slot-cleared\"")) << frames;
}

TEST_F(LoopbackServerTest, TheEventsRouteRefusesWhatIsNoProperHandshake) {
    const std::string upgrade[] = {"Connection: Upgrade", "Upgrade: websocket"};
    const struct {
        const char* name;
        std::vector<std::string> curlArguments;
        const char* statusLine;
        const char* fieldHeld;
    } cases[] = {
        {"plain GET", {"curl", "-s", "-i", server->url(kEventsPath)}, "HTTP/1.1 400 Bad Request", ""},
        {"wrong version",
         curlHandshake({upgrade[0], upgrade[1], "Sec-WebSocket-Key: " + kSampleKey, "Sec-WebSocket-Version: 8"},
                       server->url(kEventsPath)),
         "HTTP/1.1 426 Upgrade Required", "\r\nSec-WebSocket-Version: 13\r\n"},
        {"missing key", curlHandshake({upgrade[0], upgrade[1], "Sec-WebSocket-Version: 13"}, server->url(kEventsPath)),
         "HTTP/1.1 400 Bad Request", ""},
        {"another method", {"curl", "-s", "-i", "-X", "POST", server->url(kEventsPath)},
         "HTTP/1.1 405 Method Not Allowed", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::PeerProcess curl(c.curlArguments);
        curl.closeInput();
        const std::string answer = curl.readAll();
        EXPECT_EQ(answer.rfind(std::string(c.statusLine) + "\r\n", 0), 0u) << answer;
        EXPECT_NE(answer.find(c.fieldHeld), std::string::npos) << answer;
    }
    // Proper clients and the other routes are served on as before.
    WebSocketSyncClient client;
    EXPECT_TRUE(client.connect("127.0.0.1", server->httpPort(), kEventsPath));
    EXPECT_EQ(curlRequest(server->url("/api/core/v1/system")).status, 200);
}

} // namespace
} // namespace tessarine::test
