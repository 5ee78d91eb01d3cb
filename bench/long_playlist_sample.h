/*
 * Maps a zero-based entry number to a one-based collection and slot, and builds the library in two
 * passes over those numbers: clips first, then playlist entries naming them by URL. The playlist
 * model finds each entry's clip through the same two functions, so both sides must agree.
 */
#pragma once
// A library whose playlist 1 plays a long show: every entry its own clip (255 slots to a
// collection), end actions and transitions varied. Shared by the playlist benchmarks.
#include "media_library_sample.h"

#include "glimvane/core/json.h"
#include "glimvane/media/media_library.h"

#include <string>

namespace tessarine::bench {

inline constexpr int kSlotsPerCollection = 255;

// Entry 254 gives collection 1, slot 255; entry 255 gives collection 2, slot 1.
inline int collectionOfEntry(int entry) { return 1 + entry / kSlotsPerCollection; }
inline int slotOfEntry(int entry) { return 1 + entry % kSlotsPerCollection; }

inline Ref<MediaLibrary> longPlaylistLibrary(int entries) {
    Ref<MediaLibrary> library(new MediaLibrary);
    for (int i = 0; i < entries; ++i)
        library->collections.findOrCreate(collectionOfEntry(i))
            ->insertMediaSlot(slotOfEntry(i), sampleSlot(collectionOfEntry(i), slotOfEntry(i)),
                              true);
    // Indexed by (i * 7) % 4, so entries run next, repeat, stop, pause.
    const EndAction actions[] = {EndAction::next, EndAction::pause, EndAction::stop,
                                 EndAction::repeat};
    // Indexed by (i * 5) % 3; with four actions, all twelve pairings occur in every twelve
    // entries.
    const TransitionType transitions[] = {TransitionType::crossfade, TransitionType::dipToColor,
                                          TransitionType::directCut};
    Playlist playlist;
    playlist.setName("Long show");
    for (int i = 0; i < entries; ++i)
        playlist.addEntry(EntryAddress(i + 1, 0),
                          PlaylistEntry("core://collections/" +
                                            std::to_string(collectionOfEntry(i)) + "/slots/" +
                                            std::to_string(slotOfEntry(i)),
                                        actions[(i * 7) % 4], transitions[(i * 5) % 3], 0.5));
    // The model selects this playlist by the number 1.
    library->playlists.insert(1, std::move(playlist));
    return library;
}

} // namespace tessarine::bench
