#include "glimvane/core/application.h"

#include "glimvane/core/audio_driver.h"
#include "glimvane/core/thread.h"
#include "glimvane/core/video_driver.h"
#include "glimvane/util/log.h"

#include <algorithm>
#include <atomic>

namespace tessarine {

namespace {

std::atomic<Application*> running{nullptr};

template <typename Driver>
void removeEntries(std::vector<Ref<Driver>>& list, const Driver* driver) {
    list.erase(std::remove_if(list.begin(), list.end(),
                              [driver](const Ref<Driver>& entry) { return entry.get() == driver; }),
               list.end());
}

} // namespace

Application::Application(const std::string& name) : name_(name) {}

Application::~Application() {
    for (const Ref<VideoDriver>& driver : videoDrivers)
        driver->shutdown();
    videoDrivers.clear();
    for (const Ref<AudioDriver>& driver : audioDrivers) {
        driver->threadStop();
        driver->shutdown();
    }
    audioDrivers.clear();
}

void Application::run(int argc, const char* const* argv) {
    Application* expected = nullptr;
    if (!running.compare_exchange_strong(expected, this)) {
        TLOG_FATAL("Another application is already running!");
        return;
    }
    // Cleared however run ends, so that a later run in the same process is not refused.
    struct Stop {
        ~Stop() { running.store(nullptr); }
    } stop;

    std::string commandLine;
    for (int i = 0; i < argc; ++i)
        commandLine += (i ? " '" : "'") + std::string(argv[i]) + "'";
    TLOG_OBJ(LogLevel::INFO, name_, "Commandline: {}", commandLine);
    Thread::setMainThread();
    for (int i = 1; i < argc; ++i)
        arguments_.emplace_back(argv[i]);
    if (parseArguments(argc, argv))
        main();
}

bool Application::parseArguments(int, const char* const*) { return true; }

void Application::resetOutputConfiguration() {}
void Application::clearShow(const std::string&) {}
void Application::revertShow(const std::string&) {}
void Application::saveShow(const std::string&) {}
void Application::playerConfigured() {}

Application* Application::instance() { return running.load(); }

void Application::registerVideoDriver(Ref<VideoDriver> driver) {
    videoDrivers.push_back(std::move(driver));
}

void Application::unregisterVideoDriver(const VideoDriver* driver) {
    removeEntries(videoDrivers, driver);
}

void Application::registerAudioDriver(Ref<AudioDriver> driver) {
    audioDrivers.push_back(std::move(driver));
}

void Application::unregisterAudioDriver(const AudioDriver* driver) {
    removeEntries(audioDrivers, driver);
}

} // namespace tessarine
