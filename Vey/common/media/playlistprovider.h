/*
 * Holds the library as four maps: playlists by number, entries and their slots by playlist number
 * and address, and a reverse index from media address to the entries on it. Entries are handed out
 * as shared pointers to const, so an update stores a new object while a reader keeps the one it
 * already has. The handlers for added, changed and removed items all take the same ChangeSet by
 * reference, so one batch can be gathered across them.
 */
#pragma once
// The playlists and entries of the session's media library replica, with running times, kept
// in step with the media library client. Every batch of server changes reaches the mirrors in
// one order: beforeLibraryModified, the media library provider's collections and slots, then
// entries and playlists, then libraryModified.
#include "common/media/abstractplaylistprovider.h"

#ifndef Q_MOC_RUN
#include "glimvane/core/refcounted.h"
#include "glimvane/media/media_identifiers.h"
#endif

#include <QtCore/QMap>
#include <QtCore/QPointer>

#include <set>

namespace tessarine {

class AbstractMediaLibraryProvider;
class MediaLibraryApi;

class VEY_EXPORT PlaylistProvider : public AbstractPlaylistProvider {
    Q_OBJECT
public:
    // Being sets, these keep an identifier once however often a batch names it. Nothing in the
    // type stops one identifier from standing in two sets, for example as both added and changed.
    struct ChangeSet {
        std::set<PlaylistIdentifier> addedPlaylists;
        std::set<PlaylistIdentifier> changedPlaylists;
        std::set<PlaylistIdentifier> removedPlaylists;
        std::set<EntryIdentifier> addedEntries;
        std::set<EntryIdentifier> changedEntries;
        std::set<EntryIdentifier> removedEntries;
    };
    // A sum cannot express endless media, so the flag travels with it: read hasInfiniteMedia
    // before taking duration as the whole running time.
    struct PlaylistDuration {
        double duration = 0.0;
        bool hasInfiniteMedia = false;
    };

    // With every input given: filled from the library and connected to the client; else empty
    // for good.
    PlaylistProvider(const MediaLibraryApi* api, const Ref<MediaLibrary>& library,
                     AbstractMediaLibraryProvider* mediaLibraryProvider);
    ~PlaylistProvider() override;

    QList<std::shared_ptr<const GuiPlaylist>> playlists() const override;
    // Playlist numbers are unsigned here, while EntryIdentifier carries a signed one. Check the
    // sign before casting, as SingleMediaProvider does, since -1 would turn into 4294967295.
    std::shared_ptr<const GuiPlaylist> playlist(unsigned int number) const override;
    QList<std::shared_ptr<const GuiPlaylistEntry>> entries(unsigned int playlist) const override;
    std::shared_ptr<const GuiPlaylistEntry> entry(unsigned int playlist,
                                                  EntryAddress address) const override;
    std::shared_ptr<GuiMediaSlot> entrySlot(unsigned int playlist,
                                            EntryAddress address) const override;
    QSet<std::shared_ptr<const GuiPlaylistEntry>>
    slotEntries(const MediaAddress& address) const override;
    MediaLibrary* mediaLibrary() const override;

    void emitChangedForEach(unsigned int playlist, QList<EntryAddress> addresses);

public Q_SLOTS:
    void onReset();
    // The parameter type is written with its namespace because moc records the signature as text,
    // and string-based connections match it by that text.
    void onLibraryModified(const tessarine::LibraryModifications& modifications);

private:
    using EntryPtr = std::shared_ptr<const GuiPlaylistEntry>;

    void populate();
    bool populateSinglePlaylist(unsigned int number);
    bool populateSingleEntry(unsigned int playlist, EntryAddress address);
    void populateSingleEntrySlot(const EntryIdentifier& id, const std::shared_ptr<GuiMediaSlot>& slot);
    PlaylistDuration populateEntryRuntimes(ChangeSet& changes, unsigned int playlist);
    bool populateSingleEntryRuntime(unsigned int playlist, EntryAddress address, double before,
                                    double after);
    bool updatePlaylist(unsigned int playlist, PlaylistDuration duration);
    void updatePlaylistAndEntryDurations(ChangeSet& changes, unsigned int playlist);
    bool clearSingleEntry(unsigned int playlist, EntryAddress address);
    void clearSinglePlaylistEntries(unsigned int playlist);
    void clearPlaylists();
    void clearEntries();
    // Stores an entry object in place of the one at its address.
    void storeEntry(const EntryPtr& entry);
    std::shared_ptr<GuiMediaSlot> slotOf(const SlotIdentifier& id) const;

    void onPlaylistAdded(ChangeSet& changes, unsigned int number);
    void onPlaylistChanged(ChangeSet& changes, unsigned int number);
    void onPlaylistRemoved(ChangeSet& changes, unsigned int number);
    void onEntryAdded(ChangeSet& changes, const EntryIdentifier& id);
    void onEntryChanged(ChangeSet& changes, const EntryIdentifier& id);
    void onCollectionModified(ChangeSet& changes, int collection);
    void onSlotModified(ChangeSet& changes, const MediaAddress& slot);

    // Turns null by itself when the API object is destroyed, so test it before use; the two plain
    // pointers below give no such sign.
    QPointer<const MediaLibraryApi> api_;
    // The constructor takes a Ref, but this member holds no reference: it is good only as long as
    // something else keeps the library alive.
    MediaLibrary* library_ = nullptr;
    AbstractMediaLibraryProvider* mediaLibraryProvider_ = nullptr;
    QMap<unsigned int, std::shared_ptr<const GuiPlaylist>> playlists_;
    QMap<unsigned int, QMap<EntryAddress, EntryPtr>> entries_;
    // Uses the same two keys as entries_, so an entry and its slot are found with one playlist
    // number and address.
    QMap<unsigned int, QMap<EntryAddress, std::shared_ptr<GuiMediaSlot>>> entrySlots_;
    // The sets compare entries by pointer, not by content. When an entry object is replaced, the
    // old pointer has to be taken out as well, or both objects would stay listed for the address.
    QMap<MediaAddress, QSet<EntryPtr>> slotEntries_;
};

} // namespace tessarine
