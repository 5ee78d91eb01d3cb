/*
 * Keeps the show configuration properties of the scene in a json file. The constructor hands the
 * table of kept properties to the base class, whose standardLoad and standardSave do the work with
 * it. The scene and the filesystem have to be set before loading, saving or listening.
 */
#include "glimvane/serialize/configuration_persistence.h"

#include "glimvane/util/log.h"

namespace tessarine {

namespace {

const ScenePersistence::ObjectProperties KEPT = {
    {"/device/showConfiguration",
     {"autoSave", "autoStartShow", "autoStartPlayState", "autoStartShowList", "timecodeSource",
      "timecodeEnabled", "timecodeFormat", "triggeringEnabled"}},
};

const ScenePersistence::FileMessages MESSAGES = {
    "Couldn't read configuration file: {}",
    "Configuration json is not parsed",
    "Configuration not found in file",
    "Couldn't save configuration properties",
};

} // namespace

ConfigurationPersistence::ConfigurationPersistence() { init(); }

// The scene holds this object as the user pointer of its callback, so it has to be unregistered
// here, while the base class still has its scene pointer.
ConfigurationPersistence::~ConfigurationPersistence() { removeChangeCallbacks(); }

void ConfigurationPersistence::init() { setObjectProperties(KEPT); }

bool ConfigurationPersistence::loadFile() { return standardLoad(TLOG_LOC, MESSAGES); }

bool ConfigurationPersistence::saveFile() { return standardSave(TLOG_LOC, MESSAGES, "1"); }

void ConfigurationPersistence::listenToChanges() { addChangeCallback(&sceneChangeCallbackStatic); }

void ConfigurationPersistence::sceneChangeCallbackStatic(Scene*, int count,
                                                         const SceneChange* changes, void* user) {
    static_cast<ConfigurationPersistence*>(user)->sceneChangeCallback(count, changes);
}

// Saved whatever the auto-save setting says, so that switching auto-save off is kept too.
void ConfigurationPersistence::sceneChangeCallback(int count, const SceneChange* changes) {
    saveIfChanged(count, changes, false);
}

} // namespace tessarine
