/*
 * Lets a render graph run with no pixels produced, by taking the place of a real context behind
 * the FGContext interface. The class adds no fields: what little it records sits in the textures'
 * own resource pointers. Drawing, uniform and transfer calls are accepted and dropped.
 */
#pragma once
// A back end that draws nothing: what is left of a frame is the graph's own work. Textures
// are made "real" by pointing their resource at themselves.
#include "glimvane/graphics/fg_context.h"

namespace tessarine {

class NullFGContext : public FGContext {
public:
    // Gives null for whatever sources are passed; nothing is compiled or looked up.
    Program getProgram(const std::string& vertexShader,
                       const std::string& fragmentShader) override;
    void uploadTexture(FGTexture* texture, const void* pixels, int width, int height) override;
    void copyTexture(FGTexture* source, FGTexture* destination) override;
    void releaseProgram(Program program) override;
    void setUniformInt(Program program, const std::string& name, int value) override;
    void setUniform(Program program, const std::string& name, float x, float y, float z,
                    float w) override;
    void setUniformMatrix(Program program, const std::string& name,
                          const float* columns) override;
    void clear(float red, float green, float blue, float alpha) override;
    void bindInput(int slot, FGTexture* texture) override;
    void bindOutput(int slot, FGTexture* texture) override;
    void flush() override;
    void readTexture(FGTexture* texture, int width, int height, FGReadback& state) override;
    // The result is null on each call, so a caller that waits for pixels to arrive never gets them
    // here.
    Ref<Buffer> takeReadback(FGReadback& state) override;
    void setViewport(int x, int y, int width, int height) override;
    void setScissor(int x, int y, int width, int height) override;
    void draw(Program program) override;
    void drawTexture(FGTexture* texture, int x, int y, int width, int height) override;
    void drawHWFrame(HWFrame* frame, const FrameDrawParameters* parameters) override;
    // A null texture is ignored. No memory is reserved, and the width or format of the texture
    // plays no part.
    void allocateTexture(FGTexture* texture) override;
    // Resets the resource to null, after which the texture counts as unallocated until
    // allocateTexture sees it again.
    void releaseTexture(FGTexture* texture) override;
    void invalidateTexture(FGTexture* texture) override;
    void finish() override;
};

} // namespace tessarine
