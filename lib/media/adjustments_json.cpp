#include "glimvane/media/adjustments_json.h"

#include "glimvane/core/json.h"

#include <string>
#include <utility>

namespace tessarine {

namespace {

Json modifier(const char* type, JsonObject members) {
    members.emplace("type", type);
    return Json(std::move(members));
}

Json pair(double first, double second) {
    return Json(JsonArray{first, second});
}

// Element index of a two-number array; a missing element reads as 0 like any other number
// that is not there.
double elementOf(const Json& array, unsigned index) {
    return index < array.size() && array.type() == JSON_ARRAY ? array[index].asNumber() : 0.0;
}

// Calls visit(type, element) for every element, in order.
template <typename Visit>
void forEachModifier(const std::vector<Json>& modifiers, Visit&& visit) {
    for (const Json& element : modifiers)
        visit(element["type"].asString(), element);
}

} // namespace

// Each object is moved into the list in order (a braced list would copy them).
std::vector<Json> toModifiers(const ColorAdjustments& color) {
    std::vector<Json> list;
    list.reserve(4);
    list.push_back(modifier("hueModifier", {{"hue", color.hue}}));
    list.push_back(modifier("rgbModifier", {{"r", color.r}, {"g", color.g}, {"b", color.b}}));
    list.push_back(modifier("toneModifier", {{"saturation", color.saturation},
                                             {"contrast", color.contrast},
                                             {"brightness", color.brightness}}));
    list.push_back(modifier("gammaModifier", {{"gamma", color.gamma}}));
    return list;
}

std::vector<Json> toModifiers(const GeometryAdjustments& geometry) {
    std::vector<Json> list;
    list.reserve(4);
    list.push_back(modifier("flipModifier", {{"flipX", geometry.flipX}, {"flipY", geometry.flipY}}));
    list.push_back(modifier("transformModifier",
                            {{"scale", pair(geometry.scaleX, geometry.scaleY)},
                             {"rotate", geometry.rotate},
                             {"translate", pair(geometry.translateX, geometry.translateY)}}));
    list.push_back(modifier("fitModifier", {{"fitMode", toStr(geometry.fitMode)}}));
    list.push_back(modifier("alignmentModifier", {{"alignment", toStr(geometry.alignment)}}));
    return list;
}

std::vector<Json> toModifiers(const VolumeAdjustments& volume) {
    std::vector<Json> list;
    list.push_back(modifier("volumeModifier", {{"level", volume.level}, {"mute", volume.mute}}));
    return list;
}

bool readModifiers(const std::vector<Json>& modifiers, ColorAdjustments& color) {
    forEachModifier(modifiers, [&](const std::string& type, const Json& element) {
        if (type == "hueModifier") {
            color.hue = element["hue"].asNumber();
        } else if (type == "rgbModifier") {
            color.r = element["r"].asNumber();
            color.g = element["g"].asNumber();
            color.b = element["b"].asNumber();
        } else if (type == "toneModifier") {
            color.saturation = element["saturation"].asNumber();
            color.contrast = element["contrast"].asNumber();
            color.brightness = element["brightness"].asNumber();
        } else if (type == "gammaModifier") {
            color.gamma = element["gamma"].asNumber();
        }
    });
    return true;
}

bool readModifiers(const std::vector<Json>& modifiers, GeometryAdjustments& geometry) {
    forEachModifier(modifiers, [&](const std::string& type, const Json& element) {
        if (type == "flipModifier") {
            geometry.flipX = element["flipX"].asBool();
            geometry.flipY = element["flipY"].asBool();
        } else if (type == "transformModifier") {
            const Json& scale = element["scale"];
            const Json& translate = element["translate"];
            geometry.scaleX = elementOf(scale, 0);
            geometry.scaleY = elementOf(scale, 1);
            geometry.rotate = element["rotate"].asNumber();
            geometry.translateX = elementOf(translate, 0);
            geometry.translateY = elementOf(translate, 1);
        } else if (type == "fitModifier") {
            geometry.fitMode =
                fromStr(element["fitMode"].asString(), FitMode::fit, "Invalid fit mode");
        } else if (type == "alignmentModifier") {
            geometry.alignment =
                fromStr(element["alignment"].asString(), Alignment::center, "Invalid alignment");
        }
    });
    return true;
}

bool readModifiers(const std::vector<Json>& modifiers, VolumeAdjustments& volume) {
    forEachModifier(modifiers, [&](const std::string& type, const Json& element) {
        if (type == "volumeModifier") {
            volume.level = element["level"].asNumber();
            volume.mute = element["mute"].asBool();
        }
    });
    return true;
}

} // namespace tessarine
