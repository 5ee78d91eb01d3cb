#pragma once
// Stateless functions over playback items: preparing and refreshing them from the media
// library, their end action, looping, transitions and remaining run time, and driving their
// pipelines. Functions that touch a pipeline do nothing when it is gone.
#include "glimvane/playback/playback_item.h"
#include "glimvane/util/export.h"

#include <cstdint>
#include <optional>

namespace tessarine {

class FrameGraph;
class MediaLibrary;
struct FGTexture;

class GLIM_EXPORT PlaybackFunctional {
public:
    // Fills the item for the identifier (a playlist plays from its first entry). False, with a
    // default item, when there is nothing playable; an unknown playlist only stores the id.
    static bool prepareItem(PlaybackItem& item, const MediaLibrary& library,
                            const MediaItemIdentifier& id);
    // Refresh the slot and entry copies; true when the media URL changed (the pipeline must
    // be replaced), false when the running pipeline got the new settings in place.
    static bool updateItemSlotFromMediaLibrary(const MediaLibrary& library, PlaybackItem& item);
    static bool updateItemPlaylistEntryFromMediaLibrary(const MediaLibrary& library,
                                                        PlaybackItem& item);
    static void updateSlotToPipeline(const PlaybackItem& item);

    // Playlist mode: a valid identifier that plays as a playlist.
    static bool isPlaylistItem(const PlaybackItem& item);
    static EndAction getItemEndAction(const PlaybackItem& item);
    static bool itemMediaShouldLoop(const PlaybackItem& item);
    static TransitionType getItemInTransitionType(const PlaybackItem& item);
    static int64_t getItemInTransitionDuration(const PlaybackItem& item);
    // Never longer than the playable length of either item whose length is known.
    static int64_t calculateTransitionDurationBetweenItems(const PlaybackItem& from,
                                                           const PlaybackItem& to);
    // Nanoseconds to the end of the range; the largest value for endless media, 0 below 0.1 ms.
    static int64_t getItemRuntimeLeft(const PlaybackItem& item);
    static std::optional<double> getItemNormalizedPosition(const PlaybackItem& item);

    static void scheduleItem(const PlaybackItem& item, long long t);
    static void scheduleItemImmediate(const PlaybackItem& item, long long t);
    static bool isItemOutputScheduled(const PlaybackItem& item);
    // Draws the pipeline's current frame into target; false without a frame or pass.
    static bool renderItem(const PlaybackItem& item, FrameGraph& graph, FGTexture* target);
};

} // namespace tessarine
