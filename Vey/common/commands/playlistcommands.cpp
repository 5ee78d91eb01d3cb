/*
 * Builds the redo and undo patches of edits to whole playlists without touching the library it is
 * given. Each init takes a copy of the playlists concerned, edits a second copy, and has the
 * patches made from the two states. Renumbering differs: it rehearses the edit on the copy to
 * learn where each entry ends up, then writes the patches as ordered moves. The text and the
 * initialized mark are set last, so an init that fails part way leaves the command unmarked and
 * its half-edited copy is thrown away.
 */
#include "common/commands/playlistcommands.h"

#include "common/commands/librarycommandsupport.h"

#undef slots
#include "glimvane/media/media_library.h"

#include <QtCore/QDebug>

namespace tessarine {

using librarycommands::addressText;
using librarycommands::hasApi;
using librarycommands::kNoApi;
using librarycommands::setPlaylistPatches;

namespace {

// Gives the occupied addresses of a playlist at the moment of the call; renumbering takes them
// once before and once after its edit.
std::set<EntryAddress> addressesOf(const Playlist& playlist) {
    std::set<EntryAddress> addresses;
    for (const auto& entry : playlist.getEntries())
        addresses.insert(entry.first);
    return addresses;
}

} // namespace

bool AddPlaylistCommand::init(const MediaLibrary& library, int number, const QString& name) {
    if (!hasApi(kNoApi))
        return false;
    // Only the playlists the edit touches: the others give no operation.
    const PlaylistLibrary before = librarycommands::playlistsOf(library.playlists, {number});
    PlaylistLibrary playlists = before;
    // Inserting under a taken number would replace that playlist's name and entries.
    if (playlists.has(number)) {
        qWarning() << "Playlist number already taken:" << number;
        return false;
    }
    Playlist playlist;
    playlist.setName(name.toStdString());
    // The new playlist carries a name and no entries, so the two states differ by one empty
    // playlist.
    playlists.insert(number, std::move(playlist));
    if (!setPlaylistPatches(*this, before, playlists))
        return false;
    setText(tr("Add new playlist %1").arg(number));
    setInitialized(true);
    return true;
}

bool RemovePlaylistCommand::init(const MediaLibrary& library, int number) {
    if (!hasApi(kNoApi))
        return false;
    // Only the playlists the edit touches: the others give no operation.
    const PlaylistLibrary before = librarycommands::playlistsOf(library.playlists, {number});
    PlaylistLibrary playlists = before;
    if (!playlists.remove(number)) {
        qWarning() << "Unable to build redo Patch due failed removePlaylist";
        return false;
    }
    if (!setPlaylistPatches(*this, before, playlists))
        return false;
    setText(tr("Remove playlist %1").arg(number));
    setInitialized(true);
    return true;
}

bool RenamePlaylistCommand::init(const MediaLibrary& library, int number, const QString& name) {
    if (!hasApi(kNoApi))
        return false;
    // Only the playlists the edit touches: the others give no operation.
    const PlaylistLibrary before = librarycommands::playlistsOf(library.playlists, {number});
    PlaylistLibrary playlists = before;
    Playlist* playlist = playlists.find(number);
    if (!playlist) {
        qWarning() << "Unable to find playlist";
        return false;
    }
    // Only the name is changed on the copy; the entries are the same in both states.
    playlist->setName(name.toStdString());
    if (!setPlaylistPatches(*this, before, playlists))
        return false;
    setText(tr("Rename playlist %1").arg(number));
    setInitialized(true);
    return true;
}

bool ClearPlaylistCommand::init(const MediaLibrary& library, int number) {
    if (!hasApi(kNoApi))
        return false;
    // Only the playlists the edit touches: the others give no operation.
    const PlaylistLibrary before = librarycommands::playlistsOf(library.playlists, {number});
    PlaylistLibrary playlists = before;
    Playlist* playlist = playlists.find(number);
    if (!playlist) {
        qWarning() << "Unable to find playlist";
        return false;
    }
    // The first entry is fetched anew on each pass, since the removal ends the life of the one
    // before. A failed removal must leave the init, or the loop would meet the same entry for
    // ever. The playlist itself stays, with its name.
    while (!playlist->getEntries().empty())
        if (!playlist->removeEntry(playlist->getEntries().begin()->first)) {
            qWarning() << "Unable to build redo Patch due failed removeEntry";
            return false;
        }
    if (!setPlaylistPatches(*this, before, playlists))
        return false;
    setText(tr("Cleared all entries from playlist %1").arg(number));
    setInitialized(true);
    return true;
}

bool MovePlaylistCommand::init(const MediaLibrary& library, int from, int to) {
    if (!hasApi(kNoApi))
        return false;
    // Only the playlists the edit touches: the others give no operation.
    const PlaylistLibrary before = librarycommands::playlistsOf(library.playlists, {from, to});
    PlaylistLibrary playlists = before;
    // Both numbers were copied, so the two states also cover whatever stood at the destination.
    if (!playlists.move(from, to)) {
        qWarning() << "Unable to build redo Patch due failed movePlaylist";
        return false;
    }
    if (!setPlaylistPatches(*this, before, playlists))
        return false;
    setText(tr("Move playlist %1 to %2").arg(from).arg(to));
    setInitialized(true);
    return true;
}

// Lifts all listed entries out of the copy, puts them back from start on, and notes each old and
// new address on the way. Success is Ready, which is 0, so the result must be compared with it and
// not tested as a bool like that of the other inits. An empty list gives no moves and still ends
// in Ready.
int RenumberPlaylistCommand::init(const MediaLibrary& library, int number, EntryAddress start,
                                  const QList<EntryAddress>& entries) {
    if (!hasApi(kNoApi))
        return NoApi;
    // Only the playlists the edit touches: the others give no operation.
    const PlaylistLibrary before = librarycommands::playlistsOf(library.playlists, {number});
    PlaylistLibrary playlists = before;
    Playlist* playlist = playlists.find(number);
    if (!playlist) {
        qWarning() << "Cannot find playlist";
        return NoPlaylist;
    }
    // Taken before the loop below empties the listed addresses: the redo patch starts from this
    // state.
    const std::set<EntryAddress> liveBefore = addressesOf(*playlist);
    std::vector<PlaylistEntry> kept;
    kept.reserve(static_cast<size_t>(entries.size()));
    for (const EntryAddress& address : entries) {
        const PlaylistEntry* entry = playlist->findEntry(address);
        if (!entry) {
            qWarning() << "Failed to find " << addressText(address);
            return NoEntry;
        }
        // Copied before the removal, which takes away the entry the pointer refers to. An address
        // listed twice is no longer found the second time and gives NoEntry.
        kept.push_back(*entry);
        if (!playlist->removeEntry(address)) {
            qWarning() << "Unable to build redo Patch due failed removeEntry";
            return EditFailed;
        }
    }
    // Where each listed entry goes: the first to start, the others by the plan after it.
    std::vector<std::pair<EntryAddress, EntryAddress>> moves;
    if (!kept.empty()) {
        if (!playlist->addEntry(start, kept.front())) {
            qWarning() << "Failed to add entry back to playlist";
            return EditFailed;
        }
        moves.emplace_back(entries.front(), start);
        // The first entry already sits at start, so the plan covers one fewer: three listed
        // entries ask it for two addresses. A single entry needs no plan.
        if (kept.size() > 1) {
            const EntryNumberingPlan plan =
                playlist->pickAppendingNumberingPlan(start, static_cast<int>(kept.size() - 1));
            if (!plan.isValid()) {
                qWarning() << "Unable to acquire valid numbering plan for renumbering";
                return NoNumberingPlan;
            }
            EntryAddress destination = plan.getFirstAddress();
            for (size_t i = 1; i < kept.size(); ++i) {
                if (!playlist->addEntry(destination, kept[i])) {
                    qWarning() << "Failed to add entry back to playlist";
                    return EditFailed;
                }
                // kept was filled in the order of entries, so the same index gives an entry and
                // its old address.
                moves.emplace_back(entries[static_cast<qsizetype>(i)], destination);
                destination = plan.advance(destination);
            }
        }
    }
    // Sent in list order, a move could land on an entry not yet moved away and replace it.
    std::vector<std::pair<EntryAddress, EntryAddress>> backwards;
    backwards.reserve(moves.size());
    // The undo pairs are the redo pairs turned round: a move from 5 to 1 becomes one from 1 to 5.
    for (const auto& [from, to] : moves)
        backwards.emplace_back(to, from);
    // If entries 1 and 2 go to 2 and 3, the move from 2 to 3 has to come first, or the entry from
    // 1 lands on one still in place.
    setRedoPatch(librarycommands::orderedEntryMoves(number, liveBefore, moves));
    // Undo starts from the playlist as redo leaves it, so the occupied addresses are read from the
    // edited copy.
    setUndoPatch(librarycommands::orderedEntryMoves(number, addressesOf(*playlist), backwards));
    setText(tr("Renumber playlist %1").arg(number));
    setInitialized(true);
    return Ready;
}

} // namespace tessarine
