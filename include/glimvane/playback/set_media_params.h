#pragma once
// The parameters of a media change on a playback source: the play state it starts in and the
// optional transition into the new media that override the media's own.
#include "glimvane/media/transitiontype.h"
#include "glimvane/playback/playbackenums.h"

#include <optional>

namespace tessarine {

struct SetMediaParams {
    SourcePlayState state = SourcePlayState::play;
    std::optional<TransitionType> transitionType;
    // Whole nanoseconds.
    std::optional<long long> transitionDuration;
};

} // namespace tessarine
