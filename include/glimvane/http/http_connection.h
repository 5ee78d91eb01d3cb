#pragma once
// Serves one accepted connection of the SDK's HTTP/1.1 server: reads requests one after another
// (pipelined ones in order), hands each to handleRequest, writes the answer from memory or a
// file, and can turn into a server-sent event stream with a heartbeat. Every pending operation
// holds a reference; the connection goes with the last one, closing its socket.
#include "glimvane/core/object.h"
#include "glimvane/http/http_request.h"
#include "glimvane/http/http_response.h"
#include "glimvane/util/export.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>

namespace tessarine {

class AbstractTcpClient;
class Json;
class TcpClient;
struct HttpConnectionPrivate;

// A timer of a connection; cancel may be called from any thread.
class GLIM_EXPORT HttpTimer {
public:
    virtual ~HttpTimer();
    virtual void cancel() = 0;
};

class GLIM_EXPORT HttpConnection : public Object {
public:
    static constexpr std::size_t kMaxHeaderBytes = 8192;
    static constexpr std::size_t kMaxBodyBytes = 1u << 20;

    // Only the SDK's TcpClient is served (the connection reads its socket directly).
    explicit HttpConnection(std::shared_ptr<AbstractTcpClient> client);
    ~HttpConnection() override;

    virtual void handleRequest(const HttpRequest& request);
    virtual void handleBadRequest(const HttpRequest& request);
    // May be called from any thread, once per request.
    virtual void sendResponse(const HttpResponse& response);
    virtual void onClose();

    void setServerName(const std::string& name);
    void doRead();
    void sendFileResponse(const HttpResponse& response);
    void doClose();
    const HttpRequest& getRequest() const { return request; }
    bool isConnected() const;
    // True once another protocol has taken the connection over (a websocket upgrade): from
    // then on it neither reads nor answers, and answers sent to it are dropped.
    bool isHandedOver() const;
    void setNeedsAdditionalRead(bool on) { needsAdditionalRead = on; }

    // The event stream: the header first, then "data: <compact JSON>" events, in order.
    void sendSseHeaders();
    // Arrays and objects only; other values are ignored.
    void sendSseEvent(const Json& value);
    void sendNextSseEvent();
    void sendSseHeartbeat();
    // Two line feeds every 30 s while the client stays; stops when it goes.
    void startSseHeartbeat();
    void createSseHeartbeatTimer();
    void stopSseHeartbeat();
    // Calls fn after seconds (again every seconds with repeat) while the client is connected.
    std::shared_ptr<HttpTimer> createTimer(const std::function<void()>& fn, int seconds, bool repeat);

protected:
    std::string serverName;
    std::shared_ptr<TcpClient> client;
    std::deque<std::string> sseQueue;
    std::mutex queueMutex; // guards sseQueue only
    HttpRequest request;
    // One event-stream write at a time; released by the thread that completes the write.
    std::binary_semaphore writeLock{1};
    bool needsAdditionalRead = false;

private:
    friend struct HttpConnectionPrivate;
    // Has a socket of its own to read and answer on.
    bool serving() const;
    std::unique_ptr<HttpConnectionPrivate> d_;
};

} // namespace tessarine
