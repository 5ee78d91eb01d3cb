#pragma once
// The parameters of a media change on a playback source: the play state it starts in and the
// optional transition into the new media that override the media's own.
#include "glimvane/media/transitiontype.h"
#include "glimvane/playback/playbackenums.h"
#include "glimvane/util/export.h"

#include <cstdint>
#include <optional>

namespace tessarine {

struct GLIM_EXPORT SetMediaParams {
    // The state the source takes.
    SourcePlayState state = SourcePlayState::stop;
    // Copied into the new item as its transition overrides.
    std::optional<TransitionType> transitionType;
    // Whole nanoseconds.
    std::optional<int64_t> transitionDuration;
};

} // namespace tessarine
