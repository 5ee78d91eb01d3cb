/*
 * Wraps a picture as a hardware frame whose handle is the picture's address, and turns that handle
 * back into a pointer.
 */
#include "cpu_hw_frame.h"

namespace tessarine {

std::shared_ptr<HWFrame> makeCpuHWFrame(std::shared_ptr<const CpuImage> picture) {
    const CpuImage* raw = picture.get();
    auto* frame = new HWFrame(reinterpret_cast<uint64_t>(raw), raw ? raw->width : 0,
                              raw ? raw->height : 0);
    // The deleter holds the shared pointer, so the address in the handle stays valid until the
    // frame goes.
    return std::shared_ptr<HWFrame>(frame, [keep = std::move(picture)](HWFrame* f) { delete f; });
}

const CpuImage* cpuHWFramePicture(const HWFrame* frame) {
    return frame ? reinterpret_cast<const CpuImage*>(frame->handle) : nullptr;
}

} // namespace tessarine
