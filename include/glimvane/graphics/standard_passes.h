#pragma once
// Ready-made passes of the scene's frame graphs: a decoded frame drawn into a texture, and a
// transition between two textures.
#include "glimvane/graphics/fg_pass.h"
#include "glimvane/media/transitiontype.h"
#include "glimvane/util/export.h"

#include <optional>

namespace tessarine {

class Frame;
struct RenderOptions;

// Draws first and second into output, progress 0 showing first and 1 second (through the
// "crossfade.frag" or "dip.frag" program); an unknown type draws nothing.
GLIM_EXPORT FGPassDesc createTransitionPassDesc(FGTexture* output, FGTexture* first,
                                                FGTexture* second, float progress,
                                                TransitionType type);

// Draws the frame's hardware picture into target as the options place it; nothing when the
// frame has no hardware picture or there is no target. The pass holds the picture and the
// target by address: both must live until the graph has executed it.
GLIM_EXPORT std::optional<FGPassDesc> createFrameRenderPassDesc(const Frame& frame,
                                                                FGTexture* target,
                                                                const RenderOptions& options);

} // namespace tessarine
