#pragma once
// The video outputs of the first GPU (EDID seen, EDID override, modeline, link rate, timing)
// and the targets and backgrounds of the first player's mappings. A load applies the outputs'
// values through their own operations, and applies the mapping targets only when every
// mapping names an output that exists and no output twice. Saved on change while auto-save is
// on.
#include "glimvane/serialize/scene_persistence.h"
#include "glimvane/util/export.h"

#include <string>

namespace tessarine {

class GLIM_EXPORT OutputPersistence : public ScenePersistence {
public:
    OutputPersistence();
    ~OutputPersistence() override;

    void init();
    bool loadFile() override;
    bool saveFile() override;

    // The text with every older form rewritten to the current one.
    std::string migrateToCurrent(const std::string& text) const;
    // Lower-case corner names of "defaultScaleMode" to their current spelling.
    std::string convertV1toV2(const std::string& text) const;
    std::string convertV2toV3(const std::string& text) const;

    void listenToChanges();
    static void sceneChangeCallbackStatic(Scene* scene, int count, const SceneChange* changes,
                                          void* user);
    void sceneChangeCallback(int count, const SceneChange* changes);
};

} // namespace tessarine
