#pragma once
// The loopback server's HTTP side: every connection answers through one router, and a route
// may turn its connection into an event stream that the server's publishers feed.
#include "glimvane/http/http_connection.h"
#include "glimvane/http/http_router.h"
#include "glimvane/http/http_server.h"

#include <chrono>
#include <memory>

namespace tessarine {

class Json;
class RequestGate;
class TrafficRecord;

class LoopbackConnection : public HttpConnection {
public:
    // Bytes of events a stream may hold unsent (beyond what its socket takes) before its reader
    // counts as gone: a client that stops reading must not make the server keep every later
    // change for it.
    static constexpr std::size_t kMaxUnsentBytes = 1u << 20;

    // record (may be null) gets every request before it is answered; gate (may be null) lets
    // requests through while the server answers.
    LoopbackConnection(std::shared_ptr<AbstractTcpClient> client, std::shared_ptr<const HttpRouter> router,
                       std::shared_ptr<TrafficRecord> record = nullptr,
                       std::shared_ptr<RequestGate> gate = nullptr);

    void handleRequest(const HttpRequest& request) override;
    // A stream's heartbeat ends with it.
    // Sends the stream's header now; the route's answer is the stream.
    void startEventStream();
    // Queues one event; false, and the connection closed, when its reader is too far behind or
    // gone.
    bool offerEvent(const Json& value);

private:
    std::shared_ptr<const HttpRouter> router_;
    std::shared_ptr<TrafficRecord> record_;
    std::shared_ptr<RequestGate> gate_;
    bool streaming_ = false;
};

class LoopbackHttpServer : public HttpServer {
public:
    explicit LoopbackHttpServer(std::shared_ptr<const HttpRouter> router);
    ~LoopbackHttpServer() override;
    void onConnection(std::shared_ptr<AbstractTcpClient> client) override;
    // Connections accepted from now on record their requests there. Set before listening.
    void setRecord(std::shared_ptr<TrafficRecord> record) { record_ = std::move(record); }
    // For a stop: answers no more requests (their connections are closed instead), then waits, up to patience, for the requests being answered to end.
    // The routes' objects may go afterwards, though connections outlive the server. False when
    // some were still being answered.
    bool stopAnswering(std::chrono::milliseconds patience);

private:
    std::shared_ptr<const HttpRouter> router_;
    std::shared_ptr<TrafficRecord> record_;
    std::shared_ptr<RequestGate> gate_;
};

} // namespace tessarine
