#pragma once
// A frame-graph back end on the CPU, for machines without a GPU and for checking the graph's
// pictures. Every texture is held as an 8-bit RGBA CpuImage (whatever its format), created
// transparent black. It knows three programs, all with the vertex shader "blit.vert":
// - "blit.frag": input 0;
// - "crossfade.frag": input 0 blended into input 1 by uCustom.x (0 to 1);
// - "dip.frag": input 0 faded to the colour uBackground by the first half of uCustom.x, then
//   that colour faded to input 1 by the second half.
// Inputs are sampled at the output pixel's place in the viewport. Each pass starts with the
// viewport on its whole output 0 and no scissor. A hardware frame drawn here is one that
// makeCpuHWFrame made; its colour adjustments are not applied.
// A read-back that holds the same bytes as one of the last few is handed out as that same
// buffer: idle feeds read the same picture back frame after frame, thousands of them alike.
// Whoever takes a read-back only reads it.
#include "cpu_image.h"

#include "glimvane/graphics/fg_context.h"
#include "glimvane/graphics/frame_placement.h"

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tessarine {

class CpuFGContext : public FGContext {
public:
    CpuFGContext();
    ~CpuFGContext() override;

    // The pixels of a real texture; null while it is virtual.
    static CpuImage* image(const FGTexture* texture);
    // Textures allocated and not released yet.
    int liveTextures() const { return liveTextures_; }
    // From now on nothing is drawn, copied, uploaded or read back, and new textures hold no
    // pixels, so that a frame under way ends in moments: drawing thousands of players takes
    // seconds a frame here, which a stopping server need not wait for. Any thread.
    void abandon() { abandoned_ = true; }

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
    Ref<Buffer> takeReadback(FGReadback& state) override;
    void setViewport(int x, int y, int width, int height) override;
    void setScissor(int x, int y, int width, int height) override;
    void draw(Program program) override;
    void drawTexture(FGTexture* texture, int x, int y, int width, int height) override;
    void drawHWFrame(HWFrame* frame, const FrameDrawParameters* parameters) override;
    void allocateTexture(FGTexture* texture) override;
    void releaseTexture(FGTexture* texture) override;
    void invalidateTexture(FGTexture* texture) override;
    void finish() override;
    void beginPass(FGPass* pass) override;

private:
    struct CpuProgram;
    // Output pixels a draw into image may touch: viewport, scissor and image bounds.
    struct Span {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool empty() const { return x0 >= x1 || y0 >= y1; }
    };
    Span drawSpan(const CpuImage& output) const;
    // Runs shade(u, v, colour) for every pixel of every bound output, (u, v) being the pixel
    // centre's place in the viewport, and stores the colour.
    template <typename Shade>
    void shadeOutputs(Shade&& shade);
    bool crossfadeInPlace(float weight);
    // Where a column (or row) of the output samples a picture that is only scaled and moved:
    // whether it falls on the picture, the two neighbours and the weight between them (linear),
    // or the one pixel (nearest, as first).
    struct AxisSample {
        bool inside = false;
        int first = 0;
        int second = 0;
        float weight = 0.0f;
    };
    // A frame whose transform only scales and moves it: drawn by rows and columns. False (and
    // nothing drawn) for any other transform.
    static void axisSamples(std::vector<AxisSample>& samples, int begin, int end, float origin,
                            float extent, float scale, float offset, int size, bool linear);
    bool drawAxisAligned(const CpuImage& picture, const float* m, const float background[4],
                         bool linear);

    std::map<std::pair<std::string, std::string>, std::unique_ptr<CpuProgram>> programs_;
    FGTexture* inputs_[4] = {};
    FGTexture* outputs_[4] = {};
    ViewportRect viewport_;
    ViewportRect scissor_;
    bool scissorOn_ = false;
    int liveTextures_ = 0;
    std::atomic<bool> abandoned_{false};
    // The last read-backs handed out, the latest first.
    static constexpr size_t kSharedReadbacks = 4;
    std::deque<Ref<Buffer>> readbacks_;
    // The places a frame's columns and rows sample, kept between draws.
    std::vector<AxisSample> columns_;
    std::vector<AxisSample> rows_;
    // Each column's blend of the current upper and lower source rows (linear sampling).
    std::vector<float> upper_;
    std::vector<float> lower_;
};

} // namespace tessarine
