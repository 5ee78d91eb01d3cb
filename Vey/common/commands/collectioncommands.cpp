/*
 * Builds the patches for edits of media collections and their slots. Apart from PatchSlotCommand,
 * an init first checks that the api is there, copies the replica's collections, validates the
 * request, edits the copy and passes both versions to setCollectionPatches. The replica is taken
 * by const reference and stays untouched, since it serves as the before side of the difference.
 * The text and the initialized flag are set last, so an init that returns false leaves the command
 * uninitialised and its caller must not push it.
 */
#include "common/commands/collectioncommands.h"

#include "common/commands/librarycommandsupport.h"
#include "common/media/guimediaslot.h"
#include "common/media/mediaurltext.h"

#include "glimvane/core/json.h"
#include "glimvane/core/patch.h"
#undef slots
#include "glimvane/media/media_library.h"
#include "glimvane/media/media_library_utils.h"

#include <QtCore/QDebug>
#include <QtCore/QUrl>

namespace tessarine {

using librarycommands::hasApi;
using librarycommands::kNoApi;

namespace {

constexpr const char* kCollectionsSection = "collections";

// Both ends of the range are valid indexes, here and in inSlotRange.
bool inCollectionRange(int index) {
    return index >= CollectionLibrary::getCollectionIndexMin() &&
           index <= CollectionLibrary::getCollectionIndexMax();
}

bool inSlotRange(int index) {
    return index >= MediaCollection::getSlotIndexMin() && index <= MediaCollection::getSlotIndexMax();
}

// The collection, or null after the warning.
MediaCollection* findCollection(CollectionLibrary& collections, int index, const char* warning) {
    // The result points into the collections passed in. Callers pass their working copy, so edits
    // through the pointer end up on the after side of the difference.
    MediaCollection* collection = collections.find(index);
    if (!collection)
        qWarning() << warning;
    return collection;
}

// The order matters: the replica goes first and the edited copy second. Swapped, redo would send
// the undo patch.
bool setCollectionPatches(AbstractDiffApiCommand& command, const CollectionLibrary& before,
                          const CollectionLibrary& after) {
    return command.setRedoAndUndoPatches(kCollectionsSection, before.toJson(), after.toJson());
}

} // namespace

bool AddMediaToCollectionCommand::init(const MediaLibrary& library, int collection, int first,
                                       const QList<GuiMediaSlot*>& media) {
    if (!hasApi(kNoApi))
        return false;
    if (media.isEmpty()) {
        qWarning() << "No medias to add to collection";
        return false;
    }
    CollectionLibrary collections = library.collections;
    MediaCollection* target = findCollection(collections, collection, "Unable to find collection");
    if (!target)
        return false;
    // The last slot used is first + size - 1. With a maximum of 255, three media starting at 253
    // end at 255 and fit; starting at 254 they would need 256 and are refused. The check comes
    // before the loop, so a list that is too long is refused as a whole, not cut short.
    if (target->getSlotIndexMax() < media.size() + first - 1) {
        qWarning() << "Not enough slots to add media";
        return false;
    }
    for (qsizetype i = 0; i < media.size(); ++i)
        target->insertMediaSlot(first + static_cast<int>(i), media[i]->toSdkMediaSlot(), true);
    if (!setCollectionPatches(*this, library.collections, collections))
        return false;
    setText(tr("Add media to slot %1 in collection %2").arg(first).arg(collection));
    setInitialized(true);
    return true;
}

bool ClearSlotFromCollectionCommand::init(const MediaLibrary& library, int collection, int slot) {
    if (!hasApi(kNoApi))
        return false;
    CollectionLibrary collections = library.collections;
    MediaCollection* target = findCollection(collections, collection, "Unable to find collection");
    if (!target)
        return false;
    // Clearing needs a slot that exists, so an index with nothing stored is refused and adds no
    // step to the history.
    if (!target->findMediaSlot(slot)) {
        qWarning() << "Unable to find slot";
        return false;
    }
    // The slot is overwritten with a default one, not removed. The undo patch is the reverse
    // difference and brings the former contents back.
    target->insertMediaSlot(slot, MediaSlot(), true);
    if (!setCollectionPatches(*this, library.collections, collections))
        return false;
    setText(tr("Cleared slot %1 from collection %2").arg(slot).arg(collection));
    setInitialized(true);
    return true;
}

bool MoveSlotInCollectionCommand::init(const MediaLibrary& library, int collection, int from,
                                       int to) {
    if (!hasApi(kNoApi))
        return false;
    CollectionLibrary collections = library.collections;
    MediaCollection* target = findCollection(collections, collection, "Unable to find collection");
    if (!target)
        return false;
    const MediaSlot* source = target->findMediaSlot(from);
    if (!source) {
        qWarning() << "Unable to find source slot";
        return false;
    }
    // Onto itself the source would be emptied after the copy; onto a taken slot that slot
    // would be lost; outside the range the copy is refused while the source is emptied.
    if (to == from || !inSlotRange(to)) {
        qWarning() << "Invalid target slot" << to;
        return false;
    }
    // A slot that exists but has an empty URL counts as free, so only a slot with media in it
    // blocks the move.
    if (const MediaSlot* taken = target->findMediaSlot(to); taken && !taken->getUrl().empty()) {
        qWarning() << "Target slot is already taken";
        return false;
    }
    // Copied by value before the inserts, because source points into the very collection they
    // change.
    const MediaSlot moved = *source;
    target->insertMediaSlot(to, moved, true);
    // The source is emptied in the same edit, so one patch carries both halves of the move and a
    // single undo reverses them together.
    target->insertMediaSlot(from, MediaSlot(), true);
    if (!setCollectionPatches(*this, library.collections, collections))
        return false;
    setText(tr("Move slot %1 to %2 in collection %3").arg(from).arg(to).arg(collection));
    setInitialized(true);
    return true;
}

bool RenameCollectionCommand::init(const MediaLibrary& library, int collection,
                                   const QString& name) {
    if (!hasApi(kNoApi))
        return false;
    CollectionLibrary collections = library.collections;
    MediaCollection* target = findCollection(collections, collection, "Unable to find media collection.");
    if (!target)
        return false;
    // Giving the collection the name it already has still lets init succeed. Both patches are then
    // empty, and redo sends nothing and marks the command obsolete.
    target->setName(name.toStdString());
    if (!setCollectionPatches(*this, library.collections, collections))
        return false;
    setText(tr("Rename collection %1").arg(collection));
    setInitialized(true);
    return true;
}

bool InsertCollectionCommand::init(const MediaLibrary& library, int index, const QString& name) {
    if (!hasApi(kNoApi))
        return false;
    if (!inCollectionRange(index)) {
        qWarning() << "Invalid collection index" << index;
        return false;
    }
    // Inserting over a collection would replace its name and slots.
    if (library.collections.find(index)) {
        qWarning() << "Collection" << index << "already exists";
        return false;
    }
    CollectionLibrary collections = library.collections;
    // The new collection has a name and no media added; filling it takes further commands.
    if (!collections.insert(index, MediaCollection(name.toStdString())))
        return false;
    if (!setCollectionPatches(*this, library.collections, collections))
        return false;
    setText(tr("Insert collection %1").arg(index));
    setInitialized(true);
    return true;
}

bool RemoveCollectionCommand::init(const MediaLibrary& library, int collection) {
    if (!hasApi(kNoApi))
        return false;
    CollectionLibrary collections = library.collections;
    // Checked first, so that a wrong index is reported as a failure and does not pass as an edit
    // that changes nothing.
    if (!collections.find(collection)) {
        qWarning() << "Unable to find media collection.";
        return false;
    }
    // Nothing has to be saved for undo: the reverse difference adds the whole collection back as
    // toJson wrote it.
    collections.remove(collection);
    if (!setCollectionPatches(*this, library.collections, collections))
        return false;
    setText(tr("Remove collection %1").arg(collection));
    setInitialized(true);
    return true;
}

bool CopyCollectionCommand::init(const MediaLibrary& library, int from, int to) {
    if (!hasApi(kNoApi))
        return false;
    CollectionLibrary collections = library.collections;
    if (!collections.find(from)) {
        qWarning() << "Unable to find source media collection.";
        return false;
    }
    // A copy onto itself would only rename the source.
    if (to == from || !inCollectionRange(to)) {
        qWarning() << "Invalid target collection" << to;
        return false;
    }
    if (!collections.copy(from, to))
        return false;
    MediaCollection* copy = collections.find(to);
    // The prefix goes in front of the name the copy took over: "Intro" becomes "Duplicate of
    // Intro", and copying that one gives "Duplicate of Duplicate of Intro".
    copy->setName(tr("Duplicate of %1").arg(QString::fromStdString(copy->getName())).toStdString());
    if (!setCollectionPatches(*this, library.collections, collections))
        return false;
    setText(tr("Copy collection from %1 to %2").arg(from).arg(to));
    setInitialized(true);
    return true;
}

bool SetDurationCommand::init(const MediaLibrary& library, const QUrl& slotUrl, double seconds,
                              bool infinite) {
    if (!hasApi(kNoApi))
        return false;
    CollectionLibrary collections = library.collections;
    // The slot is found by its id, not by indexes: the URL is encoded as text, turned into an id
    // and looked up in the working copy. The pointer returned leads into that copy, so the setters
    // below change the after side only.
    const std::string text = encodeMediaUrl(slotUrl).toStdString();
    MediaSlot* slot = MediaLibraryUtils::findSlot(collections, urlToId(text));
    if (!slot) {
        qWarning() << "Failed to set duration" << seconds << "s to" << slotUrl
                   << "because a slot was not found";
        return false;
    }
    // The seconds are stored even when the slot is set to infinite; the duration type is kept
    // separately.
    slot->setCustomMediaDuration(seconds);
    slot->setDurationType(infinite ? MediaDurationType::infinite : MediaDurationType::finite);
    if (!setCollectionPatches(*this, library.collections, collections))
        return false;
    setText(tr("Set duration to %1").arg(seconds));
    setInitialized(true);
    return true;
}

// Works from two states of one slot and needs neither the library nor an api check; queueRequest
// tests for the api when the command runs.
bool PatchSlotCommand::init(const GuiMediaSlot& before, const GuiMediaSlot& after) {
    const Json oldSlot = before.toSdkMediaSlot().toJson();
    const Json newSlot = after.toSdkMediaSlot().toJson();
    // Slot differences have paths relative to the slot, so the full address goes in front: for
    // collection 3 and slot 12 it is collections, 3, slots, 12. It comes from after alone, so
    // before must describe the same slot, or undo would write its fields to the wrong place.
    const Path prefix{PathElement(kCollectionsSection), PathElement(after.getId().collection),
                      PathElement("slots"), PathElement(after.getId().slot)};
    Patch redo;
    Patch undo;
    Patch::diff(oldSlot, newSlot, redo);
    Patch::diff(newSlot, oldSlot, undo);
    // Both patches get the same prefix, since redo and undo act on the same slot.
    for (Patch* patch : {&redo, &undo})
        for (PatchOp& op : *patch)
            op.path = prefix + op.path;
    setRedoPatch(std::move(redo));
    setUndoPatch(std::move(undo));
    setText(tr("Update slot"));
    setInitialized(true);
    return true;
}

} // namespace tessarine
