/*
 * Keeps a small JSON record of the show format version beside a timestamp and the firmware
 * version. loadFile stores the version it finds in showVersion_, and isShowTooNew compares that
 * with SHOW_VERSION, so its answer describes the file only after a load has succeeded. saveFile
 * builds a fresh record from the running program rather than from what was loaded. processOldFiles
 * is a separate step that moves one file to its newer name.
 */
#include "glimvane/serialize/show_persistence.h"

#include "glimvane/core/json.h"
#include "glimvane/filesystem/filesystem.h"
#include "glimvane/time/date.h"
#include "glimvane/util/firmware.h"
#include "glimvane/util/log.h"

namespace tessarine {

ShowPersistence::ShowPersistence() = default;

bool ShowPersistence::loadFile() {
    Filesystem* filesystem = fileSystem();
    const std::string path = filePath();
    if (!filesystem || path.empty()) {
        TLOG_ERROR("Not initialized");
        return false;
    }
    if (!filesystem->exists(path)) {
        TLOG_INFO("Show file does not exist: {}", path);
        return false;
    }
    std::string text;
    if (!filesystem->read(path, text)) {
        TLOG_ERROR("Couldn't read show file: {}", path);
        return false;
    }
    Json root;
    if (!parseObject(text, root)) {
        TLOG_ERROR("Show json is not parsed");
        return false;
    }
    // A record without the key counts as not loaded. showVersion_ then keeps its earlier value, as
    // it does on the failures above.
    if (!root.hasKey("showVersion"))
        return false;
    const Json& version = root["showVersion"];
    // Truncated toward zero; a value that is no number reads as 0.
    showVersion_ = version.type() == JSON_NUMBER ? static_cast<int64_t>(version.asNumber()) : 0;
    return true;
}

bool ShowPersistence::saveFile() {
    Filesystem* filesystem = fileSystem();
    const std::string path = filePath();
    if (!filesystem || path.empty()) {
        TLOG_ERROR("Not initialized");
        return false;
    }
    Json content(JsonObject{});
    content["showVersion"] = Json(SHOW_VERSION);
    content["serverVersion"] = parseFirmwareVersion(getFirmwareVersion());
    content["creationTime"] = Json(DateTime::fromCurrentTime().toIsoString());
    if (filesystem->writeAtomically(path, content.toString(true)))
        return true;
    TLOG_ERROR("Couldn't save show json");
    return false;
}

// Strictly greater, so a show saved with exactly SHOW_VERSION is accepted.
bool ShowPersistence::isShowTooNew() const { return showVersion_ > SHOW_VERSION; }

void ShowPersistence::processOldFiles(const std::string& directory) const {
    Filesystem* filesystem = fileSystem();
    if (!filesystem) {
        TLOG_ERROR("Not initialized");
        return;
    }
    // The name is joined without a separator, so directory must end in one: "a/" gives
    // "a/channel.json", but "a" would give "achannel.json".
    const std::string oldName = directory + "channel.json";
    if (filesystem->exists(oldName) && !filesystem->rename(oldName, directory + "player.json"))
        TLOG_ERROR("Failed to rename {}", oldName);
}

} // namespace tessarine
