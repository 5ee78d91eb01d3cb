/*
 * Builds the descriptions of two render passes, one blending two textures by a progress value and
 * one drawing a decoded frame. Building a description draws nothing: the work sits in the function
 * given to setFunc, which captures its values and texture pointers when the description is made.
 * Those pointers must still be valid when that function is run.
 */
#include "glimvane/graphics/standard_passes.h"

#include "glimvane/core/frame.h"
#include "glimvane/graphics/fg_context.h"
#include "glimvane/graphics/fg_texture.h"
#include "glimvane/graphics/frame_draw_parameters.h"
#include "glimvane/graphics/frame_placement.h"
#include "glimvane/playback/renderoptions.h"

#include <algorithm>

namespace tessarine {

FGPassDesc createTransitionPassDesc(FGTexture* output, FGTexture* first, FGTexture* second,
                                    float progress, TransitionType type) {
    FGPassDesc desc;
    desc.name = "transition";
    desc.setInput(0, first);
    desc.setInput(1, second);
    desc.setOutput(0, output);
    desc.setFunc([type, progress, output](FGContext& context) {
        const char* fragmentShader = nullptr;
        switch (type) {
        // A direct cut shares the crossfade shader, so the two types differ only in the progress
        // the caller passes.
        case TransitionType::crossfade:
        case TransitionType::directCut: fragmentShader = "crossfade.frag"; break;
        case TransitionType::dipToColor: fragmentShader = "dip.frag"; break;
        }
        // A type without a case leaves the shader null, and the pass then draws nothing.
        if (!fragmentShader)
            return;
        FGContext::Program program = context.getProgram("blit.vert", fragmentShader);
        if (!program)
            return;
        context.setUniform(program, "uCustom", progress, 1.0f, 0.0f, 0.0f);
        const Color& background = output->backgroundColor;
        context.setUniform(program, "uBackground", background.r, background.g, background.b,
                           background.a);
        context.draw(program);
    });
    return desc;
}

std::optional<FGPassDesc> createFrameRenderPassDesc(const Frame& frame, FGTexture* target,
                                                    const RenderOptions& options) {
    // The pass keeps this bare pointer and no reference, so something else has to keep the picture
    // alive until the pass has run.
    HWFrame* picture = frame.getHWFrame().get();
    if (!picture || !target)
        return std::nullopt;
    FrameDrawParameters parameters;
    parameters.backgroundColor = target->backgroundColor;
    const bool samePixels = picture->getWidth() == target->width &&
                            picture->getHeight() == target->height;
    // 0 applies to native mode and to equal sizes. A 1920x1080 picture on a 1280x720 target in fit
    // mode gets 1.
    parameters.scaling =
        options.geometryAdjustments.fitMode == FitMode::native || samePixels ? 0 : 1;
    const FrameTransformMatrix matrix = createFrameTransformMatrix(target, options, picture);
    std::copy(matrix.begin(), matrix.end(), parameters.transform);
    parameters.reserved = 0;
    parameters.colorAdjustments = options.colorAdjustments;

    FGPassDesc desc;
    desc.name = "render frame";
    desc.setOutput(0, target);
    desc.setFunc([picture, parameters, target](FGContext& context) {
        // The viewport spans the whole target because the matrix alone carries the placement.
        context.setViewport(0, 0, target->width, target->height);
        context.drawHWFrame(picture, &parameters);
    });
    return desc;
}

} // namespace tessarine
