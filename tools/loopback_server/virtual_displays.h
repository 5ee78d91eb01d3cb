#pragma once
// The loopback server's display hardware: the stand-in video driver module's virtual outputs,
// each with a real display's EDID, shown as the outputs of the device's first GPU. The driver
// is registered with the application, so that the outputs' mode and EDID requests reach it.
#include "glimvane/core/display_output.h"
#include "glimvane/core/refcounted.h"

#include <string>
#include <vector>

namespace tessarine {

class Application;
class Scene;
class VideoDriver;

struct VirtualDisplay {
    std::string output;
    // A file of EDID bytes.
    std::string edidFile;
};

// HDMI-1 and DP-1 with displays whose EDIDs lie in edidFolder.
std::vector<VirtualDisplay> defaultDisplays(const std::string& edidFolder);

class VirtualDisplays {
public:
    VirtualDisplays(Application& application, Scene& scene);
    ~VirtualDisplays();

    // Loads the driver module from moduleFolder and plugs each display in; an output the
    // scene lacks is added to "/device/system/gpus/0/outputs". False (logged) when the driver
    // or an EDID file cannot be had.
    bool start(const std::string& moduleFolder, const std::vector<VirtualDisplay>& displays);

private:
    // The driver's report of a connector goes to the scene's output of that name, found anew
    // each time: a loaded or patched scene may have replaced the objects.
    void report(const DisplayOutput& displayOutput);

    Application& application_;
    Scene& scene_;
    Ref<VideoDriver> driver_;
};

} // namespace tessarine
