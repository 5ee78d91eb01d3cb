/*
 * Runs small uploads, draws and read-backs on the CPU context and compares the resulting bytes
 * with values worked out in the tests. Some tests drive a CpuFGContext by hand: a texture gets its
 * size, then allocateTexture, then bindOutput and beginPass before viewport, scissor and draw
 * calls, and the result is looked at through CpuFGContext::image. Others go through CpuRendering
 * or the testing render helpers, which return a finished CpuImage. Uniform pictures make expected
 * colours easy to calculate, while random ones expose pixels that are misplaced or wrongly
 * blended.
 */
#include "cpu_rendering.h"

#include "glimvane/graphics/frame_draw_parameters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

namespace tessarine {
namespace {

using testing::CpuRendering;
using testing::largestDifference;
using testing::randomPicture;

// Steps through the buffer four bytes at a time and writes up to i + 3, so it relies on the image
// holding whole RGBA pixels.
CpuImage solid(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    CpuImage picture(width, height);
    for (size_t i = 0; i < picture.pixels.size(); i += 4) {
        picture.pixels[i] = r;
        picture.pixels[i + 1] = g;
        picture.pixels[i + 2] = b;
        picture.pixels[i + 3] = a;
    }
    return picture;
}

// A program is found by the pair of names: asking again for the same pair gives the same handle,
// and an unknown vertex or fragment name gives null even when the other name is known.
TEST(CpuContext, KnowsTheThreeProgramsOnly) {
    CpuFGContext context;
    FGContext::Program blit = context.getProgram("blit.vert", "blit.frag");
    FGContext::Program crossfade = context.getProgram("blit.vert", "crossfade.frag");
    FGContext::Program dip = context.getProgram("blit.vert", "dip.frag");
    EXPECT_NE(blit, nullptr);
    EXPECT_NE(crossfade, nullptr);
    EXPECT_NE(dip, nullptr);
    EXPECT_NE(blit, crossfade);
    EXPECT_EQ(context.getProgram("blit.vert", "crossfade.frag"), crossfade);
    EXPECT_EQ(context.getProgram("quad.vert", "crossfade.frag"), nullptr);
    EXPECT_EQ(context.getProgram("blit.vert", "wipe.frag"), nullptr);
}

TEST(CpuContext, UploadAndReadBack) {
    const CpuImage picture = randomPicture(5, 3, 1, false);
    CpuRendering r;
    FGTexture* t = r.texture(5, 3);
    r.upload(t, picture);
    // The comparison has no tolerance: with equal sizes on both sides, no byte may change on the
    // way in or out.
    EXPECT_EQ(r.execute(t).pixels, picture.pixels);
}

TEST(CpuContext, ReadBackAtAnotherSizeSamplesLinearly) {
    CpuFGContext context;
    FGTexture texture;
    // The size has to be set before allocateTexture, which gets no other word of how large the
    // texture is.
    texture.width = 2;
    texture.height = 1;
    context.allocateTexture(&texture);
    // Two pixels, one transparent black and one opaque, so that blending shows in alpha as well as
    // in colour.
    const uint8_t pixels[] = {0, 0, 0, 0, 200, 100, 40, 255};
    context.uploadTexture(&texture, pixels, 2, 1);
    FGReadback state;
    context.readTexture(&texture, 4, 1, state);
    EXPECT_EQ(state.width, 4);
    EXPECT_EQ(state.height, 1);
    Ref<Buffer> buffer = context.takeReadback(state);
    ASSERT_TRUE(buffer);
    ASSERT_EQ(buffer->size, 16u);
    // Pixel centres at 0.25, 0.75, 1.25, 1.75 source pixels: the edges repeat.
    const uint8_t expected[] = {0, 0, 0, 0, 50, 25, 10, 64, 150, 75, 30, 191, 200, 100, 40, 255};
    // Source centres lie at 0.5 and 1.5, so the target centre at 0.75 takes a quarter of the
    // second pixel: 200 * 0.25 = 50 for red and 255 * 0.25 = 63.75, listed as 64, for alpha. The
    // tolerance of 1 leaves room for either rounding.
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(buffer->data[i], expected[i], 1) << i;
    // Taking the read-back empties the state, so a second take yields null rather than the same
    // buffer again.
    EXPECT_FALSE(state.pixels);
    EXPECT_FALSE(context.takeReadback(state));
    // A virtual texture has nothing to read.
    FGTexture virtualTexture;
    // This texture was never allocated. Reusing the state also shows that nothing of the earlier
    // read-back comes out of it.
    context.readTexture(&virtualTexture, 4, 4, state);
    EXPECT_FALSE(context.takeReadback(state));
    context.releaseTexture(&texture);
    EXPECT_EQ(texture.resource, nullptr);
    EXPECT_EQ(context.liveTextures(), 0);
}

// Read-backs of the same pixels are one buffer (idle feeds read the same picture back by the
// thousand); other pixels get a buffer of their own, and each holds its texture's pixels.
TEST(CpuContext, ReadBacksOfTheSamePixelsShareOneBuffer) {
    CpuFGContext context;
    const CpuImage grey = solid(3, 2, 90, 90, 90, 255);
    const CpuImage red = solid(3, 2, 200, 0, 0, 255);
    // Red comes between the first two greys, so remembering only the latest read-back would not be
    // enough to share the buffer.
    const CpuImage* contents[] = {&grey, &red, &grey, &grey};
    std::vector<FGTexture> textures(std::size(contents));
    // Holding on to the buffers keeps them alive until the pointers are compared; a freed buffer's
    // address could be used again and make two separate buffers look like one.
    std::vector<Ref<Buffer>> read;
    for (size_t i = 0; i < textures.size(); ++i) {
        textures[i].width = 3;
        textures[i].height = 2;
        context.allocateTexture(&textures[i]);
        context.uploadTexture(&textures[i], contents[i]->pixels.data(), 3, 2);
        FGReadback state;
        context.readTexture(&textures[i], 3, 2, state);
        read.push_back(context.takeReadback(state));
        ASSERT_TRUE(read.back());
        ASSERT_EQ(read.back()->size, contents[i]->pixels.size());
        // The bytes are checked as well as the addresses, since a buffer shared by mistake would
        // still pass a test of pointers alone.
        EXPECT_EQ(std::vector<uint8_t>(read.back()->data, read.back()->data + read.back()->size),
                  contents[i]->pixels)
            << i;
    }
    EXPECT_NE(read[0].get(), read[1].get());
    EXPECT_EQ(read[0].get(), read[2].get());
    EXPECT_EQ(read[0].get(), read[3].get());
    // The same bytes at another size are still those bytes.
    FGReadback state;
    // 3x2 and 2x3 both make 6 pixels, or 24 bytes, and resampling a uniform grey changes none of
    // them. The size is kept in the state and not in the buffer, which is why the two can share
    // it.
    context.readTexture(&textures[0], 2, 3, state);
    EXPECT_EQ(state.width, 2);
    EXPECT_EQ(state.height, 3);
    EXPECT_EQ(context.takeReadback(state).get(), read[0].get());
    for (FGTexture& texture : textures)
        context.releaseTexture(&texture);
}

// The whole-texture blend and the per-pixel one (here forced by a scissor) agree.
TEST(CpuContext, CrossfadeGivesTheSameResultOnEveryPath) {
    const CpuImage a = randomPicture(33, 17, 2, false);
    const CpuImage b = randomPicture(33, 17, 3, false);
    // The end values 0 and 1 must give back the first and the second picture, within the rounding
    // allowed below.
    for (float progress : {0.0f, 0.1f, 0.5f, 0.77f, 1.0f}) {
        CpuFGContext context;
        FGTexture ta, tb, whole, scissored;
        for (FGTexture* t : {&ta, &tb, &whole, &scissored}) {
            t->width = 33;
            t->height = 17;
            context.allocateTexture(t);
        }
        context.uploadTexture(&ta, a.pixels.data(), 33, 17);
        context.uploadTexture(&tb, b.pixels.data(), 33, 17);
        FGContext::Program program = context.getProgram("blit.vert", "crossfade.frag");
        context.setUniform(program, "uCustom", progress, 1, 0, 0);
        context.bindInput(0, &ta);
        context.bindInput(1, &tb);
        context.bindOutput(0, &whole);
        context.beginPass(nullptr);
        context.draw(program);
        // Only the output changes here. The inputs and the progress uniform set for the first draw
        // are expected to hold for the second.
        context.bindOutput(0, &scissored);
        context.beginPass(nullptr);
        // The scissor covers the whole 33x17 target and so cuts nothing off; it is set after
        // beginPass and before the draw it is meant for.
        context.setScissor(0, 0, 33, 17);
        context.draw(program);
        EXPECT_LE(largestDifference(*CpuFGContext::image(&whole),
                                    *CpuFGContext::image(&scissored)),
                  1)
            << progress;
        // The bytes are promoted to int before the subtraction, so b may be smaller than a. With a
        // = 200, b = 100 and progress 0.1 the exact value is 190. A limit of 0.51 demands rounding
        // to the nearest byte, with a little slack for float error; truncating could be off by
        // almost 1.
        for (size_t i = 0; i < a.pixels.size(); ++i) {
            const float exact = a.pixels[i] + (b.pixels[i] - a.pixels[i]) * progress;
            ASSERT_NEAR(CpuFGContext::image(&whole)->pixels[i], exact, 0.51f) << i;
        }
        for (FGTexture* t : {&ta, &tb, &whole, &scissored})
            context.releaseTexture(t);
    }
}

// The first half of the transition goes from the first picture to the colour, the second half from
// the colour to the second picture. Grey 0.4 is 102 as a byte, so at 0.25, halfway to it, red is
// (200 + 102) / 2 = 151 and the other two are (0 + 102) / 2 = 51.
TEST(CpuContext, DipPassesThroughTheBackgroundColour) {
    const CpuImage a = solid(4, 4, 200, 0, 0, 255);
    const CpuImage b = solid(4, 4, 0, 0, 200, 255);
    const Color grey{0.4f, 0.4f, 0.4f, 1.0f};
    const struct {
        float progress;
        uint8_t r, g, b;
    } rows[] = {
        {0.0f, 200, 0, 0}, {0.25f, 151, 51, 51}, {0.5f, 102, 102, 102}, {0.75f, 51, 51, 151},
        {1.0f, 0, 0, 200},
    };
    for (const auto& row : rows) {
        const CpuImage out =
            testing::renderTransition(a, b, row.progress, TransitionType::dipToColor, grey);
        ASSERT_EQ(out.pixels.size(), 64u);
        // One pixel stands for the whole picture, as both sources are uniform.
        EXPECT_NEAR(out.pixels[0], row.r, 1) << row.progress;
        EXPECT_NEAR(out.pixels[1], row.g, 1) << row.progress;
        EXPECT_NEAR(out.pixels[2], row.b, 1) << row.progress;
        // Both pictures and the colour are opaque, so alpha has to stay exactly 255 throughout.
        EXPECT_EQ(out.pixels[3], 255);
    }
}

TEST(CpuContext, FrameOutsideItsViewportShowsTheBackground) {
    const CpuImage picture = solid(2, 2, 10, 20, 30, 255);
    RenderOptions options;
    // The half-transparent alpha must reach the target too: 0.5 * 255 = 127.5, which is expected
    // as 128.
    const Color background{1.0f, 0.0f, 0.0f, 0.5f};
    // A 2x2 picture fitted into 8x4: 4x4 in the middle.
    const CpuImage out = testing::renderFrame(picture, 8, 4, options, background);
    ASSERT_EQ(out.width, 8);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            const uint8_t* p = out.row(y) + x * 4;
            // The fitted picture is 4 wide in a target of 8, which leaves (8 - 4) / 2 = 2
            // background columns on either side and none above or below.
            const bool inside = x >= 2 && x < 6;
            EXPECT_EQ(p[0], inside ? 10 : 255) << x << "," << y;
            EXPECT_EQ(p[3], inside ? 255 : 128) << x << "," << y;
        }
    }
}

