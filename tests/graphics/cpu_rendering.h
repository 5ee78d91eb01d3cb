#pragma once
// Renders through the CPU back end for tests: pictures go in through upload passes, the
// pass under test draws, a side-effect pass reads the result back to memory.
#include "cpu_graphics/cpu_fg_context.h"
#include "cpu_graphics/cpu_hw_frame.h"

#include "glimvane/core/frame.h"
#include "glimvane/graphics/frame_graph.h"
#include "glimvane/graphics/standard_passes.h"
#include "glimvane/playback/renderoptions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

namespace tessarine::testing {

// Random colours; opaque unless asked otherwise.
inline CpuImage randomPicture(int width, int height, uint32_t seed, bool opaque = true) {
    std::mt19937 random(seed);
    CpuImage picture(width, height);
    for (size_t i = 0; i < picture.pixels.size(); ++i)
        picture.pixels[i] = (opaque && i % 4 == 3) ? 255 : uint8_t(random());
    return picture;
}

class CpuRendering {
public:
    CpuFGContext context;
    FrameGraph graph;

    FGTexture* texture(int width, int height, Color background = {}) {
        FGTextureDesc desc;
        desc.name = "picture";
        desc.width = width;
        desc.height = height;
        desc.backgroundColor = background;
        return graph.createTexture(desc);
    }

    // A pass that fills the texture with the picture (kept by the caller).
    void upload(FGTexture* target, const CpuImage& picture) {
        FGPassDesc desc;
        desc.name = "upload";
        desc.setOutput(0, target);
        desc.setFunc([target, &picture](FGContext& c) {
            c.uploadTexture(target, picture.pixels.data(), picture.width, picture.height);
        });
        graph.createPass(desc);
    }

    // Executes the graph with a read-back of source at its own size; the pixels read.
    CpuImage execute(FGTexture* source) {
        FGReadback state;
        FGPassDesc desc;
        desc.name = "read back";
        desc.sideEffect = true;
        desc.setInput(0, source);
        desc.setFunc([source, &state](FGContext& c) {
            c.readTexture(source, source->width, source->height, state);
        });
        graph.createPass(desc);
        graph.execute(context);
        // Every transient texture was released after its last pass.
        EXPECT_EQ(context.liveTextures(), 0);
        const int width = state.width, height = state.height;
        Ref<Buffer> pixels = context.takeReadback(state);
        if (!pixels)
            return {};
        return CpuImage(width, height, pixels->data);
    }
};

inline CpuImage renderTransition(const CpuImage& first, const CpuImage& second, float progress,
                                 TransitionType type, Color background = {}) {
    CpuRendering r;
    FGTexture* a = r.texture(first.width, first.height);
    FGTexture* b = r.texture(second.width, second.height);
    FGTexture* out = r.texture(first.width, first.height, background);
    r.upload(a, first);
    r.upload(b, second);
    r.graph.createPass(createTransitionPassDesc(out, a, b, progress, type));
    return r.execute(out);
}

inline CpuImage renderFrame(const CpuImage& picture, int targetWidth, int targetHeight,
                            const RenderOptions& options, Color background) {
    CpuRendering r;
    FGTexture* target = r.texture(targetWidth, targetHeight, background);
    Frame frame;
    frame.setHWFrame(makeCpuHWFrame(std::make_shared<CpuImage>(picture)));
    r.graph.createPass(*createFrameRenderPassDesc(frame, target, options));
    return r.execute(target);
}

// The largest difference of any channel of any pixel; 256 for pictures of other sizes.
inline int largestDifference(const CpuImage& a, const CpuImage& b) {
    if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size())
        return 256;
    int largest = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i)
        largest = std::max(largest, std::abs(int(a.pixels[i]) - int(b.pixels[i])));
    return largest;
}

} // namespace tessarine::testing
