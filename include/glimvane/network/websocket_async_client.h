#pragma once
// The server side of one websocket connection: accepts the opening handshake, hands incoming
// messages to callbacks and writes queued messages one at a time, all on the connection's
// strand. A connection that fails, or whose peer stops reading until its queue passes
// kMaxQueuedBytes, is closed and counts as closed.
#include "glimvane/core/object.h"
#include "glimvane/network/websocket_message.h"
#include "glimvane/util/export.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace tessarine {

class TcpClient;
struct HttpHandOver;
struct WebSocketAsyncClientPrivate;

class GLIM_EXPORT WebSocketAsyncClient : public Object {
public:
    // Twice the largest message a peer may send; a queue that long belongs to a peer that no
    // longer reads.
    static constexpr std::size_t kMaxQueuedBytes = 32u << 20;

    // Takes the accepted connection's socket (call it on that connection's strand, as the
    // server's connection callbacks run) and starts the handshake.
    explicit WebSocketAsyncClient(TcpClient& accepted);
    // Answers the upgrade request of an HTTP connection that handed itself over (see
    // WebSocketServer::acceptUpgrade), on the socket it gave.
    explicit WebSocketAsyncClient(HttpHandOver&& upgrade);
    ~WebSocketAsyncClient() override;

    // False once closed; otherwise the message is handed over for writing (not yet written).
    bool send(const WebSocketMessage& message);
    bool isClosed() const;
    // Register before the first message can arrive (right after construction).
    void addReadCallback(std::function<void(std::string)> callback);
    void addReadCallback(std::function<void(WebSocketBytes)> callback);

private:
    friend struct WebSocketAsyncClientPrivate;
    std::shared_ptr<WebSocketAsyncClientPrivate> d_;
};

} // namespace tessarine