// Each pixel of a drawn frame is the picture sampled where the transform sends the pixel's
// centre (the background outside the picture), whatever way the drawing takes: pictures only
// scaled and moved (which every player draws each frame) and those turned as well.
TEST(CpuContext, FramesDrawEveryPixelAsItsSampleOfThePicture) {
    struct Case {
        const char* name;
        // Stored column by column, so the offsets are the elements 6 and 7. For "fitted into the
        // middle", s = 1.6 * u - 0.3, which stays within 0 to 1 for u from 0.1875 to 0.8125; the
        // rest of the width shows the background.
        float transform[9];
        bool linear;
        // Given as x, y, width and height. It may start at a negative position or end beyond the
        // target, and the mapping still uses its full size.
        int viewport[4];
        int scissor[4]; // width 0: none
    };
    // Target 40 x 30; the picture 7 x 5.
    const Case cases[] = {
        {"the same size", {1, 0, 0, 0, 1, 0, 0, 0, 1}, false, {0, 0, 40, 30}, {}},
        {"enlarged, linear", {1, 0, 0, 0, 1, 0, 0, 0, 1}, true, {0, 0, 40, 30}, {}},
        {"fitted into the middle", {1.6f, 0, 0, 0, 1.0f, 0, -0.3f, 0, 1}, true, {0, 0, 40, 30}, {}},
        {"cut at every edge", {0.7f, 0, 0, 0, 0.6f, 0, 0.2f, 0.25f, 1}, true, {0, 0, 40, 30}, {}},
        {"larger than the picture",
         {2.5f, 0, 0, 0, 3.0f, 0, -0.75f, -1.0f, 1},
         true,
         {0, 0, 40, 30},
         {}},
        {"flipped both ways", {-1, 0, 0, 0, -1, 0, 1, 1, 1}, true, {0, 0, 40, 30}, {}},
        {"flipped, nearest", {-1.2f, 0, 0, 0, 1, 0, 1.1f, 0, 1}, false, {0, 0, 40, 30}, {}},
        {"in a viewport and scissor",
         {1, 0, 0, 0, 1, 0, 0, 0, 1},
         true,
         {5, -3, 31, 29},
         {2, 4, 30, 20}},
        {"viewport past the target",
         {0.9f, 0, 0, 0, 1.1f, 0, 0.05f, -0.05f, 1},
         true,
         {-6, 10, 52, 25},
         {}},
        {"turned a quarter", {0, 1, 0, -1, 0, 0, 1, 0, 1}, true, {0, 0, 40, 30}, {}},
        {"turned a little",
         {0.98f, 0.17f, 0, -0.17f, 0.98f, 0, 0.1f, -0.05f, 1},
         true,
         {0, 0, 40, 30},
         {}},
    };
    const CpuImage picture = randomPicture(7, 5, 11, false);
    const Color background{0.2f, 0.4f, 0.6f, 0.8f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CpuFGContext context;
        FGTexture out;
        out.width = 40;
        out.height = 30;
        context.allocateTexture(&out);
        // Whatever the draw does not touch stays as it was.
        const CpuImage before = randomPicture(40, 30, 5);
        context.uploadTexture(&out, before.pixels.data(), 40, 30);
        context.bindOutput(0, &out);
        context.beginPass(nullptr);
        context.setViewport(c.viewport[0], c.viewport[1], c.viewport[2], c.viewport[3]);
        context.setScissor(c.scissor[0], c.scissor[1], c.scissor[2], c.scissor[3]);
        FrameDrawParameters parameters;
        std::copy(std::begin(c.transform), std::end(c.transform), parameters.transform);
        parameters.scaling = c.linear ? 1 : 0;
        parameters.backgroundColor = background;
        // The frame gets a copy, so the local picture stays available as the reference for
        // sampling.
        const std::shared_ptr<HWFrame> frame = makeCpuHWFrame(std::make_shared<CpuImage>(picture));
        context.drawHWFrame(frame.get(), &parameters);
        const CpuImage& drawn = *CpuFGContext::image(&out);

        const float* m = c.transform;
        // Brought to the 0 to 255 scale here so that background and sampled colours go through the
        // same toByte step below.
        const float fill[4] = {background.r * 255.0f, background.g * 255.0f, background.b * 255.0f,
                               background.a * 255.0f};
        int wrong = 0;
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 40; ++x) {
                // Both rectangles include their first column and row and exclude the end: a
                // scissor of {2, 4, 30, 20} covers x from 2 to 31 and y from 4 to 23.
                const bool inViewport = x >= c.viewport[0] && x < c.viewport[0] + c.viewport[2] &&
                                        y >= c.viewport[1] && y < c.viewport[1] + c.viewport[3];
                const bool inScissor =
                    c.scissor[2] == 0 || (x >= c.scissor[0] && x < c.scissor[0] + c.scissor[2] &&
                                          y >= c.scissor[1] && y < c.scissor[1] + c.scissor[3]);
                uint8_t wanted[4];
                if (!inViewport || !inScissor) {
                    std::copy(before.row(y) + x * 4, before.row(y) + x * 4 + 4, wanted);
                } else {
                    // The pixel's centre is measured from the viewport's corner, not the target's.
                    // With a viewport at x = 5 and 31 wide, pixel 5 gives u = 0.5 / 31 and pixel
                    // 35 gives 30.5 / 31.
                    const float u = (float(x) + 0.5f - float(c.viewport[0])) / float(c.viewport[2]);
                    const float v = (float(y) + 0.5f - float(c.viewport[1])) / float(c.viewport[3]);
                    const float s = m[0] * u + m[3] * v + m[6];
                    const float t = m[1] * u + m[4] * v + m[7];
                    float colour[4];
                    // The borders 0 and 1 themselves count as inside the picture. Past this test,
                    // s and t are scaled by the picture's 7 x 5 size, because the samplers take
                    // source pixels.
                    if (!(s >= 0.0f && s <= 1.0f && t >= 0.0f && t <= 1.0f))
                        std::copy(fill, fill + 4, colour);
                    else if (c.linear)
                        picture.sampleLinear(s * 7.0f, t * 5.0f, colour);
                    else
                        picture.sampleNearest(s * 7.0f, t * 5.0f, colour);
                    for (int k = 0; k < 4; ++k)
                        wanted[k] = toByte(colour[k]);
                }
                const uint8_t* got = drawn.row(y) + x * 4;
                // Bytes must match exactly. The counter rises only on a mismatch, and just the
                // first three are printed, so a broken case does not flood the log while the total
                // is still known.
                if (!std::equal(wanted, wanted + 4, got) && ++wrong <= 3)
                    ADD_FAILURE() << "pixel " << x << "," << y << ": " << int(got[0]) << " "
                                  << int(got[1]) << " " << int(got[2]) << " " << int(got[3])
                                  << ", not " << int(wanted[0]) << " " << int(wanted[1]) << " "
                                  << int(wanted[2]) << " " << int(wanted[3]);
            }
        }
        EXPECT_EQ(wrong, 0);
        context.releaseTexture(&out);
    }
}

