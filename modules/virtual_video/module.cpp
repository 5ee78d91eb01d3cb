// The module "virtual_video": registers the virtual video driver with the type registry.
#include "virtual_video_driver.h"

#include "glimvane/core/module.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/time/clock.h"
#include "glimvane/util/log.h"

using namespace tessarine;

extern "C" {

__attribute__((visibility("default"))) int module_init(ModuleInfo* info) {
    // The engine registers the base type and the clocks before it loads drivers.
    if (!TypeInfo::get(typeid(VideoDriver)) || !Clock::get(ClockId::Monotonic)) {
        TLOG_ERROR("virtual_video: the video and time types are not registered");
        return 1;
    }
    modules::VirtualVideoDriver::registerType();
    if (TypeInfo* type = TypeInfo::get(typeid(modules::VirtualVideoDriver)))
        type->setModule(info->module);
    info->modversion = "3.6.0";
    return 0;
}

__attribute__((visibility("default"))) void module_destroy(ModuleInfo*) {}

} // extern "C"
