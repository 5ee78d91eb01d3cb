/*
 * Gives each incoming TCP connection a JsonSceneClient bound to the scene current at that moment,
 * or hangs up if none is set. setScene and onConnection share scene_ under sceneMutex_, so a later
 * setScene affects only later connections.
 */
#include "glimvane/network/json_server.h"

#include "glimvane/core/typeinfo.h"
#include "glimvane/network/json_scene_client.h"
#include "glimvane/object/scene.h"
#include "glimvane/util/log.h"

namespace tessarine {

JsonServer::JsonServer() = default;

// Called here, while scene_ and sceneMutex_ still exist, because onConnection uses both.
JsonServer::~JsonServer() { stopAccepting(); }

void JsonServer::setScene(Scene* scene) {
    std::lock_guard lock(sceneMutex_);
    scene_ = scene;
}

void JsonServer::onConnection(std::shared_ptr<AbstractTcpClient> client) {
    Ref<Scene> scene;
    {
        std::lock_guard lock(sceneMutex_);
        scene = scene_;
    }
    if (!scene) {
        client->disconnect();
        TLOG_ERROR("No scene set, rejecting connection");
        return;
    }
    client->setNoDelay(true);
    auto sceneClient = std::make_shared<JsonSceneClient>(std::move(client));
    // Bound before the first read, so that every received patch meets the scene.
    sceneClient->setScene(scene.get());
    sceneClient->doRead();
}

void JsonServer::registerType() {
    TypeInfo::add("JsonServer", typeid(JsonServer), TypeInfo::get(typeid(TcpServer)));
}

} // namespace tessarine
