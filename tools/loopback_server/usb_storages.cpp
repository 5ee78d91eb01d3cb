/*
 * Plugs folders into the scene as removable storages and runs their imports and ejections as jobs.
 * plug() and unplug() keep sticks_ in step with the scene, while ingest() and eject() set up a job
 * and return its id without waiting for the work. update() carries the jobs on at each tick: it
 * drops sticks that left the scene, copies each ingestion's state into its job, ends ejections
 * whose stick is idle and reports the changes. Ingestion does the copying and is read through
 * snapshots. The scene's mutex guards the lists that these methods share.
 */
#include "usb_storages.h"

#include "ingestion.h"
#include "media_folders.h"

#include "glimvane/core/variant.h"
#include "glimvane/object/scene.h"
#include "glimvane/storage/job.h"
#include "glimvane/util/log.h"

#include <algorithm>
#include <filesystem>
#include <mutex>

namespace tessarine {

namespace fs = std::filesystem;

namespace {

const std::string kStorages = "/device/system/storages/";
const std::string kJobs = "/device/system/jobs/";

// What the stick holds, as its size: regular files, links not followed.
int64_t contentBytes(const std::string& folder) {
    std::error_code error;
    // symlink_status looks at the entry itself, so a folder that is really a link counts as 0
    // bytes, just as a missing one does.
    if (!fs::is_directory(fs::symlink_status(folder, error)))
        return 0;
    int64_t bytes = 0;
    fs::recursive_directory_iterator entries(folder, fs::directory_options::none, error);
    for (; !error && entries != fs::recursive_directory_iterator(); entries.increment(error)) {
        if (fs::is_regular_file(entries->symlink_status(error)))
            bytes += static_cast<int64_t>(entries->file_size(error));
    }
    return bytes;
}

std::string filesText(const Ingestion::Snapshot& state) {
    return std::to_string(state.copied) + " copied, " + std::to_string(state.skipped) + " skipped";
}

} // namespace

UsbStorages::UsbStorages(Scene& scene, std::string dataFolder, uint64_t bytesPerSecond)
    : scene_(scene), dataFolder_(std::move(dataFolder)), bytesPerSecond_(bytesPerSecond) {
    // The overloads with an error code do not throw on a file system error, and the code is not
    // looked at: the service starts even when a folder cannot be made.
    std::error_code error;
    fs::create_directories(dataFolder_ + "/usb", error);
    fs::create_directories(MediaFolders::inside(dataFolder_).scratch, error);
}

UsbStorages::~UsbStorages() {
    // Each ingestion stops and waits for its thread; none of them takes the scene's mutex.
    ingestions_.clear();
}

// The name becomes part of a file path and of a scene path, so a slash must not pass. Refusing a
// leading "." also rules out "." and "..": "stick.1" is accepted, ".stick" and "a/b" are not.
bool UsbStorages::isStorageName(const std::string& name) {
    if (name.empty() || name.size() > 64 || name.front() == '.')
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '_' || c == '-';
    });
}

std::string UsbStorages::folderOf(const std::string& name) const {
    return dataFolder_ + "/usb/" + name;
}

// sticks_ and the job lists hold their objects by Ref, so an object can still be at hand after it
// has left the scene. Walking up the parents tells whether it is still attached; null gives false.
bool UsbStorages::inScene(const Object* object) const {
    for (; object; object = object->getParent()) {
        if (object == &scene_)
            return true;
    }
    return false;
}

