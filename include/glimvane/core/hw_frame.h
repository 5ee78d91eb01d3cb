#pragma once
// A picture in hardware memory, made by a module's hardware context and handed back to it
// when the last holder lets go.
#include "glimvane/util/export.h"

#include <cstdint>

namespace tessarine {

class HwContext;

class GLIM_EXPORT HWFrame {
public:
    HWFrame() = default;
    HWFrame(uint64_t handle, int32_t width, int32_t height)
        : handle(handle), width(width), height(height) {}

    int32_t getWidth() const { return width; }
    int32_t getHeight() const { return height; }

    // Meaningful to the hardware context only.
    uint64_t handle = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// Hands a picture back to the context that made it; nothing for a null picture or context.
struct GLIM_EXPORT HWFrameDeleter {
    // Not owned.
    HwContext* context = nullptr;
    void operator()(HWFrame* frame) const;
};

} // namespace tessarine