TEST(CpuContext, ClearAndDrawTextureKeepToViewportAndScissor) {
    CpuFGContext context;
    FGTexture out, source;
    out.width = 6;
    out.height = 4;
    source.width = 1;
    source.height = 1;
    context.allocateTexture(&out);
    context.allocateTexture(&source);
    const uint8_t white[] = {255, 255, 255, 255};
    context.uploadTexture(&source, white, 1, 1);
    context.bindOutput(0, &out);
    context.beginPass(nullptr);
    context.setScissor(1, 1, 2, 2);
    context.clear(0, 1, 0, 1);
    // A scissor of zero width lifts the limit; otherwise the next draw would fall wholly outside
    // the 2x2 square set above.
    context.setScissor(0, 0, 0, 0);
    // The 5x5 rectangle at (4, 2) runs past the 6x4 target, so only columns 4 and 5 of rows 2 and
    // 3 can be filled.
    context.drawTexture(&source, 4, 2, 5, 5);
    const CpuImage& image = *CpuFGContext::image(&out);
    auto green = [&](int x, int y) { return image.row(y)[x * 4 + 1]; };
    auto red = [&](int x, int y) { return image.row(y)[x * 4]; };
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) {
            const bool cleared = x >= 1 && x < 3 && y >= 1 && y < 3;
            const bool drawn = x >= 4 && y >= 2;
            // The clear is pure green and the source white, so green marks both areas and red only
            // the drawn one. The 0 elsewhere also requires a newly allocated texture to start out
            // zeroed.
            EXPECT_EQ(green(x, y), cleared || drawn ? 255 : 0) << x << "," << y;
            EXPECT_EQ(red(x, y), drawn ? 255 : 0) << x << "," << y;
        }
    }
    context.releaseTexture(&out);
    context.releaseTexture(&source);
}

