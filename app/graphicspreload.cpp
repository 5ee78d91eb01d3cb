#include "graphicspreload.h"

#include <QtCore/QString>
#include <QtGui/QGuiApplication>
#include <QtQuick/QQuickWindow>
#include <QtQuick/QSGRendererInterface>

#include <algorithm>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/stat.h>

namespace tessarine {

namespace {

// Every gallium driver of Debian's Mesa is one file under many names: the loader knows a file
// it has loaded by its device and inode, so this one name stands for whichever the display
// picks.
const char* const kDriverFileName = "swrast_dri.so";
const char* const kDriverMarker = "dri";

bool isFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// Where Mesa looks for its driver: the folders of LIBGL_DRIVERS_PATH, else "dri" beside its
// own library.
std::string driverPath(void* vendorLibrary) {
    if (const char* folders = std::getenv("LIBGL_DRIVERS_PATH"); folders && *folders) {
        const std::string list(folders);
        for (size_t begin = 0; begin <= list.size();) {
            const size_t end = std::min(list.find(':', begin), list.size());
            const std::string path = list.substr(begin, end - begin) + "/" + kDriverFileName;
            if (end > begin && isFile(path))
                return path;
            begin = end + 1;
        }
        return {};
    }
    char origin[4096] = {};
    if (!vendorLibrary || dlinfo(vendorLibrary, RTLD_DI_ORIGIN, origin) != 0)
        return {};
    const std::string path = std::string(origin) + "/" + kDriverMarker + "/" + kDriverFileName;
    return isFile(path) ? path : std::string();
}

} // namespace

std::vector<std::string> graphicsLibrariesToPreload(const QString& platform, int graphicsApi,
                                                    const QString& sceneGraphBackend,
                                                    const QString& glIntegration) {
    if (platform != QLatin1String("xcb") || graphicsApi != QSGRendererInterface::OpenGL ||
        sceneGraphBackend.compare(QLatin1String("software"), Qt::CaseInsensitive) == 0)
        return {};
    if (glIntegration.isEmpty() || glIntegration == QLatin1String("xcb_glx"))
        return {"libGLX_mesa.so.0", kDriverMarker};
    if (glIntegration == QLatin1String("xcb_egl"))
        return {"libEGL_mesa.so.0", kDriverMarker};
    return {};
}

int preloadGraphicsLibraries(const std::vector<std::string>& libraries) {
    int loaded = 0;
    void* vendor = nullptr;
    for (const std::string& name : libraries) {
        const std::string path = name == kDriverMarker ? driverPath(vendor) : name;
        if (path.empty())
            continue;
        // The driver as Mesa opens it, the vendor library to itself; never closed: the window's
        // surface takes them over.
        const int mode = RTLD_NOW | (name == kDriverMarker ? RTLD_GLOBAL : RTLD_LOCAL);
        void* handle = dlopen(path.c_str(), mode);
        if (!handle)
            continue;
        ++loaded;
        if (!vendor)
            vendor = handle;
    }
    return loaded;
}

GraphicsPreload::GraphicsPreload() {
    std::vector<std::string> libraries = graphicsLibrariesToPreload(
        QGuiApplication::platformName(), int(QQuickWindow::graphicsApi()),
        QQuickWindow::sceneGraphBackend(), qEnvironmentVariable("QT_XCB_GL_INTEGRATION"));
    if (!libraries.empty())
        thread_ = std::thread(
            [libraries = std::move(libraries)] { preloadGraphicsLibraries(libraries); });
}

GraphicsPreload::~GraphicsPreload() {
    if (thread_.joinable())
        thread_.join();
}

} // namespace tessarine
