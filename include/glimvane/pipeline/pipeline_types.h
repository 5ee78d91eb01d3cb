#pragma once
// The values a decode pipeline and its owner exchange: the media range configuration, the
// state snapshot, control events and the run states. Times are int64 nanoseconds.
#include "glimvane/playback/playbackenums.h"
#include "glimvane/util/export.h"

#include <cstdint>
#include <optional>

namespace tessarine {

struct GLIM_EXPORT PipelineConfig {
    // Play the range again once both decoders reach the end of their streams.
    bool loop = true;
    int64_t inpoint = 0;
    // None: the media's end.
    std::optional<int64_t> outpoint;
    // Given by the owner; replaced by the demuxer's own once it is open.
    std::optional<int64_t> duration;
    // The owner gave a duration; without one, in- and outpoint changes are ignored.
    bool finite = true;
    std::optional<double> frameRate;
    std::optional<int32_t> firstFrameNumber;
    std::optional<int32_t> lastFrameNumber;

    // The outpoint when set, else the duration (0 without either).
    int64_t effectiveOutpoint() const { return outpoint ? *outpoint : duration.value_or(0); }
};

struct GLIM_EXPORT PipelineState {
    SourcePlayState playState = SourcePlayState::stop;
    int64_t position = 0;
    PipelineConfig config;
    // The pipeline itself moved the point (snapping, reset) since the last snapshot.
    bool inpointChanged = false;
    bool outpointChanged = false;
};

enum class PipelineEventType : int32_t {
    ScheduleOutput = 0,
    Seek = 1,
    SetInpoint = 2,
    SetOutpoint = 3,
    SetDuration = 4,
    SetLoop = 5,
    Step = 6,
    SetPlayState = 7,
};

struct GLIM_EXPORT PipelineEvent {
    PipelineEventType type = PipelineEventType::ScheduleOutput;
    int64_t value = 0;
    bool hasValue = false;
};

enum class PipelineRunState : int32_t {
    Stopped = 0,
    Closing = 1,
    Starting = 2,
    Running = 3,
    Suspended = 4,
};

} // namespace tessarine
