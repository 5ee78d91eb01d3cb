/*
 * Does the two computations behind the library commands. One walks a section before and after an
 * edit and passes just the differing items on as redo and undo patches. The other turns a set of
 * entry moves into a sequence the server can carry out one by one, tracking which addresses are
 * occupied after each step. The rest are small helpers: the client check, the address text and the
 * cut-down playlist section.
 */
#include "common/commands/librarycommandsupport.h"

#include "common/commands/abstractdiffapicommand.h"
#include "common/session/session.h"

#include "glimvane/core/json.h"
#include "glimvane/media/cue_library.h"
#include "glimvane/media/media_library_path_utils.h"
#include "glimvane/media/playlist_library.h"

#include <QtCore/QDebug>

#include <climits>
#include <map>
#include <optional>
#include <string>

namespace tessarine::librarycommands {

namespace {

// The JSON of the items present in either map that differ, keyed by number as text.
template <typename Map>
void differingItems(const Map& before, const Map& after, JsonObject& from, JsonObject& to) {
    // Walks both maps in step, which relies on their ascending keys. With 1, 2 and 4 before, 2 and
    // 3 after, and 2 changed, from receives 1, 2 and 4, and to receives 2 and 3.
    auto b = before.begin();
    auto a = after.begin();
    while (b != before.end() || a != after.end()) {
        // The end tests come first so that no end iterator is dereferenced: if one map is used up,
        // the loop condition guarantees that the other is not.
        if (a == after.end() || (b != before.end() && b->first < a->first)) {
            from.emplace(std::to_string(b->first), b->second.toJson());
            ++b;
        } else if (b == before.end() || a->first < b->first) {
            to.emplace(std::to_string(a->first), a->second.toJson());
            ++a;
        } else {
            // Equal items go into neither side, so an edit without effect yields two empty
            // objects.
            if (!(b->second == a->second)) {
                from.emplace(std::to_string(b->first), b->second.toJson());
                to.emplace(std::to_string(a->first), a->second.toJson());
            }
            ++b;
            ++a;
        }
    }
}

template <typename Map>
bool setSectionPatches(AbstractDiffApiCommand& command, const char* section, const Map& before,
                       const Map& after) {
    JsonObject from;
    JsonObject to;
    differingItems(before, after, from, to);
    return command.setRedoAndUndoPatches(section, Json(std::move(from)), Json(std::move(to)));
}

} // namespace

QString addressText(EntryAddress address) {
    return QString::fromStdString(address.toString(true));
}

bool hasApi(const char* warning) {
    Session* session = Session::instance();
    if (session && session->getMediaLibraryApi())
        return true;
    qWarning() << warning;
    return false;
}

// Numbers the library does not have are skipped without a warning.
PlaylistLibrary playlistsOf(const PlaylistLibrary& library, const std::vector<int>& numbers) {
    PlaylistLibrary section;
    for (int number : numbers)
        if (const Playlist* playlist = library.find(number))
            section.insert(number, *playlist);
    return section;
}

bool setPlaylistPatches(AbstractDiffApiCommand& command, const PlaylistLibrary& before,
                        const PlaylistLibrary& after) {
    return setSectionPatches(command, "playlists", before.getPlaylists(), after.getPlaylists());
}

bool setCueGroupPatches(AbstractDiffApiCommand& command, const CueLibrary& before,
                        const CueLibrary& after) {
    return setSectionPatches(command, "cuegroups", before.getCueGroups(), after.getCueGroups());
}

// Follows each pending move to the one that occupies its destination, then emits that chain from
// its far end. The set of live addresses is taken by value because it is updated along the way.
Patch orderedEntryMoves(int playlist, std::set<EntryAddress> live,
                        const std::vector<std::pair<EntryAddress, EntryAddress>>& moves) {
    Patch patch;
    auto place = [&](EntryAddress from, EntryAddress to) {
        // The destination comes first in PatchOp::move, the source second.
        patch.append(PatchOp::move(MediaLibraryPathUtils::toPlaylistEntriesPath(playlist, to),
                                   MediaLibraryPathUtils::toPlaylistEntriesPath(playlist, from)));
        live.erase(from);
        live.insert(to);
    };
    std::map<EntryAddress, size_t> bySource;
    std::set<EntryAddress> targets;
    for (size_t i = 0; i < moves.size(); ++i)
        if (moves[i].first != moves[i].second) {
            bySource.emplace(moves[i].first, i);
            targets.insert(moves[i].second);
        }
    std::vector<bool> done(moves.size(), false);
    // Pairs that stay in place count as done from the start, so no chain begins with one.
    for (size_t i = 0; i < moves.size(); ++i)
        if (moves[i].first == moves[i].second)
            done[i] = true;

    for (size_t start = 0; start < moves.size(); ++start) {
        if (done[start])
            continue;
        // The chain of moves each of which waits for the next to clear its destination.
        std::vector<size_t> chain;
        // Maps a move to its place in the chain; meeting a move again means the chain has closed
        // into a ring.
        std::map<size_t, size_t> position;
        size_t current = start;
        std::optional<size_t> ringStart;
        for (;;) {
            if (auto seen = position.find(current); seen != position.end()) {
                ringStart = seen->second;
                break;
            }
            position[current] = chain.size();
            chain.push_back(current);
            const auto blocker = bySource.find(moves[current].second);
            // The chain ends where the destination is free: no move starts there, the one that did
            // is done, or no entry is live at it.
            if (blocker == bySource.end() || done[blocker->second] || !live.count(moves[current].second))
                break;
            current = blocker->second;
        }
        auto finish = [&](size_t index) {
            place(moves[index].first, moves[index].second);
            done[index] = true;
        };
        if (!ringStart) {
            // For 1 to 2 and 2 to 3, the chain is emitted backwards: 2 to 3 first, then 1 to 2
            // into the cleared place.
            for (size_t k = chain.size(); k-- > 0;)
                finish(chain[k]);
            continue;
        }
        // A ring: its first entry steps aside to an address nobody holds or wants.
        const size_t first = chain[*ringStart];
        // Searches downwards from the highest address. Destinations are avoided as well as live
        // addresses, so the parked entry does not take a place another move needs.
        EntryAddress aside(INT32_MAX, INT32_MAX);
        while (live.count(aside) || targets.count(aside))
            aside = aside.minor > 0 ? EntryAddress(aside.major, aside.minor - 1)
                                    : EntryAddress(aside.major - 1, INT32_MAX);
        // Swapping 1 and 2 becomes three operations: 1 to the aside address, 2 to 1, then the
        // aside address to 2.
        place(moves[first].first, aside);
        for (size_t k = chain.size(); k-- > *ringStart + 1;)
            finish(chain[k]);
        place(aside, moves[first].second);
        done[first] = true;
        // Moves that led into the ring come last. They exist only if two moves name the same
        // destination; with distinct destinations the ring starts at the head of the chain and
        // this loop does nothing.
        for (size_t k = *ringStart; k-- > 0;)
            finish(chain[k]);
    }
    return patch;
}

} // namespace tessarine::librarycommands
