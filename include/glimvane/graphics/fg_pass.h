#pragma once
// A render pass of a frame graph: reads up to four textures, writes up to four, and does its
// work against the back end.
#include "glimvane/util/export.h"

#include <functional>

namespace tessarine {

class FGContext;
struct FGTexture;

struct GLIM_EXPORT FGPassDesc {
    static constexpr int SlotCount = 4;
    using Function = std::function<void(FGContext&)>;

    const char* name = nullptr;
    // Always executed, with everything it depends on (a read-back to memory, for instance).
    bool sideEffect = false;
    // Null marks an unused slot.
    FGTexture* inputs[SlotCount] = {};
    FGTexture* outputs[SlotCount] = {};
    Function func;

    // slot is 0 to 3.
    void setInput(int slot, FGTexture* texture) { inputs[slot] = texture; }
    void setOutput(int slot, FGTexture* texture) { outputs[slot] = texture; }
    void setFunc(const Function& function) { func = function; }

    bool reads(const FGTexture* texture) const;
    bool writes(const FGTexture* texture) const;
};

struct GLIM_EXPORT FGPass : FGPassDesc {
    explicit FGPass(const FGPassDesc& desc) : FGPassDesc(desc) {}
};

} // namespace tessarine
