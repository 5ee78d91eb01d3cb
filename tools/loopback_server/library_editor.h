#pragma once
// The edits of the server's media library: the one copy every route reads and changes, with
// the patch of every change told to the library's listeners (the library file's keeper, the
// change streams and the events follow them).
#include "glimvane/core/json.h"
#include "glimvane/core/refcounted.h"
#include "glimvane/media/media_library.h"

#include <cstdint>
#include <functional>
#include <mutex>

namespace tessarine {

class Patch;

class LibraryEditor {
public:
    explicit LibraryEditor(Ref<MediaLibrary> library);

    // A member of the library's JSON ("collections", "playlists", "cuegroups"), or all of it
    // for an empty name.
    Json read(const std::string& member) const;

    // The library patcher's result code. All or nothing: only a patch whose every operation
    // applied changes the library, and it is then told to the listeners.
    int32_t applyPatch(const Patch& patch);
    // Replaces the members the JSON holds (all or nothing, as the library reads it); the change
    // is told as the removals of the old items and the adds of the new ones, then the slots
    // are brought up to date with their media. False when the JSON does not read as a library.
    bool replace(const Json& json);
    // The content, replaced from start-up code or a show; told like a replace.
    void reset(const MediaLibrary& content);

    // What brings every slot up to date with its media (the library service's full pass),
    // run in turn after each replacement: a whole library told as adds names no slot for the
    // service to follow, unlike a patch. Empty for none.
    void setSlotRefresh(std::function<void()> refresh);

    // Runs a change made beside the editor (the library service's slot updates) in turn with
    // the editor's own, so that the listeners hear every change in the order it was made.
    template <class Change>
    void inTurn(Change&& change) {
        std::lock_guard order(changeOrder_);
        change();
    }

    MediaLibrary& library() { return *library_; }
    Ref<MediaLibrary> libraryRef() const { return library_; }

private:
    // Tells the change from before to the current content.
    void announceReplacement(const Json& before);

    Ref<MediaLibrary> library_;
    // Held from a change to its announcement, so that the listeners hear the changes in the
    // order they were made.
    std::mutex changeOrder_;
    // Set and run under changeOrder_.
    std::function<void()> slotRefresh_;
};

} // namespace tessarine
