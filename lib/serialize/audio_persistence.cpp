/*
 * Keeps the audio device selections of the program and preview feeds in a file and restores them
 * to the scene. Loading brings the text to the current form, parses it and calls the selection
 * method of each feed that the file names. Saving collects the same properties and writes them
 * only if they differ from the last successful write. While listening, scene changes are passed on
 * to the base class, which decides about saving.
 */
#include "glimvane/serialize/audio_persistence.h"

#include "glimvane/core/variant.h"
#include "glimvane/object/scene.h"
#include "glimvane/util/log.h"

namespace tessarine {

AudioPersistence::AudioPersistence() { init(); }

// Runs whether or not listening is on, because the static callback casts its user pointer back to
// this object and must not be called after its end.
AudioPersistence::~AudioPersistence() { removeChangeCallbacks(); }

void AudioPersistence::init() {
    setObjectProperties({
        {"/device/players/0/program", {"audioDevice"}},
        {"/device/players/0/preview", {"audioDevice"}},
    });
}

bool AudioPersistence::loadFile() {
    // The file now holds what was put there (a show taken in, a revert), which the feeds need
    // not take: the next save writes what they hold, even when this object wrote that before.
    lastSaved_.clear();
    if (!ScenePersistence::loadFile())
        return false;
    std::string text;
    if (!readFileText(text)) {
        TLOG_ERROR("Failed to read JSON file '{}'", filePath());
        return false;
    }
    Json root;
    if (!parseObject(migrateToCurrent(text), root)) {
        TLOG_ERROR("Failed to parse JSON file '{}'", filePath());
        return false;
    }
    Scene* scene = this->scene();
    // A path absent from the file is left alone, and one absent from the scene costs only a
    // warning, so the other feed is still restored and the load succeeds.
    for (const auto& [path, names] : objectProperties()) {
        if (!root.hasKey(path))
            continue;
        if (!scene->findObject(path)) {
            TLOG_WARNING("Object path '{}' not found", path);
            continue;
        }
        const Json& member = root[path];
        // The feed's own selection sets up the audio path; a plain property write would not.
        for (const std::string& name : names)
            if (member.hasKey(name))
                scene->invokeMethod(path + "/methods/selectAudioDevice",
                                    VariantMap{{"device", Variant(member[name].asString())}});
    }
    return true;
}

bool AudioPersistence::saveFile() {
    if (!ScenePersistence::saveFile())
        return false;
    Scene* scene = this->scene();
    // A missing object is reported but does not stop the save.
    for (const auto& [path, names] : objectProperties())
        if (!scene->findObject(path))
            TLOG_WARNING("Object path '{}' not found", path);
    const Json content = collectMembers("2");
    std::map<std::string, Json> members = content.asObject();
    if (members == lastSaved_)
        return true;
    if (!writeFileText(content)) {
        TLOG_ERROR("Failed to write audio configuration to disk");
        return false;
    }
    // Remembered only after the write succeeded, so a failed save is tried again even when the
    // content stays the same.
    lastSaved_ = std::move(members);
    return true;
}

std::string AudioPersistence::migrateToCurrent(const std::string& text) const {
    std::string current = text;
    migrateStep(current, [this](const std::string& input) { return convertV1toV2(input); });
    return current;
}

std::string AudioPersistence::convertV1toV2(const std::string& text) const {
    return renameChannelsToPlayers(text);
}

// The flag prevents a second registration. It stays unset when no callback could be added, so a
// later call can try again.
void AudioPersistence::listenToChanges() {
    if (listening_)
        return;
    if (!addChangeCallback(&sceneChangeCallbackStatic)) {
        TLOG_WARNING("Scene not set");
        return;
    }
    listening_ = true;
}

void AudioPersistence::stopListeningToChanges() {
    if (!listening_)
        return;
    removeChangeCallbacks();
    listening_ = false;
}

void AudioPersistence::sceneChangeCallbackStatic(Scene*, int count, const SceneChange* changes,
                                                 void* user) {
    static_cast<AudioPersistence*>(user)->sceneChangeCallback(count, changes);
}

void AudioPersistence::sceneChangeCallback(int count, const SceneChange* changes) {
    saveIfChanged(count, changes, false);
}

} // namespace tessarine
