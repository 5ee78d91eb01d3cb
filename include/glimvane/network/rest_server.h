#pragma once
// The REST view of the scene: an HTTP server whose connections are RestConnections.
#include "glimvane/core/refcounted.h"
#include "glimvane/http/http_server.h"
#include "glimvane/util/export.h"

#include <memory>

namespace tessarine {

class Scene;

class GLIM_EXPORT RestServer : public HttpServer {
public:
    RestServer();
    ~RestServer() override;

    static void registerType();
    // Connections accepted without a scene are closed at once.
    void setScene(Scene* scene);
    void onConnection(std::shared_ptr<AbstractTcpClient> client) override;

private:
    Ref<Scene> scene;
};

} // namespace tessarine
