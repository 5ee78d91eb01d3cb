/*
 * Runs the callbacks of two pass builders against a context that writes down calls instead of
 * rendering. A test builds a descriptor, checks its name and slots, then calls its func with a
 * fresh CapturingContext and compares the recorded strings, so a missing, extra or reordered call
 * shows up as a difference. The frame tests also cover the case where the builder returns no
 * descriptor. The callbacks run after the builder has returned, so textures, frames and options
 * stay in scope until func is done.
 */
#include "recording_context.h"

#include "glimvane/core/frame.h"
#include "glimvane/graphics/frame_draw_parameters.h"
#include "glimvane/graphics/frame_placement.h"
#include "glimvane/graphics/standard_passes.h"
#include "glimvane/playback/renderoptions.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <memory>
#include <string>
#include <vector>

namespace tessarine {
namespace {

using Events = std::vector<std::string>;

// Turns calls into strings in the inherited event list, so order and arguments compare as one
// vector. The hardware frame and its parameters are kept beside it, because they are compared
// field by field.
class CapturingContext : public testing::RecordingContext {
public:
    bool programsAvailable = true;
    // Only its address matters: it serves as the program handle, and setUniform and draw compare
    // against it.
    int programToken = 0;
    HWFrame* drawnFrame = nullptr;
    FrameDrawParameters drawn;

