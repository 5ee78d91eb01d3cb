#pragma once
// The renderers and hardware accelerators that modules supply. A renderer draws for a video
// driver and, as a hardware context factory, gives the decode pipeline the contexts through
// which decoded pictures reach the graphics device.
#include "glimvane/core/object.h"
#include "glimvane/util/export.h"

namespace tessarine {

class HwContext;
class VideoDriver;
struct StreamInfo;

class GLIM_EXPORT IRenderer {
public:
    virtual ~IRenderer();
    // Draws one frame for the driver.
    virtual void render(VideoDriver* driver) = 0;
    // Runs after the driver has shown the drawn frame.
    virtual void afterSwap() = 0;
};

class GLIM_EXPORT IHwContextFactory {
public:
    virtual ~IHwContextFactory();
    // The context of one video stream; null when the stream cannot be decoded in hardware.
    virtual HwContext* createContext(const StreamInfo& stream) = 0;
    virtual void releaseContext(HwContext* context) = 0;
};

class GLIM_EXPORT Renderer : public Object, public IRenderer, public IHwContextFactory {
public:
    Renderer();
    ~Renderer() override;
    static void registerType();
};

class GLIM_EXPORT HwAccelerator : public Object {
public:
    HwAccelerator();
    ~HwAccelerator() override;
    // Registers "HwAccelerator" with its description marked hardware-accelerated.
    static void registerType();
};

} // namespace tessarine
