#pragma once
// One registration of a change callback with a scene, for listeners that may go away while
// the scene still delivers to them. The scene takes a removal into account only when its next
// delivery starts, so a listener destroyed inside a delivery would still be called for the
// rest of it; and a removal names a key, so a new listener that happened to reuse a destroyed
// one's address before that delivery would lose its own registration. Each registration here
// gets a key of its own, which lives as long as the scene holds the callback, and is disarmed
// before the listener goes. The registration keeps the scene alive: a listener that outlives
// the scene's other holders still has a scene to unregister from.
#include "common/vey_export.h"

#include "glimvane/core/refcounted.h"

#include <functional>
#include <memory>

namespace tessarine {

class Scene;
struct SceneChange;

class VEY_EXPORT SceneCallback {
public:
    using Handler = std::function<void(Scene*, int, const SceneChange*)>;

    SceneCallback() = default;
    SceneCallback(const SceneCallback&) = delete;
    SceneCallback& operator=(const SceneCallback&) = delete;
    // Disarms and unregisters.
    ~SceneCallback();

    // Unregisters from the scene followed so far, then registers handler with scene (null:
    // none). Records delivered after this call reach the new handler only.
    void attach(Scene* scene, Handler handler);
    void detach();
    Scene* scene() const { return scene_.get(); }

private:
    struct Token;
    Ref<Scene> scene_;
    std::shared_ptr<Token> token_;
};

} // namespace tessarine
