#pragma once
// A TCP server that upgrades every accepted connection to a websocket and broadcasts text to
// all of them. What clients send is read and dropped.
#include "glimvane/core/refcounted.h"
#include "glimvane/network/tcp_server.h"
#include "glimvane/network/websocket_async_client.h"
#include "glimvane/util/export.h"

#include <mutex>
#include <string>
#include <vector>

namespace tessarine {

class GLIM_EXPORT WebSocketServer : public TcpServer {
public:
    WebSocketServer();
    ~WebSocketServer() override;

    // Sends to every open connection, dropping the closed ones.
    void broadcast(const std::string& text);
    // Connections not yet found closed.
    std::size_t getConnectionCount() const;

private:
    mutable std::mutex mutex_;
    std::vector<Ref<WebSocketAsyncClient>> connections_;
};

} // namespace tessarine
