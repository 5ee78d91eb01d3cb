#pragma once
// Publishes a scene over the JSON patch link: every accepted connection gets a JsonSceneClient
// of its own, which lives as long as its reads and writes.
#include "glimvane/core/refcounted.h"
#include "glimvane/network/tcp_server.h"
#include "glimvane/util/export.h"

#include <memory>
#include <mutex>

namespace tessarine {

class Scene;

class GLIM_EXPORT JsonServer : public TcpServer {
public:
    JsonServer();
    // Stops accepting before the scene goes; open connections keep theirs.
    ~JsonServer() override;

    // For connections accepted from now on.
    void setScene(Scene* scene);

    // Without a scene the connection is closed (logged).
    void onConnection(std::shared_ptr<AbstractTcpClient> client) override;

    // "JsonServer", base "TcpServer", no factory.
    static void registerType();

private:
    std::mutex sceneMutex_;
    Ref<Scene> scene_;
};

} // namespace tessarine
