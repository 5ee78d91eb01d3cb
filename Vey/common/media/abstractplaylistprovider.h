#pragma once
// What views and models read of the playlists half of the media library: playlist and entry
// snapshots (a change builds new objects), each entry tied to the slot it plays, and signals
// naming what a server change did.
#include "common/vey_export.h"

#ifndef Q_MOC_RUN
#include "common/medialibrary/librarymodifications.h"

#include "glimvane/media/entry_address.h"
#include "glimvane/media/media_address.h"
#endif

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSet>

#include <memory>

namespace tessarine {

class GuiMediaSlot;
class GuiPlaylist;
class GuiPlaylistEntry;
class MediaLibrary;

class VEY_EXPORT AbstractPlaylistProvider : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~AbstractPlaylistProvider() override;

    virtual QList<std::shared_ptr<const GuiPlaylist>> playlists() const = 0;
    virtual std::shared_ptr<const GuiPlaylist> playlist(unsigned int number) const = 0;
    virtual QList<std::shared_ptr<const GuiPlaylistEntry>> entries(unsigned int playlist) const = 0;
    virtual std::shared_ptr<const GuiPlaylistEntry> entry(unsigned int playlist,
                                                          EntryAddress address) const = 0;
    virtual std::shared_ptr<GuiMediaSlot> entrySlot(unsigned int playlist,
                                                    EntryAddress address) const = 0;
    virtual QSet<std::shared_ptr<const GuiPlaylistEntry>>
    slotEntries(const MediaAddress& address) const = 0;
    virtual MediaLibrary* mediaLibrary() const = 0;

Q_SIGNALS:
    void reset();
    void playlistAdded(unsigned int playlistIndex);
    void playlistChanged(unsigned int playlistIndex);
    void playlistRemoved(unsigned int playlistIndex);
    void entryAdded(unsigned int playlistIndex, tessarine::EntryAddress entryAddress);
    void entryChanged(unsigned int playlistIndex, tessarine::EntryAddress entryAddress);
    void entryRemoved(unsigned int playlistIndex, tessarine::EntryAddress entryAddress);
    void beforeLibraryModified();
    void libraryModified(const tessarine::PlaylistLibraryModifications& modifications);
};

} // namespace tessarine
