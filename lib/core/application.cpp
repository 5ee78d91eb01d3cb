/*
 * Runs one application per process, from claiming the process to tearing down its drivers and
 * types. run claims a process-wide pointer, registers every type, fixes the directories, installs
 * the stop handlers, reads the arguments and then hands over to main. A stop signal only clears
 * keepRunning, which shouldKeepRunning reports, so stopping depends on code that polls it. Drivers
 * registered meanwhile are held by reference until the destructor shuts them down, unloads the
 * modules and drops the types, in that order.
 */
#include "glimvane/core/application.h"

#include "glimvane/audio/audio_renderer.h"
#include "glimvane/audio/audio_resampler.h"

#include "glimvane/core/audio_driver.h"
#include "glimvane/core/config.h"
#include "glimvane/core/engine_registration.h"
#include "glimvane/core/formats.h"
#include "glimvane/core/module_manager.h"
#include "glimvane/core/thread.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/core/video_driver.h"
#include "glimvane/filesystem/filesystem.h"
#include "glimvane/filesystem/local_filesystem.h"
#include "glimvane/media/media_library_events.h"
#include "glimvane/network/network.h"
#include "glimvane/object/register_objects.h"
#include "glimvane/pipeline/pipeline.h"
#include "glimvane/time/clock.h"
#include "glimvane/timecode/register_timecode.h"
#include "glimvane/util/libglim.h"
#include "glimvane/util/log.h"
#include "glimvane/util/malloc_pool_allocator.h"

#include <boost/filesystem/operations.hpp>

#include <algorithm>
#include <csignal>

namespace tessarine {

std::atomic<bool> Application::keepRunning{true};
bool Application::typesRegistered = false;

namespace {

// Non-null only while run executes, so instance() gives null before and after it.
std::atomic<Application*> g_running{nullptr};

// An atomic store is all the handler does, since very little else may be called from inside a
// signal handler.
extern "C" void onStopSignal(int) { Application::keepRunning.store(false); }

// Resolves links and relative parts against the working directory: "../media" seen from /srv/app
// becomes /srv/media. The path has to exist, otherwise canonical throws and the exception passes
// through the caller.
std::string canonicalPath(const std::string& path) {
    return boost::filesystem::canonical(path, boost::filesystem::current_path()).string();
}

// Clears the running-application pointer on every way out of run, exceptions included, so
// that a failed run does not lock the process out of another one.
class RunningGuard {
public:
    ~RunningGuard() { g_running.store(nullptr); }
};

// Erases each entry that points to the driver, so one registered twice is gone after a single
// call. An unknown driver changes nothing.
template <typename Driver>
void removeAll(std::vector<Ref<Driver>>& drivers, const Driver* driver) {
    std::erase_if(drivers, [driver](const Ref<Driver>& entry) { return entry.get() == driver; });
}

} // namespace

// Object goes first because other types look it up as their parent while registering, as Config
// and AudioDriver do.
void registerCore() {
    Object::registerType();
    Config::registerType();
    ModuleManager::registerType();
    Filesystem::registerType();
    LocalFilesystem::registerType();
    Formats::registerType();
    MallocPoolAllocator::registerType();
    AudioResampler::registerType();
    AudioDriver::registerType();
}

Application::Application(const std::string& name) : name_(name) {}

// Each audio driver's thread is stopped before its shutdown, so no round reads or writes a device
// that is already closed. The lists are emptied before the modules are unloaded, because a driver
// whose code came from a module must be released while that code is still mapped.
Application::~Application() {
    for (const Ref<VideoDriver>& driver : videoDrivers)
        driver->shutdown();
    videoDrivers.clear();
    for (const Ref<AudioDriver>& driver : audioDrivers) {
        driver->threadStop();
        driver->shutdown();
    }
    audioDrivers.clear();
    ModuleManager::get()->unloadAll();
    unregisterTypes();
}

void Application::run(int argc, const char* const* argv) {
    Application* expected = nullptr;
    // Swaps the pointer in only if it was null, so of two simultaneous calls exactly one goes on.
    if (!g_running.compare_exchange_strong(expected, this)) {
        TLOG_FATAL("Another application is already running!");
        return;
    }
    // Created after the claim has succeeded: a refused call returns above and must not clear the
    // pointer of the application that holds it.
    RunningGuard guard;

    std::string commandLine;
    for (int i = 0; i < argc; ++i) {
        if (i > 0)
            commandLine += ' ';
        commandLine += '\'';
        commandLine += argv[i];
        commandLine += '\'';
    }
    TLOG_OBJ(LogLevel::INFO, name_, "Commandline: {}", commandLine);

    Thread::setMainThread();
    // Type registration comes before argument parsing and main, so both can rely on registered
    // types.
    registerTypes();
    // A path that is already set wins over argv[0]. It has to be in place before getGlimvaneDir
    // below, which derives the installation directory from it.
    if (argc > 0 && executablePath_.empty())
        executablePath_ = argv[0];
    for (int i = 1; i < argc; ++i)
        arguments_.emplace_back(argv[i]);
    init_libglim();

    // These defaults overwrite what setMediaDir or setConfigDir stored before run. They precede
    // parseArguments so that --media-dir can replace the first of them.
    mediaDir_ = getGlimvaneDir() + "/media";
    configDir_ = "/persistent/vantorix/conf";
    showFileDir_ = "/persistent/vantorix/shows";
    thumbnailCacheDir_ = "/moravelle/cache/thumbnails";
    metadataCacheDir_ = "/moravelle/cache/metadata";

    std::signal(SIGTERM, onStopSignal);
    std::signal(SIGINT, onStopSignal);

    // A parse failure skips main and lets run return normally; the log entry is its only trace.
    if (parseArguments(argc, argv))
        main();
}

bool Application::parseArguments(int argc, const char* const* argv) {
    return parseDefaultArguments(argc, argv);
}

// Walks the options in pairs. With "--media-dir /m --other x", index 1 matches and takes index 2
// as its value, and the loop goes on at 3, where the unknown option is passed over together with
// its value. Words that do not start with "--" are skipped singly. False means a missing or empty
// media directory.
bool Application::parseDefaultArguments(int argc, const char* const* argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.size() < 2 || argument.compare(0, 2, "--") != 0)
            continue;
        if (argument == "--media-dir") {
            if (i + 1 >= argc) {
                TLOG_OBJ(LogLevel::ERROR, name_, "No value given to '{}'", argument);
                return false;
            }
            if (argv[i + 1][0] == '\0') {
                TLOG_OBJ(LogLevel::ERROR, name_, "Empty value given to '{}'", argument);
                return false;
            }
            mediaDir_ = canonicalPath(argv[i + 1]);
        }
        // Every long option carries one value.
        ++i;
    }
    return true;
}

