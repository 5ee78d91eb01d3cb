// Server-sent event streams against curl -N on 127.0.0.1: the header, events in order, the
// heartbeat, and a connection freed as soon as its client goes.
#include "glimvane/core/json.h"

#include "http/routed_server.h"
#include "support/loopback.h"
#include "support/peer_process.h"

#include <gtest/gtest.h>

#include <mutex>

namespace tessarine {
namespace {

using namespace std::chrono_literals;
using testing::eventually;
using testing::LoopbackSocket;
using testing::PeerProcess;

Json event(int n) {
    Json value;
    value["n"] = n;
    return value;
}

// Streams on "/events": queues three events right behind the header; with ?heartbeat the
// heartbeat runs too. Open streams are kept until their connection closes.
class StreamServer : public testing::RoutedServer {
public:
    StreamServer() {
        state->router.addPath("/events", [this](const HttpContext& c) {
            auto* connection = static_cast<testing::RoutedConnection*>(c.getClient());
            // Comes first because handleRequest looks at the flag once the handler returns;
            // without it an ordinary answer would follow the stream's header.
            connection->stream();
            connection->sendSseHeaders();
            connection->sendSseEvent(event(1));
            // The tests expect nothing of this bare string on the wire, while the objects and the
            // array around it arrive.
            connection->sendSseEvent(Json("not an event"));
            connection->sendSseEvent(event(2));
            connection->sendSseEvent(Json(JsonArray{Json(3)}));
            const auto query = c.getRequest()->getQueryParams();
            if (query.count("heartbeat"))
                connection->startSseHeartbeat();
            if (query.count("ticks")) {
                // One tick a second until cancelled; and one single tick after a second.
                Ref<HttpConnection> self(connection);
                // Copies of the callback share this one counter. It is raised before it is sent,
                // so the first tick carries 1.
                auto count = std::make_shared<std::atomic<int>>(0);
                // One handle is kept per server: a second ?ticks request would replace it, and the
                // first ticker could no longer be cancelled from here.
                ticker = connection->createTimer([self, count] {
                    self->sendSseEvent(Json(JsonArray{Json("tick"), Json(++*count)}));
                }, 1, true);
                connection->createTimer([self] { self->sendSseEvent(Json(JsonArray{Json("once")})); }, 1, false);
            }
            // The stream joins the list after its own first events are queued, so a broadcast
            // cannot get in front of them.
            std::lock_guard lock(mutex);
            streams.emplace_back(connection);
        }, "");
    }
    void broadcast(const Json& value) {
        std::lock_guard lock(mutex);
        for (auto& stream : streams)
            stream->sendSseEvent(value);
    }
    // Drops the streams whose client has gone.
    void prune() {
        // The list's references keep closed connections alive, so live cannot reach 0 until this
        // has dropped them.
        std::lock_guard lock(mutex);
        std::erase_if(streams, [](const Ref<HttpConnection>& s) { return !s->isConnected(); });
    }

