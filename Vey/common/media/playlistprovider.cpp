/*
 * Mirrors the library's playlists and entries as shared read-only objects for the GUI and turns
 * batches of library changes into signals. Entries are indexed by playlist and address, and those
 * with a slot object are also linked to it in both directions, through entrySlots_ and
 * slotEntries_; these tables have to change together. A stored object is not edited: a changed
 * copy replaces it. A batch first updates the slot provider, then the tables while a ChangeSet
 * collects what was touched, then the running times, and finally the collected changes are
 * signalled.
 */
#include "common/media/playlistprovider.h"

#include "common/media/abstractmedialibraryprovider.h"
#include "common/media/guimediaslot.h"
#include "common/media/guiplaylist.h"
#include "common/media/guiplaylistentry.h"
#include "common/media/slotidfromurl.h"
#include "common/medialibrary/medialibraryapi.h"

#undef slots
#include "glimvane/media/media_library.h"
#include "glimvane/media/media_library_utils.h"

#include <QtCore/QDebug>

namespace tessarine {

namespace {

std::string addressText(const EntryAddress& address) { return address.toString(true); }

} // namespace

PlaylistProvider::PlaylistProvider(const MediaLibraryApi* api, const Ref<MediaLibrary>& library,
                                   AbstractMediaLibraryProvider* mediaLibraryProvider)
    : api_(api), library_(library.get()), mediaLibraryProvider_(mediaLibraryProvider) {
    // With any of the three missing the provider stays empty and unconnected, and the lookups find
    // nothing.
    if (!api || !library_ || !mediaLibraryProvider)
        return;
    populate();
    connect(api, &MediaLibraryApi::mediaLibraryReplaced, this, [this] {
        // Slots first, so that entries resolve against current slot objects.
        mediaLibraryProvider_->onReset();
        onReset();
    });
    connect(api, &MediaLibraryApi::libraryModified, this, &PlaylistProvider::onLibraryModified);
}

PlaylistProvider::~PlaylistProvider() = default;

QList<std::shared_ptr<const GuiPlaylist>> PlaylistProvider::playlists() const {
    return playlists_.values();
}

// An unknown number gives a null pointer.
std::shared_ptr<const GuiPlaylist> PlaylistProvider::playlist(unsigned int number) const {
    return playlists_.value(number);
}

QList<std::shared_ptr<const GuiPlaylistEntry>> PlaylistProvider::entries(unsigned int playlist) const {
    const auto found = entries_.constFind(playlist);
    return found == entries_.cend() ? QList<EntryPtr>() : found->values();
}

std::shared_ptr<const GuiPlaylistEntry> PlaylistProvider::entry(unsigned int playlist,
                                                                EntryAddress address) const {
    const auto found = entries_.constFind(playlist);
    return found == entries_.cend() ? nullptr : found->value(address);
}

// Null can mean that there is no such entry or that the entry has no slot object; entry() tells
// the two apart.
std::shared_ptr<GuiMediaSlot> PlaylistProvider::entrySlot(unsigned int playlist,
                                                          EntryAddress address) const {
    const auto found = entrySlots_.constFind(playlist);
    return found == entrySlots_.cend() ? nullptr : found->value(address);
}

QSet<std::shared_ptr<const GuiPlaylistEntry>>
PlaylistProvider::slotEntries(const MediaAddress& address) const {
    return slotEntries_.value(address);
}

MediaLibrary* PlaylistProvider::mediaLibrary() const { return library_; }

// The list is taken by value, so a listener that causes table changes during a signal does not
// disturb the loop.
void PlaylistProvider::emitChangedForEach(unsigned int playlist, QList<EntryAddress> addresses) {
    for (const EntryAddress& address : addresses)
        Q_EMIT entryChanged(playlist, address);
}

std::shared_ptr<GuiMediaSlot> PlaylistProvider::slotOf(const SlotIdentifier& id) const {
    return mediaLibraryProvider_ ? mediaLibraryProvider_->slot(id) : nullptr;
}

// Only adds, so onReset clears the tables first. Within a playlist the order matters: the playlist
// object and its entries must be stored before the durations, which are written into copies of
// them.
void PlaylistProvider::populate() {
    if (!library_)
        return;
    for (const auto& [number, sdk] : library_->playlists.getPlaylists()) {
        const auto key = static_cast<unsigned int>(number);
        populateSinglePlaylist(key);
        for (const auto& item : sdk.getEntries())
            populateSingleEntry(key, item.first);
        // The collected changes are thrown away: the constructor has no listeners yet, and onReset
        // announces everything with one reset signal.
        ChangeSet ignored;
        updatePlaylistAndEntryDurations(ignored, key);
    }
}

bool PlaylistProvider::populateSinglePlaylist(unsigned int number) {
    const Playlist* sdk = std::as_const(library_->playlists).find(static_cast<int>(number));
    if (!sdk)
        return false;
    // Replaces a stored playlist of that number. The entry count and duration that updatePlaylist
    // had set are lost with the old object, so callers carry them over or have them worked out
    // again.
    playlists_.insert(number, std::make_shared<const GuiPlaylist>(number, sdk));
    return true;
}

bool PlaylistProvider::populateSingleEntry(unsigned int playlist, EntryAddress address) {
    const PlaylistEntry* sdk = MediaLibraryUtils::findPlaylistEntry(
        std::as_const(library_->playlists), static_cast<int>(playlist), address);
    // Returns before anything is cleared, so an older entry at this address would survive a failed
    // lookup. Callers handling a change therefore clear the address themselves first.
    if (!sdk)
        return false;
    const std::string& url = sdk->getMediaUrl();
    const SlotIdentifier slotId = slotIdFromUrl(url.data(), url.size());
    std::shared_ptr<GuiMediaSlot> slot = slotOf(slotId);
    // The old entry has to go before the insert, which would otherwise overwrite it in entries_
    // and leave its pointer behind in slotEntries_.
    clearSingleEntry(playlist, address);
    const EntryIdentifier id(static_cast<int32_t>(playlist), address);
    entries_[playlist].insert(address, std::make_shared<const GuiPlaylistEntry>(id, sdk, slot));
    populateSingleEntrySlot(id, slot);
    return true;
}

void PlaylistProvider::populateSingleEntrySlot(const EntryIdentifier& id,
                                               const std::shared_ptr<GuiMediaSlot>& slot) {
    const auto playlist = static_cast<unsigned int>(id.playlist);
    // The entry must be stored already, because slotEntries_ holds the same pointer as entries_
    // and clearSingleEntry later removes it by that pointer.
    const EntryPtr stored = entry(playlist, id.address);
    if (!stored) {
        qWarning("Trying to populate slot of non-existing entry: %d/%s", id.playlist,
                 addressText(id.address).c_str());
        return;
    }
    const SlotIdentifier slotId = stored->getSlotId();
    // Collections and slots count from 1, so a lower number means that the URL names no slot.
    if (slotId.collection < 1 || slotId.slot < 1) {
        qWarning("Invalid entry slot url: %s", qPrintable(stored->getSlotUrl()));
        return;
    }
    // Without a slot object the entry gets no link in either direction, so slotEntries() lists
    // only entries whose slot was found.
    if (!slot)
        return;
    slotEntries_[MediaAddress{slotId.collection, slotId.slot}].insert(stored);
    entrySlots_[playlist].insert(id.address, slot);
}

// Takes an entry out of all three tables and returns whether there was one. The address is cleared
// in entrySlots_ even if entries_ has nothing there.
bool PlaylistProvider::clearSingleEntry(unsigned int playlist, EntryAddress address) {
    EntryPtr taken;
    if (auto found = entries_.find(playlist); found != entries_.end())
        taken = found->take(address);
    if (auto found = entrySlots_.find(playlist); found != entrySlots_.end())
        found->remove(address);
    if (!taken)
        return false;
    // The key comes from the removed entry itself, which gives the same address under which it was
    // linked.
    const SlotIdentifier slotId = taken->getSlotId();
    if (auto found = slotEntries_.find(MediaAddress{slotId.collection, slotId.slot});
        found != slotEntries_.end()) {
        found->remove(taken);
        // Empty sets are erased so that addresses no longer used by an entry do not pile up.
        if (found->isEmpty())
            slotEntries_.erase(found);
    }
    return true;
}

void PlaylistProvider::clearSinglePlaylistEntries(unsigned int playlist) {
    const auto found = entries_.constFind(playlist);
    if (found == entries_.cend())
        return;
    // The addresses are copied because clearSingleEntry removes items from the table being walked.
    // The emptied inner table remains under the playlist number.
    const QList<EntryAddress> addresses = found->keys();
    for (const EntryAddress& address : addresses)
        clearSingleEntry(playlist, address);
}

void PlaylistProvider::clearPlaylists() { playlists_.clear(); }

void PlaylistProvider::clearEntries() {
    entries_.clear();
    slotEntries_.clear();
    entrySlots_.clear();
}

// Drops the slot links of the entry it replaces but makes no new ones, so each caller follows up
// with populateSingleEntrySlot.
void PlaylistProvider::storeEntry(const EntryPtr& entry) {
    const auto playlist = static_cast<unsigned int>(entry->getPlaylistIndex());
    clearSingleEntry(playlist, entry->getEntryAddress());
    entries_[playlist].insert(entry->getEntryAddress(), entry);
}

// Running times are computed for the whole playlist, so an edit to one entry can also mark others
// as changed. Those whose two values stay the same are not marked.
PlaylistProvider::PlaylistDuration PlaylistProvider::populateEntryRuntimes(ChangeSet& changes,
                                                                           unsigned int playlist) {
    const MediaLibraryUtils::RuntimeInfo info =
        MediaLibraryUtils::calculateRuntimeInfo(*library_, playlist);
    for (const MediaLibraryUtils::EntryRuntime& runtime : info.entryRuntimes)
        if (populateSingleEntryRuntime(playlist, runtime.address, runtime.runtimeBefore,
                                       runtime.runtimeAfter))
            changes.changedEntries.insert(EntryIdentifier(static_cast<int32_t>(playlist),
                                                          runtime.address));
    return PlaylistDuration{info.totalRuntime, info.hasInfiniteEntries};
}

bool PlaylistProvider::populateSingleEntryRuntime(unsigned int playlist, EntryAddress address,
                                                  double before, double after) {
    const EntryPtr stored = entry(playlist, address);
    // The values are compared exactly, so an unchanged result makes no copy and no signal.
    if (!stored || (stored->getRuntimeBefore() == before && stored->getRuntimeAfter() == after))
        return false;
    // Others may hold the stored object, so the new times go into a copy and the holders keep a
    // consistent older view.
    auto copy = std::make_shared<GuiPlaylistEntry>(*stored);
    copy->setRuntimeBefore(before);
    copy->setRuntimeAfter(after);
    const std::shared_ptr<GuiMediaSlot> slot = slotOf(copy->getSlotId());
    storeEntry(copy);
    populateSingleEntrySlot(copy->getId(), slot);
    return true;
}

bool PlaylistProvider::updatePlaylist(unsigned int playlist, PlaylistDuration duration) {
    const std::shared_ptr<const GuiPlaylist> stored = playlists_.value(playlist);
    if (!stored) {
        qWarning("Missing playlist: %d", static_cast<int>(playlist));
        return false;
    }
    // The count comes from the entries stored here, so it has to be taken after they have been
    // added or removed. True is returned only when one of the three values differs.
    const auto count = static_cast<unsigned int>(entries_.value(playlist).size());
    if (stored->getDuration() == duration.duration &&
        stored->getHasInfiniteMedia() == duration.hasInfiniteMedia &&
        stored->getEntryCount() == count)
        return false;
    auto copy = std::make_shared<GuiPlaylist>(*stored);
    copy->setDuration(duration.duration);
    copy->setHasInfiniteMedia(duration.hasInfiniteMedia);
    copy->setEntryCount(count);
    playlists_.insert(playlist, copy);
    return true;
}

void PlaylistProvider::updatePlaylistAndEntryDurations(ChangeSet& changes, unsigned int playlist) {
    // The inner call runs first: the entries get their running times, and its totals then go into
    // the playlist object.
    if (updatePlaylist(playlist, populateEntryRuntimes(changes, playlist)))
        changes.changedPlaylists.insert(PlaylistIdentifier{static_cast<int32_t>(playlist)});
}

void PlaylistProvider::onReset() {
    clearPlaylists();
    clearEntries();
    populate();
    // Emitted last, so that listeners find the tables filled again.
    Q_EMIT reset();
}

void PlaylistProvider::onLibraryModified(const LibraryModifications& modifications) {
    // Sent while the tables still hold the state before the batch.
    Q_EMIT beforeLibraryModified();
    CollectionLibraryModifications collectionsPart{modifications.collectionModifications,
                                                   modifications.mediaModifications};
    // The slot provider goes first, so that slotOf returns current slot objects for the steps
    // below. It returns the changes it applied, and only those are followed up.
    const CollectionLibraryModifications applied =
        mediaLibraryProvider_->onLibraryModified(collectionsPart);

    ChangeSet changes;
    for (const PlaylistModification& modification : modifications.playlistModifications) {
        switch (modification.type) {
        case ModificationType::Removed: onPlaylistRemoved(changes, modification.playlist); break;
        case ModificationType::Changed: onPlaylistChanged(changes, modification.playlist); break;
        case ModificationType::Added: onPlaylistAdded(changes, modification.playlist); break;
        }
    }
    for (const EntryModification& modification : modifications.entryModifications) {
        const EntryIdentifier& id = modification.entry;
        switch (modification.type) {
        case ModificationType::Removed:
            clearSingleEntry(static_cast<unsigned int>(id.playlist), id.address);
            changes.removedEntries.insert(id);
            break;
        case ModificationType::Changed: onEntryChanged(changes, id); break;
        case ModificationType::Added: onEntryAdded(changes, id); break;
        }
    }
    // Collections merely changed are skipped; changes to single media are handled by the next
    // loop.
    for (const CollectionModification& modification : applied.collectionModifications)
        if (modification.type != ModificationType::Changed)
            onCollectionModified(changes, static_cast<int>(modification.collection));
    for (const MediaModification& modification : applied.mediaModifications)
        onSlotModified(changes, modification.slot);

    // A playlist added with its entries (a show imported) gets its count and running times
    // as one read whole would.
    std::set<unsigned int> touched;
    for (const PlaylistIdentifier& id : changes.addedPlaylists)
        touched.insert(static_cast<unsigned int>(id.playlist));
    // Playlists are gathered in a set of their own for two reasons: 40 edited entries in playlist
    // 3 cost one calculation, and the update below adds to changedEntries, which must not happen
    // while that set is being walked.
    for (const auto* set : {&changes.addedEntries, &changes.changedEntries, &changes.removedEntries})
        for (const EntryIdentifier& id : *set)
            touched.insert(static_cast<unsigned int>(id.playlist));
    for (unsigned int playlist : touched)
        if (playlists_.contains(playlist))
            updatePlaylistAndEntryDurations(changes, playlist);
        else
            qWarning("Missing playlist: %d", static_cast<int>(playlist));

    PlaylistLibraryModifications result;
    auto entrySignals = [&](const std::set<EntryIdentifier>& set, ModificationType type,
                            void (AbstractPlaylistProvider::*signal)(unsigned int, EntryAddress)) {
        // The sets hold each identifier once, so an entry changed by several steps gets one signal
        // per kind. Each signal is also recorded in result for listeners that take the batch as a
        // whole.
        for (const EntryIdentifier& id : set) {
            Q_EMIT(this->*signal)(static_cast<unsigned int>(id.playlist), id.address);
            result.entryModifications.push_back({id, type});
        }
    };
    // Removals first: an entry or playlist removed and added again in one batch is there.
    entrySignals(changes.removedEntries, ModificationType::Removed,
                 &AbstractPlaylistProvider::entryRemoved);
    entrySignals(changes.addedEntries, ModificationType::Added, &AbstractPlaylistProvider::entryAdded);
    // A new entry whose running times were just filled in is in both sets: it is announced as
    // added first and then as changed, so that a listener knows it by then.
    entrySignals(changes.changedEntries, ModificationType::Changed,
                 &AbstractPlaylistProvider::entryChanged);
    auto playlistSignals = [&](const std::set<PlaylistIdentifier>& set, ModificationType type,
                               void (AbstractPlaylistProvider::*signal)(unsigned int)) {
        for (const PlaylistIdentifier& id : set) {
            Q_EMIT(this->*signal)(static_cast<unsigned int>(id.playlist));
            result.playlistModifications.push_back({static_cast<uint32_t>(id.playlist), type});
        }
    };
    playlistSignals(changes.removedPlaylists, ModificationType::Removed,
                    &AbstractPlaylistProvider::playlistRemoved);
    playlistSignals(changes.addedPlaylists, ModificationType::Added,
                    &AbstractPlaylistProvider::playlistAdded);
    playlistSignals(changes.changedPlaylists, ModificationType::Changed,
                    &AbstractPlaylistProvider::playlistChanged);
    // Closes the batch with the same modifications in the order in which they were signalled.
    Q_EMIT libraryModified(result);
}

void PlaylistProvider::onPlaylistAdded(ChangeSet& changes, unsigned int number) {
    if (playlists_.remove(number) > 0)
        qWarning("Playlist already existed. Invalid signaling.");
    // Clears leftovers under this number, so that entries the library no longer has do not show up
    // in the new playlist.
    clearSinglePlaylistEntries(number);
    const PlaylistIdentifier id{static_cast<int32_t>(number)};
    if (!populateSinglePlaylist(number)) {
        qWarning("Couldn't add playlist: %d", static_cast<int>(number));
        // The library does not have the playlist, so listeners are told to drop it instead.
        changes.removedPlaylists.insert(id);
        return;
    }
    const Playlist* sdk = std::as_const(library_->playlists).find(static_cast<int>(number));
    // These entries are not put into addedEntries: the playlist's own signal stands for them.
    for (const auto& item : sdk->getEntries())
        populateSingleEntry(number, item.first);
    changes.addedPlaylists.insert(id);
}

void PlaylistProvider::onPlaylistChanged(ChangeSet& changes, unsigned int number) {
    const PlaylistIdentifier id{static_cast<int32_t>(number)};
    const std::shared_ptr<const GuiPlaylist> previous = playlists_.value(number);
    if (!populateSinglePlaylist(number)) {
        // The server no longer has it: drop it with its entries, so that nothing shows it.
        qWarning("Couldn't change playlist: %d", static_cast<int>(number));
        clearSinglePlaylistEntries(number);
        // Takes away the empty inner table that clearing the entries leaves behind.
        entries_.remove(number);
        if (playlists_.remove(number) > 0)
            changes.removedPlaylists.insert(id);
        return;
    }
    // A new name leaves the entries as they are: their count and running time carry over.
    if (previous) {
        // populateSinglePlaylist has just replaced the object, so the old values are written into
        // a copy of the new one. No duration update follows for a playlist that was only renamed.
        auto rebuilt = std::make_shared<GuiPlaylist>(*playlists_.value(number));
        rebuilt->setEntryCount(previous->getEntryCount());
        rebuilt->setDuration(previous->getDuration());
        rebuilt->setHasInfiniteMedia(previous->getHasInfiniteMedia());
        playlists_.insert(number, rebuilt);
    }
    changes.changedPlaylists.insert(id);
}

void PlaylistProvider::onPlaylistRemoved(ChangeSet& changes, unsigned int number) {
    // Entries are cleared even if the playlist itself turns out to be unknown. They are not
    // reported one by one; removedPlaylists covers them.
    clearSinglePlaylistEntries(number);
    if (playlists_.remove(number) == 0) {
        qWarning("Couldn't remove playlist");
        return;
    }
    changes.removedPlaylists.insert(PlaylistIdentifier{static_cast<int32_t>(number)});
}

void PlaylistProvider::onEntryAdded(ChangeSet& changes, const EntryIdentifier& id) {
    const auto playlist = static_cast<unsigned int>(id.playlist);
    if (clearSingleEntry(playlist, id.address))
        qWarning("Entry already existed. Invalid signaling.");
    // Fails when the library does not have the entry. As the address was cleared above, nothing
    // stale stays in the tables, and the entry is reported as removed.
    if (populateSingleEntry(playlist, id.address)) {
        changes.addedEntries.insert(id);
        return;
    }
    qWarning("Couldn't add entry: %d/%s", id.playlist, addressText(id.address).c_str());
    Q_EMIT entryRemoved(playlist, id.address);
    changes.removedEntries.insert(id);
}

void PlaylistProvider::onEntryChanged(ChangeSet& changes, const EntryIdentifier& id) {
    const auto playlist = static_cast<unsigned int>(id.playlist);
    // An entry not known before only causes a warning: it is then stored all the same and reported
    // as changed.
    if (!clearSingleEntry(playlist, id.address))
        qWarning("Changed entry did not exist %d/%s", id.playlist, addressText(id.address).c_str());
    if (populateSingleEntry(playlist, id.address)) {
        changes.changedEntries.insert(id);
        return;
    }
    qWarning("Couldn't change entry: %d/%s", id.playlist, addressText(id.address).c_str());
    Q_EMIT entryRemoved(playlist, id.address);
    changes.removedEntries.insert(id);
}

void PlaylistProvider::onCollectionModified(ChangeSet& changes, int collection) {
    std::vector<EntryIdentifier> affected;
    // The links still hold the slot objects from before the batch, so the entries of a removed
    // collection can be found by them. They are collected first because storeEntry alters
    // entrySlots_.
    for (auto playlist = entrySlots_.cbegin(); playlist != entrySlots_.cend(); ++playlist)
        for (auto item = playlist->cbegin(); item != playlist->cend(); ++item)
            if (item.value()->getId().collection == collection)
                affected.push_back(EntryIdentifier(static_cast<int32_t>(playlist.key()), item.key()));
    for (const EntryIdentifier& id : affected) {
        const auto playlist = static_cast<unsigned int>(id.playlist);
        const EntryPtr stored = entry(playlist, id.address);
        if (!stored)
            continue;
        const std::shared_ptr<GuiMediaSlot> fresh = slotOf(stored->getSlotId());
        // Compares object identity: if the provider still returns the same slot object, the entry
        // is neither copied nor reported. For a removed slot fresh is null, and the entry stays in
        // the playlist without a slot.
        if (fresh != entrySlot(playlist, id.address)) {
            auto copy = std::make_shared<GuiPlaylistEntry>(*stored);
            copy->setSlot(fresh);
            storeEntry(copy);
            changes.changedEntries.insert(id);
        }
        // Needed after storeEntry, which dropped the links; for an entry left as it was this sets
        // the same links again.
        populateSingleEntrySlot(id, fresh);
    }
}

void PlaylistProvider::onSlotModified(ChangeSet& changes, const MediaAddress& slot) {
    const auto found = slotEntries_.constFind(slot);
    if (found == slotEntries_.cend() || found->isEmpty())
        return;
    // storeEntry takes the old entry out of this very set and erases the set once it is empty, so
    // the loop walks a copy.
    const QSet<EntryPtr> snapshot = *found;
    for (const EntryPtr& stored : snapshot) {
        const std::shared_ptr<GuiMediaSlot> fresh = slotOf(stored->getSlotId());
        auto copy = std::make_shared<GuiPlaylistEntry>(*stored);
        // Unlike onCollectionModified there is no identity test, as the slot's content may differ
        // in the same object; each entry that uses the slot is replaced and reported.
        copy->setSlot(fresh);
        storeEntry(copy);
        populateSingleEntrySlot(copy->getId(), fresh);
        changes.changedEntries.insert(copy->getId());
    }
}

} // namespace tessarine

#include "moc_playlistprovider.cpp"
