/*
 * Resolves an identifier into an entry and a slot through the proxy's two providers, and does so
 * again when a provider resets or reports a change that touches the resolved values. A
 * re-resolution has three steps in fixed order: prepareForChange snapshots and clears the state,
 * populateUsingId fills it, and signalChanges compares it with the snapshot and emits. An entry
 * identifier brings its slot along, whereas a slot identifier leaves the entry empty.
 */
#include "common/media/singlemediaprovider.h"

#include "common/media/guimediaslot.h"
#include "common/media/guiplaylistentry.h"
#include "common/media/medialibraryprovider.h"
#include "common/media/medialibraryproxy.h"
#include "common/media/playlistprovider.h"

#include <QtCore/QDebug>

namespace tessarine {

SingleMediaProvider::SingleMediaProvider(MediaLibraryProxy* proxy) : proxy_(proxy) {
    connectSignals();
}

SingleMediaProvider::SingleMediaProvider(MediaLibraryProxy* proxy, const MediaItemIdentifier& id)
    : proxy_(proxy) {
    // Returns before the identifier is stored, so id() keeps its default. A later setId resolves
    // values but makes no connections; changeProxy does.
    if (!isValid(id))
        return;
    // Only warns: an identifier of another kind is still stored and the signals are connected, but
    // no entry or slot is resolved.
    if (!std::holds_alternative<EntryIdentifier>(id) && !std::holds_alternative<SlotIdentifier>(id))
        qWarning() << "Id can only be Slot or Entry";
    populateUsingId(id);
    connectSignals();
}

SingleMediaProvider::~SingleMediaProvider() = default;

void SingleMediaProvider::setId(const MediaItemIdentifier& id) {
    prepareForChange();
    populateUsingId(id);
    signalChanges();
}

// prepareForChange leaves id_ alone, so the snapshot holds the current identifier and idChanged
// does not fire from here.
void SingleMediaProvider::reset() {
    prepareForChange();
    populateUsingId(snapshot_.id);
    signalChanges();
}

void SingleMediaProvider::changeProxy(MediaLibraryProxy* proxy) {
    // Has to run while proxy_ still points to the old proxy, because the providers to disconnect
    // from are fetched through it.
    disconnectSignals();
    proxy_ = proxy;
    connectSignals();
    reset();
}

void SingleMediaProvider::connectSignals() const {
    if (!proxy_)
        return;
    // connect needs a non-const receiver for these slots, while this method is const.
    auto* self = const_cast<SingleMediaProvider*>(this);
    PlaylistProvider* playlists = proxy_->playlistProvider();
    MediaLibraryProvider* collections = proxy_->mediaLibraryProvider();
    connect(playlists, &AbstractPlaylistProvider::reset, self, &SingleMediaProvider::reset);
    connect(collections, &AbstractMediaLibraryProvider::reset, self, &SingleMediaProvider::reset);
    connect(playlists, &AbstractPlaylistProvider::libraryModified, self,
            &SingleMediaProvider::onPlaylistLibraryModified);
    connect(collections, &AbstractMediaLibraryProvider::libraryModified, self,
            &SingleMediaProvider::onCollectionsLibraryModified);
}

void SingleMediaProvider::disconnectSignals() const {
    if (!proxy_)
        return;
    proxy_->playlistProvider()->disconnect(this);
    proxy_->mediaLibraryProvider()->disconnect(this);
}

void SingleMediaProvider::prepareForChange() {
    snapshot_ = Resolved{id_, entryId_, slotId_, entry_, slot_};
    entryId_ = EntryIdentifier();
    slotId_ = SlotIdentifier();
    entry_.reset();
    slot_.reset();
}

// Runs after all fields are final, so a handler that reads another getter sees the new state.
// Entry and slot are compared by pointer: a new object with equal content counts as changed.
void SingleMediaProvider::signalChanges() {
    if (id_ != snapshot_.id)
        Q_EMIT idChanged();
    if (entryId_ != snapshot_.entryId)
        Q_EMIT entryIdChanged();
    if (slotId_ != snapshot_.slotId)
        Q_EMIT slotIdChanged();
    if (entry_ != snapshot_.entry)
        Q_EMIT entryChanged();
    if (slot_ != snapshot_.slot)
        Q_EMIT slotChanged();
}

// Clears the identifiers but not entry_ and slot_, so outside the constructor prepareForChange
// must come first, or an early return would leave the old objects in place.
void SingleMediaProvider::populateUsingId(const MediaItemIdentifier& id) {
    id_ = id;
    entryId_ = EntryIdentifier();
    slotId_ = SlotIdentifier();
    if (!isValid(id))
        return;
    if (const auto* entry = std::get_if<EntryIdentifier>(&id))
        setEntry(*entry);
    else if (const auto* slot = std::get_if<SlotIdentifier>(&id))
        setSlot(*slot);
    else
        qWarning() << "Can only set entry or slot here";
}

void SingleMediaProvider::setEntry(const EntryIdentifier& entry) {
    // Playlists count from 1, address parts from 0. The check also guards the cast to unsigned
    // below.
    if (!proxy_ || entry.playlist < 1 || entry.address.major < 0 || entry.address.minor < 0)
        return;
    // Stored before the lookup and kept when the entry is missing, so that a later modification
    // naming this entry still matches and resolves it.
    entryId_ = entry;
    entry_ = proxy_->playlistProvider()->entry(static_cast<unsigned int>(entry.playlist),
                                               entry.address);
    if (entry_) {
        slotId_ = entry_->getSlotId();
        slot_ = entry_->getSlot();
    }
}

void SingleMediaProvider::setSlot(const SlotIdentifier& slot) {
    if (!proxy_ || slot.collection < 1 || slot.slot < 1)
        return;
    slotId_ = slot;
    slot_ = proxy_->mediaLibraryProvider()->slot(slot);
}

void SingleMediaProvider::onPlaylistLibraryModified(
    const PlaylistLibraryModifications& modifications) {
    // A playlist that merely changed does not count, but one added or removed does. While entry
    // 5.0 of playlist 2 is followed, removing playlist 2 or changing that entry resets; changing
    // playlist 2 alone does not. However many modifications match, there is one reset.
    bool touched = false;
    for (const PlaylistModification& modification : modifications.playlistModifications)
        if (modification.type != ModificationType::Changed &&
            static_cast<int32_t>(modification.playlist) == entryId_.playlist)
            touched = true;
    for (const EntryModification& modification : modifications.entryModifications)
        if (modification.entry == entryId_)
            touched = true;
    if (touched)
        reset();
}

void SingleMediaProvider::onCollectionsLibraryModified(
    const CollectionLibraryModifications& modifications) {
    // slotId_ is also filled from a followed entry, so a change to the media behind that entry
    // resets too, not just one to a slot followed directly.
    bool touched = false;
    for (const CollectionModification& modification : modifications.collectionModifications)
        if (modification.type != ModificationType::Changed &&
            static_cast<int32_t>(modification.collection) == slotId_.collection)
            touched = true;
    for (const MediaModification& modification : modifications.mediaModifications)
        if (modification.slot.collection == slotId_.collection &&
            modification.slot.slot == slotId_.slot)
            touched = true;
    if (touched)
        reset();
}

} // namespace tessarine

#include "moc_singlemediaprovider.cpp"