void Application::resetOutputConfiguration() {}
void Application::clearShow(const std::string&) {}
void Application::revertShow(const std::string&) {}
void Application::saveShow(const std::string&) {}
void Application::playerConfigured() {}

Application* Application::instance() { return g_running.load(); }

bool Application::shouldKeepRunning() { return keepRunning.load(); }

// Registers the types once until unregisterTypes runs. registerAudio is not called, as
// registerCore already adds the resampler and the renderer is added singly below.
void Application::registerTypes() {
    if (typesRegistered)
        return;
    registerCore();
    registerObjects();
    registerVideo();
    registerTime();
    registerEngine();
    // The renderer the pipeline makes for its sound.
    AudioRenderer::registerType();
    registerPipeline();
    registerNetwork();
    // The scene's timecode objects: without them a replica's "/device/timecodes" has no type
    // and its methods cannot be invoked.
    registerTimecode();
    registerMetadataEvents();
    registerMedialibraryEvents();
    registerCueLibraryEvents();
    // Set last, so an exception in one of the calls above leaves the types marked as unregistered.
    typesRegistered = true;
}

void Application::unregisterTypes() {
    if (!typesRegistered)
        return;
    TypeInfo::removeAll();
    // The registry's entries hold plain pointers to TypeInfo, so it is replaced together with the
    // types. With the flag cleared, registerTypes can fill both again.
    Formats::reset();
    typesRegistered = false;
}

// The parent of the executable's directory: /opt/app for /opt/app/bin/server.
std::string Application::getGlimvaneDir() const {
    return boost::filesystem::canonical(getExecutableDir()).parent_path().string();
}

std::string Application::getExecutablePath() const { return executablePath_; }

std::string Application::getExecutableDir() const {
    return boost::filesystem::path(canonicalPath(executablePath_)).parent_path().string();
}

std::string Application::getCurrentWorkingDir() const {
    return boost::filesystem::canonical(boost::filesystem::current_path()).string();
}

std::string Application::getMediaDir() const { return mediaDir_; }
std::string Application::getConfigDir() const { return configDir_; }
std::string Application::getShowFileDir() const { return showFileDir_; }
std::string Application::getThumbnailCacheDir() const { return thumbnailCacheDir_; }
std::string Application::getMetadataCacheDir() const { return metadataCacheDir_; }

void Application::setMediaDir(const std::string& dir) { mediaDir_ = canonicalPath(dir); }
void Application::setConfigDir(const std::string& dir) { configDir_ = canonicalPath(dir); }

std::vector<std::string> Application::getArguments() const { return arguments_; }
std::string Application::getServiceName() const { return serviceName; }

void Application::registerVideoDriver(const Ref<VideoDriver>& driver) {
    videoDrivers.push_back(driver);
}

void Application::unregisterVideoDriver(const VideoDriver* driver) {
    removeAll(videoDrivers, driver);
}

void Application::registerAudioDriver(const Ref<AudioDriver>& driver) {
    audioDrivers.push_back(driver);
}

void Application::unregisterAudioDriver(const AudioDriver* driver) {
    removeAll(audioDrivers, driver);
}

} // namespace tessarine
