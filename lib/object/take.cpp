/*
 * Stores the settings of a take and tells the scene when one is written. Each setter stores its
 * value first and then calls changed(), which has the scene check this object, so the scene sees
 * the new value. The scene pointer is set on entry and cleared on exit; outside a scene a setter
 * only stores. registerType() binds the properties to the same setters, so a write through an
 * accessor takes the same path.
 */
#include "glimvane/object/take.h"

#include "glimvane/core/accessor.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/object/scene.h"

namespace tessarine {

void Take::setMode(TakeMode mode) {
    mode_ = mode;
    changed();
}

void Take::setStartPoint(TakeStartPoint startPoint) {
    startPoint_ = startPoint;
    changed();
}

void Take::setTransitionType(TransitionType type) {
    transitionType_ = type;
    changed();
}

// The value is stored as given, with no range check at this point.
void Take::setTransitionDuration(double seconds) {
    transitionDuration_ = seconds;
    changed();
}

void Take::changed() {
    if (scene_)
        scene_->checkAndNotifyChangedProperties(this);
}

void Take::onSceneEnter(Scene* scene) { scene_ = scene; }
void Take::onSceneExit(Scene*) { scene_ = nullptr; }

void Take::registerType() {
    TypeInfo* type = TypeInfo::add("Take", typeid(Take), TypeInfo::get(typeid(Object)));
    // Without a TypeInfo there is nothing to attach the properties to.
    if (!type)
        return;
    type->addEnum("mode", "swap", enumTable<TakeMode>().data(),
                  new EnumGetSetAccessor<Take, TakeMode, &Take::getMode, &Take::setMode>,
                  "Take mode toggle");
    type->addEnum("startPoint", "inpoint", enumTable<TakeStartPoint>().data(),
                  new EnumGetSetAccessor<Take, TakeStartPoint, &Take::getStartPoint,
                                         &Take::setStartPoint>,
                  "Take playhead position");
    type->addEnum("transitionType", "crossfade", enumTable<TransitionType>().data(),
                  new EnumGetSetAccessor<Take, TransitionType, &Take::getTransitionType,
                                         &Take::setTransitionType>,
                  "Take transition type");
    type->addDouble("transitionDuration", 1.0, 0.0, 1000000.0,
                    new GetSetAccessor<Take, double, &Take::getTransitionDuration,
                                       &Take::setTransitionDuration>,
                    "Duration of the transition");
}

} // namespace tessarine
