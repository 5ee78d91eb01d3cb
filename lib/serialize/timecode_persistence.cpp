/*
 * Saves and restores the offset property of two timecode sources, leaving the file handling to the
 * shared standardLoad and standardSave. Construction registers which objects and properties are
 * kept. A load passes the file's text through migrateToCurrent, so object paths in the old layout
 * are rewritten to the new one. Once listenToChanges has been called, scene changes lead to
 * saveIfChanged.
 */
#include "glimvane/serialize/timecode_persistence.h"

#include "glimvane/util/log.h"

#include <regex>

namespace tessarine {

namespace {

const ScenePersistence::ObjectProperties KEPT = {
    {"/device/timecodes/sources/analog0", {"offset"}},
    {"/device/timecodes/sources/internal0", {"offset"}},
};

const ScenePersistence::FileMessages MESSAGES = {
    "Couldn't read timecode source configuration file: {}",
    "Timecode source configuration JSON is not parsed",
    "Timecode source configuration '{}' not found in file",
    "Couldn't save timecode source configuration properties",
};

} // namespace

TimecodePersistence::TimecodePersistence() { init(); }

// The callback gets this object as a bare pointer, so it has to be removed before the object goes
// away.
TimecodePersistence::~TimecodePersistence() { removeChangeCallbacks(); }

void TimecodePersistence::init() { setObjectProperties(KEPT); }

bool TimecodePersistence::loadFile() {
    return standardLoad(TLOG_LOC, MESSAGES, [this](const std::string& text) {
        return migrateToCurrent(text);
    });
}

bool TimecodePersistence::saveFile() { return standardSave(TLOG_LOC, MESSAGES, "2"); }

std::string TimecodePersistence::migrateToCurrent(const std::string& text) {
    return convertV1toV2(text);
}

std::string TimecodePersistence::convertV1toV2(const std::string& text) {
    // Text already in the new layout has no such path and skips the regular expression, so
    // converting twice changes nothing more.
    if (text.find("/device/system/") == std::string::npos)
        return text;
    static const std::regex OLD_PREFIX(R"(\/device\/system\/timecodes\/)");
    // For example "/device/system/timecodes/analog0" becomes "/device/timecodes/sources/analog0",
    // the form of path that KEPT lists.
    return std::regex_replace(text, OLD_PREFIX, "/device/timecodes/sources/");
}

void TimecodePersistence::listenToChanges() { addChangeCallback(&sceneChangeCallbackStatic); }

void TimecodePersistence::sceneChangeCallbackStatic(Scene*, int count,
                                                     const SceneChange* changes, void* user) {
    static_cast<TimecodePersistence*>(user)->sceneChangeCallback(count, changes);
}

// Saved whatever the auto-save setting says.
void TimecodePersistence::sceneChangeCallback(int count, const SceneChange* changes) {
    saveIfChanged(count, changes, false);
}

} // namespace tessarine
