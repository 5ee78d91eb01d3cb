/*
 * Changes one shared media library and tells its listeners what changed. A change takes
 * changeOrder_ first and the library's mutex second, then releases the library before the
 * listeners are told, with changeOrder_ still held. A patch is tried on a draft and told as it
 * came, while a replacement or reset is told as a patch worked out from the library's JSON before
 * and after.
 */
#include "library_editor.h"

#include "glimvane/core/patch.h"
#include "glimvane/media/media_library_patcher.h"
#include "glimvane/util/log.h"

#include <mutex>

namespace tessarine {

namespace {

// The order is tied to applyPatch, where named[0], named[1] and named[2] stand for collections,
// playlists and cue groups.
const char* const kMembers[] = {"collections", "playlists", "cuegroups"};

// The removals of before's items and the adds of after's, member by member: the form a replica
// applies with the library patcher.
Patch replacementPatch(const Json& before, const Json& after) {
    Patch patch;
    // Items are not compared, so one that stayed the same is still removed and added. With
    // collections 1 and 2 before and only 1 after, the patch is remove /collections/1, remove
    // /collections/2, add /collections/1.
    for (const char* member : kMembers) {
        const std::string name(member);
        if (before.type() == JSON_OBJECT && before.hasKey(name) && before[name].type() == JSON_OBJECT) {
            for (const auto& item : before[name].asObject())
                patch.append(PatchOp::remove("/" + name + "/" + item.first));
        }
        if (after.type() == JSON_OBJECT && after.hasKey(name) && after[name].type() == JSON_OBJECT) {
            for (const auto& item : after[name].asObject())
                patch.append(PatchOp::add("/" + name + "/" + item.first, item.second));
        }
    }
    return patch;
}

} // namespace

LibraryEditor::LibraryEditor(Ref<MediaLibrary> library) : library_(std::move(library)) {}

Json LibraryEditor::read(const std::string& member) const {
    std::lock_guard lock(library_->getMutex());
    if (member == "collections")
        return library_->collections.toJson();
    if (member == "playlists")
        return library_->playlists.toJson();
    if (member == "cuegroups")
        return library_->cueGroups.toJson();
    return library_->toJson();
}

int32_t LibraryEditor::applyPatch(const Patch& patch) {
    std::lock_guard order(changeOrder_);
    int32_t result = MediaLibraryPatcher::applied;
    {
        std::lock_guard lock(library_->getMutex());
        // The patch goes to a draft of the members it names and is published only whole: a
        // refused patch leaves the library, its file and every replica as they were.
        bool named[3] = {false, false, false};
        // A move from /playlists/3 to /cuegroups/1 marks both members; an empty path marks none.
        for (const PatchOp& op : patch.ops)
            for (const Path* path : {&op.path, &op.from})
                if (path->begin() != path->end())
                    for (size_t member = 0; member < std::size(kMembers); ++member)
                        named[member] = named[member] || path->begin()->text == kMembers[member];
        // Members that are not named stay empty here, which spares copying them, and are not moved
        // back below.
        Ref<MediaLibrary> draft(new MediaLibrary);
        if (named[0])
            draft->collections = library_->collections;
        if (named[1])
            draft->playlists = library_->playlists;
        if (named[2])
            draft->cueGroups = library_->cueGroups;
        MediaLibraryPatcher patcher;
        result = patcher.patch(*draft, patch);
        if (result != MediaLibraryPatcher::applied)
            return result;
        if (named[0])
            library_->collections = std::move(draft->collections);
        if (named[1])
            library_->playlists = std::move(draft->playlists);
        if (named[2])
            library_->cueGroups = std::move(draft->cueGroups);
        library_->queueNotification(patch);
    }
    // Queued under the library's mutex but delivered after its release, so that listeners run with
    // the library unlocked.
    library_->deliverNotifications();
    return result;
}

bool LibraryEditor::replace(const Json& json) {
    std::lock_guard order(changeOrder_);
    Json before;
    {
        std::lock_guard lock(library_->getMutex());
        // Taken under the same lock as the parse, so that no other locked change falls between the
        // two.
        before = library_->toJson();
        if (!library_->parseJson(json))
            return false;
    }
    announceReplacement(before);
    return true;
}

void LibraryEditor::reset(const MediaLibrary& content) {
    std::lock_guard order(changeOrder_);
    Json before;
    {
        std::lock_guard lock(library_->getMutex());
        before = library_->toJson();
        Ref<MediaLibrary> copy = content.copy();
        // Assigned member by member, so that library_ stays the same object for its listeners and
        // for those who hold it.
        library_->collections = copy->collections;
        library_->playlists = copy->playlists;
        library_->cueGroups = copy->cueGroups;
    }
    announceReplacement(before);
}

void LibraryEditor::setSlotRefresh(std::function<void()> refresh) {
    std::lock_guard order(changeOrder_);
    slotRefresh_ = std::move(refresh);
}

void LibraryEditor::announceReplacement(const Json& before) {
    // read() locks the library itself, so callers must have released it. They still hold
    // changeOrder_, which is not recursive: slotRefresh_ must not call back into a method that
    // takes it.
    const Json after = read({});
    const Patch patch = replacementPatch(before, after);
    if (!patch.empty())
        library_->notifyListeners(patch);
    if (slotRefresh_)
        slotRefresh_();
}

} // namespace tessarine
