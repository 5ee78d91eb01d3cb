#pragma once
// The server end of one JSON patch link connection: answers the peer's gets from a scene,
// applies its other operations to the scene, and forwards later changes inside the parts the
// peer asked for.
#include "glimvane/core/path.h"
#include "glimvane/core/refcounted.h"
#include "glimvane/network/json_client.h"
#include "glimvane/util/export.h"

#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>

namespace tessarine {

class Scene;
struct SceneChange;

class GLIM_EXPORT JsonSceneClient : public JsonClient {
public:
    // Bytes of lines a peer may leave waiting behind the one being written: a peer that falls
    // further behind (one that stopped reading, say) is dropped, so that the server does not
    // keep every later change for it. A single patch larger than this still goes out when
    // nothing else waits.
    static constexpr std::size_t kMaxQueuedBytes = 32u << 20;

    using JsonClient::JsonClient;
    // Unbinds the scene, so that no change reaches the destroyed client.
    ~JsonSceneClient() override;

    // Binds the client to scene, or unbinds it with null. Change forwarding needs the client
    // to be owned by a std::shared_ptr; the scene refers to it only weakly. Unbinding may run
    // on any thread while patches arrive: it waits for the one being handled, and later ones
    // meet no scene.
    void setScene(Scene* scene);

    // Handles one patch from the peer and queues the reply, both under the scene's mutex.
    void onPatch(Patch patch) override;
    // The work of onPatch, with the scene's mutex held: applies the changes, then answers the
    // gets with the state after them. A patch with a get that cannot be answered is dropped
    // whole (nothing applied, answered or subscribed). A part that the patch's own changes
    // took away is logged and left unanswered; the rest is answered. Returns the reply.
    Patch onPatchUnlocked(const Patch& patch);
    // Queues one line for the peer with the operations of the changes inside the
    // subscriptions (at most one line per batch); an added object is sent with its saved
    // state, so that the peer need not know the values it starts with. The batch is printed
    // once for all the peers of a delivery.
    void sceneChangeCallback(const Scene* scene, int count, const SceneChange* changes);

private:
    // Queues the printed line and starts writing; drops the peer instead when it is too far
    // behind.
    void queueAndSend(std::shared_ptr<const std::string> line);

    // The bound scene, as other threads read it; changed under sceneMutex_ and, when a scene
    // is let go, under that scene's mutex too.
    Ref<Scene> boundScene() const;
    mutable std::mutex sceneMutex_;
    Ref<Scene> scene_;
    // Each requested path with a final "**"; guarded by the queue mutex.
    std::unordered_set<Path, PathHash> subscriptions_;
    // The size of each queued line, oldest first, and their sum; guarded by
    // the queue mutex. Only queueAndSend adds to the queue and the writer takes from its
    // front, so the sizes beyond the queue's length are those of patches taken since.
    std::deque<std::size_t> queuedSizes_;
    std::size_t queuedBytes_ = 0;
};

} // namespace tessarine
