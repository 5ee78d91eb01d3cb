#pragma once
// The audio device of the first player's program and preview feeds. A load selects the saved
// device through each feed's "selectAudioDevice". Saved on every change whatever the auto-save
// setting; a save whose content equals the last one written since the last load is skipped.
#include "glimvane/core/json.h"
#include "glimvane/serialize/scene_persistence.h"
#include "glimvane/util/export.h"

#include <map>
#include <string>

namespace tessarine {

class GLIM_EXPORT AudioPersistence : public ScenePersistence {
public:
    AudioPersistence();
    ~AudioPersistence() override;

    void init();
    bool loadFile() override;
    bool saveFile() override;

    std::string migrateToCurrent(const std::string& text) const;
    std::string convertV1toV2(const std::string& text) const;

    // A second call while listening does nothing.
    void listenToChanges();
    void stopListeningToChanges();
    static void sceneChangeCallbackStatic(Scene* scene, int count, const SceneChange* changes,
                                          void* user);
    void sceneChangeCallback(int count, const SceneChange* changes);

private:
    bool listening_ = false;
    // The content of the last write that succeeded; a failed write is tried again on the next
    // save even when the content has not changed since.
    std::map<std::string, Json> lastSaved_;
};

} // namespace tessarine
