#pragma once
// The server end of one JSON patch link connection: answers the peer's gets from a scene,
// applies its other operations to the scene, and forwards later changes inside the parts the
// peer asked for.
#include "glimvane/core/path.h"
#include "glimvane/core/refcounted.h"
#include "glimvane/network/json_client.h"
#include "glimvane/util/export.h"

#include <unordered_set>

namespace tessarine {

class Scene;
struct SceneChange;

class GLIM_EXPORT JsonSceneClient : public JsonClient {
public:
    using JsonClient::JsonClient;
    // Unbinds the scene, so that no change reaches the destroyed client.
    ~JsonSceneClient() override;

    // Binds the client to scene, or unbinds it with null. Change forwarding needs the client
    // to be owned by a std::shared_ptr; the scene refers to it only weakly.
    void setScene(Scene* scene);

    // Handles one patch from the peer and queues the reply, both under the scene's mutex.
    void onPatch(Patch patch) override;
    // The work of onPatch, with the scene's mutex held: applies the changes, then answers the
    // gets with the state after them. A patch with a get that cannot be answered is dropped
    // whole (nothing applied, answered or subscribed). A part that the patch's own changes
    // took away is logged and left unanswered; the rest is answered. Returns the reply.
    Patch onPatchUnlocked(const Patch& patch);
    // Queues one patch for the peer with the operations of the changes inside the
    // subscriptions (at most one line per batch); an added object is sent with its saved
    // state, so that the peer need not know the values it starts with.
    void sceneChangeCallback(const Scene* scene, int count, const SceneChange* changes);

private:
    void queueAndSend(Patch patch);

    Ref<Scene> scene_;
    // Each requested path with a final "**"; guarded by the queue mutex.
    std::unordered_set<Path, PathHash> subscriptions_;
};

} // namespace tessarine
