/*
 * Saves and restores the display outputs and the mappings that point at them. Saving is the
 * standard way of the base class, but loading is not: values that belong together are first
 * gathered per object, then applied as whole calls in a fixed order, namely EDID overrides,
 * modelines, mapping targets and timings. Older file texts are brought to the present form before
 * parsing. Once listening, changes to kept properties are saved while auto-save is on.
 */
#include "glimvane/serialize/output_persistence.h"

#include "glimvane/core/json.h"
#include "glimvane/core/variant.h"
#include "glimvane/graphics/color.h"
#include "glimvane/object/object_array.h"
#include "glimvane/object/output.h"
#include "glimvane/object/scene.h"
#include "glimvane/util/log.h"

#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include <nlohmann/json.hpp>

namespace tessarine {

namespace {

const char* const OUTPUTS_PATH = "/device/system/gpus/0/outputs";

// loadFile compares names from this list one by one. A name added here without a branch there is
// written straight to the scene with setProperty.
const std::vector<std::string> OUTPUT_PROPERTIES = {
    "modelineId", "edid",   "edidOverride", "edidOverrideFilename", "width",
    "height",     "hTotal", "vTotal",       "dotClock",             "maxLinkRate"};
const std::vector<std::string> MAPPING_PROPERTIES = {"target", "backgroundColor"};

const ScenePersistence::FileMessages MESSAGES = {
    "Couldn't read output file: {}",
    "Output json is not parsed",
    "Output not found in file",
    "Couldn't save output properties",
};

// loadMembers hands over one property at a time, while setEdidOverride wants both values at once,
// so they wait here until the whole file is read.
struct PendingOverride {
    std::string edid;
    std::string filename;
};

// edid is the one saved next to the modeline. It is compared with the EDID the output reports at
// load time.
struct PendingModeline {
    std::string edid;
    std::string modelineId;
    bool maxLinkRate = false;
};

// A value the file lacks stays 0, which later makes loadFile skip the timing of that output.
struct PendingTiming {
    int64_t width = 0;
    int64_t height = 0;
    int64_t dotClock = 0;
    int64_t hTotal = 0;
    int64_t vTotal = 0;
};

// Gives null both when nothing is found at the path and when the object there isn't an Output, so
// one check covers both cases.
Output* outputAt(Scene* scene, const std::string& path) {
    return dynamic_cast<Output*>(scene->findObject(path));
}

} // namespace

OutputPersistence::OutputPersistence() { init(); }

OutputPersistence::~OutputPersistence() { removeChangeCallbacks(); }

void OutputPersistence::init() {
    setObjectProperties({
        {"/device/system/gpus/0/outputs/0", OUTPUT_PROPERTIES},
        {"/device/system/gpus/0/outputs/1", OUTPUT_PROPERTIES},
        {"/device/players/0/mappings/0", MAPPING_PROPERTIES},
        {"/device/players/0/mappings/1", MAPPING_PROPERTIES},
    });
}

bool OutputPersistence::loadFile() {
    if (!ScenePersistence::loadFile())
        return false;
    std::string text;
    if (!readFileText(text)) {
        TLOG_ERROR("Couldn't read output file: {}", filePath());
        return false;
    }
    Json root;
    // The migration works on the raw text and has to come before parsing, because loadMembers
    // looks members up by their present paths.
    if (!parseObject(migrateToCurrent(text), root)) {
        TLOG_ERROR("Output json is not parsed");
        return false;
    }

    Scene* scene = this->scene();
    // Mapping targets are saved by output name, so the names that exist now are collected first.
    // Without an output array the set stays empty and every saved target is refused below.
    std::unordered_set<std::string> outputNames;
    if (const ObjectArray* outputs = Scene::asObjectArray(scene->findObject(OUTPUTS_PATH)))
        for (int i = 0; i < outputs->size(); ++i)
            if (const auto* output = dynamic_cast<const Output*>(outputs->at(i)))
                outputNames.insert(output->getName());

    // These are keyed by object path, except targets, which goes from output name to mapping path
    // so that a second mapping to the same output is noticed.
    std::unordered_map<std::string, PendingOverride> overrides;
    std::unordered_map<std::string, PendingModeline> modelines;
    std::unordered_map<std::string, PendingTiming> timings;
    std::unordered_map<std::string, std::string> targets;
    bool mappingsValid = true;

    const auto missing = [](const std::string&) { TLOG_WARNING("Output not found in file"); };
    // Only the mappings' background colour and names without a branch reach the scene during this
    // pass. Everything else waits, because an output can be set up only once all its values are
    // known.
    loadMembers(root, missing, [&](const std::string& path, const std::string& name,
                                   const Variant& value) {
        if (name == "edid")
            modelines[path].edid = value.asString();
        else if (name == "modelineId")
            modelines[path].modelineId = value.asString();
        else if (name == "maxLinkRate")
            modelines[path].maxLinkRate = value.asBool();
        else if (name == "edidOverride")
            overrides[path].edid = value.asString();
        else if (name == "edidOverrideFilename")
            overrides[path].filename = value.asString();
        else if (name == "width")
            // Doubles truncated toward zero, booleans 0 or 1, texts 0.
            timings[path].width = value.as<int64_t>();
        else if (name == "height")
            timings[path].height = value.as<int64_t>();
        else if (name == "dotClock")
            timings[path].dotClock = value.as<int64_t>();
        else if (name == "hTotal")
            timings[path].hTotal = value.as<int64_t>();
        else if (name == "vTotal")
            timings[path].vTotal = value.as<int64_t>();
        else if (name == "target") {
            const std::string target = value.asString();
            // One bad target gives up all of them. If mappings 0 and 1 both name output A, the
            // second is reported, and the target of the first is not applied either.
            if (!outputNames.contains(target)) {
                TLOG_ERROR("No such output {} for mapping", target);
                mappingsValid = false;
            } else if (targets.contains(target)) {
                TLOG_ERROR("Output {} is already mapped", target);
                mappingsValid = false;
            } else {
                targets[target] = path;
            }
        } else if (name == "backgroundColor")
            setProperty(path, name, Variant(Color::fromString(value.asString())));
        else
            setProperty(path, name, value);
    });

    // An override brings its own modeline; the others are restored only while the display
    // that was attached when they were saved still is.
    for (const auto& [path, pending] : overrides) {
        Output* output = outputAt(scene, path);
        // An entry with only a file name has an empty edid and is skipped. Its modeline then stays
        // in the map for the next loop.
        if (!output || pending.edid.empty())
            continue;
        const auto modeline = modelines.find(path);
        if (modeline == modelines.end()) {
            output->setEdidOverride(pending.edid, pending.filename, "", false);
            continue;
        }
        output->setEdidOverride(pending.edid, pending.filename, modeline->second.modelineId,
                                modeline->second.maxLinkRate);
        // Taken out so that the next loop doesn't select a modeline for this output again. The
        // loop here runs over overrides, so erasing from modelines doesn't disturb it.
        modelines.erase(modeline);
    }
    for (const auto& [path, pending] : modelines) {
        Output* output = outputAt(scene, path);
        // A modeline saved with one EDID is not applied when the output now reports another one.
        if (output && !pending.modelineId.empty() && output->getEdid() == pending.edid)
            output->selectModeline(pending.modelineId, false);
    }
    if (mappingsValid)
        for (const auto& [name, mappingPath] : targets)
            setProperty(mappingPath, "target", Variant(name));
    for (const auto& [path, timing] : timings) {
        // All five numbers have to be positive. A file with width, height, dotClock and vTotal but
        // no hTotal leaves hTotal at 0, and the output isn't initialized from it.
        if (timing.width <= 0 || timing.height <= 0 || timing.dotClock <= 0 ||
            timing.hTotal <= 0 || timing.vTotal <= 0)
            continue;
        if (Output* output = outputAt(scene, path))
            output->initializeOutput(static_cast<int32_t>(timing.width),
                                     static_cast<int32_t>(timing.height), timing.dotClock,
                                     static_cast<int32_t>(timing.hTotal),
                                     static_cast<int32_t>(timing.vTotal));
    }
    return true;
}

bool OutputPersistence::saveFile() {
    // The converter turns the background colour into text, the form that Color::fromString takes
    // in loadFile. Other values are saved as they are.
    return standardSave(TLOG_LOC, MESSAGES, "3", [](const std::string& name, Variant& value) {
        if (name == "backgroundColor")
            value = Variant(value.asString());
    });
}

// The first step only finds the version and returns the text as it was. A document without a
// version member counts as 1. It goes through migrateStep so that bad json, or a version that
// isn't a string, is logged there instead of throwing out of loadFile.
std::string OutputPersistence::migrateToCurrent(const std::string& text) const {
    std::string current = text;
    int version = 1;
    if (!migrateStep(current, [&](const std::string& input) {
            const nlohmann::json document = nlohmann::json::parse(input);
            if (document.is_object() && document.contains("version"))
                version = getVersion(document["version"].get<std::string>());
            return input;
        }))
        return current;
    if (version == 1 &&
        !migrateStep(current, [this](const std::string& input) { return convertV1toV2(input); }))
        return current;
    // Runs whatever the version is, also for 3, where paths already renamed give the pattern
    // nothing to match. The version member itself isn't updated; the new number gets into the file
    // with the next save.
    migrateStep(current, [this](const std::string& input) { return convertV2toV3(input); });
    return current;
}

std::string OutputPersistence::convertV1toV2(const std::string& text) const {
    static const std::pair<const char*, const char*> CORNERS[] = {
        {"topright", "topRight"},
        {"topleft", "topLeft"},
        {"bottomright", "bottomRight"},
        {"bottomleft", "bottomLeft"},
    };
    nlohmann::json document = nlohmann::json::parse(text);
    // Goes over all top-level members whatever their path. The version member is a string and is
    // passed over by the object test.
    for (auto& value : document) {
        if (!value.is_object() || !value.contains("defaultScaleMode"))
            continue;
        nlohmann::json& mode = value["defaultScaleMode"];
        // Only these four spellings are changed: "topright" becomes "topRight", while any other
        // mode stays as it is.
        for (const auto& [old, current] : CORNERS)
            if (mode == old) {
                mode = current;
                break;
            }
    }
    return document.dump();
}

std::string OutputPersistence::convertV2toV3(const std::string& text) const {
    return renameChannelsToPlayers(text);
}

void OutputPersistence::listenToChanges() { addChangeCallback(&sceneChangeCallbackStatic); }

void OutputPersistence::sceneChangeCallbackStatic(Scene*, int count, const SceneChange* changes,
                                                  void* user) {
    static_cast<OutputPersistence*>(user)->sceneChangeCallback(count, changes);
}

void OutputPersistence::sceneChangeCallback(int count, const SceneChange* changes) {
    // Passing true makes these saves depend on the auto-save setting, read anew for each batch of
    // changes.
    saveIfChanged(count, changes, true);
}

} // namespace tessarine
