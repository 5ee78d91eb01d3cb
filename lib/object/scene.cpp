/*
 * Builds a scene around one root child called "device" and defines how it is taken down again. The
 * constructor adds the device through addChild, so the device's objects have entered the scene
 * before it returns. The casts at the end are how the other scene code tells arrays and maps from
 * plain objects.
 */
#include "glimvane/object/scene.h"

#include "glimvane/core/typeinfo.h"
#include "glimvane/object/device.h"
#include "glimvane/object/object_array.h"
#include "glimvane/object/object_map.h"
#include "object/scene_private.h"

namespace tessarine {

Scene::Scene() : Scene(new Device) {}

Scene::Scene(Object* device) : d(std::make_unique<Private>()) {
    // onChildAdded runs the scene-enter walk over the device's named children.
    addChild("device", device);
}

Scene::~Scene() {
    d->updateObjects.clear();
    d->updateOrder.clear();
    d->sleeping.clear();
    d->delayed.clear();
    d->delayedPins.clear();
    d->pendingRemovals.clear();
    d->pendingCallbacks.clear();
    d->callbacks.clear();
    // Released while the bookkeeping still exists, so that a child's destructor may still
    // call disableUpdates; nobody hears of objects leaving this way.
    d->destroying = true;
    // Done here and not left to the base class, because d is destroyed before the base destructor
    // runs. The flag makes onChildRemoved skip its exit walk.
    removeChildren();
}

void Scene::registerType() {
    TypeInfo* type = TypeInfo::add("Scene", typeid(Scene), TypeInfo::get(typeid(Object)));
    if (type)
        type->children.push_back({"device", typeid(Device)});
}

std::recursive_mutex* Scene::getMutex() const { return &d->mutex; }

// The kind tag alone justifies the static_cast, so only classes derived from ObjectArray may carry
// it. Null gives null.
ObjectArray* Scene::asObjectArray(Object* object) {
    return object && object->containerKind_ == Object::ContainerKind::array
               ? static_cast<ObjectArray*>(object)
               : nullptr;
}
const ObjectArray* Scene::asObjectArray(const Object* object) {
    return object && object->containerKind_ == Object::ContainerKind::array
               ? static_cast<const ObjectArray*>(object)
               : nullptr;
}
ObjectMap* Scene::asObjectMap(Object* object) {
    return object && object->containerKind_ == Object::ContainerKind::map
               ? static_cast<ObjectMap*>(object)
               : nullptr;
}
const ObjectMap* Scene::asObjectMap(const Object* object) {
    return object && object->containerKind_ == Object::ContainerKind::map
               ? static_cast<const ObjectMap*>(object)
               : nullptr;
}

} // namespace tessarine
