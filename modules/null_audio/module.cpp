// The module "null_audio": registers the null audio driver with the type registry.
#include "null_audio_driver.h"

#include "glimvane/core/module.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/util/log.h"

using namespace tessarine;

extern "C" {

__attribute__((visibility("default"))) int module_init(ModuleInfo* info) {
    // The engine registers the base type before it loads drivers.
    if (!TypeInfo::get(typeid(AudioDriver))) {
        TLOG_ERROR("null_audio: the audio driver type is not registered");
        return 1;
    }
    modules::NullAudioDriver::registerType();
    if (TypeInfo* type = TypeInfo::get(typeid(modules::NullAudioDriver)))
        type->setModule(info->module);
    info->modversion = "3.6.0";
    return 0;
}

__attribute__((visibility("default"))) void module_destroy(ModuleInfo*) {}

} // extern "C"
