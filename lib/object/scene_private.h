#pragma once
// The scene's bookkeeping behind its public header: change callbacks, the delayed queue and
// the update list.
#include "glimvane/object/scene.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace tessarine {

struct Scene::Private {
    struct Callback {
        ChangeCallback function;
        void* key;
        // Cleared when a removal takes the entry off the active list, so that a delivery
        // already walking its copy of the list passes it by.
        bool active = true;
    };

    std::vector<std::shared_ptr<Callback>> callbacks;
    std::vector<std::shared_ptr<Callback>> pendingCallbacks;
    std::vector<void*> pendingRemovals;
    std::recursive_mutex mutex;

    // Records for the next update(); pins holds a reference on each counted object they name.
    std::vector<SceneChange> delayed;
    std::vector<Ref<Object>> delayedPins;

    std::vector<Object*> updateObjects;
    // Beside each listing, its place in the order of enableUpdates calls (rising), so that a
    // woken object comes back where it was.
    std::vector<uint64_t> updateOrder;
    uint64_t nextUpdateOrder = 0;
    // Position of the object whose onSceneUpdate runs; removals before it move it back so
    // that the walk neither skips nor repeats an entry.
    std::ptrdiff_t updateCursor = -1;
    // Objects taken off the update list until they are woken, with the places of the
    // listings they had; the addresses woken from any thread.
    std::unordered_map<Object*, std::vector<uint64_t>> sleeping;
    WakeQueue updateWakeups;

    int notifyDepth = 0;
    // The number of the delivery under way; 0 outside one.
    uint64_t delivery = 0;
    // Set while the scene is destroyed: children leave without scene-exit walks.
    bool destroying = false;
};

// A reference on object when something already counts it. An object nobody counts (made on
// the stack, or not yet handed to a Ref) must not be freed by dropping a pin.
inline Ref<Object> pinIfCounted(Object* object) {
    return object && object->refCount() > 0 ? Ref<Object>(object) : Ref<Object>();
}

} // namespace tessarine
