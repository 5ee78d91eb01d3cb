#include "glimvane/media/media_library.h"

#include "glimvane/core/json.h"
#include "glimvane/core/patch.h"
#include "glimvane/util/log.h"
#include "media/library_text_reader.h"
#include "media/media_library_parts.h"

#include <deque>
#include <vector>

namespace tessarine {

// One queue for the whole library, in the order the changes were queued; one thread at a time
// delivers it, so listeners hear every change in that order whichever thread made it.
struct MediaLibrary::Deliveries {
    std::deque<Patch> queued;
    bool delivering = false;
};

MediaLibrary::MediaLibrary() : m_deliveries(std::make_unique<Deliveries>()) {}

MediaLibrary::~MediaLibrary() = default;

Json MediaLibrary::toJson() const {
    Json json;
    json["playlists"] = playlists.toJson();
    json["collections"] = collections.toJson();
    json["cuegroups"] = cueGroups.toJson();
    return json;
}

bool MediaLibrary::parseJson(const Json& json) {
    if (json.type() != JSON_OBJECT) {
        TLOG_WARNING("Invalid source JSON type, must be an object");
        return false;
    }
    ReadParts parts;
    const JsonObject& members = json.asObject();
    const auto member = [&members](std::string_view name) {
        const auto found = members.find(name);
        return found == members.end() ? nullptr : &found->second;
    };
    parts.collections = member("collections");
    parts.cueGroups = member("cuegroups");
    parts.playlists = member("playlists");
    return parseJson(parts);
}

bool MediaLibrary::parseJson(const ReadParts& parts) {
    // Read into libraries of their own and replace only when all present members read, so
    // that a failed load does not leave some libraries of the new content beside old ones.
    // Each library's reader replaces its whole content, so they need not start as copies.
    CollectionLibrary newCollections;
    CueLibrary newCueGroups;
    PlaylistLibrary newPlaylists;
    if (parts.readCollections)
        newCollections = std::move(*parts.readCollections);
    else if (parts.collections && !newCollections.parseJson(*parts.collections)) {
        TLOG_ERROR("Failed to parse Collection library from JSON");
        return false;
    }
    if (parts.cueGroups && !newCueGroups.parseJson(*parts.cueGroups)) {
        TLOG_ERROR("Failed to parse Cue library from JSON");
        return false;
    }
    if (parts.playlists && !newPlaylists.parseJson(*parts.playlists)) {
        TLOG_ERROR("Failed to parse Playlist library from JSON");
        return false;
    }
    if (parts.collections || parts.readCollections)
        collections = std::move(newCollections);
    if (parts.cueGroups)
        cueGroups = std::move(newCueGroups);
    if (parts.playlists)
        playlists = std::move(newPlaylists);
    return true;
}

bool MediaLibrary::parseJsonText(std::string_view text) {
    Members replaced;
    return parseJsonText(text, replaced);
}

bool MediaLibrary::parseJsonText(std::string_view text, Members& replaced) {
    replaced = Members();
    LibraryTextReader reader;
    switch (reader.read(text)) {
    case LibraryTextReader::Outcome::read: {
        const Members held{reader.hasMember("collections"), reader.hasMember("cuegroups"),
                           reader.hasMember("playlists")};
        if (!reader.fill(*this))
            return false;
        replaced = held;
        return true;
    }
    case LibraryTextReader::Outcome::elsewhere: {
        reader.discard();
        Json json;
        if (!Json::parseString(text, json) || !parseJson(json))
            return false;
        const JsonObject& members = json.asObject();
        replaced = Members{members.contains("collections"), members.contains("cuegroups"),
                           members.contains("playlists")};
        return true;
    }
    case LibraryTextReader::Outcome::notJson:
        break;
    }
    return false;
}

bool MediaLibrary::addListener(void* key, const Listener& callback) {
    if (key == nullptr)
        return false;
    std::lock_guard lock(m_listenersMutex);
    if (!m_listeners.try_emplace(key, callback).second) {
        TLOG_WARNING("Listener already exists");
        return false;
    }
    return true;
}

bool MediaLibrary::removeListener(void* key) {
    if (key == nullptr)
        return false;
    std::lock_guard lock(m_listenersMutex);
    return m_listeners.erase(key) > 0;
}

bool MediaLibrary::hasListenerBesides(const void* key) const {
    std::lock_guard lock(m_listenersMutex);
    for (const auto& [listener, callback] : m_listeners)
        if (listener != key)
            return true;
    return false;
}

void MediaLibrary::queueNotification(const Patch& patch) const {
    std::lock_guard lock(m_listenersMutex);
    m_deliveries->queued.push_back(patch);
}

void MediaLibrary::deliverNotifications() const {
    {
        std::lock_guard lock(m_listenersMutex);
        // The thread delivering already takes what was queued meanwhile, after what it is
        // delivering: waiting for it here could wait for a lock that its listeners wait for.
        if (m_deliveries->delivering)
            return;
        m_deliveries->delivering = true;
    }
    deliverInTurn(nullptr);
}

void MediaLibrary::notifyListeners(const Patch& patch) const {
    bool first = false;
    {
        std::lock_guard lock(m_listenersMutex);
        first = !m_deliveries->delivering && m_deliveries->queued.empty();
        if (!first)
            m_deliveries->queued.push_back(patch);
        if (m_deliveries->delivering)
            return;
        m_deliveries->delivering = true;
    }
    // Nothing waits before it: delivered as given, without a copy (the patch of a first load
    // holds the whole library).
    deliverInTurn(first ? &patch : nullptr);
}

void MediaLibrary::deliverInTurn(const Patch* first) const {
    // Given up only by a listener that throws; otherwise the turn ends under the same lock
    // that finds the queue empty, so that a patch queued meanwhile is never left waiting for
    // a turn that has already ended.
    struct Abandon {
        const MediaLibrary& library;
        bool ended = false;
        ~Abandon() {
            if (ended)
                return;
            std::lock_guard lock(library.m_listenersMutex);
            library.m_deliveries->delivering = false;
        }
    } abandon{*this};
    if (first)
        deliver(*first);
    for (;;) {
        Patch next;
        {
            std::lock_guard lock(m_listenersMutex);
            std::deque<Patch>& queued = m_deliveries->queued;
            if (queued.empty()) {
                m_deliveries->delivering = false;
                abandon.ended = true;
                return;
            }
            next = std::move(queued.front());
            queued.pop_front();
        }
        deliver(next);
    }
}

void MediaLibrary::deliver(const Patch& patch) const {
    std::vector<void*> keys;
    {
        std::lock_guard lock(m_listenersMutex);
        keys.reserve(m_listeners.size());
        for (const auto& [key, callback] : m_listeners)
            keys.push_back(key);
    }
    for (void* key : keys) {
        // Looked up again just before the call: a listener removed meanwhile is skipped. The
        // callback is called without the lock, as it may register listeners or wait for a
        // thread that does.
        Listener callback;
        {
            std::lock_guard lock(m_listenersMutex);
            const auto found = m_listeners.find(key);
            if (found == m_listeners.end())
                continue;
            callback = found->second;
        }
        if (callback)
            callback(patch);
    }
}

Ref<MediaLibrary> MediaLibrary::copy() const {
    Ref<MediaLibrary> copied(new MediaLibrary);
    copied->collections = collections;
    copied->playlists = playlists;
    copied->cueGroups = cueGroups;
    return copied;
}

void MediaLibrary::clear() {
    collections.clear();
    playlists.clear();
    cueGroups.clear();
}

} // namespace tessarine
