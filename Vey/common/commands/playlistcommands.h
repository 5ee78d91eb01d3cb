#pragma once
// Commands on whole playlists of the server's media library: add, remove, rename, clear, give
// another number, and renumber entries from a start address. Each edits a copy of the
// replica's playlists; renumbering sends the entries' moves instead of a difference.
#include "common/commands/abstractdiffapicommand.h"
#include "common/commands/commandids.h"

#include "glimvane/media/entry_address.h"

#include <QtCore/QList>

namespace tessarine {

class MediaLibrary;

class VEY_EXPORT AddPlaylistCommand : public AbstractDiffApiCommand {
public:
    // Refused (false, logged) when the number is already taken.
    bool init(const MediaLibrary& library, int number, const QString& name);
    int id() const override { return AddPlaylistCommandId; }
};

class VEY_EXPORT RemovePlaylistCommand : public AbstractDiffApiCommand {
public:
    bool init(const MediaLibrary& library, int number);
    int id() const override { return RemovePlaylistCommandId; }
};

class VEY_EXPORT RenamePlaylistCommand : public AbstractDiffApiCommand {
public:
    bool init(const MediaLibrary& library, int number, const QString& name);
    int id() const override { return RenamePlaylistCommandId; }
};

class VEY_EXPORT ClearPlaylistCommand : public AbstractDiffApiCommand {
public:
    bool init(const MediaLibrary& library, int number);
    int id() const override { return ClearPlaylistCommandId; }
};

class VEY_EXPORT MovePlaylistCommand : public AbstractDiffApiCommand {
public:
    bool init(const MediaLibrary& library, int from, int to);
    int id() const override { return MovePlaylistCommandId; }
};

class VEY_EXPORT RenumberPlaylistCommand : public AbstractDiffApiCommand {
public:
    enum Result : int {
        Ready = 0,
        NoApi = 1,
        NoPlaylist = 2,
        NoEntry = 3,
        NoNumberingPlan = 4,
        EditFailed = 5,
    };
    // The listed entries take new addresses from start on, in list order.
    int init(const MediaLibrary& library, int playlist, EntryAddress start,
             const QList<EntryAddress>& entries);
    int id() const override { return RenumberPlaylistCommandId; }
};

} // namespace tessarine
