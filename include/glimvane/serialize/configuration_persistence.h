#pragma once
// The show configuration's auto-save, auto-start and timecode settings, saved on every change
// of one of them whatever the auto-save setting says.
#include "glimvane/serialize/scene_persistence.h"
#include "glimvane/util/export.h"

#include <string>

namespace tessarine {

class GLIM_EXPORT ConfigurationPersistence : public ScenePersistence {
public:
    ConfigurationPersistence();
    ~ConfigurationPersistence() override;

    void init();
    bool loadFile() override;
    bool saveFile() override;

    void listenToChanges();
    static void sceneChangeCallbackStatic(Scene* scene, int count, const SceneChange* changes,
                                          void* user);
    void sceneChangeCallback(int count, const SceneChange* changes);
};

} // namespace tessarine
