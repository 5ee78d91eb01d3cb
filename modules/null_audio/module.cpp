// The module "null_audio": registers the null audio driver with the type registry.
#include "null_audio_driver.h"

#include "driver_module.h"

using namespace tessarine;

extern "C" {

__attribute__((visibility("default"))) int module_init(ModuleInfo* info) {
    const bool ready = TypeInfo::get(typeid(AudioDriver)) != nullptr;
    return modules::initDriverModule<modules::NullAudioDriver>(info, "null_audio",
                                                               "audio driver", ready);
}

__attribute__((visibility("default"))) void module_destroy(ModuleInfo*) {}

} // extern "C"
