// The module "soundtouch": registers the SoundTouch resampler that audio renderers look up.
#include "soundtouch_resampler.h"

#include "driver_module.h"

using namespace tessarine;

extern "C" {

__attribute__((visibility("default"))) int module_init(ModuleInfo* info) {
    const bool ready = TypeInfo::get(typeid(AudioResampler)) != nullptr;
    return modules::initDriverModule<modules::SoundTouchResampler>(info, "soundtouch",
                                                                   "audio resampler", ready);
}

__attribute__((visibility("default"))) void module_destroy(ModuleInfo*) {}

} // extern "C"
