#include "glimvane/object/device.h"

#include "glimvane/core/typeinfo.h"
#include "glimvane/object/object_array.h"
#include "glimvane/object/show_configuration.h"
#include "glimvane/object/system_object.h"
#include "glimvane/timecode/timecodes_object.h"

namespace tessarine {

Device::Device() {
    addChild("showConfiguration", new ShowConfiguration);
    addChild("system", new SystemObject);
    addChild("timecodes", new TimecodesObject);
    // The player class is not part of the library yet: its items take the registered type
    // "Player" once there is one; until then no player can be added.
    addChild("players", new ObjectArray(TypeInfo::get("Player")));
}

Device::~Device() = default;

void Device::registerType() {
    TypeInfo* type = TypeInfo::add("Device", typeid(Device), TypeInfo::get(typeid(Object)));
    if (!type)
        return;
    type->children.push_back({"showConfiguration", typeid(ShowConfiguration)});
    type->children.push_back({"system", typeid(SystemObject)});
    type->children.push_back({"timecodes", typeid(TimecodesObject)});
    // The array "players" joins this description with the player class.
}

} // namespace tessarine
