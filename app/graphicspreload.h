#pragma once
// The OpenGL driver loaded on a helper thread while the GUI thread builds the window. Under X,
// the window's native surface loads Mesa's GLX library and its DRI driver (with LLVM) when it
// is made: on the GUI thread that was about 35 ms of loading and relocating in one turn. Loaded
// before, the window finds them loaded.

#include <string>
#include <thread>
#include <vector>

class QString;

namespace tessarine {

// The libraries the window's surface will load, in the order to load them: none where it draws
// without OpenGL (a platform other than xcb, Qt Quick's software renderer, no GL integration).
// glIntegration is QT_XCB_GL_INTEGRATION's value.
std::vector<std::string> graphicsLibrariesToPreload(const QString& platform, int graphicsApi,
                                                    const QString& sceneGraphBackend,
                                                    const QString& glIntegration);

// Loads the libraries, and the DRI driver from the folder Mesa takes it from
// (LIBGL_DRIVERS_PATH, else "dri" beside the vendor library); what cannot be loaded is left to
// the window, which tells. Returns how many were loaded.
int preloadGraphicsLibraries(const std::vector<std::string>& libraries);

// Preloads what this process's platform and Qt Quick's graphics API want, on a thread of its
// own, from construction; waits for it when it goes. Make it after the application object and
// the graphics API choice.
class GraphicsPreload {
public:
    GraphicsPreload();
    ~GraphicsPreload();
    GraphicsPreload(const GraphicsPreload&) = delete;
    GraphicsPreload& operator=(const GraphicsPreload&) = delete;

private:
    std::thread thread_;
};

} // namespace tessarine
