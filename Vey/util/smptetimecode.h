#pragma once
// SMPTE timecode text HH:MM:SS:FF of a frame number at a whole frame rate, with drop-frame
// counting (";" before the frames) at rates that are multiples of 30: 2 counts skipped per 30
// frames per second at the start of every minute but each tenth.
#include "common/vey_export.h"

#include <cstdint>
#include <string>

namespace tessarine {

enum SmpteTimecodeType { NonDropFrame = 0, DropFrame = 1 };

class VEY_EXPORT SmpteTimecode {
public:
    SmpteTimecode(SmpteTimecodeType type, int frameNumber, uint16_t fps)
        : type(type), frameNumber(frameNumber), fps(fps) {}

    std::string toString() const;

    // Throws std::runtime_error on malformed text; a leading "-" makes the frame negative.
    static SmpteTimecode fromString(const std::string& text, uint16_t fps);

    bool operator==(SmpteTimecode other) const {
        return type == other.type && frameNumber == other.frameNumber && fps == other.fps;
    }

    SmpteTimecodeType type;
    int frameNumber;
    uint16_t fps;
};

} // namespace tessarine
