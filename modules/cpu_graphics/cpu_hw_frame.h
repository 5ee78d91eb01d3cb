#pragma once
// Hardware frames of the CPU back end: a picture in memory that CpuFGContext::drawHWFrame
// reads. The frame keeps its picture alive.
#include "cpu_image.h"

#include "glimvane/core/hw_frame.h"

#include <memory>

namespace tessarine {

std::shared_ptr<HWFrame> makeCpuHWFrame(std::shared_ptr<const CpuImage> picture);

// The picture of a frame that makeCpuHWFrame made.
const CpuImage* cpuHWFramePicture(const HWFrame* frame);

} // namespace tessarine
