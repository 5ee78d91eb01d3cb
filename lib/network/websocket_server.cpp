/*
 * Keeps a list of websocket clients and sends texts to them. Connections come from the server's
 * own accept callback or from an upgraded HTTP connection, and both ways end in adopt(). Code that
 * touches the list holds mutex_.
 */
#include "glimvane/network/websocket_server.h"

#include "glimvane/network/tcp_client.h"
#include "glimvane/util/log.h"
#include "http/http_hand_over.h"

#include <algorithm>

namespace tessarine {

WebSocketServer::WebSocketServer() {
    addConnectionCallback([this] {
        TLOG_INFO("New websocket connection");
        auto client = std::dynamic_pointer_cast<TcpClient>(getNextConnection());
        if (!client)
            return;
        adopt(Ref<WebSocketAsyncClient>(new WebSocketAsyncClient(*client)));
    });
}

void WebSocketServer::acceptUpgrade(HttpConnection& connection) {
    // The callback holds a reference, so the server outlives a hand-over that completes later.
    Ref<WebSocketServer> self(this);
    handOverHttpConnection(connection, [self](HttpHandOver upgrade) {
        TLOG_INFO("New websocket connection");
        self->adopt(Ref<WebSocketAsyncClient>(new WebSocketAsyncClient(std::move(upgrade))));
    });
}

void WebSocketServer::adopt(Ref<WebSocketAsyncClient> connection) {
    std::lock_guard lock(mutex_);
    // Finished connections go here too, so that they do not wait for the next broadcast.
    std::erase_if(connections_, [](const Ref<WebSocketAsyncClient>& c) { return c->isClosed(); });
    connections_.push_back(std::move(connection));
}

WebSocketServer::~WebSocketServer() {
    // Accepting stops before the list is emptied; the other way round, a late connection could be
    // adopted after the clear.
    stopAccepting();
    std::lock_guard lock(mutex_);
    connections_.clear();
}

void WebSocketServer::broadcast(const std::string& text) {
    std::lock_guard lock(mutex_);
    const WebSocketMessage message(text);
    // A client whose send fails leaves the list in the same pass.
    std::erase_if(connections_, [&](const Ref<WebSocketAsyncClient>& c) { return !c->send(message); });
}

std::size_t WebSocketServer::getConnectionCount() const {
    std::lock_guard lock(mutex_);
    return connections_.size();
}

} // namespace tessarine
