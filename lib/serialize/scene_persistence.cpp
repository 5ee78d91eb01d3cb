/*
 * Base for classes that each keep chosen properties of scene objects in one json file. A derived
 * class sets the table of object paths and property names, which then drives loading, saving,
 * resetting to defaults and deciding whether a change matters. Loading goes from file text through
 * an optional migration and parsing to property writes in the scene, and saving goes the other
 * way. The filesystem, scene and file path have to be set before either. Change callbacks are
 * registered with this object as their user pointer, and derived classes remove them in their own
 * destructors.
 */
#include "glimvane/serialize/scene_persistence.h"

#include "glimvane/core/json.h"
#include "glimvane/core/path.h"
#include "glimvane/core/propertyinfo.h"
#include "glimvane/core/variant.h"
#include "glimvane/filesystem/filesystem.h"
#include "glimvane/object/scene.h"
#include "glimvane/util/log.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>

namespace tessarine {

namespace {

constexpr const char* SHOW_CONFIGURATION_PATH = "/device/showConfiguration";

} // namespace

ScenePersistence::ScenePersistence() = default;

ScenePersistence::~ScenePersistence() {
    objectProperties_.clear();
    filePath_.clear();
    scene_ = nullptr;
    filesystem_ = nullptr;
}

// The caller passes its own location, so the log shows which operation ran too early.
bool ScenePersistence::initialized(const LogLoc& where) const {
    if (filesystem_ && scene_)
        return true;
    Log::writeFormatted(LogLevel::ERROR, where, {}, "Not initialized");
    return false;
}

// Reads nothing: it only tells whether there is something to load. A file that doesn't exist is
// logged as information, not as an error, but still gives false.
bool ScenePersistence::loadFile() {
    if (!initialized(TLOG_LOC))
        return false;
    if (filesystem_->exists(filePath_))
        return true;
    TLOG_INFO("Scene file does not exist: {}", filePath_);
    return false;
}

bool ScenePersistence::saveFile() { return initialized(TLOG_LOC); }

void ScenePersistence::setFilesystem(Filesystem* filesystem) { filesystem_ = filesystem; }
void ScenePersistence::setScene(Scene* scene) { scene_ = scene; }
void ScenePersistence::setFilePath(std::string_view path) { filePath_ = path; }
Filesystem* ScenePersistence::fileSystem() const { return filesystem_.get(); }
Scene* ScenePersistence::scene() const { return scene_.get(); }
std::string ScenePersistence::filePath() const { return filePath_; }

void ScenePersistence::setObjectProperties(ObjectProperties properties) {
    objectProperties_ = std::move(properties);
}

const ScenePersistence::ObjectProperties& ScenePersistence::objectProperties() const {
    return objectProperties_;
}

// Works on the scene, not on the file: each kept property is set back to the default of its type.
// Objects or properties that don't exist are skipped. With a change callback registered, these
// writes may in turn cause a save.
bool ScenePersistence::clearFile() const {
    if (!initialized(TLOG_LOC))
        return false;
    for (const auto& [path, names] : objectProperties_) {
        Object* object = scene_->findObject(path);
        if (!object)
            continue;
        for (const std::string& name : names) {
            const PropertyInfo* property = object->findProperty(name);
            if (!property)
                continue;
            scene_->replaceProperty(path + "/properties/" + name, property->def);
        }
    }
    return true;
}

void ScenePersistence::setProperty(const std::string& objectPath, std::string_view propertyName,
                                   const Variant& value) const {
    // For the object /device/x and the property mode this gives /device/x/properties/mode.
    std::string path = objectPath;
    path += "/properties/";
    path += propertyName;
    scene_->replaceProperty(path, value);
}

std::string ScenePersistence::autoStartShow() const {
    Variant value;
    if (scene_)
        if (Object* configuration = scene_->findObject(SHOW_CONFIGURATION_PATH))
            if (configuration->getProperty("autoStartShow", value))
                return value.asString();
    return "default";
}

// Reads the setting from the scene at each call, so a switch takes effect at once. Without a
// scene, configuration object or property the answer is false, and savers that obey auto-save stay
// quiet.
bool ScenePersistence::isAutoSave() const {
    Variant value;
    if (scene_)
        if (Object* configuration = scene_->findObject(SHOW_CONFIGURATION_PATH))
            if (configuration->getProperty("autoSave", value))
                return value.asBool();
    return false;
}

bool ScenePersistence::isAutoLoad() const { return true; }

// One modified property that is kept, on an object that is kept, is enough for true. Other kinds
// of change and those without a property are ignored.
bool ScenePersistence::isObjectPropertiesChanged(int count, const SceneChange* changes) const {
    if (count <= 0 || !scene_)
        return false;
    for (int i = 0; i < count; ++i) {
        const SceneChange& change = changes[i];
        if (change.type != SceneChangeType::modified || !change.property)
            continue;
        // Most changes are of properties no file keeps: skip them before the walk to the root.
        const std::string& property = change.property->name;
        // Compares the name alone, over all objects. A property called volume on some unrelated
        // object gets past this when a feed keeps volume, and is sorted out by the path lookup
        // below.
        const bool keptAnywhere =
            std::any_of(objectProperties_.begin(), objectProperties_.end(), [&](const auto& kept) {
                return std::find(kept.second.begin(), kept.second.end(), property) !=
                       kept.second.end();
            });
        if (!keptAnywhere)
            continue;
        Path path;
        if (!scene_->pathOf(change.object, path))
            continue;
        const auto kept = objectProperties_.find(path.toString());
        if (kept == objectProperties_.end())
            continue;
        // The name may have matched the list of a different object, so it is checked again against
        // the list of this one.
        if (std::find(kept->second.begin(), kept->second.end(), property) != kept->second.end())
            return true;
    }
    return false;
}

// The json type decides the type asked for: numbers become Int or Double, booleans Bool, and
// everything else is requested as String.
Variant ScenePersistence::convertJsonToVariant(Json value) const {
    VariantType requested = VariantType::String;
    if (value.type() == JSON_NUMBER)
        requested = isDouble(value.toString(false)) ? VariantType::Double : VariantType::Int;
    else if (value.type() == JSON_BOOL)
        requested = VariantType::Bool;
    Variant result;
    Json::toVariant(value, result, requested);
    return result;
}

// Needs a dot, so 2 and 1e5 are not doubles here while 1.5 is.
bool ScenePersistence::isDouble(const std::string& text) const {
    if (text.empty() || text.find('.') == std::string::npos)
        return false;
    std::istringstream stream(text);
    double number = 0.0;
    stream >> number;
    // Exactly eofbit means that a number was read and nothing followed it. 1.5x stops before the
    // end and leaves no bit set, and a lone dot sets failbit as well, so both give false.
    return stream.rdstate() == std::ios_base::eofbit;
}

// Falls back to 1, the oldest form, when no number can be read. As strtol stops at the first
// character that doesn't fit, "3" and "3b" both give 3, while "b3" gives 1.
int ScenePersistence::getVersion(const std::string& text) const {
    // As std::stoi with base 10, without its exceptions.
    const char* begin = text.c_str();
    char* end = nullptr;
    // strtol sets errno on overflow but doesn't clear it on success, so an old ERANGE would
    // otherwise be taken for a failure of this call.
    errno = 0;
    const long number = std::strtol(begin, &end, 10);
    if (end == begin) {
        TLOG_ERROR("Invalid file version: {}", text);
        return 1;
    }
    if (errno == ERANGE || number < INT_MIN || number > INT_MAX) {
        TLOG_ERROR("file version out of range: {}", text);
        return 1;
    }
    return static_cast<int>(number);
}

// True means that the file was read and parsed, not that it held everything: a missing member only
// brings a warning. where and messages make the log speak for the derived class.
bool ScenePersistence::standardLoad(const LogLoc& where, const FileMessages& messages,
                                    const Migration& migrate) {
    // Qualified so that the check of this class runs, and not a derived loadFile that itself calls
    // standardLoad.
    if (!ScenePersistence::loadFile())
        return false;
    std::string text;
    if (!readFileText(text)) {
        Log::writeFormatted(LogLevel::ERROR, where, {}, fmt::runtime(messages.readFailed),
                            filePath_);
        return false;
    }
    // An empty migrate means that the text is parsed as it is.
    if (migrate)
        text = migrate(text);
    Json root;
    if (!parseObject(text, root)) {
        Log::writeFormatted(LogLevel::ERROR, where, {}, fmt::runtime(messages.notParsed),
                            filePath_);
        return false;
    }
    loadMembers(root, [&](const std::string& path) {
        Log::writeFormatted(LogLevel::WARNING, where, {}, fmt::runtime(messages.missingMember),
                            path);
    });
    return true;
}

bool ScenePersistence::standardSave(const LogLoc& where, const FileMessages& messages,
                                    const std::string& version, const ValueConverter& convert) {
    if (!ScenePersistence::saveFile())
        return false;
    if (writeFileText(collectMembers(version, convert)))
        return true;
    Log::writeFormatted(LogLevel::ERROR, where, {}, fmt::runtime(messages.writeFailed), filePath_);
    return false;
}

bool ScenePersistence::readFileText(std::string& text) const {
    return filesystem_->read(filePath_, text);
}

// Valid json isn't enough: members are looked up by path, so a root that is an array or a plain
// value is refused.
bool ScenePersistence::parseObject(const std::string& text, Json& root) {
    return Json::parseString(text, root) && root.type() == JSON_OBJECT;
}

// A path missing from the file is reported through missing, whereas an object missing from the
// scene or a name missing from its member is passed over silently. If write is given, it replaces
// setProperty for all values and has to apply them itself.
void ScenePersistence::loadMembers(const Json& root,
                                   const std::function<void(const std::string&)>& missing,
                                   const PropertyWriter& write) const {
    for (const auto& [path, names] : objectProperties_) {
        if (!root.hasKey(path)) {
            missing(path);
            continue;
        }
        if (!scene_->findObject(path))
            continue;
        const Json& member = root[path];
        for (const std::string& name : names) {
            if (!member.hasKey(name))
                continue;
            const Variant value = convertJsonToVariant(member[name]);
            if (write)
                write(path, name, value);
            else
                setProperty(path, name, value);
        }
    }
}

// Builds the content anew from the scene and doesn't merge it with the old file. An object that
// isn't in the scene therefore has no member in the result.
Json ScenePersistence::collectMembers(const std::string& version,
                                      const ValueConverter& convert) const {
    Json content(JsonObject{});
    content["version"] = Json(version);
    for (const auto& [path, names] : objectProperties_) {
        const Object* object = scene_->findObject(path);
        if (!object)
            continue;
        Json member(JsonObject{});
        for (const std::string& name : names) {
            Variant value;
            object->getProperty(name, value);
            // Works on the copy in value, so the property in the scene keeps its own form.
            if (convert)
                convert(name, value);
            Json json;
            Json::fromVariant(value, json);
            member[name] = std::move(json);
        }
        content[path] = std::move(member);
    }
    return content;
}

bool ScenePersistence::writeFileText(const Json& content) const {
    return filesystem_->writeAtomically(filePath_, content.toString(true));
}

// Works on the text as a whole, so paths are renamed in keys and values alike:
// /device/channels/0/program becomes /device/players/0/program. The slash at the end is part of
// the pattern, so a path ending in device/channels stays.
std::string ScenePersistence::renameChannelsToPlayers(const std::string& text) {
    static const std::regex CHANNELS(R"(device\/channels\/)");
    return std::regex_replace(text, CHANNELS, "device/players/");
}

bool ScenePersistence::migrateStep(std::string& text, const Migration& step) {
    try {
        // The assignment happens only once the step has returned, so a step that throws a parse
        // error leaves the text as it was before. Other json exceptions empty it. parse_error
        // derives from exception and has to be caught first.
        text = step(text);
        return true;
    } catch (const nlohmann::json::parse_error& error) {
        TLOG_ERROR("JSON Parse Error: {}", error.what());
        return false;
    } catch (const nlohmann::json::exception& error) {
        TLOG_ERROR("JSON Parse Error: {}", error.what());
        text.clear();
        return false;
    }
}

// With obeysAutoSave false the setting isn't even read. The test for auto-save comes first, so the
// changes are not searched when nothing would be saved anyway.
void ScenePersistence::saveIfChanged(int count, const SceneChange* changes, bool obeysAutoSave) {
    if (!scene_ || (obeysAutoSave && !isAutoSave()))
        return;
    if (isObjectPropertiesChanged(count, changes))
        saveFile();
}

// Needs the scene to be set first and gives false without it. this is handed over as the user
// pointer, by which the static callbacks find their object again.
bool ScenePersistence::addChangeCallback(void (*callback)(Scene*, int, const SceneChange*, void*)) {
    if (!scene_)
        return false;
    scene_->addChangeCallback(callback, this);
    return true;
}

// Unregisters by the same user pointer from the scene held at this moment, so the scene shouldn't
// be exchanged between registering and removing.
void ScenePersistence::removeChangeCallbacks() {
    if (scene_)
        scene_->removeChangeCallback(this);
}

} // namespace tessarine
