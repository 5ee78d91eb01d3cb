#include "glimvane/network/json_scene_client.h"

#include "glimvane/core/json.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/object/scene.h"
#include "glimvane/util/log.h"
#include "network/patch_line_size.h"

#include <vector>

namespace tessarine {

namespace {

bool isSchemaPath(const Path& path) { return path == Path{"schema"}; }

// The operation that tells the peer of one change; false for a change it is not told of.
bool changeOperation(const Scene& scene, const SceneChange& change, PatchOp& op) {
    Path path;
    switch (change.type) {
    case SceneChangeType::add:
        if (!scene.pathOf(change.object, path))
            return false;
        op = PatchOp::add(PathView(path), Json(JsonObject{}));
        return true;
    case SceneChangeType::remove:
        if (!scene.pathOf(change.object, path))
            return false;
        op = PatchOp::remove(PathView(path));
        return true;
    case SceneChangeType::modified: {
        if (!change.property || !scene.pathOf(change.object, change.property, path))
            return false;
        Json value;
        if (!Json::fromVariant(change.value, value)) {
            TLOG_WARNING("Could not convert the new value of {}", path.toString());
            return false;
        }
        op = PatchOp::replace(PathView(path), std::move(value));
        return true;
    }
    }
    return false;
}

// An added object goes out as it is saved: its add, then its properties and its fixed
// children's, and the items of its containers. The peer makes the new object from its
// registered defaults, which need not be the values the object has here.
void appendForwarded(const Scene& scene, const SceneChange& change, PatchOp op, Patch& outgoing) {
    if (change.type == SceneChangeType::add) {
        Patch state;
        if (scene.saveObject(op.path, change.object, state, false)) {
            for (PatchOp& saved : state.ops)
                outgoing.append(std::move(saved));
            return;
        }
    }
    outgoing.append(std::move(op));
}

// The changes of the patch took a requested part away: the others are still answered.
void saveWhatIsLeft(Scene& scene, std::vector<Path>& requested, Patch& saved) {
    std::vector<Path> answerable;
    for (const Path& path : requested) {
        Patch probe;
        if (scene.save(path, probe))
            answerable.push_back(path);
        else
            TLOG_WARNING("Could not answer the get of {}", path.toString());
    }
    requested.swap(answerable);
    saved.clear();
    if (!requested.empty())
        scene.save(requested, saved);
}

} // namespace

JsonSceneClient::~JsonSceneClient() { setScene(nullptr); }

Ref<Scene> JsonSceneClient::boundScene() const {
    std::lock_guard lock(sceneMutex_);
    return scene_;
}

void JsonSceneClient::setScene(Scene* scene) {
    if (const Ref<Scene> old = boundScene()) {
        // Under the old scene's mutex: a patch being applied to it is finished first.
        std::lock_guard sceneLock(*old->getMutex());
        old->removeChangeCallback(this);
        std::lock_guard lock(sceneMutex_);
        scene_ = nullptr;
    }
    if (!scene)
        return;
    {
        std::lock_guard lock(sceneMutex_);
        scene_ = scene;
    }
    std::weak_ptr<JsonClient> weak = weak_from_this();
    scene->addChangeCallback(
        [weak](Scene* changed, int count, const SceneChange* changes, void*) {
            const std::shared_ptr<JsonClient> self = weak.lock();
            if (self)
                static_cast<JsonSceneClient*>(self.get())->sceneChangeCallback(changed, count, changes);
        },
        this);
}

void JsonSceneClient::onPatch(Patch patch) {
    const Ref<Scene> scene = boundScene();
    if (!scene)
        return;
    {
        std::lock_guard lock(*scene->getMutex());
        // Let go of meanwhile: the patch meets no scene.
        if (boundScene() != scene)
            return;
        Patch reply = onPatchUnlocked(patch);
        // Queued before the scene is let go: a change made after the answer was read is then
        // told after it. Queued later, such a change could go first, and the peer would lay
        // the older answer over it.
        if (!reply.empty())
            JsonClient::onPatch(std::move(reply));
    }
    sendNextPatchAsync();
}

Patch JsonSceneClient::onPatchUnlocked(const Patch& patch) {
    Patch reply;
    std::vector<Path> requested;
    Patch changes;
    for (const PatchOp& op : patch) {
        if (op.op != PatchOpType::get) {
            changes.append(op);
        } else if (isSchemaPath(op.path)) {
            PatchOp answer = op;
            Json::fromVariant(scene_->schema(), answer.value);
            reply.append(std::move(answer));
        } else {
            requested.push_back(op.path);
        }
    }

    // A patch with a get that cannot be answered is dropped whole: nothing of it is applied
    // or answered, and the peer subscribes to nothing.
    Patch saved;
    if (!requested.empty() && !scene_->save(requested, saved))
        return {};
    if (!changes.empty()) {
        // Changes before the answer: their patches go to the peer before the reply, so the
        // reply must show the state after them, or the peer ends with the old state on top of
        // its own change.
        scene_->apply(changes, false);
        if (!requested.empty() && !scene_->save(requested, saved))
            saveWhatIsLeft(*scene_, requested, saved);
    }
    if (requested.empty())
        return reply;
    {
        std::lock_guard lock(queueMutex_);
        for (const Path& path : requested)
            subscriptions_.insert(path + PathElement("**"));
    }
    if (reply.empty())
        return saved; // a whole scene's save is not moved op by op
    reply.merge(std::move(saved));
    return reply;
}

void JsonSceneClient::sceneChangeCallback(const Scene* scene, int count,
                                          const SceneChange* changes) {
    Patch outgoing;
    {
        std::lock_guard lock(queueMutex_);
        if (subscriptions_.empty())
            return;
        for (int i = 0; i < count; ++i) {
            const SceneChange& change = changes[i];
            if (!change.object) {
                TLOG_ERROR("Object missing in scene change");
                continue;
            }
            PatchOp op;
            if (!changeOperation(*scene, change, op))
                continue;
            for (const Path& subscription : subscriptions_) {
                if (op.path.matches(subscription)) {
                    appendForwarded(*scene, change, std::move(op), outgoing);
                    break;
                }
            }
        }
    }
    if (!outgoing.empty())
        queueAndSend(std::move(outgoing));
}

void JsonSceneClient::queueAndSend(Patch patch) {
    const std::size_t bytes = approximateLineSize(patch);
    std::size_t behind = 0;
    {
        std::lock_guard lock(queueMutex_);
        while (queuedSizes_.size() > queue_.size()) {
            queuedBytes_ -= queuedSizes_.front();
            queuedSizes_.pop_front();
        }
        // A peer already dropped gets nothing more.
        if (!getTransport()->isConnected())
            return;
        if (!queue_.empty() && queuedBytes_ + bytes > kMaxQueuedBytes) {
            behind = queuedBytes_ + bytes;
            queue_.clear();
            queuedSizes_.clear();
            queuedBytes_ = 0;
            // No later change is turned into a patch for it.
            subscriptions_.clear();
        } else {
            queue_.push_back(std::move(patch));
            queuedSizes_.push_back(bytes);
            queuedBytes_ += bytes;
        }
    }
    if (behind != 0) {
        TLOG_WARNING("Link peer {} is {} bytes behind; closing the connection",
                     getTransport()->getRemoteAddressString(), behind);
        disconnect();
        return;
    }
    sendNextPatchAsync();
}

} // namespace tessarine
