#pragma once
// A position counted in frames at a frame rate, with SMPTE drop-frame labelling at the NTSC
// rates (29.97, 59.94, also as 30000/1001 and 60000/1001).
// A rate of 0 marks the invalid timecode (the all-zero value stands for "no timecode"); a
// rate of 1000 means the last field of the text counts milliseconds.
#include "glimvane/util/export.h"

#include <cstdint>
#include <string>

namespace tessarine {

struct GLIM_EXPORT Timecode {
    int64_t frameCount = 0;
    double frameRate = 0.0;
    bool dropFrame = false;

    bool isValid() const { return frameRate != 0.0; }

    // The text form as formatTimecode gives it, valid when the rate is not 0.
    std::string toString() const;

    // Reads "[-]HH:MM:SS:FF", "[-]HH:MM:SS;FF" (drop frame) or "[-]HH:MM:SS.mmm" (rate 1000)
    // at the given rate; out-of-range fields are clamped, counts at or beyond 24 hours end
    // one frame short of them. A placeholder or unreadable text gives {0, 0, false}.
    static Timecode fromString(const std::string& text, double frameRate);

    // Equal only when both are valid and frame count, rate and drop-frame flag agree: an
    // invalid timecode equals no timecode, itself included.
    friend bool operator==(const Timecode& a, const Timecode& b) {
        return a.isValid() && b.isValid() && a.dropFrame == b.dropFrame &&
               a.frameRate == b.frameRate && a.frameCount == b.frameCount;
    }
};

// "-HH:MM:SS:FF" text of a frame count: ";" before the frames when dropFrame is set (SMPTE
// drop-frame counting applies at the NTSC rates, elsewhere the flag only sets the ";"), "."
// and three millisecond digits at rate
// 1000. Hours do not wrap. When isSet is false: "--:--:--.---" at rate 1000, else
// "--:--:--;--" or "--:--:--:--" by the drop-frame flag.
GLIM_EXPORT std::string formatTimecode(int64_t frames, bool dropFrame, bool isSet,
                                       double frameRate);

} // namespace tessarine
