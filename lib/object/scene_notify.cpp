// Change callbacks, their delivery, the delayed queue, the update tick and the scene enter and
// exit walks.
#include "glimvane/core/propertyinfo.h"
#include "glimvane/object/scene.h"
#include "glimvane/util/log.h"
#include "object/scene_private.h"

#include <algorithm>
#include <atomic>
#include <iterator>

namespace tessarine {

namespace {

// More nested deliveries than this mean listeners keep changing the scene in a circle.
constexpr int kMaxNotifyDepth = 101;

} // namespace

const char* toStr(SceneChangeType type) {
    switch (type) {
    case SceneChangeType::add:
        return "add";
    case SceneChangeType::remove:
        return "remove";
    case SceneChangeType::modified:
        return "modified";
    }
    return "<invalid>";
}

void Scene::addChangeCallback(ChangeCallback callback, void* key) {
    std::lock_guard lock(d->mutex);
    auto entry = std::make_shared<Private::Callback>();
    entry->function = std::move(callback);
    entry->key = key;
    d->pendingCallbacks.push_back(std::move(entry));
}

void Scene::removeChangeCallback(void* key) {
    std::lock_guard lock(d->mutex);
    d->pendingRemovals.push_back(key);
}

void Scene::removeChangeCallback(const ChangeCallback&, void* key) { removeChangeCallback(key); }

void Scene::notifyChange(int count, const SceneChange* changes) {
    if (d->notifyDepth >= kMaxNotifyDepth) {
        TLOG_FATAL("Infinite notify recursion detected");
        return;
    }
    struct DepthGuard {
        int& depth;
        explicit DepthGuard(int& value) : depth(value) { ++depth; }
        ~DepthGuard() { --depth; }
    } guard(d->notifyDepth);

    // Additions before removals: a removal cancels every registration of its key made
    // before this delivery, also one requested after the removal.
    for (auto& entry : d->pendingCallbacks)
        d->callbacks.push_back(std::move(entry));
    d->pendingCallbacks.clear();
    for (void* key : d->pendingRemovals) {
        std::erase_if(d->callbacks, [key](const std::shared_ptr<Private::Callback>& entry) {
            if (entry->key != key)
                return false;
            entry->active = false;
            return true;
        });
    }
    d->pendingRemovals.clear();
    // A scene nobody listens to (a replica being filled, say) is told its changes for nothing.
    if (d->callbacks.empty())
        return;

    static std::atomic<uint64_t> deliveries{0};
    struct DeliveryGuard {
        uint64_t& current;
        const uint64_t outer;
        DeliveryGuard(uint64_t& value, uint64_t number) : current(value), outer(value) {
            current = number;
        }
        ~DeliveryGuard() { current = outer; }
    } delivery(d->delivery, ++deliveries);

    // A listener may remove (and so free) an object that this batch names before the other
    // listeners have seen it.
    std::vector<Ref<Object>> pins;
    pins.reserve(static_cast<size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i) {
        if (Ref<Object> pin = pinIfCounted(changes[i].object))
            pins.push_back(std::move(pin));
    }

    // A nested delivery may change the active list; this one walks its own copy.
    const auto callbacks = d->callbacks;
    for (const auto& entry : callbacks) {
        if (entry->active)
            entry->function(this, count, changes, entry->key);
    }
}

uint64_t Scene::deliveryNumber() const { return d->delivery; }

void Scene::notifyChangeDelayed(int count, const SceneChange* changes) {
    for (int i = 0; i < count; ++i) {
        d->delayed.push_back(changes[i]);
        if (Ref<Object> pin = pinIfCounted(changes[i].object))
            d->delayedPins.push_back(std::move(pin));
    }
}

void Scene::notifyPropertyChange(Object* object, PropertyInfo* property, const Variant& value) {
    // The listeners hold this value from now on, whether the object took it or not (a feed
    // playing a playlist keeps its entry's end action): the object's next check compares
    // with it, so that a value the object holds instead is told then. Compared with the value
    // recorded before, a value that came back to it before the check would never be told.
    if (object && property)
        object->lastValues_[property] = value;
    SceneChange change{SceneChangeType::modified, object, property, value};
    notifyChange(1, &change);
}

void Scene::notifyObjectAdded(Object* object) {
    SceneChange change{SceneChangeType::add, object, nullptr, {}};
    notifyChange(1, &change);
}

void Scene::notifyObjectRemoved(Object* object) {
    SceneChange change{SceneChangeType::remove, object, nullptr, {}};
    notifyChange(1, &change);
}

void Scene::notifyObjectAddedRecurse(Object* object, std::vector<SceneChange>& out) {
    out.push_back({SceneChangeType::add, object, nullptr, {}});
    for (Object* child : object->getChildren())
        notifyObjectAddedRecurse(child, out);
}

void Scene::notifyObjectRemovedRecurse(Object* object, std::vector<SceneChange>& out) {
    for (Object* child : object->getChildren())
        notifyObjectRemovedRecurse(child, out);
    out.push_back({SceneChangeType::remove, object, nullptr, {}});
}

void Scene::checkAndNotifyChangedProperties(Object* object) {
    std::vector<SceneChange> changes;
    for (PropertyInfo* property : object->getProperties()) {
        Variant value;
        if (object->propertyChanged(property, value))
            changes.push_back({SceneChangeType::modified, object, property, std::move(value)});
    }
    notifyChangeDelayed(static_cast<int>(changes.size()), changes.data());
}

void Scene::update() {
    std::lock_guard lock(d->mutex);
    // Records queued since the last tick were made outside it (a driver's report, say), and
    // a client may have changed the property since: told with the value they recorded, they
    // would undo that change in every replica. They go out with the value held now.
    std::vector<SceneChange> changes;
    std::vector<Ref<Object>> pins;
    changes.swap(d->delayed);
    pins.swap(d->delayedPins);
    for (SceneChange& change : changes) {
        Variant now;
        if (change.type == SceneChangeType::modified && change.object && change.property &&
            change.object->getProperty(change.property, now)) {
            // Told as read now, and so compared with at the next check.
            change.object->lastValues_[change.property] = now;
            change.value = std::move(now);
        }
    }

    // Sleeping objects that were woken since are walked again, in their places. An address
    // that names no sleeping object (one that has gone since) is passed by.
    if (!d->sleeping.empty())
        for (const void* woken : d->updateWakeups.take()) {
            const auto found = d->sleeping.find(static_cast<Object*>(const_cast<void*>(woken)));
            if (found == d->sleeping.end())
                continue;
            for (const uint64_t order : found->second) {
                const auto place = std::lower_bound(d->updateOrder.begin(), d->updateOrder.end(), order);
                const std::ptrdiff_t index = place - d->updateOrder.begin();
                d->updateOrder.insert(place, order);
                d->updateObjects.insert(d->updateObjects.begin() + index, found->first);
                // Inside an outer walk (an update() called from an onSceneUpdate), one that
                // comes back before its cursor moves it on.
                if (index <= d->updateCursor)
                    ++d->updateCursor;
            }
            d->sleeping.erase(found);
        }

    // An update() called from an onSceneUpdate runs its own walk and then resumes this one.
    const std::ptrdiff_t outerCursor = d->updateCursor;
    for (d->updateCursor = 0;
         d->updateCursor < static_cast<std::ptrdiff_t>(d->updateObjects.size());
         ++d->updateCursor)
        d->updateObjects[static_cast<size_t>(d->updateCursor)]->onSceneUpdate(this);
    d->updateCursor = outerCursor;

    // The walk's own records follow, read under this lock. Taken out first: records queued
    // while this batch is delivered wait for the next tick.
    changes.insert(changes.end(), std::make_move_iterator(d->delayed.begin()),
                   std::make_move_iterator(d->delayed.end()));
    pins.insert(pins.end(), std::make_move_iterator(d->delayedPins.begin()),
                std::make_move_iterator(d->delayedPins.end()));
    d->delayed.clear();
    d->delayedPins.clear();
    if (!changes.empty())
        notifyChange(static_cast<int>(changes.size()), changes.data());
}

void Scene::enableUpdates(Object* object) {
    d->updateObjects.push_back(object);
    d->updateOrder.push_back(d->nextUpdateOrder++);
}

void Scene::disableUpdates(Object* object) {
    d->sleeping.erase(object);
    auto& list = d->updateObjects;
    for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(list.size()) - 1; i >= 0; --i) {
        if (list[static_cast<size_t>(i)] != object)
            continue;
        list.erase(list.begin() + i);
        d->updateOrder.erase(d->updateOrder.begin() + i);
        if (i <= d->updateCursor)
            --d->updateCursor;
    }
}

void Scene::sleepUpdates(Object* object) {
    std::vector<uint64_t> places;
    for (size_t i = 0; i < d->updateObjects.size(); ++i)
        if (d->updateObjects[i] == object)
            places.push_back(d->updateOrder[i]);
    if (places.empty())
        return;
    disableUpdates(object);
    d->sleeping[object] = std::move(places);
}

WakeQueue Scene::updateWakeQueue() const { return d->updateWakeups; }

void Scene::beginNotify() { ++d->notifyDepth; }
void Scene::endNotify() { --d->notifyDepth; }

void Scene::notifySceneEnter(Object* object) {
    if (!object)
        return;
    object->onSceneEnter(this);
    for (Object* child : object->getChildren())
        notifySceneEnter(child);
}

void Scene::notifySceneExit(Object* object) {
    if (!object)
        return;
    for (Object* child : object->getChildren())
        notifySceneExit(child);
    object->onSceneExit(this);
}

void Scene::onChildAdded(Object* child) {
    if (child)
        notifySceneEnter(child);
}

void Scene::onChildRemoved(Object* child) {
    if (child && !d->destroying)
        notifySceneExit(child);
}

} // namespace tessarine