    // The request is recorded before availability is looked at, so a failed lookup still leaves
    // one event.
    Program getProgram(const std::string& vs, const std::string& fs) override {
        events.push_back("program " + vs + " " + fs);
        return programsAvailable ? &programToken : nullptr;
    }
    void setUniform(Program program, const std::string& name, float x, float y, float z,
                    float w) override {
        // A foreign handle adds a suffix, so a plain match with the expected string also proves
        // that the right program was passed.
        events.push_back(fmt::format("uniform {} {} {} {} {}{}", name, x, y, z, w,
                                     program == &programToken ? "" : " (other program)"));
    }
    void draw(Program program) override {
        events.push_back(program == &programToken ? "draw" : "draw (other program)");
    }
    void setViewport(int x, int y, int width, int height) override {
        events.push_back(fmt::format("viewport {} {} {} {}", x, y, width, height));
    }
    void drawHWFrame(HWFrame* frame, const FrameDrawParameters* parameters) override {
        events.push_back("drawHWFrame");
        drawnFrame = frame;
        // Copies the parameters, so the test can read them after the callback has ended. The
        // pointer must not be null here.
        drawn = *parameters;
    }
};

TEST(TransitionPass, ChoosesTheProgramAndHandsOverProgressAndBackground) {
    FGTexture output, first, second;
    // Four different values, so that swapped channels would change the uBackground string.
    output.backgroundColor = {0.25f, 0.5f, 0.75f, 1.0f};
    // A direct cut expects the same program and uniforms as a crossfade. The casts of 3 and -1
    // expect an empty list: for them the pass must not even ask for a program.
    const struct {
        TransitionType type;
        Events expected;
    } rows[] = {
        {TransitionType::crossfade,
         {"program blit.vert crossfade.frag", "uniform uCustom 0.3 1 0 0",
          "uniform uBackground 0.25 0.5 0.75 1", "draw"}},
        {TransitionType::directCut,
         {"program blit.vert crossfade.frag", "uniform uCustom 0.3 1 0 0",
          "uniform uBackground 0.25 0.5 0.75 1", "draw"}},
        {TransitionType::dipToColor,
         {"program blit.vert dip.frag", "uniform uCustom 0.3 1 0 0",
          "uniform uBackground 0.25 0.5 0.75 1", "draw"}},
        {TransitionType(3), {}},
        {TransitionType(-1), {}},
    };
    for (const auto& row : rows) {
        const FGPassDesc desc = createTransitionPassDesc(&output, &first, &second, 0.3f, row.type);
        EXPECT_STREQ(desc.name, "transition");
        EXPECT_FALSE(desc.sideEffect);
        EXPECT_EQ(desc.inputs[0], &first);
        EXPECT_EQ(desc.inputs[1], &second);
        EXPECT_EQ(desc.inputs[2], nullptr);
        EXPECT_EQ(desc.outputs[0], &output);
        EXPECT_EQ(desc.outputs[1], nullptr);
        CapturingContext context;
        desc.func(context);
        EXPECT_EQ(context.events, row.expected) << int(row.type);
    }
}

TEST(TransitionPass, DrawsNothingWithoutItsProgram) {
    FGTexture output, first, second;
    const FGPassDesc desc =
        createTransitionPassDesc(&output, &first, &second, 0.5f, TransitionType::crossfade);
    CapturingContext context;
    context.programsAvailable = false;
    desc.func(context);
    // The lookup stays the only event: with a null program the pass has to stop before it sets
    // uniforms or draws.
    EXPECT_EQ(context.events, (Events{"program blit.vert crossfade.frag"}));
}

TEST(FrameRenderPass, NoPassWithoutAHardwarePicture) {
    FGTexture target;
    target.width = 64;
    target.height = 32;
    // Each half leaves out one thing: first a valid target with an empty frame, then a real
    // hardware frame with a null target.
    EXPECT_FALSE(createFrameRenderPassDesc(Frame(), &target, RenderOptions{}).has_value());
    Frame frame;
    frame.setHWFrame(std::make_shared<HWFrame>(1, 64, 32));
    EXPECT_FALSE(createFrameRenderPassDesc(frame, nullptr, RenderOptions{}).has_value());
}

TEST(FrameRenderPass, DrawsThePictureWithItsPlacement) {
    // The rows expect scaling 1 where picture and target differ in size, even by one line as with
    // 64x33 on 64x32, and 0 where the sizes match or the fit mode is native.
    const struct {
        int frameWidth, frameHeight;
        FitMode fit;
        int scaling;
    } rows[] = {
        {64, 32, FitMode::fit, 0},   {64, 32, FitMode::cover, 0}, {32, 32, FitMode::fit, 1},
        {32, 32, FitMode::fill, 1},  {32, 32, FitMode::native, 0}, {64, 33, FitMode::cover, 1},
    };
    for (const auto& row : rows) {
        FGTexture target;
        target.width = 64;
        target.height = 32;
        target.backgroundColor = {0.1f, 0.2f, 0.3f, 0.4f};
        Frame frame;
        frame.setHWFrame(std::make_shared<HWFrame>(7, row.frameWidth, row.frameHeight));
        // Rotation, flip, shift, gamma and hue are all set, so options lost on the way can show up
        // in the transform or colour comparison below.
        RenderOptions options;
        options.rotation = 90;
        options.geometryAdjustments.fitMode = row.fit;
        options.geometryAdjustments.flipY = true;
        options.geometryAdjustments.translateX = 3;
        options.colorAdjustments.gamma = 2.2;
        options.colorAdjustments.hue = -30;

        const std::optional<FGPassDesc> desc = createFrameRenderPassDesc(frame, &target, options);
        ASSERT_TRUE(desc.has_value());
        EXPECT_STREQ(desc->name, "render frame");
        EXPECT_FALSE(desc->sideEffect);
        // The picture is no input texture of the pass; it reaches the context through drawHWFrame
        // alone.
        for (int slot = 0; slot < FGPassDesc::SlotCount; ++slot)
            EXPECT_EQ(desc->inputs[slot], nullptr);
        EXPECT_EQ(desc->outputs[0], &target);

        CapturingContext context;
        desc->func(context);
        // The viewport comes before the draw and covers the whole target, also for the 32x32 and
        // 64x33 pictures.
        EXPECT_EQ(context.events, (Events{"viewport 0 0 64 32", "drawHWFrame"}));
        EXPECT_EQ(context.drawnFrame, frame.getHWFrame().get());
        EXPECT_EQ(context.drawn.backgroundColor, target.backgroundColor);
        // The expected matrix comes from the library's own function with the same arguments. This
        // checks that the pass hands it over unchanged, not that its arithmetic is right.
        const FrameTransformMatrix matrix =
            createFrameTransformMatrix(&target, options, frame.getHWFrame().get());
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(context.drawn.transform[i], matrix[i]) << i;
        EXPECT_EQ(context.drawn.scaling, row.scaling)
            << row.frameWidth << "x" << row.frameHeight << " " << toStr(row.fit);
        EXPECT_EQ(context.drawn.reserved, 0);
        EXPECT_EQ(context.drawn.colorAdjustments, options.colorAdjustments);
    }
}

} // namespace
} // namespace tessarine
