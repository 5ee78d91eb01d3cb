#include "glimvane/media/media_library_utils.h"

#include "glimvane/media/media_library.h"
#include "glimvane/util/log.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <vector>

namespace tessarine {

namespace {

struct PlayedEntry {
    EntryAddress address;
    const PlaylistEntry* entry;
    // None: the slot plays until it is stopped.
    std::optional<double> duration;
};

// The entries whose media URL names an existing slot, in entry order; the others never play.
std::vector<PlayedEntry> playedEntries(const MediaLibrary& library, const Playlist& playlist) {
    std::vector<PlayedEntry> played;
    for (const auto& [address, entry] : playlist.getEntries()) {
        if (const MediaSlot* slot =
                MediaLibraryUtils::findSlot(library.collections, urlToId(entry.getMediaUrl())))
            played.push_back({address, &entry, slot->getEffectivePlaybackDuration()});
    }
    return played;
}

// How long an entry's crossfade into the next one runs: no longer than what is left of the
// entry after the fade that ran into it, and no longer than the next entry lasts.
double crossfadeOverlap(const PlaylistEntry& entry, double duration, double previousOverlap,
                        double nextDuration) {
    if (entry.getEndAction() != EndAction::next ||
        entry.getTransitionType() != TransitionType::crossfade)
        return 0.0;
    const double fade = entry.getTransitionDuration();
    const double x = fade < 0.0 ? 0.0 : std::min(duration - previousOverlap, fade);
    return x < 0.0 ? 0.0 : std::min(nextDuration, x);
}

} // namespace

MediaLibraryUtils::RuntimeInfo MediaLibraryUtils::calculateRuntimeInfo(const MediaLibrary& library,
                                                                      uint32_t playlistNumber) {
    RuntimeInfo info;
    const Playlist* playlist = library.playlists.find(static_cast<int>(playlistNumber));
    if (!playlist) {
        TLOG_WARNING("Playlist not found");
        return info;
    }
    const std::vector<PlayedEntry> played = playedEntries(library, *playlist);
    double cursor = 0.0;
    double previousOverlap = 0.0;
    for (size_t i = 0; i < played.size(); ++i) {
        const PlayedEntry& current = played[i];
        if (!current.duration) {
            // An endless entry neither moves the cursor nor lets a fade run on past it.
            info.hasInfiniteEntries = true;
            previousOverlap = 0.0;
            continue;
        }
        const double duration = *current.duration;
        const double end = cursor + duration;
        info.entryRuntimes.push_back({current.address, cursor, end});
        const double nextDuration = i + 1 < played.size()
                                        ? played[i + 1].duration.value_or(std::numeric_limits<double>::max())
                                        : 0.0;
        const double overlap = crossfadeOverlap(*current.entry, duration, previousOverlap, nextDuration);
        cursor = end - overlap;
        previousOverlap = overlap;
    }
    if (!info.entryRuntimes.empty())
        info.totalRuntime = info.entryRuntimes.back().runtimeAfter;
    return info;
}

} // namespace tessarine
