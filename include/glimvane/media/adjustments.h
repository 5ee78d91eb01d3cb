#pragma once
// Operator settings of a media slot that change how its media is shown and heard. A
// default-constructed record is in its state of no adjustment.
#include "glimvane/core/enum.h"
#include "glimvane/util/export.h"

#include <cstdint>

namespace tessarine {

// How the picture is fitted to the output; the names are the JSON values.
enum class FitMode : int32_t { fit = 0, cover = 1, fill = 2, native = 3 };

// Where the fitted picture is placed.
enum class Alignment : int32_t {
    center = 0,
    centerLeft = 1,
    centerRight = 2,
    centerTop = 3,
    centerBottom = 4,
    topLeft = 5,
    topRight = 6,
    bottomLeft = 7,
    bottomRight = 8,
};

struct GLIM_EXPORT ColorAdjustments {
    double hue = 0.0;
    double r = 0.0;
    double g = 0.0;
    double b = 0.0;
    double saturation = 1.0;
    double contrast = 1.0;
    double brightness = 0.0;
    double gamma = 1.0;

    friend bool operator==(const ColorAdjustments&, const ColorAdjustments&) = default;
};

struct GLIM_EXPORT GeometryAdjustments {
    FitMode fitMode = FitMode::fit;
    Alignment alignment = Alignment::center;
    bool flipX = false;
    bool flipY = false;
    double scaleX = 1.0;
    double scaleY = 1.0;
    // Degrees, clockwise on screen.
    double rotate = 0.0;
    // Pixels of the target.
    double translateX = 0.0;
    double translateY = 0.0;

    friend bool operator==(const GeometryAdjustments&, const GeometryAdjustments&) = default;
};

struct GLIM_EXPORT VolumeAdjustments {
    double level = 1.0;
    bool mute = false;

    friend bool operator==(const VolumeAdjustments&, const VolumeAdjustments&) = default;
};

// toStr of a value without a name logs "Missing enum mapping" and gives "fit" or "center".
template <>
struct EnumNames<FitMode> {
    static constexpr EnumName<FitMode> table[] = {
        {FitMode::fit, "fit"},
        {FitMode::cover, "cover"},
        {FitMode::fill, "fill"},
        {FitMode::native, "native"},
    };
};
template <>
struct EnumNames<Alignment> {
    static constexpr EnumName<Alignment> table[] = {
        {Alignment::center, "center"},
        {Alignment::centerLeft, "centerLeft"},
        {Alignment::centerRight, "centerRight"},
        {Alignment::centerTop, "centerTop"},
        {Alignment::centerBottom, "centerBottom"},
        {Alignment::topLeft, "topLeft"},
        {Alignment::topRight, "topRight"},
        {Alignment::bottomLeft, "bottomLeft"},
        {Alignment::bottomRight, "bottomRight"},
    };
};

} // namespace tessarine
