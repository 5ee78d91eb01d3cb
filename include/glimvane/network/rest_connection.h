#pragma once
// One connection of the REST view of the scene: the request target is read as a scene path;
// GET reads properties, POST sets a property, adds an object or invokes a method, DELETE
// removes an object. Answers are JSON; successful ones close the connection.
#include "glimvane/core/refcounted.h"
#include "glimvane/http/http_connection.h"
#include "glimvane/util/export.h"

#include <memory>

namespace tessarine {

class Json;
class Path;
class Scene;

class GLIM_EXPORT RestConnection : public HttpConnection {
public:
    RestConnection(Scene* scene, std::shared_ptr<AbstractTcpClient> client);
    ~RestConnection() override;

    // Registers "HttpConnection" too when no one has.
    static void registerType();

    // Runs the method's handler under the scene's mutex. PATCH is answered 405.
    void handleRequest(const HttpRequest& request) override;
    void handleBadRequest(const HttpRequest& request) override;
    void handleGet(const HttpRequest& request);
    void handlePost(const HttpRequest& request);
    void handlePut(const HttpRequest& request);
    void handleDelete(const HttpRequest& request);

    // Each answers badRequest and returns false when the target or body does not parse.
    bool parsePath(const HttpRequest& request, Path& path);
    bool parseJson(const HttpRequest& request, Json& json);
    // 404 or 400 with the body {}, keeping the connection when the client asked.
    void notFound(const HttpRequest& request);
    void badRequest(const HttpRequest& request);

private:
    void answer(HttpStatus status, const Json& body, bool keepAlive);

    Ref<Scene> scene;
};

} // namespace tessarine
