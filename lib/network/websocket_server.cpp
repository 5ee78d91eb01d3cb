#include "glimvane/network/websocket_server.h"

#include "glimvane/network/tcp_client.h"
#include "glimvane/util/log.h"

#include <algorithm>

namespace tessarine {

WebSocketServer::WebSocketServer() {
    addConnectionCallback([this] {
        TLOG_INFO("New websocket connection");
        auto client = std::dynamic_pointer_cast<TcpClient>(getNextConnection());
        if (!client)
            return;
        Ref<WebSocketAsyncClient> connection(new WebSocketAsyncClient(*client));
        std::lock_guard lock(mutex_);
        // Finished connections go here too, so that they do not wait for the next broadcast.
        std::erase_if(connections_, [](const Ref<WebSocketAsyncClient>& c) { return c->isClosed(); });
        connections_.push_back(std::move(connection));
    });
}

WebSocketServer::~WebSocketServer() {
    stopAccepting();
    std::lock_guard lock(mutex_);
    connections_.clear();
}

void WebSocketServer::broadcast(const std::string& text) {
    std::lock_guard lock(mutex_);
    const WebSocketMessage message(text);
    std::erase_if(connections_, [&](const Ref<WebSocketAsyncClient>& c) { return !c->send(message); });
}

std::size_t WebSocketServer::getConnectionCount() const {
    std::lock_guard lock(mutex_);
    return connections_.size();
}

} // namespace tessarine
