#pragma once
// What the back end receives to draw a hardware-decoded frame into the bound output.
#include "glimvane/graphics/color.h"
#include "glimvane/media/adjustments.h"
#include "glimvane/util/export.h"

#include <cstdint>

namespace tessarine {

struct GLIM_EXPORT FrameDrawParameters {
    // Of the target texture: what shows where the frame does not reach.
    Color backgroundColor;
    // Maps normalised target coordinates to normalised frame coordinates, column by column
    // (createFrameTransformMatrix).
    float transform[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // 1 when the frame must be resampled, 0 when it maps pixel for pixel.
    int32_t scaling = 0;
    int32_t reserved = 0;
    // The media slot's colour adjustments, passed through unchanged.
    ColorAdjustments colorAdjustments;
};

} // namespace tessarine
