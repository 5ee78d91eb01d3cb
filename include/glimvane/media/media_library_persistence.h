#pragma once
// The keeper of the media library file on the server: loads it into a shared library,
// bringing files of older versions up to the current one, moves an unreadable file aside as
// a numbered backup, and writes the library back on a background thread, when asked or a
// rate-limited time after the library changed.
#include "glimvane/core/object.h"
#include "glimvane/util/export.h"

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace tessarine {

class Filesystem;
class Json;
class MediaLibrary;

class GLIM_EXPORT MediaLibraryPersistence {
public:
    // The version that saves write into the "version" member.
    static constexpr int currentVersion = 4;

    MediaLibraryPersistence();
    // Waits for a running save and removes the keeper's listener from its library.
    ~MediaLibraryPersistence();

    MediaLibraryPersistence(const MediaLibraryPersistence&) = delete;
    MediaLibraryPersistence& operator=(const MediaLibraryPersistence&) = delete;

    void setFilesystem(Filesystem* filesystem);
    // Moves the keeper's listener from the earlier library to this one (not null). The
    // listener marks the library changed for every patch that changes something.
    void setMediaLibrary(MediaLibrary* library);
    // A new path is no longer held back by a refusal to overwrite the earlier one.
    void setFilePath(std::string_view path);
    // Least time between two automatic saves, in the unit of the times given to update.
    void setAutosaveRateLimit(int64_t limit);
    void enableAutosave();
    void disableAutosave();
    // How many backup names (path.0, path.1, ...) are tried for an unreadable file.
    void setMaximumBackups(uint32_t count);

    // Reads, migrates and parses the whole file into a new library, and replaces the
    // content of the shared one only when all of it read; then tells its listeners. A file
    // that cannot be parsed is moved to a backup. A file that failed to load and still lies
    // at the path, and a file of a newer version (which is loaded), are never overwritten
    // until a later load succeeds or the path changes. After a failed load, automatic saves
    // wait until the library really changes.
    bool loadFile();
    // True while saves to the path are refused (see loadFile).
    bool isOverwriteRefused() const { return !m_refusal.empty(); }

    // Any version to the current one; text that does not parse, or holds values of an
    // unexpected type, is returned unchanged (logged).
    std::string migrateToCurrent(const std::string& text) const;
    // The leading decimal number of the text; 1 (logged) when there is none or it exceeds
    // 32 bits.
    int getVersion(const std::string& text) const;
    // The migration steps and their parts. The text steps give their input back unchanged,
    // and the value steps leave the value unchanged, when the content holds values of an
    // unexpected type (logged).
    std::string convertV1toV2(const std::string& text) const;
    std::string convertV2toV3(const std::string& text) const;
    std::string convertV3toV4(const std::string& text) const;
    void convertV2Collections(nlohmann::json& root) const;
    void convertV2Playlists(nlohmann::json& root) const;
    void convertV2Slots(nlohmann::json& collection) const;
    void convertV3Slots(nlohmann::json& collection) const;

    // Renames the file to the first free backup name; leaves it when there is none.
    void backupAndRemove();
    bool findNextFreeBackupPath(std::string& path);

    // Starts writing a copy of the library on a new thread, after waiting for the save
    // before it. The file is replaced at once as a whole (a temporary file renamed over it),
    // so a crash never leaves it half written; a file that already holds exactly the bytes
    // to be written is left as it is. A failed save marks the library changed, so that the
    // next automatic save tries again.
    std::future<bool>& saveFile();
    // For a stop: gives up writing the library back as it was loaded, while it has not
    // changed since the load. A save of it that runs ends where it is, leaving the file as it
    // was and no temporary file, and no automatic save is due for it any more. Changes made
    // since the load are saved as usual.
    void abandonWriteBack();
    // The result of the pending save (true when there is none); an error raised by the
    // save is raised here.
    bool wait();
    // Empties the library and tells its listeners; the file follows at the next save.
    bool clearFile() const;

    // Saves when autosave is enabled, the library changed and the rate limit allows.
    void update(int64_t now);
    // Saves when the rate limit allows, changed or not.
    void scheduledSave();

private:
    // A file of the current version or newer, parsed without migration; false when it needs
    // the migration's path.
    bool parseCurrent(const std::string& text, Json& json, int& version) const;
    // Moves the file aside, or refuses to overwrite it when it cannot be moved.
    void failLoad(const std::string& why);
    bool moveAside();
    void refuseOverwrite(std::string reason);
    // Takes the result of a finished pending save without waiting; a failed save marks the
    // library changed again.
    void collectFinishedSave();
    bool takePendingResult();
    void saveOnSchedule();

    Ref<Filesystem> m_filesystem;
    Ref<MediaLibrary> m_library;
    std::string m_filePath;
    int64_t m_autosaveRateLimit = 0;
    int64_t m_lastSaveTime = 0;
    int64_t m_currentTime = 0;
    bool m_autosaveEnabled = false;
    std::atomic<bool> m_changed{false};
    // Set by a failed load: automatic saves wait for a real change or a successful load.
    std::atomic<bool> m_autosaveHeld{false};
    uint32_t m_maximumBackups = 10;
    std::future<bool> m_pendingSave;
    // Shared with the running save, which checks it between its steps.
    struct SaveControl {
        std::atomic<bool> abandon{false};
        std::atomic<bool> abandoned{false};
    };
    std::shared_ptr<SaveControl> m_pendingControl;
    // Whether the pending save writes the library as it was loaded.
    bool m_pendingWritesLoad = false;
    // Changes the library told, and their count when the last successful load ended (none
    // after a load: kNoLoad).
    static constexpr uint64_t kNoLoad = ~uint64_t(0);
    std::atomic<uint64_t> m_changes{0};
    uint64_t m_changesAtLoad = kNoLoad;
    // Why the file at the path must not be overwritten; empty when it may be.
    std::string m_refusal;
};

} // namespace tessarine
