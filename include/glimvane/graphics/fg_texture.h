#pragma once
// A virtual texture of a frame graph: what its passes read and write. The back end makes it
// real (a GPU resource) only for the span of passes that use it.
#include "glimvane/graphics/color.h"
#include "glimvane/graphics/texture_format.h"
#include "glimvane/util/export.h"

#include <cstdint>

namespace tessarine {

struct GLIM_EXPORT FGTextureDesc {
    // Used in messages and by the back end.
    const char* name = "";
    int32_t width = 0;
    int32_t height = 0;
    TextureFormat format = TextureFormat::rgba8;
    // Interpreted by the back end only.
    bool backendFlag = false;
    // Handed to the back end by the transition and frame passes.
    Color backgroundColor;
    // Interpreted by the back end only.
    int32_t backendValues[2] = {0, 1};
};

struct GLIM_EXPORT FGTexture : FGTextureDesc {
    FGTexture() = default;
    explicit FGTexture(const FGTextureDesc& desc) : FGTextureDesc(desc) {}

    // Uses by the passes of the running execute that have not happened yet.
    int32_t refCount = 0;
    // The real resource comes from outside: the graph neither creates nor releases it.
    bool imported = false;
    // Created when first needed, never released by the graph.
    bool persistent = false;
    // The back end's texture object; null while the texture is only virtual.
    void* resource = nullptr;

    // Neither imported nor persistent: real only from its first use to its last.
    bool isTransient() const { return !imported && !persistent; }
};

} // namespace tessarine