UsbStorages::PlugResult UsbStorages::plug(const std::string& name) {
    if (!isStorageName(name))
        return PlugResult::badName;
    std::lock_guard lock(*scene_.getMutex());
    if (const auto known = sticks_.find(name); known != sticks_.end()) {
        if (inScene(known->second.storage.get()))
            return PlugResult::alreadyPlugged;
        // A client removed its storage from the scene: it is plugged anew.
        sticks_.erase(known);
    }
    // For the name "a" the key is "usb-a" and the device "/dev/usb-a". ingest() finds the stick
    // again by that device and eject() by the key as device id, so these values must stay distinct
    // per stick.
    const std::string key = keyOf(name);
    const std::string path = kStorages + key;
    const int64_t size = contentBytes(folderOf(name));
    scene_.addObject(path, {{"device", Variant("/dev/" + key)},
                            {"name", Variant(name)},
                            {"deviceId", Variant(key)},
                            {"deviceName", Variant("Loopback USB storage")},
                            {"filesystem", Variant("folder")},
                            {"deviceType", Variant("usb")},
                            {"totalSize", Variant(size)},
                            {"availableSize", Variant(int64_t{0})},
                            {"supported", Variant(true)}});
    auto* storage = dynamic_cast<Storage*>(scene_.findObject(path));
    if (!storage) {
        TLOG_ERROR("The USB storage {} could not be added to the scene", name);
        return PlugResult::badName;
    }
    storage->setStorageInterface(weak_from_this());
    sticks_[name].storage = storage;
    TLOG_INFO("USB storage {} plugged in ({})", name, folderOf(name));
    return PlugResult::plugged;
}

// Does nothing for a storage that has already left the scene. The entry in sticks_ is left to the
// callers, which erase it themselves afterwards.
void UsbStorages::removeStorage(Stick& stick) {
    if (inScene(stick.storage.get())) {
        Path path;
        if (scene_.pathOf(stick.storage.get(), path))
            scene_.removeObject(path.toString());
    }
}

bool UsbStorages::unplug(const std::string& name) {
    std::lock_guard lock(*scene_.getMutex());
    const auto stick = sticks_.find(name);
    if (stick == sticks_.end())
        return false;
    removeStorage(stick->second);
    for (IngestionJob& running : ingestions_) {
        if (running.stick == name && running.ingestion)
            running.ingestion->sourceGone();
    }
    // Just the stick is forgotten here. Its ingestions stay in ingestions_, so that update() can
    // still publish how they ended.
    sticks_.erase(stick);
    TLOG_INFO("USB storage {} pulled out", name);
    return true;
}

// Sticks whose storage has left the scene are passed over, even if update() has not dropped them
// yet. name is written on a hit alone, so callers find it empty when the result is null.
UsbStorages::Stick* UsbStorages::stickBy(std::string Storage::*member, const std::string& value,
                                         std::string& name) {
    for (auto& [stickName, stick] : sticks_) {
        if (inScene(stick.storage.get()) && stick.storage.get()->*member == value) {
            name = stickName;
            return &stick;
        }
    }
    return nullptr;
}

Ref<Job> UsbStorages::addJob(JobType type, const std::string& title, std::string& id) {
    // Both kinds of job draw on one counter, so an import followed by an ejection gives
    // "ingestion-1" and "ejection-2". The id is set before the job exists; callers must test the
    // returned Ref before they pass the id on.
    id = std::string(type == JobType::ingestion ? "ingestion-" : "ejection-") +
         std::to_string(nextJob_++);
    const std::string path = kJobs + id;
    scene_.addObject(path, {});
    Ref<Job> job(dynamic_cast<Job*>(scene_.findObject(path)));
    if (!job)
        return {};
    // Told at the next tick, with everything else that changed.
    job->setType(type);
    job->statusTitle = title;
    job->timeElapsed = 0;
    started_.push_back(job);
    return job;
}

bool UsbStorages::mediaFolderOf(const std::string& destination, std::string& folder) const {
    const std::string root = Storage::kMediaRoot;
    // The slash in the comparison keeps out a sibling whose name merely begins with the root's.
    // The root itself is accepted and stands for the media folder.
    if (destination != root && destination.rfind(root + "/", 0) != 0)
        return false;
    // Normalizing first resolves the inner "..": below the root, "/a/../b" becomes "b" and is
    // accepted, while "/a/../../b" becomes "../b" and is refused by its first part.
    const fs::path below =
        fs::path(destination.substr(root.size())).relative_path().lexically_normal();
    if (!below.empty() && *below.begin() == "..")
        return false;
    folder =
        (fs::path(MediaFolders::inside(dataFolder_).media) / below).lexically_normal().string();
    return true;
}

