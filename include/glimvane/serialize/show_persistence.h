#pragma once
// The descriptor of a saved show: the show format it was written in, the firmware of the server
// that wrote it and when, so that a show from a newer format can be told apart. Also renames
// the player file of shows from the time when players were called channels.
#include "glimvane/serialize/scene_persistence.h"
#include "glimvane/util/export.h"

#include <cstdint>
#include <string>

namespace tessarine {

class GLIM_EXPORT ShowPersistence : public ScenePersistence {
public:
    // The show format this software writes and the newest it accepts.
    static constexpr int64_t SHOW_VERSION = 8;

    ShowPersistence();

    // Needs the filesystem and the path only. False when the file is missing, unreadable, no
    // JSON object, or has no "showVersion"; the show version is then left as it was.
    bool loadFile() override;
    // Writes the current format version, firmware version and time.
    bool saveFile() override;
    bool isShowTooNew() const;
    // directory ends with the path separator.
    void processOldFiles(const std::string& directory) const;

private:
    int64_t showVersion_ = 1;
};

} // namespace tessarine
