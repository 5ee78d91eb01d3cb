/*
 * Hands a released HWFrame back to its context; without a context, the deleter does nothing.
 */
#include "glimvane/core/hw_context.h"

namespace tessarine {

HwContext::~HwContext() = default;

void HWFrameDeleter::operator()(HWFrame* frame) const {
    if (frame && context)
        context->releaseFrame(frame);
}

} // namespace tessarine
