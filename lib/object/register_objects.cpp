/*
 * Fills the type registry with the classes of the object model, one registerType call for each, so
 * that objects can later be created and inspected by type.
 */
#include "glimvane/object/register_objects.h"

#include "glimvane/object/device.h"
#include "glimvane/object/discovery.h"
#include "glimvane/object/gpu.h"
#include "glimvane/object/gpu_mapping.h"
#include "glimvane/object/modeline.h"
#include "glimvane/object/object_array.h"
#include "glimvane/object/object_map.h"
#include "glimvane/object/output.h"
#include "glimvane/object/player.h"
#include "glimvane/object/scene.h"
#include "glimvane/object/show_configuration.h"
#include "glimvane/object/system_object.h"
#include "glimvane/object/take.h"
#include "glimvane/playback/feed.h"
#include "glimvane/storage/job.h"
#include "glimvane/storage/storage.h"

namespace tessarine {

void registerObjects() {
    Scene::registerType();
    ObjectMap::registerType();
    ObjectArray::registerType();
    Gpu::registerType();
    GpuMapping::registerType();
    Output::registerType();
    Modeline::registerType();
    Feed::registerType();
    // Player names its children's types by typeid and not by a registered TypeInfo, which is why
    // Take can be registered further down.
    Player::registerType();
    Device::registerType();
    ShowConfiguration::registerType();
    SystemObject::registerType();
    Storage::registerType();
    Job::registerType();
    Take::registerType();
    Discovery::registerType();
}

} // namespace tessarine
