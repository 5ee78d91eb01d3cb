/*
 * Loads three modules by name from one folder, then builds, opens, starts and registers a null
 * audio driver. The two lookups hand out plain pointers to the application's first video and audio
 * driver.
 */
#include "playback_modules.h"

#include "glimvane/core/application.h"
#include "glimvane/core/audio_driver.h"
#include "glimvane/core/module_manager.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/core/video_driver.h"
#include "glimvane/util/log.h"

namespace tessarine {

bool loadPlaybackModules(Application& application, const std::string& moduleFolder) {
    ModuleManager::get()->setSearchPaths({moduleFolder});
    for (const char* module : {"stand_in_media", "null_audio", "soundtouch"}) {
        if (!ModuleManager::get()->tryLoad(module)) {
            TLOG_ERROR("Cannot load the module {} from {}", module, moduleFolder);
            return false;
        }
    }
    // Made by type name, so the driver's own header is not needed here. An object of another type
    // becomes null in the cast, and the check below refuses it like a driver that does not open.
    Ref<Object> made = TypeInfo::instantiate("NullAudioDriver");
    Ref<AudioDriver> audio(dynamic_cast<AudioDriver*>(made.get()));
    if (!audio || !audio->open() || !audio->start()) {
        TLOG_ERROR("The null audio driver cannot be started");
        return false;
    }
    audio->threadStart();
    // The application stops its thread and shuts it down when it ends.
    application.registerAudioDriver(audio);
    return true;
}

SynchronizableClock* videoClock(Application& application) {
    return application.videoDrivers.empty() ? nullptr : application.videoDrivers.front()->getClock();
}

AudioDriver* audioDriver(Application& application) {
    return application.audioDrivers.empty() ? nullptr : application.audioDrivers.front().get();
}

} // namespace tessarine
