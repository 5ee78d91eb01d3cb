#pragma once
// Who hears the server's news: the library change streams (each with the topics it asked
// for), and the event channels (the websocket and the event streams), which carry event
// envelopes made from the library's changes.
#include "glimvane/core/refcounted.h"
#include "loopback_http_server.h"

#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace tessarine {

class Event;
class Patch;
class WebSocketServer;

class EventChannels {
public:
    explicit EventChannels(WebSocketServer* websocket);

    // An empty topic set hears every change.
    void addChangeStream(LoopbackConnection* connection, std::set<std::string> topics);
    void addEventStream(LoopbackConnection* connection);

    // The patch's operations under each stream's topics, as one event; then the events the
    // change makes.
    void publishLibraryChange(const Patch& patch);
    void publishEvent(const Event& event);

    std::size_t streamCount() const;

private:
    struct ChangeStream {
        Ref<LoopbackConnection> connection;
        std::set<std::string> topics;
    };

    WebSocketServer* websocket_;
    mutable std::mutex mutex_;
    std::vector<ChangeStream> changeStreams_;
    std::vector<Ref<LoopbackConnection>> eventStreams_;
};

} // namespace tessarine
