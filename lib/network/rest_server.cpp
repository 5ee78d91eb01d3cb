/*
 * Wraps an accepted client in a RestConnection bound to the server's scene and hands it to
 * addConnection. While no scene is set, a new client is disconnected at once.
 */
#include "glimvane/network/rest_server.h"

#include "glimvane/core/typeinfo.h"
#include "glimvane/network/abstract_tcp_client.h"
#include "glimvane/network/rest_connection.h"
#include "glimvane/object/scene.h"

namespace tessarine {

RestServer::RestServer() = default;

// Listening stops before the members are destroyed, since onConnection reads scene.
RestServer::~RestServer() { stopListening(); }

void RestServer::registerType() { TypeInfo::add("RestServer", typeid(RestServer), TypeInfo::get(typeid(Object))); }

void RestServer::setScene(Scene* newScene) { scene = newScene; }

void RestServer::onConnection(std::shared_ptr<AbstractTcpClient> client) {
    if (!scene) {
        client->disconnect();
        return;
    }
    addConnection(new RestConnection(scene.get(), std::move(client)));
}

} // namespace tessarine
