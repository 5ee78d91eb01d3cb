#pragma once
// The offsets of the two standard timecode sources, saved on every change of either. Files of
// version 1 held the sources under "/device/system/timecodes/".
#include "glimvane/serialize/scene_persistence.h"
#include "glimvane/util/export.h"

#include <string>

namespace tessarine {

class GLIM_EXPORT TimecodePersistence : public ScenePersistence {
public:
    TimecodePersistence();
    ~TimecodePersistence() override;

    void init();
    bool loadFile() override;
    bool saveFile() override;

    // The text with every older form rewritten to the current one.
    std::string migrateToCurrent(const std::string& text);
    std::string convertV1toV2(const std::string& text);
    void listenToChanges();
    static void sceneChangeCallbackStatic(Scene* scene, int count, const SceneChange* changes,
                                          void* user);
    void sceneChangeCallback(int count, const SceneChange* changes);
};

} // namespace tessarine
