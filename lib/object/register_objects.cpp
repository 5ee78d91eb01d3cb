#include "glimvane/object/register_objects.h"

#include "glimvane/object/object_array.h"
#include "glimvane/object/object_map.h"
#include "glimvane/object/scene.h"

namespace tessarine {

void registerObjects() {
    Scene::registerType();
    ObjectMap::registerType();
    ObjectArray::registerType();
}

} // namespace tessarine
