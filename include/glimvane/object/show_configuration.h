#pragma once
// The server's show-level settings ("/device/showConfiguration"): auto-save, auto-start and
// the show's timecode. Its methods hand a named show to the running application to clear,
// revert or save.
#include "glimvane/core/object.h"
#include "glimvane/timecode/timecode_enums.h"
#include "glimvane/util/export.h"

#include <string>

namespace tessarine {

class GLIM_EXPORT ShowConfiguration : public Object {
public:
    // Made by the device only; no factory.
    static void registerType();

    // Each hands the name to the running application's hook of the same name. False when no
    // application runs or the name could become a path that leaves the show folder (a
    // separator, "." or "..").
    bool clearShow(const std::string& showName);
    bool revertShow(const std::string& showName);
    bool saveShow(const std::string& showName);

    // Whether a show name stays one name when the server makes a file name of it: no
    // separator, not "." or "..".
    static bool isAcceptableShowName(const std::string& showName);

    TimecodeFormat getTimecodeFormat() const { return timecodeFormat_; }
    // Stores the value and, in a scene, queues the change.
    void setTimecodeFormat(TimecodeFormat format);

    void onSceneEnter(Scene* scene) override;
    void onSceneExit(Scene* scene) override;

    bool autoSave = true;
    std::string autoStartShow;
    std::string autoStartPlayState = "play";
    std::string autoStartShowList;
    std::string timecodeSource = "internal0";
    // True on a new object although the registered default is false: a reset to defaults
    // switches timecode off, and stored files rely on both.
    bool timecodeEnabled = true;
    bool triggeringEnabled = true;

private:
    Scene* scene_ = nullptr;
    TimecodeFormat timecodeFormat_ = TimecodeFormat::Fps29_97DF;
};

} // namespace tessarine
