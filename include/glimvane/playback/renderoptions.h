#pragma once
// What the playback code hands the frame placement for each video frame it draws.
#include "glimvane/media/adjustments.h"
#include "glimvane/util/export.h"

namespace tessarine {

struct GLIM_EXPORT RenderOptions {
    // Rotation of the video stream in degrees, from the stream's description.
    double rotation = 0.0;
    // The media slot's records, copied whole; the colour record goes on to the renderer.
    GeometryAdjustments geometryAdjustments;
    ColorAdjustments colorAdjustments;
};

} // namespace tessarine
