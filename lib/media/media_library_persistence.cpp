#include "glimvane/media/media_library_persistence.h"

#include "glimvane/core/json.h"
#include "glimvane/core/patch.h"
#include "glimvane/filesystem/filesystem.h"
#include "glimvane/media/media_library.h"
#include "glimvane/util/log.h"
#include "media/media_library_migration.h"

#include <cstdlib>
#include <mutex>

namespace tessarine {

namespace {

std::future<bool> finished(bool result) {
    std::promise<bool> promise;
    promise.set_value(result);
    return promise.get_future();
}

// Fills the library from a JSON form and gives the patch of the change, under its mutex.
bool replaceContent(MediaLibrary& library, const MediaLibrary& source, const Json& members,
                    Patch& patch) {
    std::lock_guard lock(library.getMutex());
    const Json before = library.toJson();
    // A member missing from the file keeps what the library holds, as parsing in place would.
    if (members.hasKey("collections"))
        library.collections = source.collections;
    if (members.hasKey("playlists"))
        library.playlists = source.playlists;
    if (members.hasKey("cuegroups"))
        library.cueGroups = source.cueGroups;
    return Patch::diff(before, library.toJson(), patch);
}

} // namespace

MediaLibraryPersistence::MediaLibraryPersistence() = default;

MediaLibraryPersistence::~MediaLibraryPersistence() {
    if (m_pendingSave.valid())
        m_pendingSave.wait();
    // The listener captures this keeper; the library may outlive it.
    if (m_library) {
        std::lock_guard lock(m_library->getMutex());
        m_library->removeListener(this);
    }
}

void MediaLibraryPersistence::setFilesystem(Filesystem* filesystem) {
    m_filesystem = Ref<Filesystem>(filesystem);
}

void MediaLibraryPersistence::setMediaLibrary(MediaLibrary* library) {
    if (m_library) {
        std::lock_guard lock(m_library->getMutex());
        m_library->removeListener(this);
    }
    m_library = Ref<MediaLibrary>(library);
    std::lock_guard lock(m_library->getMutex());
    // An empty patch changes nothing: the file need not be written for it (the library
    // service publishes one after every pass, also after a load that failed).
    m_library->addListener(this, [this](const Patch& patch) {
        if (patch.empty())
            return;
        m_changed = true;
        m_autosaveHeld = false;
    });
}

void MediaLibraryPersistence::setFilePath(std::string_view path) {
    if (path != m_filePath) {
        m_refusal.clear();
        m_autosaveHeld = false;
    }
    m_filePath = path;
}

void MediaLibraryPersistence::setAutosaveRateLimit(int64_t limit) { m_autosaveRateLimit = limit; }

void MediaLibraryPersistence::enableAutosave() { m_autosaveEnabled = true; }

void MediaLibraryPersistence::disableAutosave() { m_autosaveEnabled = false; }

void MediaLibraryPersistence::setMaximumBackups(uint32_t count) { m_maximumBackups = count; }

void MediaLibraryPersistence::refuseOverwrite(std::string reason) {
    TLOG_ERROR("Medialibrary file {} will not be overwritten: {}", m_filePath, reason);
    m_refusal = std::move(reason);
}

bool MediaLibraryPersistence::loadFile() {
    if (!m_filesystem || !m_library) {
        TLOG_ERROR("Not initialized");
        return false;
    }
    const std::string path = m_filePath;
    if (!m_filesystem->exists(path)) {
        TLOG_INFO("Medialibrary file does not exist: {}", path);
        return false;
    }
    // Until a load succeeds or the library really changes, automatic saves would write over
    // the user's file (or its place) a library that did not come from it.
    m_autosaveHeld = true;
    std::string text;
    if (!m_filesystem->read(path, text)) {
        TLOG_INFO("Couldn't read medialibrary file: {}", path);
        refuseOverwrite("it could not be read");
        return false;
    }
    Json json;
    int version = currentVersion;
    if (!parseCurrent(text, json, version)) {
        std::optional<std::string> migrated = migrateFile(*this, text, version);
        text.clear();
        if (!migrated) {
            TLOG_ERROR("Medialibrary file could not be migrated");
            failLoad("it could not be migrated");
            return false;
        }
        if (!Json::parseString(*migrated, json)) {
            TLOG_ERROR("Medialibrary file could not be parsed");
            failLoad("it could not be parsed");
            return false;
        }
    }
    text.clear();
    // Read into a library of its own: one unreadable item leaves the shared one untouched.
    Ref<MediaLibrary> loaded(new MediaLibrary);
    if (!loaded->parseJson(json)) {
        TLOG_ERROR("Could not parse Medialibrary from json");
        failLoad("the library could not be read from it");
        return false;
    }
    Patch patch;
    replaceContent(*m_library, *loaded, json, patch);
    m_refusal.clear();
    m_autosaveHeld = false;
    if (version > currentVersion)
        refuseOverwrite(fmt::format("it is of version {}, newer than this program's {}", version,
                                    currentVersion));
    m_library->notifyListeners(patch);
    // Written back in the current format at the next automatic save, even when the content
    // equals what the library held before.
    m_changed = true;
    TLOG_INFO("Medialibrary loaded: {}", path);
    return true;
}

bool MediaLibraryPersistence::parseCurrent(const std::string& text, Json& json, int& version) const {
    if (!Json::parseString(text, json) || json.type() != JSON_OBJECT || !json.hasKey("version"))
        return false;
    const Json& member = json["version"];
    if (member.type() != JSON_STRING)
        return false;
    // Only plain digits here; any other text takes the migration's path, which logs it.
    const std::string& digits = member.asString();
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    version = std::stoi(digits);
    return version >= currentVersion;
}

void MediaLibraryPersistence::failLoad(const std::string& why) {
    if (!moveAside())
        refuseOverwrite(why);
}

bool MediaLibraryPersistence::findNextFreeBackupPath(std::string& path) {
    for (uint32_t n = 0; n < m_maximumBackups; ++n) {
        std::string candidate = m_filePath + "." + std::to_string(n);
        if (!m_filesystem->exists(candidate)) {
            path = std::move(candidate);
            return true;
        }
    }
    return false;
}

void MediaLibraryPersistence::backupAndRemove() { moveAside(); }

bool MediaLibraryPersistence::moveAside() {
    std::string backup;
    if (!m_filesystem || !findNextFreeBackupPath(backup)) {
        TLOG_WARNING("Maximum number of library backup's reached");
        return false;
    }
    if (!m_filesystem->rename(m_filePath, backup)) {
        TLOG_ERROR("Couldn't rename the library file to: {}", backup);
        return false;
    }
    TLOG_WARNING("Backup of the library file saved to: {}", backup);
    return true;
}

bool MediaLibraryPersistence::takePendingResult() {
    try {
        const bool saved = m_pendingSave.get();
        if (!saved)
            m_changed = true;
        return saved;
    } catch (...) {
        m_changed = true;
        throw;
    }
}

void MediaLibraryPersistence::collectFinishedSave() {
    if (!m_pendingSave.valid() ||
        m_pendingSave.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    try {
        takePendingResult();
    } catch (const std::exception& error) {
        TLOG_ERROR("Couldn't save Medialibrary: {}", error.what());
    }
}

std::future<bool>& MediaLibraryPersistence::saveFile() {
    if (m_pendingSave.valid()) {
        try {
            takePendingResult();
        } catch (const std::exception& error) {
            TLOG_ERROR("Couldn't save Medialibrary: {}", error.what());
        }
    }
    if (!m_filesystem || !m_library) {
        TLOG_ERROR("Not initialized");
        m_pendingSave = finished(false);
        return m_pendingSave;
    }
    if (!m_refusal.empty()) {
        TLOG_ERROR("Medialibrary file {} is not overwritten: {}", m_filePath, m_refusal);
        m_pendingSave = finished(false);
        return m_pendingSave;
    }
    Ref<MediaLibrary> copy;
    {
        std::lock_guard lock(m_library->getMutex());
        copy = m_library->copy();
    }
    m_pendingSave = std::async(std::launch::async,
                               [filesystem = m_filesystem, path = m_filePath, copy] {
        Json json = copy->toJson();
        json["version"] = std::to_string(currentVersion);
        if (filesystem->writeAtomically(path, json.toString(true)))
            return true;
        TLOG_ERROR("Couldn't save Medialibrary");
        return false;
    });
    return m_pendingSave;
}

bool MediaLibraryPersistence::wait() {
    if (!m_pendingSave.valid())
        return true;
    return takePendingResult();
}

bool MediaLibraryPersistence::clearFile() const {
    if (!m_filesystem || !m_library) {
        TLOG_ERROR("Not initialized");
        return false;
    }
    Json empty;
    empty["collections"] = Json(JsonObject());
    empty["playlists"] = Json(JsonObject());
    empty["cuegroups"] = Json(JsonObject());
    Patch patch;
    {
        std::lock_guard lock(m_library->getMutex());
        const Json before = m_library->toJson();
        if (!m_library->parseJson(empty)) {
            TLOG_ERROR("Could not parse Medialibrary from json");
            return false;
        }
        Patch::diff(before, m_library->toJson(), patch);
    }
    m_library->notifyListeners(patch);
    return true;
}

void MediaLibraryPersistence::saveOnSchedule() {
    m_lastSaveTime = m_currentTime;
    m_changed = false;
    saveFile();
}

void MediaLibraryPersistence::update(int64_t now) {
    m_currentTime = now;
    collectFinishedSave();
    if (m_autosaveEnabled && m_changed && m_refusal.empty() && !m_autosaveHeld &&
        std::llabs(now - m_lastSaveTime) >= m_autosaveRateLimit)
        saveOnSchedule();
}

void MediaLibraryPersistence::scheduledSave() {
    collectFinishedSave();
    if (m_refusal.empty() && !m_autosaveHeld && std::llabs(m_currentTime - m_lastSaveTime) >= m_autosaveRateLimit)
        saveOnSchedule();
}

} // namespace tessarine
