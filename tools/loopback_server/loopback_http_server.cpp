#include "loopback_http_server.h"

#include "traffic_record.h"

#include "glimvane/core/json.h"
#include "glimvane/http/http_context.h"
#include "glimvane/http/http_route_match.h"
#include "glimvane/network/core_api_responses.h"

namespace tessarine {

LoopbackConnection::LoopbackConnection(std::shared_ptr<AbstractTcpClient> client,
                                       std::shared_ptr<const HttpRouter> router,
                                       std::shared_ptr<TrafficRecord> record)
    : HttpConnection(std::move(client)), router_(std::move(router)), record_(std::move(record)) {}

void LoopbackConnection::handleRequest(const HttpRequest& request) {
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
        bool known = false;
        for (HttpMethod method : {HttpMethod::GET, HttpMethod::POST, HttpMethod::PATCH})
            known = known || router_->match(method, request.target, other);
        CoreApiResponses::setErrorResponse(context, known ? CoreApiResponses::MethodNotAllowed
                                                          : CoreApiResponses::ResourceNotFound);
        sendResponse(response);
        return;
    }
    match.handler(context);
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
    : router_(std::move(router)) {
    setServerName("Glimvane loopback");
}

LoopbackHttpServer::~LoopbackHttpServer() { stopListening(); }

void LoopbackHttpServer::onConnection(std::shared_ptr<AbstractTcpClient> client) {
    addConnection(new LoopbackConnection(std::move(client), router_, record_));
}

} // namespace tessarine
