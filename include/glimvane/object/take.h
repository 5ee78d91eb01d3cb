#pragma once
// A player's default take settings ("/device/players/<n>/take"): mode, start point and the
// transition into the taken media. A take uses them for every value its caller leaves out.
#include "glimvane/core/object.h"
#include "glimvane/media/transitiontype.h"
#include "glimvane/playback/playbackenums.h"
#include "glimvane/util/export.h"

namespace tessarine {

class GLIM_EXPORT Take : public Object {
public:
    // Made by its player only; no factory.
    static void registerType();

    TakeMode getMode() const { return mode_; }
    TakeStartPoint getStartPoint() const { return startPoint_; }
    TransitionType getTransitionType() const { return transitionType_; }
    double getTransitionDuration() const { return transitionDuration_; }
    // Each stores the value and, while the take is in a scene, queues the change for the
    // scene's listeners.
    void setMode(TakeMode mode);
    void setStartPoint(TakeStartPoint startPoint);
    void setTransitionType(TransitionType type);
    void setTransitionDuration(double seconds);

    void onSceneEnter(Scene* scene) override;
    void onSceneExit(Scene* scene) override;

private:
    void changed();

    Scene* scene_ = nullptr;
    TakeMode mode_ = TakeMode::swap;
    TakeStartPoint startPoint_ = TakeStartPoint::inpoint;
    TransitionType transitionType_ = TransitionType::crossfade;
    // 0.0 at creation although the registered default is 1.0: stored files rely on both.
    double transitionDuration_ = 0.0;
};

} // namespace tessarine
