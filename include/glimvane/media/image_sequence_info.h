#pragma once
// How an image sequence is named and which frames it spans: runs of still-image files that
// differ only in a zero-padded frame number (shot_0001.png, shot_0002.png, ...), named by a
// format string (shot_%04d.png).
#include "glimvane/util/export.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tessarine {

class Json;

struct GLIM_EXPORT ImageSequenceFormat {
    // Everything before the frame number, folder included, each "%" stored doubled.
    std::string prefix;
    // Without the point.
    std::string extension;
    // Width of the zero-padded frame number; at least 1 in every format the readers give.
    uint16_t digits = 0;

    // "tga", "dpx", "jpg", "jpeg", "gif", "tif", "bmp", "photo", "tiff", "png"; case matters.
    static const std::unordered_set<std::string>& getSupportedImageExtensions();

    // "<prefix>%0<d>d.<extension>" with a single digit d from 1 to 9; none otherwise (a digit
    // count of 0 would give every frame the same name).
    static std::optional<ImageSequenceFormat> fromFormatString(const std::string& text);
    // "<prefix><digits>.<extension>" with a supported extension: the format and the frame
    // number; none when the text is no such name or the number does not fit 32 bits.
    static std::optional<std::pair<ImageSequenceFormat, uint32_t>>
    fromFileName(const std::string& text);

    // The frame's file name; a number wider than the digit count is written whole.
    std::string toFileName(uint32_t frame) const;
    // The format string, e.g. "shot_%04d.png".
    std::string toString() const;

    bool operator==(const ImageSequenceFormat&) const = default;
};

struct GLIM_EXPORT ImageSequenceInfo {
    ImageSequenceFormat format;
    uint32_t start = 0;
    // Inclusive.
    uint32_t end = 0;

    // From start to end, ascending; empty when end is below start.
    std::vector<std::string> getFrameFilenames() const;
    // {"start": ..., "end": ...}; the format is not written.
    Json toJson() const;
    // A non-object is refused with a WARNING. Present keys are truncated and kept in 32 bits
    // (other types give 0); missing keys leave their member.
    bool parseJson(const Json& json);

    bool operator==(const ImageSequenceInfo&) const = default;
};

} // namespace tessarine
