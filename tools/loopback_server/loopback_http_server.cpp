/*
 * Answers HTTP requests through one router that every connection shares with the server. A request
 * passes the gate, is recorded if there is a record, and is matched to a route, whose handler
 * either fills the response or turns the connection into an event stream that offerEvent feeds.
 * Connections share ownership of the gate, router and record, so these last even when a connection
 * outlives the server. A stop closes the gate, after which the objects behind the routes may go
 * once it reports nobody inside.
 */
#include "loopback_http_server.h"

#include "traffic_record.h"

#include "glimvane/core/json.h"
#include "glimvane/http/http_context.h"
#include "glimvane/http/http_route_match.h"
#include "glimvane/network/core_api_responses.h"
#include "glimvane/util/log.h"

#include <condition_variable>
#include <mutex>

namespace tessarine {

// Counts the requests being answered; once closed, lets none in and waits for those inside.
class RequestGate {
public:
    bool enter() {
        // The test and the count share one lock with close(), so a request is either counted
        // before the gate closes or refused.
        std::lock_guard lock(mutex_);
        if (closed_)
            return false;
        ++inside_;
        return true;
    }
    void leave() {
        std::lock_guard lock(mutex_);
        if (--inside_ == 0)
            idle_.notify_all();
    }
    // Closing is final, as nothing reopens the gate. With nobody inside it returns true at once. A
    // handler that called this would wait for itself until patience ran out.
    bool close(std::chrono::milliseconds patience) {
        std::unique_lock lock(mutex_);
        closed_ = true;
        return idle_.wait_for(lock, patience, [this] { return inside_ == 0; });
    }

private:
    std::mutex mutex_;
    std::condition_variable idle_;
    int inside_ = 0;
    bool closed_ = false;
};

LoopbackConnection::LoopbackConnection(std::shared_ptr<AbstractTcpClient> client,
                                       std::shared_ptr<const HttpRouter> router,
                                       std::shared_ptr<TrafficRecord> record,
                                       std::shared_ptr<RequestGate> gate)
    : HttpConnection(std::move(client)), router_(std::move(router)), record_(std::move(record)),
      gate_(std::move(gate)) {}

void LoopbackConnection::handleRequest(const HttpRequest& request) {
    // The routes reach the server's objects, which a stopping server destroys once no request
    // is inside: a request that comes later is not answered.
    if (gate_ && !gate_->enter()) {
        doClose();
        return;
    }
    // Leaves the gate on every way out, including the early return below and an exception from a
    // handler. It is made only after enter() succeeded, so a refused request never lowers the
    // count.
    struct Leave {
        RequestGate* gate;
        ~Leave() {
            if (gate)
                gate->leave();
        }
    } leave{gate_.get()};
    if (record_)
        record_->recordHttpRequest(toStr(request.method), request.target, request.body,
                                   request.contentType);
    HttpRouteMatch match;
    HttpResponse response;
    response.keepAlive = request.keepAlive;
    HttpContext context(this, &request, &match, &response);
    if (!router_->match(request, match)) {
        // A known path asked with another method is told so, as the clients expect.
        HttpRouteMatch other;
        // For a path routed only for POST but asked with GET, the loop finds the POST route and
        // the answer is MethodNotAllowed. A path routed only for a method outside these three gets
        // ResourceNotFound.
        bool known = false;
        for (HttpMethod method : {HttpMethod::GET, HttpMethod::POST, HttpMethod::PATCH})
            known = known || router_->match(method, request.target, other);
        CoreApiResponses::setErrorResponse(context, known ? CoreApiResponses::MethodNotAllowed
                                                          : CoreApiResponses::ResourceNotFound);
        sendResponse(response);
        return;
    }
    match.handler(context);
    // A handler that called startEventStream() has already sent its header, and a response now
    // would land inside the stream.
    if (!streaming_)
        sendResponse(response);
}

void LoopbackConnection::startEventStream() {
    streaming_ = true;
    sendSseHeaders();
    startSseHeartbeat();
}

bool LoopbackConnection::offerEvent(const Json& value) {
    if (!isConnected())
        return false;
    bool behind = false;
    {
        std::lock_guard lock(queueMutex);
        // The limit is tested before the new event joins, so the queue can pass it by one event:
        // with 1,048,575 bytes waiting an event is still accepted, with 1,048,576 the reader is
        // dropped.
        std::size_t unsent = 0;
        for (const std::string& event : sseQueue)
            unsent += event.size();
        behind = unsent >= kMaxUnsentBytes;
        if (behind)
            sseQueue.clear();
    }
    if (behind) {
        doClose();
        return false;
    }
    sendSseEvent(value);
    return true;
}

LoopbackHttpServer::LoopbackHttpServer(std::shared_ptr<const HttpRouter> router)
    : router_(std::move(router)), gate_(std::make_shared<RequestGate>()) {
    setServerName("Glimvane loopback");
}

// Listening ends here, before the members that onConnection() uses are destroyed.
LoopbackHttpServer::~LoopbackHttpServer() { stopListening(); }

void LoopbackHttpServer::onConnection(std::shared_ptr<AbstractTcpClient> client) {
    addConnection(new LoopbackConnection(std::move(client), router_, record_, gate_));
}

bool LoopbackHttpServer::stopAnswering(std::chrono::milliseconds patience) {
    if (gate_->close(patience))
        return true;
    TLOG_WARNING("HTTP requests still being answered after {} ms", patience.count());
    return false;
}

} // namespace tessarine
