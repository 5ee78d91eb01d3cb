#pragma once
// Where a decoded picture lands in an output texture: its fitted viewport, and the matrix
// that takes output coordinates to coordinates in the picture.
#include "glimvane/media/adjustments.h"
#include "glimvane/util/export.h"

#include <array>
#include <cstdint>

namespace tessarine {

class HWFrame;
struct FGTexture;
struct RenderOptions;

// Target pixels, y downward.
struct GLIM_EXPORT ViewportRect {
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    friend bool operator==(const ViewportRect&, const ViewportRect&) = default;
};

// A 3x3 matrix, column by column: (s, t, 1) = M x (u, v, 1).
using FrameTransformMatrix = std::array<float, 9>;

// The rectangle a sourceWidth x sourceHeight picture takes in the target. Empty for an
// unknown fit mode, for native with an unknown alignment, and for fit or cover of a source
// without area.
GLIM_EXPORT ViewportRect createViewportRect(FitMode fit, Alignment alignment, int sourceWidth,
                                            int sourceHeight, int targetWidth,
                                            int targetHeight);

// Maps normalised target coordinates (x / width, y / height, y downward) to normalised
// coordinates in the frame, with the stream's quarter turn, the flips, the fit, the scale,
// the rotation and the translation of the options applied. When no picture can show (an empty
// viewport, a scale of 0) every target point maps outside the frame.
GLIM_EXPORT FrameTransformMatrix createFrameTransformMatrix(const FGTexture* target,
                                                            const RenderOptions& options,
                                                            const HWFrame* frame);

} // namespace tessarine
