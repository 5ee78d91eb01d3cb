/*
 * Keeps the requested identifier apart from what it resolves to. The identifier stays as set even
 * when nothing is found, while the entry, the slot and their identifiers are worked out anew on
 * each change. The change signals are emitted one by one, after all values have been replaced.
 */
#pragma once
// Follows one entry or slot of the media library through every reset and change of the
// providers, and tells which of its resolved values changed.
#include "common/vey_export.h"

#ifndef Q_MOC_RUN
#include "common/medialibrary/librarymodifications.h"

#include "glimvane/media/media_identifiers.h"
#endif

#include <QtCore/QObject>

#include <memory>

namespace tessarine {

class GuiMediaSlot;
class GuiPlaylistEntry;
class MediaLibraryProxy;

class VEY_EXPORT SingleMediaProvider : public QObject {
    Q_OBJECT
public:
    explicit SingleMediaProvider(MediaLibraryProxy* proxy);
    // An identifier that is not valid leaves the provider unconnected.
    SingleMediaProvider(MediaLibraryProxy* proxy, const MediaItemIdentifier& id);
    ~SingleMediaProvider() override;

    MediaItemIdentifier id() const { return id_; }
    EntryIdentifier entryId() const { return entryId_; }
    SlotIdentifier slotId() const { return slotId_; }
    // Null when a slot is followed, or when the playlist provider has no such entry.
    std::shared_ptr<const GuiPlaylistEntry> entry() const { return entry_; }
    std::shared_ptr<GuiMediaSlot> slot() const { return slot_; }

    void setId(const MediaItemIdentifier& id);
    // Accepts null: id() then keeps its value while the resolved values turn empty, and a later
    // proxy resolves the same identifier again.
    void changeProxy(MediaLibraryProxy* proxy);

public Q_SLOTS:
    void reset();

Q_SIGNALS:
    void idChanged();
    void entryIdChanged();
    void slotIdChanged();
    void entryChanged();
    void slotChanged();

private:
    struct Resolved {
        MediaItemIdentifier id;
        EntryIdentifier entryId;
        SlotIdentifier slotId;
        std::shared_ptr<const GuiPlaylistEntry> entry;
        std::shared_ptr<GuiMediaSlot> slot;
    };

    void connectSignals() const;
    void disconnectSignals() const;
    void prepareForChange();
    void signalChanges();
    void populateUsingId(const MediaItemIdentifier& id);
    void setEntry(const EntryIdentifier& entry);
    void setSlot(const SlotIdentifier& slot);
    void onPlaylistLibraryModified(const PlaylistLibraryModifications& modifications);
    void onCollectionsLibraryModified(const CollectionLibraryModifications& modifications);

    // Not owned; it has to outlive its use here or be replaced through changeProxy.
    MediaLibraryProxy* proxy_ = nullptr;
    // Names neither an entry nor a slot, so nothing resolves until setId supplies one.
    MediaItemIdentifier id_ = PlaylistIdentifier{0};
    EntryIdentifier entryId_;
    SlotIdentifier slotId_;
    std::shared_ptr<const GuiPlaylistEntry> entry_;
    std::shared_ptr<GuiMediaSlot> slot_;
    // Its shared pointers keep the previous entry and slot alive until the next change, so a new
    // object cannot reuse an old address and pass for unchanged.
    Resolved snapshot_;
};

} // namespace tessarine