std::string UsbStorages::ingest(const std::string& device, const std::string& destinationDirectory,
                                IngestionOverwrite overwrite,
                                const std::vector<std::string>& filters) {
    // The storage calls in with this mutex already held, so locking it here relies on the scene's
    // mutex being recursive.
    std::lock_guard lock(*scene_.getMutex());
    std::string destination;
    if (!mediaFolderOf(destinationDirectory, destination)) {
        TLOG_WARNING("Ingestion destination outside the media folder: {}", destinationDirectory);
        return {};
    }
    std::string name;
    Stick* stick = stickBy(&Storage::device, device, name);
    std::string id;
    Ref<Job> job = addJob(JobType::ingestion, "Importing " + (stick ? name : device), id);
    if (!job)
        return {};
    // An unknown stick still yields a job and its id, so the client learns of the failure from the
    // job; a bad destination, above, yields an empty id. A stick being ejected takes no new
    // copies, which would hold its ejection up.
    if (!stick || stick->ejecting) {
        // Told at the next tick, as a job that ran and failed.
        job->setResult(JobResult::failed);
        job->setError(JobError::fileSystemError);
        job->statusText = "Import failed: the storage cannot be read";
        job->notificationRequired = true;
        return id;
    }
    job->itemsFinished = 0;
    job->statusText = "Listing files";
    const MediaFolders folders = MediaFolders::inside(dataFolder_);
    Ingestion::Request request;
    request.source = folderOf(name);
    request.destination = destination;
    request.scratch = folders.scratch;
    request.scratchPrefix = "ingest-" + id;
    request.confinement = folders.media;
    request.overwrite = overwrite;
    request.filters = filters;
    request.bytesPerSecond = bytesPerSecond_;
    // The stick's name links the copy to its stick: unplug(), eject() and finishEjection() find
    // running ingestions by it.
    ingestions_.push_back({name, job, std::make_unique<Ingestion>(std::move(request))});
    TLOG_INFO("Ingestion {} of USB storage {} into {}", id, name, destination);
    return id;
}

std::string UsbStorages::eject(const std::string& deviceId) {
    std::lock_guard lock(*scene_.getMutex());
    std::string name;
    Stick* stick = stickBy(&Storage::deviceId, deviceId, name);
    std::string id;
    Ref<Job> job = addJob(JobType::ejection, "Ejecting " + (stick ? name : deviceId), id);
    if (!job)
        return {};
    if (!stick) {
        job->setResult(JobResult::failed);
        job->setError(JobError::fileSystemError);
        job->statusText = "The storage is not plugged in";
        job->notificationRequired = true;
        return id;
    }
    // Safe removal: what is being copied from the stick stops first.
    stick->ejecting = true;
    // This marks the jobs; the copying threads hear of it when publish() next runs and finds the
    // result cancelling.
    for (IngestionJob& running : ingestions_) {
        if (running.stick == name)
            running.job->cancel();
    }
    job->itemsFinished = 0;
    job->itemsTotal = 1;
    job->statusText = "Waiting for the storage to be idle";
    ejections_.push_back({name, job});
    return id;
}

