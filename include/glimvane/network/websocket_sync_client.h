#pragma once
// A blocking websocket client for one thread: connect, send a message, wait for one.
#include "glimvane/network/websocket_message.h"
#include "glimvane/util/export.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tessarine {

struct WebSocketSyncClientPrivate;

class GLIM_EXPORT WebSocketSyncClient {
public:
    WebSocketSyncClient();
    // Drops the connection without a closing handshake.
    ~WebSocketSyncClient();

    // host must be numeric; other text throws boost::system::system_error. The handshake asks
    // for the target "/".
    bool connect(const std::string& host, uint16_t port);
    // The same, asking for target (a path, with a query if need be), for servers that serve
    // websockets beside other HTTP routes.
    bool connect(const std::string& host, uint16_t port, const std::string& target);
    bool send(const WebSocketMessage& message);
    // Empty on failure.
    std::optional<WebSocketMessage> receive();

private:
    std::unique_ptr<WebSocketSyncClientPrivate> d_;
};

} // namespace tessarine
