#pragma once
// A TCP server that upgrades every accepted connection to a websocket and broadcasts text to
// all of them. It can also take connections over from an HTTP server, where a route receives
// the upgrade request; it then needs no port of its own. What clients send is read and dropped.
#include "glimvane/core/refcounted.h"
#include "glimvane/network/tcp_server.h"
#include "glimvane/network/websocket_async_client.h"
#include "glimvane/util/export.h"

#include <mutex>
#include <string>
#include <vector>

namespace tessarine {

class HttpConnection;

class GLIM_EXPORT WebSocketServer : public TcpServer {
public:
    WebSocketServer();
    ~WebSocketServer() override;

    // Takes the connection over, with the request it is handling (call it from that request's
    // handler, instead of answering): the handshake is answered as for an accepted connection
    // (101, or 400 / 426 to a request that is no proper upgrade) and, once open, the websocket
    // receives the broadcasts. The HTTP connection answers nothing more.
    void acceptUpgrade(HttpConnection& connection);
    // Sends to every open connection, dropping the closed ones.
    void broadcast(const std::string& text);
    // Connections not yet found closed.
    std::size_t getConnectionCount() const;

private:
    void adopt(Ref<WebSocketAsyncClient> connection);

    mutable std::mutex mutex_;
    std::vector<Ref<WebSocketAsyncClient>> connections_;
};

} // namespace tessarine
