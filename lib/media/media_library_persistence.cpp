#include "glimvane/media/media_library_persistence.h"

#include "glimvane/core/json.h"
#include "glimvane/core/patch.h"
#include "glimvane/filesystem/file_info.h"
#include "glimvane/filesystem/filesystem.h"
#include "glimvane/media/media_library.h"
#include "glimvane/util/log.h"
#include "media/library_text_reader.h"
#include "media/media_library_migration.h"
#include "util/log_hold.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <ostream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

namespace tessarine {

namespace {

std::future<bool> finished(bool result) {
    std::promise<bool> promise;
    promise.set_value(result);
    return promise.get_future();
}

// Which members a library file holds.
struct FileMembers {
    bool collections = false;
    bool playlists = false;
    bool cueGroups = false;
};

// A version member that names this program's version or a newer one, in plain digits; any
// other text takes the migration's path, which logs it.
bool currentVersionIn(const Json* member, int& version) {
    if (member == nullptr || member->type() != JSON_STRING)
        return false;
    const std::string& digits = member->asString();
    if (digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    version = std::stoi(digits);
    return version >= MediaLibraryPersistence::currentVersion;
}

// The collections' keys in the order of the library JSON, which sorts them as text.
std::vector<std::pair<std::string, int>> keysAsText(const CollectionLibrary& collections) {
    std::vector<std::pair<std::string, int>> keys;
    keys.reserve(collections.getCollections().size());
    for (const auto& [index, collection] : collections.getCollections())
        keys.emplace_back(std::to_string(index), index);
    std::sort(keys.begin(), keys.end());
    return keys;
}

// The operations that Patch::diff gives for the "collections" member of two library JSON
// forms, appended to out, made one collection at a time: the JSON of a whole library is
// several times the size of the library. A collection that only the new library holds
// becomes its add operation directly. False when a diff refused a key.
bool diffCollections(const CollectionLibrary& before, const CollectionLibrary& after, Patch& out) {
    const auto oldKeys = keysAsText(before);
    const auto newKeys = keysAsText(after);
    const auto opAt = [](PatchOpType type, const std::string& key, Json value) {
        PatchOp op;
        op.op = type;
        op.path = Path(std::vector<PathElement>{PathElement("collections"), PathElement(key)});
        op.value = std::move(value);
        return op;
    };
    // Removed first, in key order, then the new library's collections in key order.
    auto next = newKeys.begin();
    for (const auto& [key, index] : oldKeys) {
        while (next != newKeys.end() && next->first < key)
            ++next;
        if (next == newKeys.end() || next->first != key)
            out.ops.push_back(opAt(PatchOpType::remove, key, Json()));
    }
    auto old = oldKeys.begin();
    for (const auto& [key, index] : newKeys) {
        while (old != oldKeys.end() && old->first < key)
            ++old;
        const MediaCollection* now = after.find(index);
        if (old == oldKeys.end() || old->first != key) {
            out.ops.push_back(opAt(PatchOpType::add, key, now->toJson()));
            continue;
        }
        const Json then = before.find(index)->toJson();
        if (!Patch::diffRecurse(then, now->toJson(), Path("/collections/" + key), out))
            return false;
    }
    return true;
}

// Moves the members the file holds from the loaded library into the kept one and gives the
// patch of the change (as Patch::diff of the two JSON forms), under the kept one's mutex.
// When no listener but keeper hears the library (a server's first load, before its services
// listen), no patch is made: on a first load it is the whole library as JSON, several times
// the library's size, for nobody. False then.
bool replaceContent(MediaLibrary& library, MediaLibrary& source, const FileMembers& members,
                    const void* keeper, Patch& patch) {
    std::lock_guard lock(library.getMutex());
    patch.clear();
    if (!library.hasListenerBesides(keeper)) {
        if (members.collections)
            library.collections = std::move(source.collections);
        if (members.playlists)
            library.playlists = std::move(source.playlists);
        if (members.cueGroups)
            library.cueGroups = std::move(source.cueGroups);
        return false;
    }
    CollectionLibrary oldCollections;
    if (members.collections)
        oldCollections = std::move(library.collections);
    const Json oldPlaylists = library.playlists.toJson();
    const Json oldCueGroups = library.cueGroups.toJson();
    // A member missing from the file keeps what the library holds, as parsing in place would.
    if (members.collections)
        library.collections = std::move(source.collections);
    if (members.playlists)
        library.playlists = std::move(source.playlists);
    if (members.cueGroups)
        library.cueGroups = std::move(source.cueGroups);
    bool made;
    {
        // A refused key is logged once, by the diff of the whole documents below.
        LogHold quiet;
        made = (!members.collections || diffCollections(oldCollections, library.collections, patch)) &&
               Patch::diffRecurse(oldCueGroups, library.cueGroups.toJson(), Path("/cuegroups"), patch) &&
               Patch::diffRecurse(oldPlaylists, library.playlists.toJson(), Path("/playlists"), patch);
        quiet.discard();
    }
    if (!made) {
        Json old(JsonObject{});
        old["collections"] = members.collections ? oldCollections.toJson() : library.collections.toJson();
        old["cuegroups"] = oldCueGroups;
        old["playlists"] = oldPlaylists;
        Patch::diff(old, library.toJson(), patch);
    }
    return true;
}

// Whether the file at path holds exactly text; false also when reading it was given up.
bool fileHolds(Filesystem& filesystem, const std::string& path, const std::string& text,
               const std::atomic<bool>& abandon) {
    if (!filesystem.exists(path))
        return false;
    const FileInfo info = filesystem.getFileInfo(path);
    if (info.type != FileType::file || info.size != text.size())
        return false;
    std::size_t at = 0;
    const bool read = filesystem.readPieces(path, [&](std::string_view piece) {
        if (abandon || piece.size() > text.size() - at ||
            text.compare(at, piece.size(), piece) != 0)
            return false;
        at += piece.size();
        return true;
    });
    return read && at == text.size();
}

// Thrown through the print of a save that was given up.
struct PrintAbandoned {};

// Collects printed text, and gives up (throwing) once abandon is set: the pretty print of a
// 65,025-slot library takes a second, which a stop need not wait for.
class AbandonableText : public std::streambuf {
public:
    AbandonableText(std::string& text, const std::atomic<bool>& abandon)
        : text_(text), abandon_(abandon) {}

protected:
    std::streamsize xsputn(const char* bytes, std::streamsize count) override {
        if (abandon_)
            throw PrintAbandoned{};
        text_.append(bytes, static_cast<std::size_t>(count));
        return count;
    }
    int_type overflow(int_type byte) override {
        if (traits_type::eq_int_type(byte, traits_type::eof()))
            return traits_type::not_eof(byte);
        const char c = traits_type::to_char_type(byte);
        return xsputn(&c, 1) == 1 ? byte : traits_type::eof();
    }

private:
    std::string& text_;
    const std::atomic<bool>& abandon_;
};

// The pretty text of json, as Json::toString(true) prints it; false once abandon is set.
bool printUnlessAbandoned(const Json& json, std::string& text, const std::atomic<bool>& abandon) {
    AbandonableText sink(text, abandon);
    std::ostream stream(&sink);
    // The sink's throw reaches here rather than only marking the stream bad.
    stream.exceptions(std::ios::badbit);
    try {
        encodeToString(stream, json, true);
    } catch (const PrintAbandoned&) {
        return false;
    }
    return !abandon;
}

// The work of a save, on its own thread: the library's file text, written unless the file
// already holds it. Once abandon is set, it ends at its next step, before the file is touched,
// and sets abandoned.
bool writeLibrary(Filesystem& filesystem, const std::string& path, MediaLibrary& library,
                  const std::atomic<bool>& abandon, std::atomic<bool>& abandoned) {
    const auto stopped = [&] {
        if (!abandon)
            return false;
        abandoned = true;
        return true;
    };
    // The collections of a large library take a while: their JSON is made as
    // CollectionLibrary::toJson makes it, a collection at a time, and the rest of the library's
    // JSON by the library itself.
    const CollectionLibrary kept = std::move(library.collections);
    library.collections = CollectionLibrary();
    Json json = library.toJson();
    JsonObject collections;
    for (const auto& [index, collection] : kept.getCollections()) {
        if (stopped())
            return false;
        collections.emplace(std::to_string(index), collection.toJson());
    }
    json["collections"] = Json(std::move(collections));
    json["version"] = std::to_string(MediaLibraryPersistence::currentVersion);
    if (stopped())
        return false;
    std::string text;
    if (!printUnlessAbandoned(json, text, abandon)) {
        abandoned = true;
        return false;
    }
    json = Json();
    // A load writes the library back, mostly to the very bytes it read.
    const bool unchanged = fileHolds(filesystem, path, text, abandon);
    if (stopped())
        return false;
    if (unchanged) {
        TLOG_INFO("Medialibrary file already holds the library: {}", path);
        return true;
    }
    if (filesystem.writeAtomically(path, text))
        return true;
    TLOG_ERROR("Couldn't save Medialibrary");
    return false;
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
    m_changesAtLoad = kNoLoad;
    std::lock_guard lock(m_library->getMutex());
    // An empty patch changes nothing: the file need not be written for it (the library
    // service publishes one after every pass, also after a load that failed).
    m_library->addListener(this, [this](const Patch& patch) {
        if (patch.empty())
            return;
        // Counted before the mark: abandonWriteBack reads the count around clearing it.
        ++m_changes;
        m_changed = true;
        m_autosaveHeld = false;
    });
}

void MediaLibraryPersistence::setFilePath(std::string_view path) {
    if (path != m_filePath) {
        m_refusal.clear();
        m_autosaveHeld = false;
        m_changesAtLoad = kNoLoad;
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
    m_changesAtLoad = kNoLoad;
    int version = currentVersion;
    // Read into a library of its own: one unreadable item leaves the shared one untouched.
    Ref<MediaLibrary> loaded(new MediaLibrary);
    FileMembers members;
    // A file of the current version, as this program writes it, is read piece by piece
    // straight into the library, without holding its text or its document; any other file is
    // read whole and goes through its JSON document (and migration).
    LibraryTextReader reader;
    bool readerStopped = false;
    const bool streamed = m_filesystem->readPieces(path, [&](std::string_view piece) {
        readerStopped = !reader.write(piece);
        return !readerStopped;
    });
    if (!streamed && !readerStopped) {
        // Logged by the file system.
        reader.discard();
        TLOG_INFO("Couldn't read medialibrary file: {}", path);
        refuseOverwrite("it could not be read");
        return false;
    }
    if (reader.finish() == LibraryTextReader::Outcome::read &&
        currentVersionIn(reader.version(), version)) {
        members = {reader.hasMember("collections"), reader.hasMember("playlists"),
                   reader.hasMember("cuegroups")};
        if (!reader.fill(*loaded)) {
            TLOG_ERROR("Could not parse Medialibrary from json");
            failLoad("the library could not be read from it");
            return false;
        }
    } else {
        reader.discard();
        version = currentVersion;
        std::string text;
        if (!m_filesystem->read(path, text)) {
            TLOG_INFO("Couldn't read medialibrary file: {}", path);
            refuseOverwrite("it could not be read");
            return false;
        }
        Json json;
        if (!parseCurrent(text, json, version)) {
            std::optional<std::string> migrated = migrateFile(*this, text, version);
            std::string().swap(text);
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
        std::string().swap(text);
        if (!loaded->parseJson(json)) {
            TLOG_ERROR("Could not parse Medialibrary from json");
            failLoad("the library could not be read from it");
            return false;
        }
        members = {json.hasKey("collections"), json.hasKey("playlists"), json.hasKey("cuegroups")};
    }
    Patch patch;
    const bool heard = replaceContent(*m_library, *loaded, members, this, patch);
    m_refusal.clear();
    m_autosaveHeld = false;
    if (version > currentVersion)
        refuseOverwrite(fmt::format("it is of version {}, newer than this program's {}", version,
                                    currentVersion));
    loaded.reset();
    if (heard) {
        m_library->notifyListeners(patch);
        // The patch of a first load holds the whole library as JSON, several times the
        // library's size: its pages go back to the system rather than stay with the process.
        patch = Patch();
        malloc_trim(0);
    }
    // Written back in the current format at the next automatic save, even when the content
    // equals what the library held before.
    m_changed = true;
    m_changesAtLoad = m_changes.load();
    TLOG_INFO("Medialibrary loaded: {}", path);
    return true;
}

bool MediaLibraryPersistence::parseCurrent(const std::string& text, Json& json, int& version) const {
    if (!Json::parseString(text, json) || json.type() != JSON_OBJECT)
        return false;
    const auto found = json.asObject().find("version");
    return currentVersionIn(found == json.asObject().end() ? nullptr : &found->second, version);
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
    const std::shared_ptr<SaveControl> control = std::move(m_pendingControl);
    m_pendingWritesLoad = false;
    try {
        const bool saved = m_pendingSave.get();
        // Given up on purpose: nothing was lost, and nothing is due again for it.
        if (control && control->abandoned)
            return true;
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
    // A change not counted yet, even one in the copy, is marked when it is told: giving this
    // save up loses nothing of it.
    m_pendingWritesLoad = m_changesAtLoad != kNoLoad && m_changes.load() == m_changesAtLoad;
    Ref<MediaLibrary> copy;
    {
        std::lock_guard lock(m_library->getMutex());
        copy = m_library->copy();
    }
    m_pendingControl = std::make_shared<SaveControl>();
    m_pendingSave = std::async(std::launch::async, [filesystem = m_filesystem, path = m_filePath,
                                                    copy, control = m_pendingControl] {
        return writeLibrary(*filesystem, path, *copy, control->abandon, control->abandoned);
    });
    return m_pendingSave;
}

void MediaLibraryPersistence::abandonWriteBack() {
    if (m_changesAtLoad == kNoLoad)
        return;
    if (m_pendingControl && m_pendingWritesLoad)
        m_pendingControl->abandon = true;
    if (m_changes.load() != m_changesAtLoad)
        return;
    m_changed = false;
    // A change told meanwhile counts before it marks: seen here, or marked after the clear.
    if (m_changes.load() != m_changesAtLoad)
        m_changed = true;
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
        m_library->queueNotification(patch);
    }
    m_library->deliverNotifications();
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
