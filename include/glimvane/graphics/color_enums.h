#pragma once
// Colour range and colour space of pictures; the names are the wire form of the metadata keys
// "colorRange" and "colorSpace".
#include "glimvane/core/enum.h"

#include <cstdint>

namespace tessarine {

enum class ColorRange : int32_t { unknown = 0, limited = 1, full = 2 };
enum class ColorSpace : int32_t { unknown = 0, rec601 = 1, rec709 = 2, rec2020 = 3 };

template <>
struct EnumNames<ColorRange> {
    static constexpr EnumName<ColorRange> table[] = {
        {ColorRange::unknown, "unknown"},
        {ColorRange::limited, "limited"},
        {ColorRange::full, "full"},
    };
};
template <>
struct EnumNames<ColorSpace> {
    static constexpr EnumName<ColorSpace> table[] = {
        {ColorSpace::unknown, "unknown"},
        {ColorSpace::rec601, "rec601"},
        {ColorSpace::rec709, "rec709"},
        {ColorSpace::rec2020, "rec2020"},
    };
};

} // namespace tessarine
