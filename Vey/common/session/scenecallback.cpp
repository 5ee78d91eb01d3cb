#include "common/session/scenecallback.h"

#include "glimvane/object/scene.h"

namespace tessarine {

struct SceneCallback::Token {
    Handler handler;
    bool armed = true;
};

SceneCallback::~SceneCallback() { detach(); }

void SceneCallback::attach(Scene* scene, Handler handler) {
    detach();
    if (!scene)
        return;
    scene_ = scene;
    token_ = std::make_shared<Token>();
    token_->handler = std::move(handler);
    // The scene's copy of the function keeps the token, and so the key, alive until the scene
    // drops the registration.
    std::shared_ptr<Token> token = token_;
    scene->addChangeCallback(
        [token](Scene* from, int count, const SceneChange* changes, void*) {
            if (token->armed)
                token->handler(from, count, changes);
        },
        token.get());
}

void SceneCallback::detach() {
    if (!token_)
        return;
    // The handler may be running (the listener is destroyed from inside it): it stays, unarmed.
    token_->armed = false;
    if (scene_)
        scene_->removeChangeCallback(token_.get());
    token_.reset();
    scene_.reset();
}

} // namespace tessarine
