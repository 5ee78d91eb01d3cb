// The event client against the loopback server, which sends every event on its websocket and
// on its event stream, and against the Python peer for stream framings.
#include "channels_fixture.h"
#include "framework/qt_message_capture.h"

#include "common/medialibrary/medialibraryapi.h"
#include "common/session/eventclient.h"

#include "glimvane/core/patch.h"
#include "glimvane/media/media_library.h"
#include "glimvane/media/media_library_events.h"

#include <QtCore/QJsonArray>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtTest/QSignalSpy>
#include <QtWebSockets/QWebSocket>

namespace tessarine::test {
namespace {

// The connection's context object is the client, so it ends with the client and not with this
// object: no event may be delivered once an Events is gone. Events are kept in the order the
// client passes them on, which is after it has dropped the second copy of an event.
struct Events {
    explicit Events(EventClient& client) {
        QObject::connect(
            &client, &EventClient::eventReceived,
            [this](std::shared_ptr<Event> event) { received.push_back(std::move(event)); });
    }
    std::vector<std::shared_ptr<Event>> received;
};

// Counts copies, not events: the client writes this line for a message on either channel, so one
// change that reaches it on both adds two here and one to Events::received.
int messagesReceived(const QtMessageCapture& messages) {
    return messages.count(QtDebugMsg, QStringLiteral("Event message received"));
}

class EventClientServerTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        // A skip in the base SetUp returns from that function alone, so it is asked for here
        // before a server is started.
        if (IsSkipped())
            return;
        registerMedialibraryEvents();
        startServer();
        library = new MediaLibrary;
        editor =
            std::make_unique<MediaLibraryApi>(QStringLiteral("127.0.0.1"), &manager, library.get());
    }
    void rename(int collection, int slot, const std::string& name) {
        Patch patch;
        patch.append(PatchOp::replace("/collections/" + std::to_string(collection) + "/slots/" +
                                          std::to_string(slot) + "/name",
                                      Json(name)));
        // The reply belongs to the caller and is deleted below. Its end says that the server took
        // the change, not that the events have come, so callers wait for those themselves.
        QNetworkReply* reply = editor->patchMediaLibrary(patch);
        ASSERT_TRUE(waitFor([&] { return reply->isFinished(); }));
        ASSERT_EQ(reply->error(), QNetworkReply::NoError);
        delete reply;
    }
    // Both channels are registered by the server after their requests: changes are made until
    // one comes on both.
    void waitForBothChannels(const QtMessageCapture& messages) {
        // At most 120 probes with half a second for each, so about a minute before the test gives
        // up. With one channel open a probe adds one message and the wait runs out; with both it
        // adds two.
        for (int i = 0; i < 120; ++i) {
            const int before = messagesReceived(messages);
            rename(1, 1, "probe " + std::to_string(i));
            if (waitFor([&] { return messagesReceived(messages) >= before + 2; },
                        std::chrono::milliseconds(500)))
                return;
        }
        FAIL() << "no event came on both channels";
    }

    QNetworkAccessManager manager;
    Ref<MediaLibrary> library;
    std::unique_ptr<MediaLibraryApi> editor;
};

TEST_F(EventClientServerTest, AnEventSentOnBothChannelsArrivesOnceAsATypedEvent) {
    QtMessageCapture messages;
    EventClient client(QStringLiteral("127.0.0.1"), &manager);
    Events events(client);
    ASSERT_NO_FATAL_FAILURE(waitForBothChannels(messages));
    // A copy of a probe may still be on its way (a probe made while one channel was open came
    // once, so the copies need not pair up): it may add to the count of copies below, never to
    // the events, as a copy of an event delivered before.
    events.received.clear();
    const int before = messagesReceived(messages);
    for (int slot = 1; slot <= 4; ++slot)
        ASSERT_NO_FATAL_FAILURE(rename(1, slot, "renamed " + std::to_string(slot)));
    // Four renames on two channels make eight copies.
    ASSERT_TRUE(waitFor([&] { return messagesReceived(messages) >= before + 8; }));
    // Each channel keeps its order: once a last change has come on both, every copy of the
    // four has.
    const int fenced = messagesReceived(messages);
    ASSERT_NO_FATAL_FAILURE(rename(2, 1, "fence"));
    ASSERT_TRUE(waitFor([&] { return messagesReceived(messages) >= fenced + 2; }));
    ASSERT_TRUE(waitFor([&] { return events.received.size() >= 5u; }));
    // The last event is the fence's. Taking it off must leave the four renames, so a copy that was
    // wrongly passed on as an event would leave five or more and fail here.
    events.received.pop_back();
    ASSERT_EQ(events.received.size(), 4u);
    for (int slot = 1; slot <= 4; ++slot) {
        auto changed = std::dynamic_pointer_cast<SlotChangedEvent>(events.received[slot - 1]);
        ASSERT_NE(changed, nullptr) << events.received[slot - 1]->getInstanceType();
        EXPECT_EQ(changed->getAddress().toString(), "1/" + std::to_string(slot));
    }
}

