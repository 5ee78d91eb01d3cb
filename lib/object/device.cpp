/*
 * Gives a Device its fixed children: three single objects and an array of Players. The constructor
 * creates them, and registerType() describes the same four names to the type system, with the
 * players listed under arrays. A child added in one place has to be added in the other too.
 */
#include "glimvane/object/device.h"

#include "glimvane/core/typeinfo.h"
#include "glimvane/object/object_array.h"
#include "glimvane/object/player.h"
#include "glimvane/object/show_configuration.h"
#include "glimvane/object/system_object.h"
#include "glimvane/timecode/timecodes_object.h"

namespace tessarine {

Device::Device() {
    addChild("showConfiguration", new ShowConfiguration);
    addChild("system", new SystemObject);
    addChild("timecodes", new TimecodesObject);
    addChild("players", new TypedObjectArray<Player>);
}

Device::~Device() = default;

void Device::registerType() {
    TypeInfo* type = TypeInfo::add("Device", typeid(Device), TypeInfo::get(typeid(Object)));
    if (!type)
        return;
    type->children.push_back({"showConfiguration", typeid(ShowConfiguration)});
    type->children.push_back({"system", typeid(SystemObject)});
    type->children.push_back({"timecodes", typeid(TimecodesObject)});
    type->arrays.push_back({"players", typeid(Player)});
}

} // namespace tessarine
