#include "glimvane/object/register_objects.h"

#include "glimvane/object/gpu_mapping.h"
#include "glimvane/object/modeline.h"
#include "glimvane/object/object_array.h"
#include "glimvane/object/object_map.h"
#include "glimvane/object/scene.h"
#include "glimvane/object/take.h"

namespace tessarine {

void registerObjects() {
    Scene::registerType();
    ObjectMap::registerType();
    ObjectArray::registerType();
    // The device tree's other types join this order as they are built: Gpu before
    // GpuMapping, Output before Modeline, then Feed, Player, Device, ShowConfiguration,
    // SystemObject, Storage and Job before Take, and Discovery last.
    GpuMapping::registerType();
    Modeline::registerType();
    Take::registerType();
}

} // namespace tessarine
