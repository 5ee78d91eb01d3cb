#pragma once
// The process frame of an SDK-based server program. A program derives its own class, supplies
// main() and calls run(argc, argv) once from its entry routine; the rest of the SDK reaches the
// running frame through instance() (its driver lists, its directories, its hooks).
#include "glimvane/core/object.h"
#include "glimvane/util/export.h"

#include <atomic>
#include <string>
#include <vector>

namespace tessarine {

class AudioDriver;
class VideoDriver;

class GLIM_EXPORT Application : public Object {
public:
    explicit Application(const std::string& name);
    // Shuts the drivers down, unloads every module and unregisters every type.
    ~Application() override;

    // Starts the frame and runs main(). Refused (FATAL) while another application runs.
    // Exceptions of the directory resolution, parseArguments and main reach the caller.
    void run(int argc, const char* const* argv);

    // True: go on to main(). The default handles the frame's own options.
    virtual bool parseArguments(int argc, const char* const* argv);
    // "--media-dir <dir>"; every other long option is taken to carry one value and skipped.
    bool parseDefaultArguments(int argc, const char* const* argv);

    // Hooks of the scene's objects; the defaults do nothing.
    virtual void resetOutputConfiguration();
    virtual void clearShow(const std::string& name);
    virtual void revertShow(const std::string& name);
    virtual void saveShow(const std::string& name);
    virtual void playerConfigured();

    // The program's body; expected to loop while shouldKeepRunning().
    virtual void main() = 0;

    // The running application, or null.
    static Application* instance();
    static bool shouldKeepRunning();
    // Once per process (until unregisterTypes).
    static void registerTypes();
    static void unregisterTypes();

    // Canonical paths: they throw Boost.Filesystem's error when the path does not exist.
    std::string getGlimvaneDir() const;
    std::string getExecutablePath() const;
    std::string getExecutableDir() const;
    std::string getCurrentWorkingDir() const;

    std::string getMediaDir() const;
    std::string getConfigDir() const;
    std::string getShowFileDir() const;
    std::string getThumbnailCacheDir() const;
    std::string getMetadataCacheDir() const;
    // Store the canonical form, resolved against the working directory.
    void setMediaDir(const std::string& dir);
    void setConfigDir(const std::string& dir);

    std::vector<std::string> getArguments() const;
    std::string getServiceName() const;

    // Duplicates allowed; unregistering removes every entry of that driver.
    void registerVideoDriver(const Ref<VideoDriver>& driver);
    void unregisterVideoDriver(const VideoDriver* driver);
    void registerAudioDriver(const Ref<AudioDriver>& driver);
    void unregisterAudioDriver(const AudioDriver* driver);

    // Cleared by SIGTERM and SIGINT once run() has installed the handler; never set again.
    static std::atomic<bool> keepRunning;
    static bool typesRegistered;

    // In registration order; the decode pipeline takes the first video driver. Changed from
    // the main thread.
    std::vector<Ref<VideoDriver>> videoDrivers;
    std::vector<Ref<AudioDriver>> audioDrivers;

protected:
    // The service the system object restarts; set by a derived application.
    std::string serviceName;

private:
    std::string name_;
    std::string mediaDir_;
    std::string configDir_;
    std::string showFileDir_;
    std::string thumbnailCacheDir_;
    std::string metadataCacheDir_;
    std::string executablePath_;
    std::vector<std::string> arguments_;
};

// Registers the runtime's own types: Object, Config, the module manager, the file systems,
// the format registry, the pool allocator and the audio driver base.
GLIM_EXPORT void registerCore();

} // namespace tessarine
