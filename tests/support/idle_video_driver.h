#pragma once
// Test helper: a video driver without hardware that does nothing and accepts no request.
// Tests derive from it and override what they watch.
#include "glimvane/core/video_driver.h"

namespace tessarine::test {

class IdleVideoDriver : public VideoDriver {
public:
    bool init() override { return true; }
    bool start() override { return true; }
    void shutdown() override {}
    void updateOutputs() override {}
    void waitForVsync() override {}
    void swapBuffers() override {}
    bool selectModeline(std::string_view, std::string_view, bool) override { return false; }
    bool setEdidOverride(std::string_view, std::string_view, bool) override { return false; }
    bool resetEdid(std::string_view) override { return false; }
    SynchronizableClock* getClock() override { return nullptr; }
};

} // namespace tessarine::test
