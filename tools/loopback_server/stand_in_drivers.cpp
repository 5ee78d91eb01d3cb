#include "stand_in_drivers.h"

#include "glimvane/core/application.h"
#include "glimvane/core/audio_driver.h"
#include "glimvane/core/module_manager.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/core/video_driver.h"
#include "glimvane/util/log.h"

namespace tessarine {

namespace {

template <typename T>
Ref<T> instantiate(const std::string& type) {
    Ref<Object> object = TypeInfo::instantiate(type);
    // A failed cast gives a null Ref, which the caller tests; the local reference then drops the
    // object of the wrong type.
    return Ref<T>(dynamic_cast<T*>(object.get()));
}

} // namespace

bool loadStandInDrivers(Application& application, const std::string& moduleDir) {
    ModuleManager::get()->setSearchPaths({moduleDir});
    for (const char* module : {"stand_in_media", "virtual_video", "null_audio", "soundtouch"}) {
        if (!ModuleManager::get()->tryLoad(module)) {
            TLOG_ERROR("Cannot load the module {} from {}", module, moduleDir);
            return false;
        }
    }
    Ref<VideoDriver> video = instantiate<VideoDriver>("VirtualVideoDriver");
    Ref<AudioDriver> audio = instantiate<AudioDriver>("NullAudioDriver");
    if (!video || !audio) {
        TLOG_ERROR("The stand-in drivers cannot be made");
        return false;
    }
    // Both drivers are registered only after this succeeds, so a failure here leaves the
    // application without either of them.
    if (!audio->open() || !audio->start()) {
        TLOG_ERROR("The null audio driver does not start");
        return false;
    }
    audio->threadStart();
    application.registerVideoDriver(video);
    // The application stops its thread and shuts it down when it ends.
    application.registerAudioDriver(audio);
    return true;
}

SynchronizableClock* videoClock(Application& application) {
    return application.videoDrivers.empty() ? nullptr : application.videoDrivers.front()->getClock();
}

} // namespace tessarine

namespace tessarine {

AudioDriver* audioDriver(Application& application) {
    return application.audioDrivers.empty() ? nullptr : application.audioDrivers.front().get();
}

} // namespace tessarine
