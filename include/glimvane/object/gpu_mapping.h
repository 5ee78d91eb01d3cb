#pragma once
// Where a player's picture goes: which of its feeds, on which output, with which background.
// The render pass reads the target and the colour while other threads may set them, so those
// two sit under the mapping's lock, and the scene polls the mapping for changes on each
// update instead of being told of each write.
#include "glimvane/core/enum.h"
#include "glimvane/core/object.h"
#include "glimvane/graphics/color.h"
#include "glimvane/util/export.h"

#include <cstdint>
#include <mutex>
#include <string>

namespace tessarine {

// Which feed of the player a mapping shows.
enum class MappingView : int32_t { program = 0, preview = 1 };

template <>
struct EnumNames<MappingView> {
    static constexpr EnumName<MappingView> table[] = {
        {MappingView::program, "program"},
        {MappingView::preview, "preview"},
    };
};

class GLIM_EXPORT GpuMapping : public Object {
public:
    GpuMapping();

    static void registerType();

    void setTarget(std::string target);
    std::string getTarget() const;
    // Both log the colour at INFO before storing it.
    void setBackgroundColor(Color color);
    // "#rrggbb" or "rgba(R,G,B,A)"; any other text gives transparent black.
    void setBackgroundColor(const std::string& text);
    Color getBackgroundColor() const;

    void onSceneEnter(Scene* scene) override;
    void onSceneUpdate(Scene* scene) override;
    void onSceneExit(Scene* scene) override;

    std::string name;
    bool enabled = true;
    MappingView view = MappingView::program;

private:
    std::string target_;
    Color backgroundColor_{0.0f, 0.0f, 0.0f, 1.0f};
    mutable std::mutex lock_;
};

} // namespace tessarine
