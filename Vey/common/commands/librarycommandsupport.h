#pragma once
// What the media library commands share: the check for the session's library client, the
// patches of a section built from the items an edit changed, and the move operations of
// entries ordered so that the server never moves an entry onto one still there.
#include "glimvane/core/patch.h"
#include "glimvane/media/entry_address.h"

#include <QtCore/QString>

#include <set>
#include <utility>
#include <vector>

namespace tessarine {

class AbstractDiffApiCommand;
class CueLibrary;
class PlaylistLibrary;

namespace librarycommands {

// The warning of every command but a few, when the session has no library client.
inline constexpr const char* kNoApi = "No api available, check connection?";

// The address with its minor, as in entry paths.
QString addressText(EntryAddress address);

// True when the session has a media library client; else logs the warning and gives false.
bool hasApi(const char* warning);

// A section holding only the numbered playlists (those the library has): a command that reads
// and edits only these gives the same patches from it as from a copy of the whole section.
PlaylistLibrary playlistsOf(const PlaylistLibrary& library, const std::vector<int>& numbers);

// The difference of the whole section before and after, as Patch::diff gives it; only the
// items that differ are written out and compared, which gives the same operations.
bool setPlaylistPatches(AbstractDiffApiCommand& command, const PlaylistLibrary& before,
                        const PlaylistLibrary& after);
bool setCueGroupPatches(AbstractDiffApiCommand& command, const CueLibrary& before,
                        const CueLibrary& after);

// One move operation per (from, to) pair of a playlist, ordered so that none lands on an
// address that holds an entry at that point, given the addresses live before the first: a
// move waits for the move that clears its destination, and a ring of moves goes through a
// free address. Pairs whose from and to are the same need no move.
Patch orderedEntryMoves(int playlist, std::set<EntryAddress> live,
                        const std::vector<std::pair<EntryAddress, EntryAddress>>& moves);

} // namespace librarycommands
} // namespace tessarine
