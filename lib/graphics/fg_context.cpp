/*
 * Empty bodies for the calls FrameGraph makes around the frame and each pass.
 */
#include "glimvane/graphics/fg_context.h"

namespace tessarine {

FGContext::~FGContext() = default;

void FGContext::beginFrame() {}
void FGContext::beginPass(FGPass*) {}
void FGContext::endPass(FGPass*) {}
void FGContext::endFrame() {}

} // namespace tessarine
