/*
 * Holds the media library in memory, keeps a copy in one file and tells the library's listeners of
 * changes as patches. A change takes changeOrder_ first and the library's mutex only for the edit
 * itself; the file is written and the listeners told after the mutex is released but with
 * changeOrder_ still held, so both follow the order of the changes. A wholesale replacement is
 * announced as a patch too, built from the states before and after it.
 */
#include "media_library_service.h"

#include "file_store.h"

#include "glimvane/core/patch.h"
#include "glimvane/media/media_library_patcher.h"
#include "glimvane/util/log.h"

#include <mutex>

namespace tessarine {

namespace {

const char* const kMembers[] = {"collections", "playlists", "cuegroups"};

// The removals of before's items and the adds of after's, member by member: the form a replica
// applies with the library patcher.
Patch replacementPatch(const Json& before, const Json& after) {
    Patch patch;
    for (const char* member : kMembers) {
        const std::string name(member);
        // Removals go in ahead of adds, so an item in both states is replaced: a playlist "a" on
        // both sides gives remove /playlists/a, then add /playlists/a with the new value.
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

MediaLibraryService::MediaLibraryService(std::string file)
    : file_(std::move(file)), library_(new MediaLibrary) {}

bool MediaLibraryService::load() {
    std::string text;
    Json json;
    if (!readWholeFile(file_, text) || !Json::parseString(text, json))
        return false;
    std::lock_guard lock(library_->getMutex());
    if (library_->parseJson(json))
        return true;
    // Drops whatever the failed parse had already taken in, so a bad file leaves an empty library.
    library_->clear();
    return false;
}

bool MediaLibraryService::save() const {
    std::string text;
    {
        // Only the text is made under the mutex; the disk write runs without it and holds up no
        // reader.
        std::lock_guard lock(library_->getMutex());
        text = library_->toJson().toString(false);
    }
    return writeFileAtomically(file_, text);
}

Json MediaLibraryService::read(const std::string& member) const {
    std::lock_guard lock(library_->getMutex());
    if (member == "collections")
        return library_->collections.toJson();
    if (member == "playlists")
        return library_->playlists.toJson();
    if (member == "cuegroups")
        return library_->cueGroups.toJson();
    // Any other name, the empty one included, gives the whole library; announceReplacement relies
    // on this.
    return library_->toJson();
}

int32_t MediaLibraryService::applyPatch(const Patch& patch) {
    std::lock_guard order(changeOrder_);
    int32_t result = 0;
    {
        // The block ends before save, which takes this mutex itself.
        std::lock_guard lock(library_->getMutex());
        MediaLibraryPatcher patcher;
        result = patcher.patch(*library_, patch);
    }
    // A refused patch may have applied its first operations: saved like any change, but only
    // a whole patch goes to the replicas, which would refuse it at the same operation.
    save();
    if (result == MediaLibraryPatcher::applied)
        library_->notifyListeners(patch);
    return result;
}

bool MediaLibraryService::replace(const Json& json) {
    std::lock_guard order(changeOrder_);
    Json before;
    {
        std::lock_guard lock(library_->getMutex());
        // Taken before the parse overwrites the library, as the removals are built from this
        // state.
        before = library_->toJson();
        if (!library_->parseJson(json))
            return false;
    }
    announceReplacement(before);
    return true;
}

void MediaLibraryService::reset(const MediaLibrary& content) {
    std::lock_guard order(changeOrder_);
    Json before;
    {
        std::lock_guard lock(library_->getMutex());
        before = library_->toJson();
        Ref<MediaLibrary> copy = content.copy();
        library_->collections = copy->collections;
        library_->playlists = copy->playlists;
        library_->cueGroups = copy->cueGroups;
    }
    announceReplacement(before);
}

void MediaLibraryService::announceReplacement(const Json& before) {
    const Json after = read({});
    save();
    const Patch patch = replacementPatch(before, after);
    // Empty when neither state holds an item: the file is still saved, but no listener is called.
    if (!patch.empty())
        library_->notifyListeners(patch);
}

} // namespace tessarine
