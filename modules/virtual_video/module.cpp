// The module "virtual_video": registers the virtual video driver with the type registry.
#include "virtual_video_driver.h"

#include "driver_module.h"
#include "glimvane/time/clock.h"

using namespace tessarine;

extern "C" {

__attribute__((visibility("default"))) int module_init(ModuleInfo* info) {
    const bool ready = TypeInfo::get(typeid(VideoDriver)) && Clock::get(ClockId::Monotonic);
    return modules::initDriverModule<modules::VirtualVideoDriver>(info, "virtual_video",
                                                                  "video and time", ready);
}

__attribute__((visibility("default"))) void module_destroy(ModuleInfo*) {}

} // extern "C"
