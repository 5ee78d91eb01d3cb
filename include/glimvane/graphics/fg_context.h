#pragma once
// The back end a frame graph runs its passes against (a GPU, or the CPU). The graph calls
// getProgram, setUniform, bindInput, bindOutput, readTexture, takeReadback, setViewport, draw,
// drawHWFrame, allocateTexture, releaseTexture and the four hooks; the other operations serve
// the passes and owners that use a back end directly.
#include "glimvane/util/buffer.h"
#include "glimvane/util/export.h"

#include <string>

namespace tessarine {

class HWFrame;
struct FGPass;
struct FGTexture;
struct FrameDrawParameters;

// A texture copied into memory: width x height pixels of the texture's format, rows tightly
// packed, top row first.
struct GLIM_EXPORT FGReadback {
    Ref<Buffer> pixels;
    int width = 0;
    int height = 0;
};

class GLIM_EXPORT FGContext {
public:
    using Program = void*;

    virtual ~FGContext();

    // The program of a vertex and a fragment shader; null when unavailable.
    virtual Program getProgram(const std::string& vertexShader,
                               const std::string& fragmentShader) = 0;
    // Fills a real texture with width x height pixels of its format, rows tightly packed.
    virtual void uploadTexture(FGTexture* texture, const void* pixels, int width,
                               int height) = 0;
    // Copies source into destination, resized to the destination.
    virtual void copyTexture(FGTexture* source, FGTexture* destination) = 0;
    // Frees a program that getProgram made.
    virtual void releaseProgram(Program program) = 0;
    virtual void setUniformInt(Program program, const std::string& name, int value) = 0;
    // Uniforms keep their values on the program until set again.
    virtual void setUniform(Program program, const std::string& name, float x, float y,
                            float z, float w) = 0;
    // A 3x3 matrix, column by column.
    virtual void setUniformMatrix(Program program, const std::string& name,
                                  const float* columns) = 0;
    // Fills the bound outputs inside the viewport and scissor with one colour.
    virtual void clear(float red, float green, float blue, float alpha) = 0;
    // Slot 0 to 3 of the coming pass; null unbinds.
    virtual void bindInput(int slot, FGTexture* texture) = 0;
    virtual void bindOutput(int slot, FGTexture* texture) = 0;
    // Hands the work issued so far to the device.
    virtual void flush() = 0;
    // Asks for a copy of the texture at width x height in memory.
    virtual void readTexture(FGTexture* texture, int width, int height, FGReadback& state) = 0;
    // The pixels that readTexture asked for (null when there are none); empties the state.
    virtual Ref<Buffer> takeReadback(FGReadback& state) = 0;
    // Output pixels that draws cover, y downward.
    virtual void setViewport(int x, int y, int width, int height) = 0;
    // Limits drawing to a rectangle of the output; a width or height of 0 or less lifts it.
    virtual void setScissor(int x, int y, int width, int height) = 0;
    // Draws with the program, the bound textures and the program's uniforms.
    virtual void draw(Program program) = 0;
    // Draws a texture into a rectangle of the bound outputs.
    virtual void drawTexture(FGTexture* texture, int x, int y, int width, int height) = 0;
    virtual void drawHWFrame(HWFrame* frame, const FrameDrawParameters* parameters) = 0;
    // Creates the real resource of a virtual texture and stores it in the texture.
    virtual void allocateTexture(FGTexture* texture) = 0;
    // Frees the real resource of a transient texture.
    virtual void releaseTexture(FGTexture* texture) = 0;
    // The texture's content is no longer needed (a device may then skip keeping it).
    virtual void invalidateTexture(FGTexture* texture) = 0;
    // Waits until the device has done all work issued so far.
    virtual void finish() = 0;

    // Around one execute of a graph and each of its passes; nothing by default.
    virtual void beginFrame();
    virtual void beginPass(FGPass* pass);
    virtual void endPass(FGPass* pass);
    virtual void endFrame();
};

} // namespace tessarine
