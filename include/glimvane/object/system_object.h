#pragma once
// The media server as a machine ("/device/system"): name, host name, firmware version and
// uptime, its GPUs, storages, jobs and discovery settings, and the machine actions operators
// invoke remotely. The actions run their commands through the installed SystemCommandRunner
// and give back the real result.
#include "glimvane/core/object.h"
#include "glimvane/util/export.h"

#include <cstdint>
#include <string>

namespace tessarine {

class GLIM_EXPORT SystemObject : public Object {
public:
    static constexpr const char* kMetadataCache = "/moravelle/cache/metadata";
    static constexpr const char* kThumbnailCache = "/moravelle/cache/thumbnails";

    // With the children "gpus", "storages", "jobs" and "discovery" (interval 3, port 11050).
    SystemObject();
    ~SystemObject() override;

    // Made by the device only; no factory.
    static void registerType();

    // Each returns the command's exit status, -1 when it could not be run.
    int shutdown();
    int reboot();
    // Restarts the running application's service; -1 (ERROR) without one.
    int restart();
    // Empties both caches (their files, not their folders); the status of the second
    // removal, or that of the first when only the first failed. Not offered to clients.
    int clearCaches();
    // True when a running application took the request.
    bool resetOutputConfiguration();
    // Sets every counter of the process-wide metrics registry back to zero; gauges keep their
    // values. False (WARNING) only when a caller replaced the registry the library made.
    bool resetMetrics();

    // Seconds since the machine started.
    static int64_t getUptimeSeconds();

    void onSceneEnter(Scene* scene) override;
    void onSceneUpdate(Scene* scene) override;
    void onSceneExit(Scene* scene) override;

    std::string name;
    std::string hostname;
    std::string firmwareVersion;
};

} // namespace tessarine
