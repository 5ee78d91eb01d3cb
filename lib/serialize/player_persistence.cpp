/*
 * Saves and restores what the program and preview feeds play and how a take runs. Loading first
 * passes the file text through three conversion steps, then parses it and applies the values,
 * starting media through a method call on the feed. Saving is left to the base class. Separately,
 * applyAutoStartPlayState carries the configured start state over to the program feed.
 */
#include "glimvane/serialize/player_persistence.h"

#include "glimvane/core/json.h"
#include "glimvane/core/propertyinfo.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/core/variant.h"
#include "glimvane/object/scene.h"
#include "glimvane/util/log.h"

#include <regex>

#include <nlohmann/json.hpp>

namespace tessarine {

namespace {

const char* const TAKE_PATH = "/device/players/0/take";

const std::vector<std::string> FEED_PROPERTIES = {"media", "volume", "muted"};

const ScenePersistence::FileMessages MESSAGES = {
    "Couldn't read player file: {}",
    "Player json is not parsed",
    "Player not found in file",
    "Couldn't save player properties",
};

} // namespace

PlayerPersistence::PlayerPersistence() { init(); }

// The scene still holds this object as a callback's user pointer, and the base destructor no
// longer has a way to unregister it.
PlayerPersistence::~PlayerPersistence() { removeChangeCallbacks(); }

void PlayerPersistence::init() {
    setObjectProperties({
        {"/device/players/0/program", FEED_PROPERTIES},
        {"/device/players/0/preview", FEED_PROPERTIES},
        {TAKE_PATH, {"mode", "startPoint", "transitionType", "transitionDuration"}},
    });
}

bool PlayerPersistence::loadFile() {
    if (!ScenePersistence::loadFile())
        return false;
    std::string text;
    if (!readFileText(text)) {
        // The message comes from a table and not from a literal, so fmt has to check its format at
        // run time.
        TLOG_ERROR(fmt::runtime(MESSAGES.readFailed), filePath());
        return false;
    }
    Json root;
    if (!parseObject(migrateToCurrent(text), root)) {
        TLOG_ERROR(fmt::runtime(MESSAGES.notParsed));
        return false;
    }
    const auto missing = [](const std::string&) {
        TLOG_WARNING(fmt::runtime(MESSAGES.missingMember));
    };
    // The saved media is started again through the feed, not written as a bare property.
    loadMembers(root, missing, [this](const std::string& path, const std::string& name,
                                      const Variant& value) {
        if (name == "media")
            scene()->invokeMethod(path + "/methods/playMedia",
                                  VariantMap{{"mediaUrl", Variant(value.asString())}});
        else
            setProperty(path, name, value);
    });
    return true;
}

bool PlayerPersistence::saveFile() { return standardSave(TLOG_LOC, MESSAGES, "4"); }

// Runs the steps in order without looking at the version member, so each step has to recognise by
// itself what it should change. Each works on the result of the one before, and the first failure
// ends the chain.
std::string PlayerPersistence::migrateToCurrent(const std::string& text) {
    std::string current = text;
    for (std::string (PlayerPersistence::*step)(const std::string&) :
         {&PlayerPersistence::convertV1toV2, &PlayerPersistence::convertV2toV3,
          &PlayerPersistence::convertV3toV4})
        if (!migrateStep(current,
                         [this, step](const std::string& input) { return (this->*step)(input); }))
            break;
    return current;
}

// Rewrites media addresses in the raw text, without parsing it. collection/2/5 becomes
// collections/2/slots/5, and playlist/3/7.1 becomes playlists/3/entries/7.1. The part after the
// dot is optional: without it $3 is empty and the result ends in entries/7.
std::string PlayerPersistence::convertV1toV2(const std::string& text) {
    if (text.find("medialibrary://") == std::string::npos)
        return text;
    static const std::regex COLLECTION(R"(medialibrary:\/\/collection\/(\d+)\/(\d+))");
    static const std::regex PLAYLIST(R"(medialibrary:\/\/playlist\/(\d+)\/(\d+)(\.\d+)?)");
    const std::string collections =
        std::regex_replace(text, COLLECTION, "core://collections/$1/slots/$2");
    return std::regex_replace(collections, PLAYLIST, "core://playlists/$1/entries/$2$3");
}

std::string PlayerPersistence::convertV2toV3(const std::string& text) {
    nlohmann::json document = nlohmann::json::parse(text);
    // A text that already has the take member is returned as it came, so the defaults below don't
    // replace saved values.
    if (document.is_object() && document.contains(TAKE_PATH))
        return text;
    const TypeInfo* take = TypeInfo::get("Take");
    if (!take) {
        TLOG_ERROR("Could not find typeinfo for Take");
        // Without the type there are no defaults to fill in. The text goes on unchanged, and the
        // load continues without them.
        return text;
    }
    nlohmann::json& member = document[TAKE_PATH];
    // The defaults come from the type itself and are stored as text, whatever the type of the
    // property. Names the type doesn't have are left out.
    for (const char* name : {"transitionDuration", "startPoint", "mode", "transitionType"})
        if (const PropertyInfo* property = take->findProperty(name))
            member[name] = property->def.asString();
    return document.dump();
}

std::string PlayerPersistence::convertV3toV4(const std::string& text) {
    return renameChannelsToPlayers(text);
}

// Copies the state from the configuration object in the scene, not from a file, so the
// configuration has to be in place before this is called. Preview is stopped whatever that state
// is. Without the object or the property neither feed is touched.
void PlayerPersistence::applyAutoStartPlayState(Scene* scene) {
    Object* configuration = scene->findObject("/device/showConfiguration");
    Variant state;
    if (!configuration || !configuration->getProperty("autoStartPlayState", state))
        return;
    scene->replaceProperty("/device/players/0/program/properties/state", state);
    scene->replaceProperty("/device/players/0/preview/properties/state", Variant("stop"));
}

void PlayerPersistence::listenToChanges() { addChangeCallback(&sceneChangeCallbackStatic); }

void PlayerPersistence::sceneChangeCallbackStatic(Scene*, int count, const SceneChange* changes,
                                                  void* user) {
    static_cast<PlayerPersistence*>(user)->sceneChangeCallback(count, changes);
}

void PlayerPersistence::sceneChangeCallback(int count, const SceneChange* changes) {
    // True: nothing is written while auto-save is off.
    saveIfChanged(count, changes, true);
}

} // namespace tessarine