// The job's result is set once the ingestion has finished, so a job being cancelled stays in that
// state until its thread has really ended. Returning true lets update() erase the entry and with
// it the Ingestion.
bool UsbStorages::publish(IngestionJob& running) {
    Job& job = *running.job;
    if (job.getResult() == JobResult::cancelling)
        running.ingestion->cancel();
    const Ingestion::Snapshot state = running.ingestion->snapshot();
    job.progress = state.progress;
    job.itemsFinished = state.itemsFinished;
    job.itemsTotal = state.itemsTotal;
    job.timeElapsed = state.elapsedMs;
    job.timeTotal = state.totalMs;
    if (!state.finished) {
        // A negative total means that the count is not known yet, so the text set by ingest()
        // stays.
        if (state.itemsTotal >= 0)
            job.statusText = std::to_string(state.itemsFinished) + " of " +
                             std::to_string(state.itemsTotal) + " files";
        return false;
    }
    job.setResult(state.result);
    job.setError(state.error);
    switch (state.result) {
    case JobResult::succeeded: job.statusText = "Import successful: " + filesText(state); break;
    case JobResult::cancelled:
        job.statusText = "Import cancelled: " + state.reason + "; " + filesText(state);
        break;
    default: job.statusText = "Import failed: " + state.reason + "; " + filesText(state); break;
    }
    // A cancelled import asks for no notification.
    job.notificationRequired =
        state.result == JobResult::succeeded || state.result == JobResult::failed;
    TLOG_INFO("Ingestion of USB storage {} ended {}: {}", running.stick, toStr(state.result),
              job.statusText);
    return true;
}

// Called once per tick. With a copy that ends in the third tick, the first call returns false by
// the counter, the second because the stick is busy, and the third removes the storage and
// completes the job.
bool UsbStorages::finishEjection(EjectionJob& ejection) {
    // One tick in progress first, so that the storage tells its ejection job before it goes.
    if (ejection.ticks++ == 0)
        return false;
    const bool busy =
        std::any_of(ingestions_.begin(), ingestions_.end(),
                    [&](const IngestionJob& running) { return running.stick == ejection.stick; });
    if (busy)
        return false;
    // Pulled out meanwhile, or still plugged: either way it is gone now.
    if (const auto stick = sticks_.find(ejection.stick); stick != sticks_.end()) {
        removeStorage(stick->second);
        sticks_.erase(stick);
        TLOG_INFO("USB storage {} ejected", ejection.stick);
    }
    Job& job = *ejection.job;
    job.progress = 1.0;
    job.itemsFinished = 1;
    job.setResult(JobResult::succeeded);
    job.statusText = "The storage can be removed";
    return true;
}

void UsbStorages::update() {
    std::lock_guard lock(*scene_.getMutex());
    // A storage that a client took out of the scene is pulled out.
    for (auto stick = sticks_.begin(); stick != sticks_.end();) {
        // The storage is held by Ref, so it can be examined here even after a client removed it.
        if (inScene(stick->second.storage.get())) {
            // Its job identifiers, as the storage's methods left them.
            scene_.checkAndNotifyChangedProperties(stick->second.storage.get());
            ++stick;
            continue;
        }
        for (IngestionJob& running : ingestions_) {
            if (running.stick == stick->first)
                running.ingestion->sourceGone();
        }
        stick = sticks_.erase(stick);
    }

    std::vector<Ref<Job>> changed;
    // Swapping empties started_, so each new job is taken over from it once. This also covers jobs
    // that failed at creation and are in neither of the lists below.
    changed.swap(started_);
    std::erase_if(ingestions_, [&](IngestionJob& running) {
        // The job is noted before publish() runs, because its entry may be erased right after; the
        // Ref in changed keeps it for the report.
        changed.push_back(running.job);
        return publish(running);
    });
    // Ejections come after the ingestions: a copy that ended in this tick is already out of the
    // list, so its stick counts as idle at once.
    std::erase_if(ejections_, [&](EjectionJob& ejection) {
        changed.push_back(ejection.job);
        return finishEjection(ejection);
    });
    for (const Ref<Job>& job : changed) {
        // Clients may have removed a job from the scene while it ran; such a job is worked to its
        // end but no longer reported.
        if (inScene(job.get()))
            scene_.checkAndNotifyChangedProperties(job.get());
    }
}

} // namespace tessarine
