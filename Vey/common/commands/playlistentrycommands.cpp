/*
 * Builds the redo and undo patches of edits to playlist entries, working on copies so that the
 * library passed in stays as it is. Where entries need new addresses, a numbering plan is picked
 * from the playlist first, and its addresses are then used one after the other through
 * getFirstAddress and advance. Most commands have their patches made from the state before and the
 * state after; moving entries writes its own move operations. Any failed step ends the init before
 * the command is marked initialized.
 */
#include "common/commands/playlistentrycommands.h"

#include "common/commands/librarycommandsupport.h"

#undef slots
#include "glimvane/media/media_library.h"
#include "glimvane/media/media_library_path_utils.h"

#include <QtCore/QDebug>

#include <algorithm>
#include <climits>
#include <map>
#include <optional>

namespace tessarine {

using librarycommands::addressText;
using librarycommands::hasApi;
using librarycommands::kNoApi;
using librarycommands::setPlaylistPatches;

namespace {

// The end action and transition are the same for every URL; nothing is taken over from an entry
// that stood at the address before.
PlaylistEntry newEntry(const QString& url) {
    return PlaylistEntry(url.toStdString(), EndAction::next, TransitionType::crossfade, 1.0);
}

// The result points into the collection passed in, so edits through it change that copy. The
// missing playlist is logged here, and callers only need to return.
Playlist* findPlaylist(PlaylistLibrary& playlists, int number) {
    Playlist* playlist = playlists.find(number);
    if (!playlist)
        qWarning() << "Unable to find playlist";
    return playlist;
}

// Adds an entry for each URL from the plan's first address on; false (logged) at the first
// that cannot be stored, where the plan has run out of room.
bool addAll(Playlist& playlist, const EntryNumberingPlan& plan, const QList<QString>& urls) {
    // With no URLs the loop does not run and the address is never used, so the result is true
    // whatever the plan.
    EntryAddress address = plan.getFirstAddress();
    for (const QString& url : urls) {
        if (!playlist.addEntry(address, newEntry(url))) {
            qWarning() << "Failed to add entry at" << addressText(address);
            return false;
        }
        // Also runs after the last URL; that address is not used, so a plan with exactly enough
        // room succeeds.
        address = plan.advance(address);
    }
    return true;
}

} // namespace

// Puts a fresh entry for the URL at an address that must already be occupied. A free address gives
// false without a message here; the caller logs the failure.
bool AddMediaToPlaylistCommand::replaceEntry(Playlist& playlist, EntryAddress address,
                                             const QString& url) {
    if (!playlist.hasEntry(address))
        return false;
    if (!playlist.removeEntry(address)) {
        qWarning() << "Failed removeEntry" << addressText(address);
        return false;
    }
    return playlist.addEntry(address, newEntry(url));
}

// The mode decides which plan is picked and how many URLs are left for it; addAll then places
// those in list order. With Replace, the first URL is placed before the plan is picked.
bool AddMediaToPlaylistCommand::init(const MediaLibrary& library, int number, AddMode mode,
                                     EntryAddress address, const QList<QString>& urls) {
    if (!hasApi(kNoApi))
        return false;
    // Only the playlist the edit touches: the others give no operation.
    const PlaylistLibrary before = librarycommands::playlistsOf(library.playlists, {number});
    PlaylistLibrary playlists = before;
    Playlist* playlist = findPlaylist(playlists, number);
    if (!playlist)
        return false;
    // The URLs still to be placed by the plan. Only Replace shortens the list.
    QList<QString> remaining = urls;
    const int count = static_cast<int>(urls.size());
    std::optional<EntryNumberingPlan> plan;
    switch (mode) {
    case InsertBefore:
        plan = playlist->pickPrependingNumberingPlan(address, count);
        break;
    case Replace:
        // The empty check comes first because front() needs an element. For the same reason the
        // message uses value(0), which gives an empty string for an empty list.
        if (remaining.isEmpty() || !replaceEntry(*playlist, address, remaining.front())) {
            qWarning() << "Replacing first entry failed" << remaining.value(0);
            return false;
        }
        remaining.removeFirst();
        // Counted after the first URL is gone: three URLs replacing the entry at 5 put the first
        // at 5 and ask for two addresses after it. A single URL asks for none.
        plan = playlist->pickAppendingNumberingPlan(address, static_cast<int>(remaining.size()));
        break;
    case InsertAfter:
        plan = playlist->pickAppendingNumberingPlan(address, count);
        break;
    case InsertEnd:
        // Neither the address nor the count is used in this mode. A lack of room shows only when
        // addAll cannot store an entry.
        plan = playlist->pickAppendingNumberingPlan();
        break;
    // Must return here: plan is still unset and is dereferenced below.
    default:
        qWarning() << "Unknown add mode! Please add support";
        return false;
    }
    // An invalid plan matters only while URLs are left. A Replace with one URL has finished its
    // work by now and may go on without one.
    if (!remaining.isEmpty() && !plan->isValid()) {
        qWarning() << "Failed to create initial address";
        return false;
    }
    if (!addAll(*playlist, *plan, remaining))
        return false;
    if (!setPlaylistPatches(*this, before, playlists))
        return false;
    setText(tr("Add media to playlist %1").arg(number));
    setInitialized(true);
    return true;
}

bool RemovePlaylistEntryCommand::init(const MediaLibrary& library, int number,
                                      const QList<EntryAddress>& entries) {
    if (!hasApi(kNoApi))
        return false;
    // Only the playlist the edit touches: the others give no operation.
    const PlaylistLibrary before = librarycommands::playlistsOf(library.playlists, {number});
    PlaylistLibrary playlists = before;
    Playlist* playlist = findPlaylist(playlists, number);
    if (!playlist)
        return false;
    // One failed removal gives up the whole edit, so the patches never cover just part of the
    // list.
    for (const EntryAddress& address : entries)
        if (!playlist->removeEntry(address)) {
            qWarning() << "Unable to build redo Patch due failed removeEntry";
            return false;
        }
    if (!setPlaylistPatches(*this, before, playlists))
        return false;
    setText(tr("Remove entries from playlist %1").arg(number));
    setInitialized(true);
    return true;
}

// Picks free addresses next to the target, tries the moves on the copy, and records each one as a
// move operation for redo and its reverse for undo.
bool MovePlaylistEntriesCommand::init(const MediaLibrary& library, int number,
                                      const QList<EntryAddress>& entries, EntryAddress target,
                                      bool after) {
    if (!hasApi(kNoApi))
        return false;
    // Only the playlist the edit touches: the others give no operation.
    const PlaylistLibrary before = librarycommands::playlistsOf(library.playlists, {number});
    PlaylistLibrary playlists = before;
    Playlist* playlist = findPlaylist(playlists, number);
    if (!playlist)
        return false;
    const int count = static_cast<int>(entries.size());
    // True when the target lies before every listed entry. The empty check keeps min_element from
    // returning end(), which must not be dereferenced.
    const bool upwards =
        !entries.isEmpty() && target < *std::min_element(entries.begin(), entries.end());
    // Entries go before the target only when moved up to it without after being set. Sources 5 and
    // 6 with target 3 land before 3, but with target 8 they land after 8. Sources 3 and 7 with
    // target 5 also land after it, since 5 is not below 3.
    const EntryNumberingPlan plan = upwards && !after
                                        ? playlist->pickPrependingNumberingPlan(target, count)
                                        : playlist->pickAppendingNumberingPlan(target, count);
    if (!plan.isValid()) {
        qWarning() << "Failed to create initial address";
        return false;
    }
    // The plan's addresses were free before the first move and no source is among them, so the
    // moves may go in list order both ways.
    Patch redo;
    Patch undo;
    EntryAddress destination = plan.getFirstAddress();
    for (const EntryAddress& source : entries) {
        // The move on the copy shows that it can be done; the edited copy itself is not compared
        // with the earlier state.
        if (!playlist->moveEntry(source, destination)) {
            qWarning("Failed to move '%s' to '%s'!", source.toString(true).c_str(),
                     destination.toString(true).c_str());
            return false;
        }
        const Path to = MediaLibraryPathUtils::toPlaylistEntriesPath(number, destination);
        const Path from = MediaLibraryPathUtils::toPlaylistEntriesPath(number, source);
        // PatchOp::move takes the destination first. For an entry going from 7 to 3 redo gets
        // move(3, 7) and undo gets move(7, 3).
        redo.append(PatchOp::move(to, from));
        undo.append(PatchOp::move(from, to));
        destination = plan.advance(destination);
    }
    setRedoPatch(std::move(redo));
    setUndoPatch(std::move(undo));
    setText(tr("Move entries in playlist %1").arg(number));
    setInitialized(true);
    return true;
}

// Works in stages whose order matters: check the sources, collect copies of them under their new
// addresses, remove the target, add the copies, and remove the sources last.
bool ReplacePlaylistEntryCommand::init(const MediaLibrary& library, int number,
                                       const QList<EntryAddress>& sources, EntryAddress target) {
    if (!hasApi("No api available, check connection"))
        return false;
    // Only the playlist the edit touches: the others give no operation.
    const PlaylistLibrary before = librarycommands::playlistsOf(library.playlists, {number});
    PlaylistLibrary playlists = before;
    Playlist* playlist = findPlaylist(playlists, number);
    if (!playlist)
        return false;
    // All sources are checked up front because the results of findEntry are dereferenced below
    // without a test.
    for (const EntryAddress& source : sources)
        if (!playlist->hasEntry(source)) {
            qWarning() << "Unable to find entry" << addressText(source);
            return false;
        }
    // The last step removes the sources: one of them being the target would take away the
    // entry just placed there.
    if (sources.isEmpty() || sources.contains(target)) {
        qWarning() << "Unable to replace" << addressText(target) << "by its own sources";
        return false;
    }
    // Holds copies of the entries by new address while the playlist is still unchanged. As a map
    // it also shows when two entries would get the same address: emplace then reports false.
    std::map<EntryAddress, PlaylistEntry> placed;
    placed.emplace(target, *playlist->findEntry(sources.front()));
    if (sources.size() > 1) {
        // The first source takes the target's own address, so sources 7, 8 and 9 ask for two more
        // after it. The plan is picked while the sources are still in place; a destination on a
        // source's address would be emptied by the last loop.
        const EntryNumberingPlan plan =
            playlist->pickAppendingNumberingPlan(target, static_cast<int>(sources.size() - 1));
        if (!plan.isValid()) {
            qWarning() << "Failed to create initial address";
            return false;
        }
        EntryAddress destination = plan.getFirstAddress();
        for (qsizetype i = 1; i < sources.size(); ++i) {
            if (!placed.emplace(destination, *playlist->findEntry(sources[i])).second) {
                qWarning() << "Unable to build redo patch due to failed add entry";
                return false;
            }
            destination = plan.advance(destination);
        }
    }
    // The old entry has to go before the loop below adds the first source at the same address.
    if (!playlist->removeEntry(target)) {
        qWarning() << "Unable to build redo patch due failed remove entry";
        return false;
    }
    // Runs in address order, not source order; each entry's address is already settled, so the
    // result is the same.
    for (const auto& [address, entry] : placed)
        if (!playlist->addEntry(address, entry)) {
            qWarning() << "Unable to build redo patch due to failed add entry";
            return false;
        }
    for (const EntryAddress& source : sources)
        if (!playlist->removeEntry(source)) {
            qWarning() << "unable to build redo patch due to failed remoev from entries";
            return false;
        }
    if (!setPlaylistPatches(*this, before, playlists))
        return false;
    setText(tr("Replace entries from playlist %1").arg(number));
    setInitialized(true);
    return true;
}

bool AppendPlaylistEntriesCommand::init(const MediaLibrary& library, int number,
                                        const QList<EntryAddress>& entries) {
    if (!hasApi(kNoApi))
        return false;
    // Only the playlist the edit touches: the others give no operation.
    const PlaylistLibrary before = librarycommands::playlistsOf(library.playlists, {number});
    PlaylistLibrary playlists = before;
    Playlist* playlist = findPlaylist(playlists, number);
    if (!playlist)
        return false;
    // Picked once, before the first move, so the sources still occupy their old addresses when it
    // is made.
    const EntryNumberingPlan plan = playlist->pickAppendingNumberingPlan();
    if (!plan.isValid()) {
        qWarning() << "Failed to create initial address";
        return false;
    }
    EntryAddress destination = plan.getFirstAddress();
    // The order of the list, not that of the old addresses, decides the order at the end.
    for (const EntryAddress& source : entries) {
        if (!playlist->moveEntry(source, destination)) {
            qWarning() << "Failed to move " << addressText(source) << " to "
                       << addressText(destination);
            return false;
        }
        destination = plan.advance(destination);
    }
    if (!setPlaylistPatches(*this, before, playlists))
        return false;
    setText(tr("Append entries to end in playlist %1").arg(number));
    setInitialized(true);
    return true;
}

bool EditPlaylistEntryCommand::init(const MediaLibrary& library,
                                    const QList<EditEntryData>& edits) {
    if (!hasApi(kNoApi))
        return false;
    // One command may edit several playlists; the numbers of all of them are gathered so that both
    // states include each one.
    std::vector<int> numbers;
    for (const EditEntryData& edit : edits)
        numbers.push_back(edit.playlist);
    const PlaylistLibrary before = librarycommands::playlistsOf(library.playlists, numbers);
    PlaylistLibrary playlists = before;
    for (const EditEntryData& edit : edits) {
        Playlist* playlist = findPlaylist(playlists, edit.playlist);
        if (!playlist)
            return false;
        // Checked so that an edit replaces an existing entry and does not create one at a free
        // address.
        if (!playlist->hasEntry(edit.address)) {
            qWarning() << "Unable to find entry";
            return false;
        }
        // The old entry is taken out before the new one goes to the same address. If two edits
        // name one address, the later one stands.
        playlist->removeEntry(edit.address);
        playlist->addEntry(edit.address, edit.entry);
    }
    if (!setPlaylistPatches(*this, before, playlists))
        return false;
    setText(tr("Edit playlist entries"));
    setInitialized(true);
    return true;
}

// Wraps the single edit in a list, so both forms share the same checks and patches.
bool EditPlaylistEntryCommand::init(const MediaLibrary& library, int playlist,
                                    EntryAddress address, const PlaylistEntry& entry) {
    return init(library, QList<EditEntryData>{EditEntryData{playlist, address, entry}});
}

bool NewPlaylistAndMediaCommand::init(const MediaLibrary* library, const QList<QString>& urls,
                                      unsigned number) {
    if (!hasApi(kNoApi))
        return false;
    if (!library)
        return false;
    // Inserting under a taken number would replace that playlist's name and entries.
    if (number > static_cast<unsigned>(INT_MAX) || library->playlists.has(static_cast<int>(number))) {
        qWarning() << "Playlist number already taken or out of range:" << number;
        return false;
    }
    // Filled on its own before it joins the copy, so the plan is picked from an empty playlist.
    // Without URLs it stays a playlist with only a name.
    Playlist playlist;
    playlist.setName(tr("New playlist ").toStdString());
    if (!addAll(playlist, playlist.pickAppendingNumberingPlan(), urls))
        return false;
    // The casts keep the value because numbers above INT_MAX were turned away earlier; 2147483648
    // would become negative here.
    const PlaylistLibrary before = librarycommands::playlistsOf(library->playlists, {static_cast<int>(number)});
    PlaylistLibrary playlists = before;
    playlists.insert(static_cast<int>(number), std::move(playlist));
    if (!setPlaylistPatches(*this, before, playlists))
        return false;
    QString list;
    for (const QString& url : urls)
        list += url + QLatin1Char('\n');
    // The list is put in last because arg() replaces markers in the text it has so far: a %20
    // inside a URL would otherwise be open to replacement by a later call.
    setText(tr("New playlist %1 and media : %2").arg(number).arg(list));
    setInitialized(true);
    return true;
}

} // namespace tessarine