TEST_F(EventClientServerTest, PingsGoOutWhileTheWebsocketIsOpen) {
    EventClient client(QStringLiteral("127.0.0.1"), &manager);
    client.setKeepaliveInterval(40);
    QSignalSpy connected(client.webSocket(), &QWebSocket::connected);
    QSignalSpy pongs(client.webSocket(), &QWebSocket::pong);
    ASSERT_TRUE(waitFor([&] { return connected.count() == 1; }));
    // Three pongs show that pings are repeated and not just sent once on connecting.
    ASSERT_TRUE(waitFor([&] { return pongs.count() >= 3; }));
    // The second argument of the signal is the payload, which a pong carries back from its ping.
    for (const QList<QVariant>& pong : pongs)
        EXPECT_TRUE(pong.at(1).toByteArray().isEmpty());
}

TEST(EventClientUrls, TheHostIsSetAsAHost) {
    // An IPv6 address has colons of its own and needs brackets in a URL, or its end would read as
    // a port.
    EXPECT_EQ(EventClient::channelUrl(QStringLiteral("ws"), QStringLiteral("::1"),
                                      QStringLiteral("/api/core/v1/events")),
              QUrl(QStringLiteral("ws://[::1]/api/core/v1/events")));
    EXPECT_EQ(EventClient::channelUrl(QStringLiteral("http"), QStringLiteral("127.0.0.1"),
                                      QStringLiteral("/api/core/dev/events")),
              QUrl(QStringLiteral("http://127.0.0.1/api/core/dev/events")));
    EventClient client(QStringLiteral("::1"), nullptr);
    EXPECT_EQ(client.webSocket()->requestUrl(),
              QUrl(QStringLiteral("ws://[::1]/api/core/v1/events")));
}

TEST(EventClientStream, FramingsOfTheEventStreamGiveTheirEvents) {
    REQUIRE_PROCESS_NETWORK_NAMESPACE();
    registerMedialibraryEvents();
    const QString one =
        QStringLiteral(R"({"type": "slot-changed", "timestamp": 1, "body": {"address": "1/1"}})");
    const QString two =
        QStringLiteral(R"({"type": "slot-cleared", "timestamp": 2, "body": {"address": "1/2"}})");
    const QString three =
        QStringLiteral(R"({"type": "slot-populated", "timestamp": 3, "body": {"address": "1/3"}})");
    QJsonObject stream;
    // The first event is cut after 20 characters and again between the CR and LF that end its
    // line. The second has no blank after "data:" and ends its lines with LF. The third is one
    // JSON text over two data lines, since mid(27) skips the type and the blank after its comma,
    // and ends its lines with CR alone.
    stream[QStringLiteral("chunks")] = QJsonArray{
        QStringLiteral(": hello\r\n\r\nevent: slot\r\ndata: ") + one.left(20),
        one.mid(20) + QStringLiteral("\r"),
        QStringLiteral("\n\r\ndata:") + two + QStringLiteral("\n\n"),
        QStringLiteral("data: {\"type\": \"slot-populated\",\ndata: ") + three.mid(27) +
            QStringLiteral("\r\r"),
    };
    QJsonObject script;
    script[QStringLiteral("streams")] = QJsonArray{stream};
    testing::TempDir folder;
    // The client's URLs name no port, so the peer has to be on port 80, the default of http.
    SsePeer peer(script, folder.file(""), 80);
    ASSERT_EQ(peer.port(), 80);
    QNetworkAccessManager manager;
    EventClient client(QStringLiteral("127.0.0.1"), &manager);
    Events events(client);
    ASSERT_TRUE(waitFor([&] { return events.received.size() == 3; }));
    EXPECT_EQ(events.received[0]->getInstanceType(), "slot-changed");
    EXPECT_EQ(events.received[1]->getInstanceType(), "slot-cleared");
    EXPECT_EQ(events.received[2]->getInstanceType(), "slot-populated");
}

} // namespace
} // namespace tessarine::test
