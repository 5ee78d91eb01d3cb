/*
 * Keeps two discovery properties of the scene in a json file, through the base class's
 * standardLoad and standardSave. After listenToChanges, the scene reports changes to the static
 * callback, which passes them to the object, and a change of a kept property rewrites the file.
 * The scene has to be set before listening.
 */
#include "glimvane/serialize/discovery_persistence.h"

#include "glimvane/util/log.h"

namespace tessarine {

namespace {

const ScenePersistence::ObjectProperties KEPT = {
    {"/device/system/discovery", {"heartbeatInterval", "portNumber"}},
};

const ScenePersistence::FileMessages MESSAGES = {
    "Couldn't read discovery file: {}",
    "Discovery json is not parsed",
    "Discovery not found in file",
    "Couldn't save discovery properties",
};

} // namespace

DiscoveryPersistence::DiscoveryPersistence() { init(); }

// Must come before the base destructor clears the scene pointer, which removeChangeCallbacks needs
// to unregister.
DiscoveryPersistence::~DiscoveryPersistence() { removeChangeCallbacks(); }

void DiscoveryPersistence::init() { setObjectProperties(KEPT); }

bool DiscoveryPersistence::loadFile() { return standardLoad(TLOG_LOC, MESSAGES); }

bool DiscoveryPersistence::saveFile() { return standardSave(TLOG_LOC, MESSAGES, "1"); }

void DiscoveryPersistence::listenToChanges() { addChangeCallback(&sceneChangeCallbackStatic); }

void DiscoveryPersistence::sceneChangeCallbackStatic(Scene*, int count,
                                                     const SceneChange* changes, void* user) {
    static_cast<DiscoveryPersistence*>(user)->sceneChangeCallback(count, changes);
}

// Saved whatever the auto-save setting says.
void DiscoveryPersistence::sceneChangeCallback(int count, const SceneChange* changes) {
    saveIfChanged(count, changes, false);
}

} // namespace tessarine
