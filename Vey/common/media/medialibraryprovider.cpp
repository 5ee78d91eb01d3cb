/*
 * Holds the client's collection and slot objects and keeps them in step with the library replica.
 * Resets and modifications make new collection objects, but the slot object under an address is
 * never exchanged: it gets new values through setSingleSlot and applyQuietly, so pointers held by
 * views stay current. A slot gets its patcher when it is first handed out, and applyQuietly
 * switches that patcher off while replica values are copied in. The member list of each collection
 * and the index from URL to addresses are kept beside the objects and must change with them.
 */
#include "common/media/medialibraryprovider.h"

#include "common/media/guimediacollection.h"
#include "common/media/guimediaslot.h"
#include "common/media/mediaslotpatcher.h"

#undef slots
#include "glimvane/media/media_library.h"
#include "glimvane/media/media_library_utils.h"

#include <QtCore/QDebug>
#include <QtCore/QThread>

#include <algorithm>
#include <cstdint>

namespace tessarine {

namespace {

// Keeps the list sorted and free of duplicates, which the binary search in isMember depends on.
// Adding 3 to {2, 5} gives {2, 3, 5}; adding 5 again changes nothing.
void addMember(std::vector<int32_t>& members, int32_t slot) {
    if (const auto at = std::lower_bound(members.begin(), members.end(), slot);
        at == members.end() || *at != slot)
        members.insert(at, slot);
}

bool isMember(const std::vector<int32_t>& members, int32_t slot) {
    return std::binary_search(members.begin(), members.end(), slot);
}

template <typename Set>
void recordModifications(std::vector<CollectionModification>& out, const Set& indices,
                         ModificationType type) {
    for (int32_t index : indices)
        out.push_back({static_cast<uint32_t>(index), type});
}

template <typename Set>
void recordSlotModifications(std::vector<MediaModification>& out, const Set& addresses,
                             ModificationType type) {
    for (const MediaAddress& address : addresses)
        out.push_back({address, type});
}

} // namespace

// The provider's tables for one library, built beside its reading: a provider that holds no
// slot objects yet takes them whole, so that the GUI thread does no work per slot; one that
// holds objects takes the fresh objects' values into its own.
struct MediaLibraryProvider::PreparedSlots {
    std::map<MediaAddress, std::shared_ptr<GuiMediaSlot>> objects;
    std::map<uint32_t, CollectionMembers> collectionSlots;
    QHash<CompactUrl, UrlSlots> slotsByUrl;
};

MediaLibraryProvider::MediaLibraryProvider(const Ref<MediaLibrary>& library) : library_(library) {}

// Works on its arguments alone and touches no table of a provider, so it can run on a thread other
// than the provider's. The result is an untyped pointer that populateSlots casts back.
std::shared_ptr<void> MediaLibraryProvider::prepareSlots(const MediaLibrary& library,
                                                         QThread* thread) {
    auto prepared = std::make_shared<PreparedSlots>();
    for (const auto& [index, collection] : library.collections.getCollections()) {
        auto& members = prepared->collectionSlots[static_cast<uint32_t>(index)];
        members.reserve(collection.slots.size());
        for (const auto& [slotIndex, sdkSlot] : collection.slots) {
            const MediaAddress address{index, slotIndex};
            auto object = std::make_shared<GuiMediaSlot>(SlotIdentifier{index, slotIndex}, sdkSlot);
            // Qt lets an object be pushed to another thread only from the thread it lives in, so
            // the move has to happen here, where the object was made.
            object->moveWithAdjustmentsToThread(thread);
            // Walked in address order: each address goes last.
            prepared->slotsByUrl[object->compactUrl()].append(address);
            // In order: each slot goes last.
            members.push_back(slotIndex);
            // The hint at the end makes each insertion cheap as long as the addresses arrive in
            // ascending order.
            prepared->objects.emplace_hint(prepared->objects.end(), address, std::move(object));
        }
    }
    return prepared;
}

// The source must return what prepareSlots built, or null to have the slots built on the spot:
// populateSlots casts the pointer back without a check.
void MediaLibraryProvider::setPreparedSlotsSource(std::function<std::shared_ptr<void>()> source) {
    preparedSlotsSource_ = std::move(source);
}

MediaLibraryProvider::~MediaLibraryProvider() = default;

QList<std::shared_ptr<GuiMediaCollection>> MediaLibraryProvider::collections() const {
    QList<std::shared_ptr<GuiMediaCollection>> list;
    list.reserve(static_cast<qsizetype>(collections_.size()));
    for (const auto& [index, collection] : collections_)
        list.append(collection);
    return list;
}

std::shared_ptr<GuiMediaCollection> MediaLibraryProvider::collection(int index) const {
    const auto found = collections_.find(static_cast<uint32_t>(index));
    return found == collections_.end() ? nullptr : found->second;
}

QList<std::shared_ptr<GuiMediaSlot>> MediaLibraryProvider::slots_(int collectionIndex) const {
    QList<std::shared_ptr<GuiMediaSlot>> list;
    const auto found = collectionSlots_.find(static_cast<uint32_t>(collectionIndex));
    if (found == collectionSlots_.end())
        return list;
    list.reserve(static_cast<qsizetype>(found->second.size()));
    for (const int32_t member : found->second) {
        const MediaAddress address{collectionIndex, member};
        // at() relies on each listed member having an object. That holds because members are
        // listed only together with their object, and slotObjects_ never loses an entry.
        const std::shared_ptr<GuiMediaSlot>& slot = slotObjects_.at(address);
        handOut(address, slot);
        list.append(slot);
    }
    return list;
}

std::shared_ptr<GuiMediaSlot> MediaLibraryProvider::slot(MediaItemIdentifier id) const {
    const std::optional<SlotIdentifier> resolved = resolveSlotId(id);
    return resolved ? slot(*resolved) : nullptr;
}

std::shared_ptr<GuiMediaSlot> MediaLibraryProvider::slot(SlotIdentifier id) const {
    const auto found = slotObjects_.find(MediaAddress{id.collection, id.slot});
    if (found == slotObjects_.end())
        return nullptr;
    handOut(found->first, found->second);
    return found->second;
}

void MediaLibraryProvider::handOut(MediaAddress address,
                                   const std::shared_ptr<GuiMediaSlot>& object) const {
    // One patcher and one connection per address are enough, because the object under an address
    // stays the same.
    if (patchers_.count(address))
        return;
    // The patcher's snapshot is the object as it is now: what the server said last, as it
    // would have been had the patcher watched all along with server changes copied in quietly.
    auto* self = const_cast<MediaLibraryProvider*>(this);
    patchers_.emplace(address, new MediaSlotPatcher(self, object));
    // Whoever holds it may give it another URL.
    handedOutUrls_[address] = object->compactUrl();
    GuiMediaSlot* watched = object.get();
    // The handler is not told the former URL, so the last known one is remembered per address;
    // without it moveInUrlIndex could not find the entry to take out. It is updated even while the
    // index is not built yet.
    connect(watched, &GuiMediaSlot::urlChanged, this, [this, address, watched] {
        CompactUrl& indexed = handedOutUrls_[address];
        const CompactUrl was = indexed;
        indexed = watched->compactUrl();
        moveInUrlIndex(address, was, indexed);
    });
}

std::shared_ptr<GuiMediaSlot> MediaLibraryProvider::slot(EntryIdentifier entry) const {
    const std::optional<SlotIdentifier> id = slotIdForEntryId(entry);
    return id ? slot(*id) : nullptr;
}

std::optional<SlotIdentifier> MediaLibraryProvider::slotIdForEntryId(EntryIdentifier entry) const {
    if (!library_)
        return std::nullopt;
    const PlaylistEntry* found =
        MediaLibraryUtils::findPlaylistEntry(library_->playlists, entry.playlist, entry.address);
    if (!found)
        return std::nullopt;
    // An entry names its media by URL. Only a URL that converts to a valid slot identifier gives a
    // result; an entry that points to other media yields nothing.
    const MediaItemIdentifier id = urlToId(found->getMediaUrl());
    if (!std::holds_alternative<SlotIdentifier>(id) || !isValid(id))
        return std::nullopt;
    return std::get<SlotIdentifier>(id);
}

QList<SlotIdentifier> MediaLibraryProvider::slotIdsByMediaUrl(QUrl url) const {
    // The first lookup builds the index, unless populateSlots has taken a ready one. From then on
    // setSingleSlot, applyQuietly and the urlChanged handler keep it current; before that they
    // leave it alone, since this loop reads the URLs as they are now.
    if (!urlIndexBuilt_) {
        urlIndexBuilt_ = true;
        for (const auto& [address, slot] : slotObjects_)
            addToUrlIndex(address, slot->compactUrl());
    }
    QList<SlotIdentifier> ids;
    const auto found = slotsByUrl_.constFind(CompactUrl(url));
    if (found == slotsByUrl_.constEnd())
        return ids;
    for (const MediaAddress& address : *found)
        ids.append(SlotIdentifier{address.collection, address.slot});
    return ids;
}

// Slots with the same URL share one list sorted by address, so lookups return them in address
// order and a repeated add has no effect.
void MediaLibraryProvider::addToUrlIndex(MediaAddress address, const CompactUrl& url) const {
    UrlSlots& under = slotsByUrl_[url];
    if (const auto at = std::lower_bound(under.begin(), under.end(), address);
        at == under.end() || *at != address)
        under.insert(at, address);
}

void MediaLibraryProvider::moveInUrlIndex(MediaAddress address, const CompactUrl& was,
                                          const CompactUrl& now) const {
    if (!urlIndexBuilt_ || was == now)
        return;
    // Take slots {1, 1} and {1, 4} under URL A. Moving {1, 4} to B leaves {1, 1} under A; once
    // that one moves too, A itself is dropped, so no empty lists pile up.
    if (const auto old = slotsByUrl_.find(was); old != slotsByUrl_.end()) {
        if (const auto at = std::lower_bound(old->begin(), old->end(), address);
            at != old->end() && *at == address)
            old->erase(at);
        if (old->isEmpty())
            slotsByUrl_.erase(old);
    }
    addToUrlIndex(address, now);
}

std::optional<SlotIdentifier> MediaLibraryProvider::resolveSlotId(MediaItemIdentifier id) const {
    if (!isValid(id))
        return std::nullopt;
    if (const auto* slotId = std::get_if<SlotIdentifier>(&id))
        return *slotId;
    if (const auto* entryId = std::get_if<EntryIdentifier>(&id))
        return slotIdForEntryId(*entryId);
    // Identifiers that name neither a slot nor a playlist entry have no slot.
    return std::nullopt;
}

MediaLibrary* MediaLibraryProvider::mediaLibrary() { return library_.get(); }

const MediaSlot* MediaLibraryProvider::sdkSlot(MediaItemIdentifier id) const {
    // Going through slot() means that this lookup also creates the slot's patcher if it had none.
    // The result points into the replica, so it must not be kept across a change of the library.
    const std::shared_ptr<GuiMediaSlot> object = slot(id);
    if (!object || !library_)
        return nullptr;
    const SlotIdentifier own = object->getId();
    return MediaLibraryUtils::findSlot(std::as_const(library_->collections), own.collection,
                                       own.slot);
}

void MediaLibraryProvider::populateCollectionSlots(int collectionIndex,
                                                   const MediaCollection& collection) {
    for (const auto& [index, sdkSlot] : collection.slots) {
        const MediaAddress address{collectionIndex, index};
        setSingleSlot(address, std::make_shared<GuiMediaSlot>(
                                   SlotIdentifier{collectionIndex, index}, sdkSlot));
    }
}

bool MediaLibraryProvider::populateSingleSlot(MediaAddress address) {
    const MediaSlot* sdkSlot =
        library_ ? MediaLibraryUtils::findSlot(std::as_const(library_->collections),
                                               address.collection, address.slot)
                 : nullptr;
    if (sdkSlot) {
        setSingleSlot(address, std::make_shared<GuiMediaSlot>(
                                   SlotIdentifier{address.collection, address.slot}, *sdkSlot));
        return true;
    }
    // The address has an object even when the replica holds no slot there: an existing object is
    // emptied for those who hold it, and a new address gets a blank one.
    setSingleSlot(address, std::make_shared<GuiMediaSlot>());
    qWarning("Missing slot from collection: %s", address.toString().c_str());
    return false;
}

void MediaLibraryProvider::setSingleSlot(MediaAddress address,
                                         const std::shared_ptr<GuiMediaSlot>& fresh) {
    // The first object for an address is adopted as it is. Later ones only lend their values,
    // because views may hold the earlier object and would be left with outdated data if it were
    // replaced.
    const auto found = slotObjects_.find(address);
    if (found == slotObjects_.end()) {
        slotObjects_.emplace(address, fresh);
        addMember(collectionSlots_[static_cast<uint32_t>(address.collection)], address.slot);
        if (urlIndexBuilt_)
            addToUrlIndex(address, fresh->compactUrl());
        return;
    }
    applyQuietly(address, *fresh);
    // The object can be known while its membership is not: a reset and the replacement or removal
    // of a collection drop the member list but keep the objects.
    addMember(collectionSlots_[static_cast<uint32_t>(address.collection)], address.slot);
}

void MediaLibraryProvider::applyQuietly(MediaAddress address, const GuiMediaSlot& values) {
    const std::shared_ptr<GuiMediaSlot>& object = slotObjects_.at(address);
    const auto patcher = patchers_.find(address);
    if (patcher == patchers_.end()) {
        // Not handed out yet: nobody can have edited it, and its patcher starts from it. Its
        // URL changes here only.
        const CompactUrl was = object->compactUrl();
        object->apply(values);
        moveInUrlIndex(address, was, object->compactUrl());
    } else {
        // A changed URL is indexed by the object's change signal.
        patcher->second->setEnabled(false);
        // With the patcher on, values that came from the replica would look like an edit made on
        // the client.
        object->apply(values);
        patcher->second->setEnabled(true);
    }
}

void MediaLibraryProvider::populateSingleCollection(int index, bool replace) {
    const auto key = static_cast<uint32_t>(index);
    // Erasing first makes a collection that the replica lacks disappear here too. The member list
    // goes with it, so the caller has to fill it again, as onCollectionChanged does through
    // populateCollectionSlots.
    if (replace) {
        collections_.erase(key);
        collectionSlots_.erase(key);
    }
    if (!library_)
        return;
    if (const MediaCollection* sdk = std::as_const(library_->collections).find(index))
        collections_[key] = std::make_shared<GuiMediaCollection>(key, *sdk);
}

void MediaLibraryProvider::populateCollections() {
    if (!library_)
        return;
    for (const auto& [index, sdk] : library_->collections.getCollections())
        collections_[static_cast<uint32_t>(index)] =
            std::make_shared<GuiMediaCollection>(static_cast<uint32_t>(index), sdk);
}

void MediaLibraryProvider::populateSlots() {
    if (!library_) {
        qWarning("MediaLibrary not assigned to provider");
        return;
    }
    const std::shared_ptr<PreparedSlots> prepared =
        preparedSlotsSource_ ? std::static_pointer_cast<PreparedSlots>(preparedSlotsSource_())
                             : nullptr;
    if (prepared && slotObjects_.empty()) {
        // The first library: its objects and indexes were built with it, and are taken whole.
        slotObjects_.swap(prepared->objects);
        collectionSlots_.swap(prepared->collectionSlots);
        slotsByUrl_.swap(prepared->slotsByUrl);
        // Marks the index as complete, so that the first URL lookup does not walk all the slots
        // again.
        urlIndexBuilt_ = true;
        return;
    }
    // Objects built ahead for this library are taken where their address matches; the others
    // are built here.
    auto next = prepared ? prepared->objects.begin() : decltype(prepared->objects.begin())();
    const auto end = prepared ? prepared->objects.end() : next;
    // The replica changes on this thread only, so it is walked in place.
    for (const auto& [index, collection] : library_->collections.getCollections())
        for (const auto& [slotIndex, sdkSlot] : collection.slots) {
            // Both sides ascend by address, so one pass is enough. With {1, 1} and {1, 3} prepared
            // and {1, 2} and {1, 3} in the replica, {1, 1} is skipped, {1, 2} is built here and
            // {1, 3} is taken from the prepared objects.
            const MediaAddress address{index, slotIndex};
            while (next != end && next->first < address)
                ++next;
            if (next != end && next->first == address) {
                setSingleSlot(address, next->second);
                ++next;
                continue;
            }
            setSingleSlot(
                address, std::make_shared<GuiMediaSlot>(SlotIdentifier{index, slotIndex}, sdkSlot));
        }
}

void MediaLibraryProvider::onReset() {
    // slotObjects_ is left out of the clearing, because views may hold its objects. The member
    // lists are filled again as populateSlots goes through the replica.
    collections_.clear();
    collectionSlots_.clear();
    // Slots the new library no longer holds are emptied; the others get their new values
    // below in one step, without passing through the empty slot.
    const GuiMediaSlot empty;
    // Without a library every slot is emptied, and listeners still get the reset signal.
    for (const auto& [address, slot] : slotObjects_)
        if (!library_ || !MediaLibraryUtils::findSlot(std::as_const(library_->collections),
                                                      address.collection, address.slot))
            applyQuietly(address, empty);
    populateCollections();
    populateSlots();
    Q_EMIT reset();
}

CollectionLibraryModifications
MediaLibraryProvider::onLibraryModified(const CollectionLibraryModifications& modifications) {
    // Collections are handled before single slots, so a slot change acts on a collection that is
    // already up to date. The change set gathers what took effect: an added or changed item that
    // the replica lacks causes a warning and is left out of the result.
    ChangeSet changes;
    for (const CollectionModification& modification : modifications.collectionModifications) {
        const int index = static_cast<int>(modification.collection);
        switch (modification.type) {
        case ModificationType::Removed: onCollectionRemoved(changes, index); break;
        case ModificationType::Changed: onCollectionChanged(changes, index); break;
        case ModificationType::Added: onCollectionAdded(changes, index); break;
        }
    }
    for (const MediaModification& modification : modifications.mediaModifications) {
        switch (modification.type) {
        case ModificationType::Removed: onSlotRemoved(changes, modification.slot); break;
        case ModificationType::Changed: onSlotChanged(changes, modification.slot); break;
        case ModificationType::Added: onSlotAdded(changes, modification.slot); break;
        }
    }
    // In the order they took effect for an item removed and added again: removals first.
    CollectionLibraryModifications result;
    recordModifications(result.collectionModifications, changes.removedCollections,
                        ModificationType::Removed);
    recordModifications(result.collectionModifications, changes.addedCollections,
                        ModificationType::Added);
    recordModifications(result.collectionModifications, changes.changedCollections,
                        ModificationType::Changed);
    recordSlotModifications(result.mediaModifications, changes.removedSlots,
                            ModificationType::Removed);
    recordSlotModifications(result.mediaModifications, changes.addedSlots, ModificationType::Added);
    recordSlotModifications(result.mediaModifications, changes.changedSlots,
                            ModificationType::Changed);
    Q_EMIT libraryModified(result);
    return result;
}

void MediaLibraryProvider::onCollectionAdded(ChangeSet& changes, int index) {
    // Only looked up: the replica holds what the server holds, and a collection the server
    // lacks must not appear on the client.
    const MediaCollection* sdk =
        library_ ? std::as_const(library_->collections).find(index) : nullptr;
    if (!sdk) {
        qWarning() << "Received collection" << index << "add event, but collection doesn't exist.";
        return;
    }
    populateSingleCollection(index, false);
    // The slots are filled before the signal, so a listener that reads the collection finds them.
    // Objects emptied by an earlier removal of this collection get their new values here and are
    // used again.
    populateCollectionSlots(index, *sdk);
    Q_EMIT collectionAdded(static_cast<unsigned int>(index));
    changes.addedCollections.insert(index);
}

void MediaLibraryProvider::onCollectionChanged(ChangeSet& changes, int index) {
    const MediaCollection* sdk =
        library_ ? std::as_const(library_->collections).find(index) : nullptr;
    if (!sdk) {
        qWarning() << "Received collection" << index << "change signal, but collection doesn't exist.";
        return;
    }
    const auto key = static_cast<uint32_t>(index);
    // Copied now because populateSingleCollection erases the list, and the loop below needs to
    // know which slots the collection had.
    CollectionMembers before;
    if (const auto found = collectionSlots_.find(key); found != collectionSlots_.end())
        before = found->second;
    populateSingleCollection(index, true);
    // The slot set is built again from the replica, so that it keeps listing every slot of
    // the collection; slots the collection no longer holds are emptied in place.
    populateCollectionSlots(index, *sdk);
    const GuiMediaSlot empty;
    // INT32_MIN is the lowest slot number, so the walk starts at the collection's first object and
    // stops at the next collection. If the members were {1, 2, 3} and the replica now has {1, 3,
    // 4}, then 1 and 3 have their new values, 4 has been added and only 2 is emptied.
    for (auto it = slotObjects_.lower_bound(MediaAddress{index, INT32_MIN});
         it != slotObjects_.end() && it->first.collection == index; ++it)
        if (isMember(before, it->first.slot) && !sdk->slots.contains(it->first.slot))
            applyQuietly(it->first, empty);
    Q_EMIT collectionChanged(key);
    changes.changedCollections.insert(index);
}

void MediaLibraryProvider::onCollectionRemoved(ChangeSet& changes, int index) {
    const auto key = static_cast<uint32_t>(index);
    // The erase doubles as the test for existence: an unknown collection gives no signal and no
    // entry in the result.
    if (collections_.erase(key) == 0) {
        qWarning() << "Received collection" << index << "remove event, but collection doesn't exist.";
        return;
    }
    qDebug() << "Removed collection" << index;
    if (const auto found = collectionSlots_.find(key); found != collectionSlots_.end()) {
        const GuiMediaSlot empty;
        // The objects are emptied but stay in slotObjects_, so whoever holds one sees an empty
        // slot, and a later add of the collection fills the same objects.
        for (auto it = slotObjects_.lower_bound(MediaAddress{index, INT32_MIN});
             it != slotObjects_.end() && it->first.collection == index; ++it)
            if (isMember(found->second, it->first.slot))
                applyQuietly(it->first, empty);
        // Erased after the loop, which still reads the member list.
        collectionSlots_.erase(found);
    }
    Q_EMIT collectionRemoved(key);
    changes.removedCollections.insert(index);
}

void MediaLibraryProvider::onSlotAdded(ChangeSet& changes, MediaAddress address) {
    if (populateSingleSlot(address)) {
        Q_EMIT slotAdded(address);
        changes.addedSlots.insert(address);
        return;
    }
    qWarning("Couldn't add slot: %s", address.toString().c_str());
    // The object under this address has been emptied by now, so listeners are told that the slot
    // is gone.
    Q_EMIT slotRemoved(address);
}

void MediaLibraryProvider::onSlotChanged(ChangeSet& changes, MediaAddress address) {
    if (populateSingleSlot(address)) {
        Q_EMIT slotChanged(address);
        changes.changedSlots.insert(address);
        return;
    }
    qWarning("Couldn't change slot: %s", address.toString().c_str());
    Q_EMIT slotRemoved(address);
}

void MediaLibraryProvider::onSlotRemoved(ChangeSet& changes, MediaAddress address) {
    // Removal overwrites the object with blank values. The address stays in the member list and in
    // slotObjects_, so slots_ goes on returning an empty object for it.
    setSingleSlot(address, std::make_shared<GuiMediaSlot>());
    Q_EMIT slotRemoved(address);
    changes.removedSlots.insert(address);
}

} // namespace tessarine

#include "moc_medialibraryprovider.cpp"
