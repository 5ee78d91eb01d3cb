#pragma once
// The loopback server's USB storages: folders of the data folder's "usb" folder that a test
// plugs in (the --usb option at start, the test route at run time) and pulls out again. A
// plugged folder is a removable storage of the scene ("/device/system/storages/usb-<name>"),
// and this service carries out that storage's "ingest" (a copy of the folder into the media
// folder) and "eject" as jobs of "/device/system/jobs" whose progress and outcome clients
// follow on the patch link (times in milliseconds; an ingestion counts the files it copied or
// skipped as finished). A job that ends succeeded or failed asks for the operator's
// notification; finished jobs stay in the scene.
#include "glimvane/core/refcounted.h"
#include "glimvane/storage/storage.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tessarine {

class Ingestion;
class Job;
class Scene;

class UsbStorages : public StorageInterface, public std::enable_shared_from_this<UsbStorages> {
public:
    enum class PlugResult { plugged, alreadyPlugged, badName };

    // bytesPerSecond: how fast an ingestion reads the stick (0: as fast as it can).
    UsbStorages(Scene& scene, std::string dataFolder, uint64_t bytesPerSecond);
    // Stops the running ingestions.
    ~UsbStorages() override;

    UsbStorages(const UsbStorages&) = delete;
    UsbStorages& operator=(const UsbStorages&) = delete;

    // A plain folder name: letters, digits, ".", "_" and "-", at most 64 of them, not
    // beginning with ".".
    static bool isStorageName(const std::string& name);
    // "<data folder>/usb/<name>".
    std::string folderOf(const std::string& name) const;

    // Only on an object held by a shared pointer: the storage holds the service weakly. A
    // folder that does not exist plugs a stick whose file system cannot be read.
    PlugResult plug(const std::string& name);
    // The storage goes from the scene at once; an ingestion reading it fails. False when it was
    // not plugged.
    bool unplug(const std::string& name);
    // Each tick, before the scene's update: tells the jobs' progress and outcomes, passes
    // cancellations on, and ends ejections once their stick is idle.
    void update();

    // Called by the storages, with the scene's mutex held.
    std::string ingest(const std::string& device, const std::string& destinationDirectory,
                       IngestionOverwrite overwrite,
                       const std::vector<std::string>& filters) override;
    std::string eject(const std::string& deviceId) override;

private:
    struct Stick {
        Ref<Storage> storage;
        bool ejecting = false;
    };
    struct IngestionJob {
        std::string stick;
        Ref<Job> job;
        std::unique_ptr<Ingestion> ingestion;
    };
    struct EjectionJob {
        std::string stick;
        Ref<Job> job;
        int ticks = 0;
    };

    static std::string keyOf(const std::string& name) { return "usb-" + name; }
    bool inScene(const Object* object) const;
    // The stick whose storage has that device file or device id; null when none is plugged.
    Stick* stickBy(std::string Storage::*member, const std::string& value, std::string& name);
    Ref<Job> addJob(JobType type, const std::string& title, std::string& id);
    void removeStorage(Stick& stick);
    // A running ingestion publishes its state; true once it has ended.
    bool publish(IngestionJob& running);
    bool finishEjection(EjectionJob& ejection);
    // The folder below the media folder that the storage's destination names; false when the
    // destination does not lie under the media root.
    bool mediaFolderOf(const std::string& destination, std::string& folder) const;

    Scene& scene_;
    const std::string dataFolder_;
    const uint64_t bytesPerSecond_;
    int nextJob_ = 1;
    std::map<std::string, Stick> sticks_;
    std::vector<IngestionJob> ingestions_;
    std::vector<EjectionJob> ejections_;
    // Made since the last tick; their first values go out with it.
    std::vector<Ref<Job>> started_;
};

} // namespace tessarine
