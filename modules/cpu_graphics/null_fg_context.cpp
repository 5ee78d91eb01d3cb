/*
 * Stands in for a graphics back end by answering its calls without touching a pixel. Apart from
 * the pair that sets and clears a texture's resource pointer, the methods ignore their arguments
 * and return at once, so they can be called in any order.
 */
#include "null_fg_context.h"

#include "glimvane/graphics/fg_texture.h"

namespace tessarine {

// Null is the one program handle handed out; the methods here that take a program ignore it, so it
// can be passed back to them.
FGContext::Program NullFGContext::getProgram(const std::string&, const std::string&) {
    return nullptr;
}
void NullFGContext::uploadTexture(FGTexture*, const void*, int, int) {}
void NullFGContext::copyTexture(FGTexture*, FGTexture*) {}
void NullFGContext::releaseProgram(Program) {}
void NullFGContext::setUniformInt(Program, const std::string&, int) {}
void NullFGContext::setUniform(Program, const std::string&, float, float, float, float) {}
void NullFGContext::setUniformMatrix(Program, const std::string&, const float*) {}
void NullFGContext::clear(float, float, float, float) {}
void NullFGContext::bindInput(int, FGTexture*) {}
void NullFGContext::bindOutput(int, FGTexture*) {}
void NullFGContext::flush() {}
void NullFGContext::readTexture(FGTexture*, int, int, FGReadback&) {}
// Leaves the state as it is and yields a null buffer, even after readTexture.
Ref<Buffer> NullFGContext::takeReadback(FGReadback&) { return nullptr; }
void NullFGContext::setViewport(int, int, int, int) {}
void NullFGContext::setScissor(int, int, int, int) {}
void NullFGContext::draw(Program) {}
void NullFGContext::drawTexture(FGTexture*, int, int, int, int) {}
void NullFGContext::drawHWFrame(HWFrame*, const FrameDrawParameters*) {}
// The address is only a non-null mark that owns nothing, which is why releaseTexture can simply
// clear it.
void NullFGContext::allocateTexture(FGTexture* texture) {
    if (texture)
        texture->resource = texture;
}
void NullFGContext::releaseTexture(FGTexture* texture) {
    if (texture)
        texture->resource = nullptr;
}
void NullFGContext::invalidateTexture(FGTexture*) {}
void NullFGContext::finish() {}

} // namespace tessarine