    std::mutex mutex;
    std::vector<Ref<HttpConnection>> streams;
    std::shared_ptr<HttpTimer> ticker;
};

class EventStream : public ::testing::Test {
protected:
    // Port 0 lets the system pick a free port; url() asks the server which one it got.
    void SetUp() override { ASSERT_TRUE(server->listen("127.0.0.1", 0)); }
    std::string url(const std::string& query = "") {
        return "http://127.0.0.1:" + std::to_string(server->port()) + "/events" + query;
    }
    Ref<StreamServer> server{new StreamServer};
};

const std::string kFirstEvents = "data: {\"n\":1}\n\ndata: {\"n\":2}\n\ndata: [3]\n\n";

TEST_F(EventStream, HeaderThenQueuedEventsInOrder) {
    auto client = LoopbackSocket::connectTo(server->port());
    ASSERT_TRUE(client.sendAll("GET /events HTTP/1.1\r\nHost: x\r\n\r\n"));
    EXPECT_EQ(client.receive("[3]\n\n"), "HTTP/1.1 200 OK\r\n"
                                         "Server: Glimvane\r\n"
                                         "Content-Type: text/event-stream; charset=utf-8\r\n"
                                         "Access-Control-Allow-Origin: *\r\n\r\n" +
                                             kFirstEvents);
}

TEST_F(EventStream, CurlClientsReceiveBroadcastEvents) {
    std::vector<std::unique_ptr<PeerProcess>> clients;
    for (int i = 0; i < 5; ++i)
        clients.push_back(std::make_unique<PeerProcess>(std::vector<std::string>{"curl", "-s", "-N", url()}));
    // A broadcast reaches just the streams already listed, so an event sent before all five had
    // joined would be missing from a late client's output.
    ASSERT_TRUE(eventually([&] {
        std::lock_guard lock(server->mutex);
        return server->streams.size() == 5;
    }));
    std::string expected = kFirstEvents;
    // Fifty events of 16 bytes each follow the 41 bytes of kFirstEvents, so each client has to
    // deliver 841 bytes.
    for (int n = 10; n < 60; ++n) {
        server->broadcast(event(n));
        expected += "data: {\"n\":" + std::to_string(n) + "}\n\n";
    }
    for (auto& client : clients)
        EXPECT_EQ(client->readOutput(expected.size()), expected);
}

TEST_F(EventStream, ConnectionsAreFreedAsSoonAsTheirClientGoes) {
    {
        PeerProcess client({"curl", "-s", "-N", url("?heartbeat")});
        EXPECT_EQ(client.readOutput(kFirstEvents.size()), kFirstEvents);
    }
    // Well inside the 30 s heartbeat: its timer no longer holds the connection.
    EXPECT_TRUE(eventually([&] {
        // Pruning is part of the polled condition because the server may notice the lost client
        // some time after it has gone.
        server->prune();
        return server->state->live == 0;
    }, 10s));
}

TEST_F(EventStream, HeartbeatSendsTwoLineFeedsEveryThirtySeconds) {
    // The 45 s limit leaves room for one 30 s period; the heartbeat adds two bytes to the 41
    // before it.
    PeerProcess client({"curl", "-s", "-N", url("?heartbeat")});
    const std::string withHeartbeat = kFirstEvents + "\n\n";
    EXPECT_EQ(client.readOutput(withHeartbeat.size(), 45s), withHeartbeat);
}

TEST_F(EventStream, TimersFireOnceOrRepeatUntilCancelled) {
    PeerProcess client({"curl", "-s", "-N", url("?ticks")});
    // The third tick comes about three seconds in, when the single one-second timer has long been
    // due.
    const std::string out = client.readUntil("[\"tick\",3]\n\n", 30s);
    EXPECT_NE(out.find("data: [\"tick\",1]\n\n"), std::string::npos);
    EXPECT_NE(out.find("data: [\"tick\",2]\n\n"), std::string::npos);
    EXPECT_NE(out.find("data: [\"tick\",3]\n\n"), std::string::npos);
    server->ticker->cancel();
    const size_t before = client.readOutput(0).size();
    std::this_thread::sleep_for(2500ms); // two more periods: a running timer would tick
    const std::string after = client.readOutput(before + 1, 100ms);
    // Ticks 4 and 5 would both fall due during the sleep. Checking for 5 alone tolerates a fourth
    // tick that was already under way when cancel() was called.
    EXPECT_EQ(after.find("\"tick\",5"), std::string::npos);
    size_t onces = 0;
    // The count runs over the output from its start, so it covers the first second, when "once" is
    // due, as well as the time after the cancel.
    for (size_t at = after.find("once"); at != std::string::npos; at = after.find("once", at + 1))
        ++onces;
    EXPECT_EQ(onces, 1u);
}

} // namespace
} // namespace tessarine
