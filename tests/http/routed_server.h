/*
 * Answers each request by looking its path up in a router kept in a ServerState, which the server
 * and its connections share. The matched handler, or the not-found error, fills in a response, and
 * the connection sends it unless the handler has called stream(). Both sides hold the state by
 * shared pointer, so a connection that is destroyed after its server can still update the counts.
 */
#pragma once
// An HTTP server for the tests: its connections answer through an HttpRouter and count how
// many of them are alive.
#include "glimvane/http/http_connection.h"
#include "glimvane/http/http_context.h"
#include "glimvane/http/http_route_match.h"
#include "glimvane/http/http_router.h"
#include "glimvane/http/http_server.h"
#include "glimvane/network/core_api_responses.h"

#include <atomic>
#include <memory>

namespace tessarine::testing {

struct ServerState {
    HttpRouter router;
    std::atomic<int> live{0};
    std::atomic<int> accepted{0};
    std::atomic<int> closed{0};
};

class RoutedConnection : public HttpConnection {
public:
    RoutedConnection(std::shared_ptr<AbstractTcpClient> client, std::shared_ptr<ServerState> state)
        : HttpConnection(std::move(client)), m_state(std::move(state)) {
        ++m_state->live;
        ++m_state->accepted;
    }
    // The count falls with the object, not in onClose(), so live == 0 shows that the connections
    // themselves are gone and not merely their sockets.
    ~RoutedConnection() override { --m_state->live; }

    void handleRequest(const HttpRequest& request) override {
        HttpRouteMatch match;
        HttpResponse response;
        // Copied before routing, so that a handler can still override it.
        response.keepAlive = request.keepAlive;
        HttpContext context(this, &request, &match, &response);
        if (!m_state->router.match(request, match)) {
            CoreApiResponses::setErrorResponse(context, CoreApiResponses::ResourceNotFound);
            sendResponse(response);
            return;
        }
        match.handler(context);
        // A handler that streams answers by itself leaves the status at its default.
        if (!m_streaming)
            sendResponse(response);
    }
    void onClose() override { ++m_state->closed; }
    void stream() { m_streaming = true; }

private:
    std::shared_ptr<ServerState> m_state;
    bool m_streaming = false;
};

// GET "/hello" answers "hello " and the path, as text.
inline void addHelloRoute(HttpRouter& router) {
    router.addPath("/hello", [](const HttpContext& c) {
        c.getResponse()->status = HttpStatus::OK;
        c.getResponse()->contentType = "text/plain";
        c.getResponse()->body = "hello " + c.getRequest()->path;
    }, "");
}

class RoutedServer : public HttpServer {
public:
    // Stops here, while onConnection and state still exist; from the base destructor a virtual
    // call would no longer reach this class.
    ~RoutedServer() override { stopListening(); }
    void onConnection(std::shared_ptr<AbstractTcpClient> client) override {
        addConnection(new RoutedConnection(std::move(client), state));
    }
    uint16_t port() const { return getTcpServer()->getPort(); }
    std::shared_ptr<ServerState> state = std::make_shared<ServerState>();
};

} // namespace tessarine::testing
