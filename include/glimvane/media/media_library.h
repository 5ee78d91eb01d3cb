#pragma once
// A whole media library: collections of slots, playlists of entries and cue groups, with the
// mutex that the threads sharing one library agree on and the listeners told of its changes.
#include "glimvane/core/object.h"
#include "glimvane/media/collection_library.h"
#include "glimvane/media/cue_library.h"
#include "glimvane/media/playlist_library.h"
#include "glimvane/util/export.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>

namespace tessarine {

class Json;
class Patch;

class GLIM_EXPORT MediaLibrary : public Object {
public:
    using Listener = std::function<void(const Patch&)>;

    MediaLibrary();
    ~MediaLibrary() override;

    // {"collections": ..., "cuegroups": ..., "playlists": ...}
    Json toJson() const;
    // All or nothing: the members present replace their libraries only when every one of
    // them reads; a missing member keeps its library.
    bool parseJson(const Json& json);
    // The same from the text of a library document, without making the document: the result,
    // the content and the log lines of Json::parseString followed by parseJson, and false for
    // text that is no JSON, the library then unchanged and nothing logged.
    bool parseJsonText(std::string_view text);
    // The members of a library document whose libraries a read replaced.
    struct Members {
        bool collections = false;
        bool cueGroups = false;
        bool playlists = false;
    };
    // parseJsonText, telling which members the text held (all false when it returns false):
    // for a library read on another thread and handed over to a shared one member by member.
    bool parseJsonText(std::string_view text, Members& replaced);

    // One listener per non-null key; called in ascending key order. Registration and
    // notification may run on different threads: they share a lock of their own, which is
    // not held while callbacks run, so callbacks may take the library's mutex or register.
    // A notification already running when a listener is removed may still reach it until it
    // is past that listener.
    // Patches reach the listeners in the order they were queued, one at a time, whichever
    // thread queued them: a patch published from inside a listener (a change that follows
    // from the patch being delivered) is delivered once the patch that caused it has reached
    // every listener. A writer queues its patch with the library's mutex still held, so that
    // the order of the patches is the order of the changes, and delivers after releasing it.
    // A delivery asked for while another thread delivers returns at once: that thread
    // delivers the patch too. Otherwise the call returns when the queue is empty.
    bool addListener(void* key, const Listener& callback);
    bool removeListener(void* key);
    void queueNotification(const Patch& patch) const;
    void deliverNotifications() const;
    // Both, for a change whose order among other writers' changes does not matter.
    void notifyListeners(const Patch& patch) const;
    // Whether a listener under another key than the one given is registered: a change whose
    // patch only that one listener would hear need not have its patch made.
    bool hasListenerBesides(const void* key) const;

    // Held by every user of a shared library while it reads or changes the content; no
    // operation of the library takes it itself.
    std::mutex& getMutex() const { return m_mutex; }
    // The content copied; no listeners.
    Ref<MediaLibrary> copy() const;
    // Empties the content; the listeners stay.
    void clear();

    CollectionLibrary collections;
    PlaylistLibrary playlists;
    CueLibrary cueGroups;

private:
    friend class LibraryTextReader;
    struct ReadParts;
    // parseJson after its type test.
    bool parseJson(const ReadParts& parts);

    // Calls every listener with the patch, in key order.
    void deliver(const Patch& patch) const;
    // By the one delivering thread: the patch given, if any, then the queue until it is empty.
    void deliverInTurn(const Patch* first) const;

    mutable std::mutex m_mutex;
    mutable std::mutex m_listenersMutex;
    std::map<void*, Listener> m_listeners;
    // The patches waiting for delivery, and whether a thread delivers them.
    struct Deliveries;
    std::unique_ptr<Deliveries> m_deliveries;
};

} // namespace tessarine
