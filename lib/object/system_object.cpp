/*
 * Represents the server in the scene: its hardware, storage, job and discovery children, its
 * identity and uptime, and the actions that affect the whole machine. Power, restart and cache
 * actions are built as argument lists and handed to the installed command runner, whose exit code
 * they return. The two resets go to the application and the metrics registry instead, and report
 * whether there was one to call. While in a scene the object asks for updates, and uses each one
 * to publish changed properties.
 */
#include "glimvane/object/system_object.h"

#include "glimvane/core/accessor.h"
#include "glimvane/core/application.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/object/discovery.h"
#include "glimvane/object/gpu.h"
#include "glimvane/object/object_array.h"
#include "glimvane/object/object_map.h"
#include "glimvane/object/scene.h"
#include "glimvane/object/system_command_runner.h"
#include "glimvane/storage/job.h"
#include "glimvane/storage/storage.h"
#include "glimvane/util/log.h"
#include "util/metrics_registry.h"

#include <ctime>

namespace tessarine {

namespace {

// The files of a cache folder, as "rm folder/*" removed them: every entry but the hidden ones
// and the folders.
std::vector<std::string> removeCacheFiles(const char* folder) {
    // The depth limits leave out the folder itself and the contents of its subfolders. find
    // evaluates from left to right, so -delete must stay last: placed before the tests, it would
    // remove entries they are meant to spare.
    return {"find", folder, "-mindepth", "1", "-maxdepth", "1", "!",       "-name",
            ".*",   "!",    "-type",     "d", "-delete"};
}

} // namespace

SystemObject::SystemObject() {
    addChild("gpus", new TypedObjectArray<Gpu>);
    addChild("storages", new TypedObjectMap<Storage>);
    addChild("jobs", new TypedObjectMap<Job>);
    addChild("discovery", new Discovery(3, 11050));
}

SystemObject::~SystemObject() = default;

int SystemObject::shutdown() {
    TLOG_INFO("Shutdown");
    return systemCommandRunner()->run({"shutdown", "-h", "now"});
}

int SystemObject::reboot() {
    TLOG_INFO("Reboot");
    return systemCommandRunner()->run({"reboot"});
}

int SystemObject::restart() {
    Application* application = Application::instance();
    const std::string service = application ? application->getServiceName() : std::string();
    // Covers both a missing application and one without a service name, since either leaves the
    // string empty.
    if (service.empty()) {
        TLOG_ERROR("Unable to restart (no service name)");
        return -1;
    }
    TLOG_INFO("Restart");
    return systemCommandRunner()->run({"systemctl", "restart", service});
}

int SystemObject::clearCaches() {
    TLOG_INFO("Clearing metadata and thumbnail caches");
    // Held for both commands, so that installing another runner in between cannot split them.
    const std::shared_ptr<SystemCommandRunner> runner = systemCommandRunner();
    const int first = runner->run(removeCacheFiles(kMetadataCache));
    const int second = runner->run(removeCacheFiles(kThumbnailCache));
    // Both folders are attempted even if the first fails, and the second failure wins: codes 1 and
    // 0 give 1, codes 1 and 2 give 2. Zero means both succeeded.
    return second == 0 ? first : second;
}

bool SystemObject::resetOutputConfiguration() {
    Application* application = Application::instance();
    if (!application)
        return false;
    application->resetOutputConfiguration();
    return true;
}

bool SystemObject::resetMetrics() {
    MetricsRegistry* registry = MetricsRegistry::global();
    if (!registry) {
        // A registry put in by a caller holds prometheus-cpp's counters, which only go up.
        TLOG_WARNING("Metrics counters cannot be reset");
        return false;
    }
    registry->ResetCounters();
    return true;
}

int64_t SystemObject::getUptimeSeconds() {
    // The boot clock also counts time spent suspended. Fractions are dropped, so 59.9 seconds
    // reads as 59, and a failed read gives 0.
    timespec now{};
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return 0;
    return int64_t(now.tv_sec);
}

void SystemObject::onSceneEnter(Scene* scene) { scene->enableUpdates(this); }

// Uptime advances without any setter being called, so changes are found by comparing at each
// update.
void SystemObject::onSceneUpdate(Scene* scene) { scene->checkAndNotifyChangedProperties(this); }

void SystemObject::onSceneExit(Scene* scene) { scene->disableUpdates(this); }

void SystemObject::registerType() {
    using S = SystemObject;
    TypeInfo* type = TypeInfo::add("SystemObject", typeid(S), TypeInfo::get(typeid(Object)));
    if (!type)
        return;
    // These names repeat those the constructor passes to addChild; change both together.
    type->arrays.push_back({"gpus", typeid(Gpu)});
    type->maps.push_back({"storages", typeid(Storage)});
    type->maps.push_back({"jobs", typeid(Job)});
    type->children.push_back({"discovery", typeid(Discovery)});
    type->addString("name", "", new AccessorImpl<S, std::string, &S::name>,
                    "User-assigned name of the server");
    type->addString("hostname", "", new AccessorImpl<S, std::string, &S::hostname>,
                    "Hostname of the server");
    type->addString("firmwareVersion", "", new AccessorImpl<S, std::string, &S::firmwareVersion>,
                    "Firmware version of the server");
    // Computed at each read by a static function, with no field behind it and no setter.
    type->addInt("uptime", 0, new StaticGetAccessor<S, int64_t, &S::getUptimeSeconds>,
                 "Uptime of the server in seconds");
    type->addMethod("shutdown", new MethodImpl(&S::shutdown));
    type->addMethod("reboot", new MethodImpl(&S::reboot));
    type->addMethod("restart", new MethodImpl(&S::restart));
    type->addMethod("resetOutputConfiguration", new MethodImpl(&S::resetOutputConfiguration));
    type->addMethod("resetMetrics", new MethodImpl(&S::resetMetrics));
}

} // namespace tessarine
