#pragma once
// The hardware context of one video stream, supplied by a module: uploads decoded pictures to
// the graphics device and takes them back.
#include "glimvane/core/hw_frame.h"
#include "glimvane/util/export.h"

#include <memory>

namespace tessarine {

class Frame;

class GLIM_EXPORT HwContext {
public:
    virtual ~HwContext();
    // Whether an upload can start now.
    virtual bool canUpload() = 0;
    // The frame's picture in hardware memory; null on failure.
    virtual std::unique_ptr<HWFrame, HWFrameDeleter> upload(Frame& frame) = 0;
    // Takes back a picture that upload made.
    virtual void releaseFrame(HWFrame* frame) = 0;
};

} // namespace tessarine
