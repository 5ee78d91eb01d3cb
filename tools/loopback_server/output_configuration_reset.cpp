/*
 * Puts outputs and the first player's mappings back to their starting state in one pass under the
 * scene's mutex. The frames of PlaybackHost take the same mutex, so none of them sees a
 * half-finished reset.
 */
#include "output_configuration_reset.h"

#include "demo_scene.h"

#include "glimvane/graphics/color.h"
#include "glimvane/core/variant.h"
#include "glimvane/object/object_array.h"
#include "glimvane/object/output.h"
#include "glimvane/object/scene.h"
#include "glimvane/util/log.h"

#include <mutex>

namespace tessarine {

void resetOutputConfiguration(Scene& scene) {
    std::lock_guard lock(*scene.getMutex());
    TLOG_INFO("Resetting the output configuration");
    // Without an outputs array this part is skipped and the mappings are still reset.
    if (const ObjectArray* outputs = Scene::asObjectArray(scene.findObject(std::string("/device/system/gpus/0/outputs")))) {
        for (size_t i = 0; i < outputs->size(); ++i) {
            auto* output = dynamic_cast<Output*>(outputs->at(i));
            if (!output)
                continue;
            // The driver reports the display's own EDID and modes again before the mode is
            // chosen from them.
            if (!output->getEdidOverride().empty())
                output->resetEdid();
            // Disconnected outputs, and those with no preferred mode, keep the mode they have.
            if (output->getConnected() && !output->preferredModelineId.empty())
                output->selectModeline(output->preferredModelineId, false);
        }
    }
    const std::vector<DemoMapping>& mappings = demoMappings();
    for (size_t i = 0; i < mappings.size(); ++i) {
        const std::string path = "/device/players/0/mappings/" + std::to_string(i);
        // A mapping the client removed is created again; if that fails, only this one is skipped.
        // Index 1 gives "/device/players/0/mappings/1", and mappings beyond the demo list are left
        // alone.
        if (!scene.findObject(path) && !scene.addObject(path))
            continue;
        scene.replaceProperty(path + "/properties/name", Variant(mappings[i].name));
        scene.replaceProperty(path + "/properties/target", Variant(mappings[i].target));
        scene.replaceProperty(path + "/properties/view", Variant(mappings[i].view));
        scene.replaceProperty(path + "/properties/enabled", Variant(true));
        scene.replaceProperty(path + "/properties/backgroundColor", Variant(Color{0.0f, 0.0f, 0.0f, 1.0f}));
    }
}

} // namespace tessarine
