#pragma once
// The patch-link server of the loopback server. With a record, every connection's transport is
// wrapped so that each line it receives is written to the traffic record before the scene sees
// it. It knows its connections, so that a stopping server can let them go before the scene
// and the process's registries do.
#include "glimvane/core/refcounted.h"
#include "glimvane/network/json_server.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

namespace tessarine {

class JsonSceneClient;
class Scene;
class TrafficRecord;

class LoopbackLinkServer : public JsonServer {
public:
    // Serves scene; record may be null: nothing is recorded.
    LoopbackLinkServer(Scene* scene, std::shared_ptr<TrafficRecord> record);

    void onConnection(std::shared_ptr<AbstractTcpClient> client) override;

    // Stops accepting, unbinds every open connection from the scene (a patch being applied is
    // finished first; later ones meet no scene) and closes it; then waits, up to patience,
    // until the I/O threads have let every connection go. False when some were still held.
    bool closeConnections(std::chrono::milliseconds patience);

private:
    std::shared_ptr<TrafficRecord> record_;
    std::mutex clientsMutex_;
    // Released once the connections are closed; guarded by clientsMutex_.
    Ref<Scene> scene_;
    bool closing_ = false;
    std::vector<std::weak_ptr<JsonSceneClient>> clients_;
};

} // namespace tessarine
