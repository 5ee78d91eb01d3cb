#pragma once
// The parameters of a media change on a playback source: the play state it starts in and the
// optional transition into the new media, copied into the new item as its overrides of the
// media's own.
#include "glimvane/media/transitiontype.h"
#include "glimvane/playback/playbackenums.h"
#include "glimvane/util/export.h"

#include <cstdint>
#include <optional>

namespace tessarine {

struct GLIM_EXPORT SetMediaParams {
    SourcePlayState state = SourcePlayState::play;
    std::optional<TransitionType> transitionType;
    // Whole nanoseconds.
    std::optional<int64_t> transitionDuration;
};

} // namespace tessarine
