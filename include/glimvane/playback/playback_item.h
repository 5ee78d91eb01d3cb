#pragma once
// One thing a playback source plays: a media slot, or a playlist entry with the slot it points
// to, plus the decode pipeline that plays it and the last state that pipeline reported.
#include "glimvane/media/media_identifiers.h"
#include "glimvane/media/media_slot.h"
#include "glimvane/media/playlist_entry.h"
#include "glimvane/media/transitiontype.h"
#include "glimvane/pipeline/pipeline_types.h"
#include "glimvane/util/export.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace tessarine {

class Pipeline;

struct GLIM_EXPORT PlaybackItem {
    // The pool owns the pipeline; the item only observes it.
    std::weak_ptr<Pipeline> pipeline;
    // The last state the pipeline reported, or the one set when it was started.
    std::optional<PipelineState> pipelineState;
    MediaItemIdentifier id = PlaylistIdentifier{};
    // Copies of the library's slot and entry (an empty entry for a slot item).
    MediaSlot slot;
    PlaylistEntry entry;
    // The end action of an item that is not a playlist entry.
    EndAction slotEndAction = EndAction::repeat;
    // The transition into this item that the caller of setMedia asked for.
    std::optional<TransitionType> transitionTypeOverride;
    std::optional<int64_t> transitionDurationOverride;
};

} // namespace tessarine
