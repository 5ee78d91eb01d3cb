#include "glimvane/network/json_scene_client.h"

#include "glimvane/core/json.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/object/scene.h"
#include "glimvane/util/log.h"
#include "core/patch_text_chunks.h"

#include <algorithm>
#include <memory>
#include <string>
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

// A batch of changes as every peer of one delivery is told of it, printed once: a change
// told to a hundred peers was turned into operations, queued as a patch and printed for each.
struct PrintedBatch {
    struct Change {
        // What the subscriptions are matched against.
        Path path;
        // Its operations, printed and joined by commas.
        std::string text;
    };
    std::vector<Change> changes;
    // The line of every change, line feed included.
    std::shared_ptr<const std::string> whole;
};

// "a,b" of the patch's line "[a,b]".
std::string operationsText(Patch patch) {
    PatchTextChunks chunks(std::move(patch));
    std::string text;
    std::string chunk;
    while (chunks.next(std::size_t(1) << 20, chunk))
        text += chunk;
    return text.size() < 2 ? std::string() : text.substr(1, text.size() - 2);
}

std::shared_ptr<const PrintedBatch> printBatch(const Scene& scene, int count,
                                               const SceneChange* changes) {
    auto batch = std::make_shared<PrintedBatch>();
    std::string whole = "[";
    for (int i = 0; i < count; ++i) {
        const SceneChange& change = changes[i];
        if (!change.object) {
            TLOG_ERROR("Object missing in scene change");
            continue;
        }
        PatchOp op;
        if (!changeOperation(scene, change, op))
            continue;
        Path path = op.path;
        Patch forwarded;
        appendForwarded(scene, change, std::move(op), forwarded);
        std::string text = operationsText(std::move(forwarded));
        if (!batch->changes.empty())
            whole += ',';
        whole += text;
        batch->changes.push_back({std::move(path), std::move(text)});
    }
    whole += "]\n";
    batch->whole = std::make_shared<const std::string>(std::move(whole));
    return batch;
}

// The batch of the delivery under way, printed by the first client that needed it; every
// client's callback of one delivery runs on the delivering thread.
std::shared_ptr<const PrintedBatch> printedBatch(const Scene& scene, int count,
                                                 const SceneChange* changes) {
    thread_local uint64_t lastDelivery = 0;
    thread_local std::shared_ptr<const PrintedBatch> lastBatch;
    const uint64_t delivery = scene.deliveryNumber();
    if (delivery != 0 && delivery == lastDelivery)
        return lastBatch;
    std::shared_ptr<const PrintedBatch> batch = printBatch(scene, count, changes);
    if (delivery != 0) {
        lastDelivery = delivery;
        lastBatch = batch;
    }
    return batch;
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
    {
        std::lock_guard lock(queueMutex_);
        if (subscriptions_.empty())
            return;
    }
    const std::shared_ptr<const PrintedBatch> batch = printedBatch(*scene, count, changes);
    std::shared_ptr<const std::string> line;
    {
        static const Path kEverything = Path() + PathElement("**");
        std::lock_guard lock(queueMutex_);
        const bool everything = subscriptions_.count(kEverything) != 0;
        std::vector<const PrintedBatch::Change*> told;
        for (const PrintedBatch::Change& change : batch->changes) {
            if (everything || std::any_of(subscriptions_.begin(), subscriptions_.end(),
                                          [&](const Path& subscription) {
                                              return change.path.matches(subscription);
                                          }))
                told.push_back(&change);
        }
        if (told.empty())
            return;
        if (told.size() == batch->changes.size()) {
            line = batch->whole;
        } else {
            std::string text = "[";
            for (const PrintedBatch::Change* change : told) {
                if (text.size() > 1)
                    text += ',';
                text += change->text;
            }
            text += "]\n";
            line = std::make_shared<const std::string>(std::move(text));
        }
    }
    queueAndSend(std::move(line));
}

void JsonSceneClient::queueAndSend(std::shared_ptr<const std::string> line) {
    const std::size_t bytes = line->size();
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
            queue_.push_back({{}, std::move(line)});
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
