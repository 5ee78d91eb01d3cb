#pragma once
// What the first player shows and how it takes: media, volume and mute of its program and
// preview feeds, and its take settings. A load starts the saved media again through each
// feed's "playMedia". Saved on change while auto-save is on. Files are migrated from version 1
// (medialibrary:// addresses) on.
#include "glimvane/serialize/scene_persistence.h"
#include "glimvane/util/export.h"

#include <string>

namespace tessarine {

class GLIM_EXPORT PlayerPersistence : public ScenePersistence {
public:
    PlayerPersistence();
    ~PlayerPersistence() override;

    void init();
    bool loadFile() override;
    bool saveFile() override;

    // Every step in turn, each recognising by itself whether it has anything to do.
    std::string migrateToCurrent(const std::string& text);
    // medialibrary:// collection and playlist addresses to core:// ones.
    std::string convertV1toV2(const std::string& text);
    // Adds the take member with the take's defaults when the file has none.
    std::string convertV2toV3(const std::string& text);
    std::string convertV3toV4(const std::string& text);

    // Puts the program feed in the show configuration's start-up play state and stops the
    // preview feed; nothing without a show configuration.
    static void applyAutoStartPlayState(Scene* scene);

    void listenToChanges();
    static void sceneChangeCallbackStatic(Scene* scene, int count, const SceneChange* changes,
                                          void* user);
    void sceneChangeCallback(int count, const SceneChange* changes);
};

} // namespace tessarine
