#pragma once
// Commands on the entries of playlists of the server's media library: add entries for media,
// make a new playlist of media, remove, move, replace, move to the end and edit entries. Each
// edits a copy of the replica's playlists; moving entries next to a target sends the moves.
#include "common/commands/abstractdiffapicommand.h"
#include "common/commands/commandids.h"

#include "glimvane/media/entry_address.h"
#include "glimvane/media/playlist_entry.h"

#include <QtCore/QList>
#include <QtCore/QString>

namespace tessarine {

class MediaLibrary;
class Playlist;

// One edit of EditPlaylistEntryCommand: the entry at address in the playlist becomes entry.
struct EditEntryData {
    int playlist = 0;
    EntryAddress address;
    PlaylistEntry entry;
};

class VEY_EXPORT AddMediaToPlaylistCommand : public AbstractDiffApiCommand {
public:
    enum AddMode : int { InsertBefore = 0, Replace = 1, InsertAfter = 2, InsertEnd = 3 };

    // Fails (logged) when any medium cannot be placed: every URL becomes an entry, or none.
    bool init(const MediaLibrary& library, int playlist, AddMode mode, EntryAddress address,
              const QList<QString>& urls);
    // The entry at address becomes a new entry for url; false when there is none or the new
    // entry cannot be stored.
    static bool replaceEntry(Playlist& playlist, EntryAddress address, const QString& url);
    int id() const override { return AddMediaToPlaylistCommandId; }
};

class VEY_EXPORT RemovePlaylistEntryCommand : public AbstractDiffApiCommand {
public:
    bool init(const MediaLibrary& library, int playlist, const QList<EntryAddress>& entries);
    int id() const override { return RemovePlaylistEntryCommandId; }
};

class VEY_EXPORT MovePlaylistEntriesCommand : public AbstractDiffApiCommand {
public:
    bool init(const MediaLibrary& library, int playlist, const QList<EntryAddress>& entries,
              EntryAddress target, bool after);
    int id() const override { return MovePlaylistEntriesCommandId; }
};

class VEY_EXPORT ReplacePlaylistEntryCommand : public AbstractDiffApiCommand {
public:
    // Refused when a source holds no entry or the target is among the sources.
    bool init(const MediaLibrary& library, int playlist, const QList<EntryAddress>& sources,
              EntryAddress target);
    int id() const override { return ReplacePlaylistEntryCommandId; }
};

class VEY_EXPORT AppendPlaylistEntriesCommand : public AbstractDiffApiCommand {
public:
    bool init(const MediaLibrary& library, int playlist, const QList<EntryAddress>& entries);
    int id() const override { return AppendPlaylistEntriesCommandId; }
};

class VEY_EXPORT EditPlaylistEntryCommand : public AbstractDiffApiCommand {
public:
    bool init(const MediaLibrary& library, const QList<EditEntryData>& edits);
    bool init(const MediaLibrary& library, int playlist, EntryAddress address,
              const PlaylistEntry& entry);
    int id() const override { return EditPlaylistEntryCommandId; }
};

class VEY_EXPORT NewPlaylistAndMediaCommand : public AbstractDiffApiCommand {
public:
    // Refused when the number is taken: the new playlist would replace that one.
    bool init(const MediaLibrary* library, const QList<QString>& urls, unsigned number);
    int id() const override { return NewPlaylistAndMediaCommandId; }
};

} // namespace tessarine