// A frame whose context is abandoned midway draws and reads nothing from then on, and still
// hands every texture back.
TEST(CpuContext, AnAbandonedFrameDrawsAndReadsNothingMore) {
    const CpuImage picture = solid(4, 2, 200, 100, 50, 255);
    CpuRendering r;
    FGTexture* uploaded = r.texture(4, 2);
    FGTexture* copied = r.texture(4, 2);
    r.upload(uploaded, picture);
    FGPassDesc copy;
    copy.name = "copy, then abandon";
    copy.setInput(0, uploaded);
    copy.setOutput(0, copied);
    // The function runs inside execute, not here. Its captures are references, so the rendering
    // and the textures have to live until then.
    copy.setFunc([&](FGContext& c) {
        c.copyTexture(uploaded, copied);
        r.context.abandon();
        // Later work of the same pass does nothing either.
        c.bindOutput(0, copied);
        c.clear(0, 1, 0, 1);
    });
    r.graph.createPass(copy);
    FGTexture* later = r.texture(4, 2);
    r.upload(later, picture);
    FGReadback fromLater;
    FGPassDesc read;
    read.name = "read the later texture";
    // The side effect makes this pass a root of the graph; it then runs although nothing uses an
    // output of it.
    read.sideEffect = true;
    read.setInput(0, later);
    // Read after the copy pass.
    read.setInput(1, copied);
    read.setFunc([&](FGContext& c) { c.readTexture(later, 4, 2, fromLater); });
    r.graph.createPass(read);

    EXPECT_TRUE(r.execute(copied).pixels.empty());
    EXPECT_FALSE(r.context.takeReadback(fromLater));
    // Textures allocated after the abandonment hold no pixels.
    FGTexture fresh;
    fresh.width = 1920;
    fresh.height = 1080;
    r.context.allocateTexture(&fresh);
    // The image object is there but empty even for a large size, and the texture is still released
    // like any other.
    EXPECT_TRUE(CpuFGContext::image(&fresh)->pixels.empty());
    r.context.releaseTexture(&fresh);
}

} // namespace
} // namespace tessarine
