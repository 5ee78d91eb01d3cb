#pragma once
// What one change of the media library did to each item it named, judged by whether the
// library held the item just before and just after the change. A patch that removes an item
// and adds it again under the same number (a whole library imported, say) names it as removed
// and as added; only the library tells whether it ends there or not.
#include "common/medialibrary/medialibraryapi.h"

#include <cstdint>
#include <set>
#include <tuple>

namespace tessarine {

class MediaLibrary;

// The items of a change that a library holds.
struct LibraryPresence {
    std::set<uint32_t> playlists;
    std::set<std::tuple<uint32_t, EntryAddress>> entries;
    std::set<uint32_t> collections;
    std::set<std::tuple<int32_t, int32_t>> media;
    std::set<uint32_t> cueGroups;
    std::set<std::tuple<uint32_t, uint32_t>> cues;

    static LibraryPresence of(const MediaLibrary& library,
                              const MediaLibraryApi::LibraryChanges& touched);
};

// Each item of touched, once:
// - removed when held before and not after;
// - added when held after and not before;
// - removed and added when held before and after and taken out or put in as a whole
//   (its content may be another item's now);
// - changed when held before and after and touched inside only;
// - left out when held neither before nor after.
// Moves become the removal and the addition they amount to.
MediaLibraryApi::LibraryChanges settleLibraryChanges(const MediaLibraryApi::LibraryChanges& touched,
                                                     const LibraryPresence& before,
                                                     const LibraryPresence& after);

} // namespace tessarine
