#pragma once
// The discovery heartbeat port and interval, saved on every change of either.
#include "glimvane/serialize/scene_persistence.h"
#include "glimvane/util/export.h"

#include <string>

namespace tessarine {

class GLIM_EXPORT DiscoveryPersistence : public ScenePersistence {
public:
    DiscoveryPersistence();
    ~DiscoveryPersistence() override;

    void init();
    bool loadFile() override;
    bool saveFile() override;

    void listenToChanges();
    static void sceneChangeCallbackStatic(Scene* scene, int count, const SceneChange* changes,
                                          void* user);
    void sceneChangeCallback(int count, const SceneChange* changes);
};

} // namespace tessarine
