#pragma once
// The process frame of an SDK-based server program. A program derives its own class, supplies
// main() and calls run() once; while it runs, the rest of the SDK reaches it through
// instance(): the scene's outputs offer their requests to its video drivers, and the scene's
// system object and show configuration call its hooks and read its service name.
#include "glimvane/core/object.h"
#include "glimvane/util/export.h"

#include <string>
#include <vector>

namespace tessarine {

class AudioDriver;
class VideoDriver;

class GLIM_EXPORT Application : public Object {
public:
    explicit Application(const std::string& name);
    // Shuts the registered drivers down and releases them.
    ~Application() override;

    // Makes this the running application, parses the arguments and runs main(); refused
    // (FATAL) while another application runs. The running application is cleared on every way
    // out, an exception included.
    void run(int argc, const char* const* argv);
    // Whether main() should run; the default accepts everything.
    virtual bool parseArguments(int argc, const char* const* argv);

    // Hooks of the server program; they do nothing here.
    virtual void resetOutputConfiguration();
    virtual void clearShow(const std::string& showName);
    virtual void revertShow(const std::string& showName);
    virtual void saveShow(const std::string& showName);
    virtual void playerConfigured();

    virtual void main() = 0;

    // The running application, or null.
    static Application* instance();

    const std::string& getName() const { return name_; }
    const std::vector<std::string>& getArguments() const { return arguments_; }
    std::string getServiceName() const { return serviceName; }

    // Registration order is the order in which requests are offered; duplicates are kept.
    void registerVideoDriver(Ref<VideoDriver> driver);
    // Removes every entry holding the driver.
    void unregisterVideoDriver(const VideoDriver* driver);
    void registerAudioDriver(Ref<AudioDriver> driver);
    void unregisterAudioDriver(const AudioDriver* driver);

    // Read directly by the SDK parts that use the drivers, in list order.
    std::vector<Ref<VideoDriver>> videoDrivers;
    std::vector<Ref<AudioDriver>> audioDrivers;

protected:
    // The system service that runs the program; set by the derived application.
    std::string serviceName;

private:
    std::string name_;
    std::vector<std::string> arguments_;
};

} // namespace tessarine
