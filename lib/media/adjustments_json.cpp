/*
 * Converts colour, geometry and volume adjustments to and from a list of JSON objects, each named
 * by its "type". Writing goes through toModifiers, one list per record, or modifiersJson, one
 * array for all three. Reading always ends in readElements, which walks the list once and fills
 * the records it was given; the other readers just choose the range and the records. A type that
 * is not in the list leaves its fields untouched, so callers set the defaults before reading.
 */
#include "glimvane/media/adjustments_json.h"

#include "glimvane/core/json.h"
#include "media/modifiers_reading.h"
#include "media/ordered_object.h"

#include <cstring>
#include <string>
#include <string_view>
#include <utility>

namespace tessarine {

namespace {

// Takes the members by value so that the finished object can be moved into the Json; "type" is
// added here, so callers list just the other members.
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
    // The bound and the type are both checked before indexing, so a scale of [2] reads as 2 and 0,
    // and a scale that is no array as 0 and 0.
    return index < array.size() && array.type() == JSON_ARRAY ? array[index].asNumber() : 0.0;
}

// Texts compared with a literal of known length, which the compiler does in place.
template <std::size_t N>
bool is(const std::string& text, const char (&literal)[N]) {
    // N counts the literal's closing null, so "hue" has N = 4 and three characters are compared.
    // The size test comes first and keeps memcmp inside the text.
    return text.size() == N - 1 && std::memcmp(text.data(), literal, N - 1) == 0;
}

// A member of a modifier object. They hold two to four members: a walk over the keys beats a
// binary search, and no key text is made.
template <std::size_t N>
const Json& member(const Json& element, const char (&key)[N]) {
    // Static because a reference to it is returned; callers can then read a value from the result
    // without testing whether the key was there.
    static const Json none;
    for (const JsonMember& entry : element.asObject()) {
        if (is(entry.first, key))
            return entry.second;
    }
    return none;
}

// "type": the last key of every modifier as written (keys are unique, so the walk's direction
// does not change what is found).
const Json& typeOf(const Json& element) {
    static const Json none;
    const JsonObject& members = element.asObject();
    // Steps back before reading, since end() is no member; an empty object skips the loop and
    // yields none.
    for (auto entry = members.end(); entry != members.begin();) {
        --entry;
        if (is(entry->first, "type"))
            return entry->second;
    }
    return none;
}

// An absent key reads as 0 and does not keep the field's former value: an rgbModifier holding just
// "r" sets g and b to 0.
template <std::size_t N>
double number(const Json& element, const char (&key)[N]) {
    return member(element, key).asNumber();
}

// Each element is offered to the readers of the records given (null: not read). Every record
// takes only its own types, so one walk reads all three as three walks would, a later element
// of a type overwriting an earlier one.
void readElements(const Json* first, const Json* last, ColorAdjustments* color,
                  GeometryAdjustments* geometry, VolumeAdjustments* volume) {
    // An empty range reads nothing and leaves the records as they were.
    for (; first != last; ++first) {
        const Json& element = *first;
        const std::string& type = typeOf(element).asString();
        // With a null record its whole block is skipped, so elements of its types match nothing
        // further down and are passed over, as unknown types are. Each continue spares the
        // remaining comparisons once a type was found.
        if (color) {
            if (is(type, "hueModifier")) {
                color->hue = number(element, "hue");
                continue;
            }
            if (is(type, "rgbModifier")) {
                color->r = number(element, "r");
                color->g = number(element, "g");
                color->b = number(element, "b");
                continue;
            }
            if (is(type, "toneModifier")) {
                color->saturation = number(element, "saturation");
                color->contrast = number(element, "contrast");
                color->brightness = number(element, "brightness");
                continue;
            }
            if (is(type, "gammaModifier")) {
                color->gamma = number(element, "gamma");
                continue;
            }
        }
        if (geometry) {
            // These names must stay equal to those written by toModifiers and modifiersJson, as
            // must the member keys; the compiler cannot check that the three agree.
            if (is(type, "flipModifier")) {
                geometry->flipX = member(element, "flipX").asBool();
                geometry->flipY = member(element, "flipY").asBool();
                continue;
            }
            if (is(type, "transformModifier")) {
                // Scale and translate are two-number arrays, x first, as pair() writes them:
                // scaleX 2 and scaleY 0.5 travel as [2, 0.5].
                const Json& scale = member(element, "scale");
                const Json& translate = member(element, "translate");
                geometry->scaleX = elementOf(scale, 0);
                geometry->scaleY = elementOf(scale, 1);
                geometry->rotate = number(element, "rotate");
                geometry->translateX = elementOf(translate, 0);
                geometry->translateY = elementOf(translate, 1);
                continue;
            }
            if (is(type, "fitModifier")) {
                // FitMode::fit is the fallback for a text not in the table, and its type also
                // selects the FitMode overload of fromStr.
                geometry->fitMode =
                    fromStr(member(element, "fitMode").asString(), FitMode::fit, "Invalid fit mode");
                continue;
            }
            if (is(type, "alignmentModifier")) {
                geometry->alignment = fromStr(member(element, "alignment").asString(),
                                              Alignment::center, "Invalid alignment");
                continue;
            }
        }
        // Last test of the loop body, so it needs no continue.
        if (volume && is(type, "volumeModifier")) {
            volume->level = number(element, "level");
            volume->mute = member(element, "mute").asBool();
        }
    }
}

// The null records make the walk ignore geometry and volume elements, so one mixed list can be
// given to each of the three readers in turn.
void readColor(const Json* first, const Json* last, ColorAdjustments& color) {
    readElements(first, last, &color, nullptr, nullptr);
}

void readGeometry(const Json* first, const Json* last, GeometryAdjustments& geometry) {
    readElements(first, last, nullptr, &geometry, nullptr);
}

void readVolume(const Json* first, const Json* last, VolumeAdjustments& volume) {
    readElements(first, last, nullptr, nullptr, &volume);
}

} // namespace

// Each object is moved into the list in order (a braced list would copy them).
std::vector<Json> toModifiers(const ColorAdjustments& color) {
    std::vector<Json> list;
    // Matches the four push_back calls below, so the list does not reallocate while it grows.
    list.reserve(4);
    list.push_back(modifier("hueModifier", {{"hue", color.hue}}));
    list.push_back(modifier("rgbModifier", {{"r", color.r}, {"g", color.g}, {"b", color.b}}));
    list.push_back(modifier("toneModifier", {{"saturation", color.saturation},
                                             {"contrast", color.contrast},
                                             {"brightness", color.brightness}}));
    list.push_back(modifier("gammaModifier", {{"gamma", color.gamma}}));
    return list;
}

// Same scheme as for colour: related fields share one object, and enums are written as the texts
// that fromStr reads back.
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

// Level and mute share a single object, so the list has one element.
std::vector<Json> toModifiers(const VolumeAdjustments& volume) {
    std::vector<Json> list;
    list.push_back(modifier("volumeModifier", {{"level", volume.level}, {"mute", volume.mute}}));
    return list;
}

// The lists are read where they are: a copy of a slot's array per reader would cost more
// than the reading.
bool readModifiers(const std::vector<Json>& modifiers, ColorAdjustments& color) {
    // The walk takes plain pointers, which a vector's iterators need not be, hence data(). An
    // empty vector gives two equal pointers, and nothing is read.
    readColor(modifiers.data(), modifiers.data() + modifiers.size(), color);
    // The result is true whatever the list holds: unknown types are skipped, not reported, so true
    // does not mean that a colour element was found.
    return true;
}

bool readModifiers(const JsonArray& modifiers, ColorAdjustments& color) {
    // The array's begin() and end() already serve as the pointers that the walk needs.
    readColor(modifiers.begin(), modifiers.end(), color);
    return true;
}

// The record's type selects the overload, so the same list passed with a GeometryAdjustments
// yields just flip, transform, fit and alignment.
bool readModifiers(const std::vector<Json>& modifiers, GeometryAdjustments& geometry) {
    readGeometry(modifiers.data(), modifiers.data() + modifiers.size(), geometry);
    return true;
}

bool readModifiers(const JsonArray& modifiers, GeometryAdjustments& geometry) {
    readGeometry(modifiers.begin(), modifiers.end(), geometry);
    return true;
}

bool readModifiers(const std::vector<Json>& modifiers, VolumeAdjustments& volume) {
    readVolume(modifiers.data(), modifiers.data() + modifiers.size(), volume);
    return true;
}

bool readModifiers(const JsonArray& modifiers, VolumeAdjustments& volume) {
    readVolume(modifiers.begin(), modifiers.end(), volume);
    return true;
}

// Builds in one array what the three toModifiers lists would give when joined: four colour
// objects, four geometry objects, then volume. A field added to a record has to be written both
// here and there, and read in readElements.
Json modifiersJson(const ColorAdjustments& color, const GeometryAdjustments& geometry,
                   const VolumeAdjustments& volume) {
    // Each object's members in key order ("type" sorts after every other one).
    JsonArray list;
    // Four colour, four geometry and one volume object make nine; a further modifier raises this
    // number.
    list.reserve(9);
    // The number given to OrderedObject equals the count of add calls that follow, here "hue" and
    // "type"; keep the two in step when adding a member.
    list.push_back(OrderedObject(2).add("hue", color.hue).add("type", "hueModifier").done());
    // Key order puts b before g before r, unlike the order in toModifiers; readers look members up
    // by key, so they get the same values from both.
    list.push_back(OrderedObject(4)
                       .add("b", color.b)
                       .add("g", color.g)
                       .add("r", color.r)
                       .add("type", "rgbModifier")
                       .done());
    list.push_back(OrderedObject(4)
                       .add("brightness", color.brightness)
                       .add("contrast", color.contrast)
                       .add("saturation", color.saturation)
                       .add("type", "toneModifier")
                       .done());
    list.push_back(OrderedObject(2).add("gamma", color.gamma).add("type", "gammaModifier").done());
    list.push_back(OrderedObject(3)
                       .add("flipX", geometry.flipX)
                       .add("flipY", geometry.flipY)
                       .add("type", "flipModifier")
                       .done());
    // Sorted by key, rotate comes before scale, whereas toModifiers lists scale first.
    list.push_back(OrderedObject(4)
                       .add("rotate", geometry.rotate)
                       .add("scale", pair(geometry.scaleX, geometry.scaleY))
                       .add("translate", pair(geometry.translateX, geometry.translateY))
                       .add("type", "transformModifier")
                       .done());
    list.push_back(OrderedObject(2).add("fitMode", toStr(geometry.fitMode)).add("type", "fitModifier").done());
    list.push_back(OrderedObject(2)
                       .add("alignment", toStr(geometry.alignment))
                       .add("type", "alignmentModifier")
                       .done());
    list.push_back(OrderedObject(3)
                       .add("level", volume.level)
                       .add("mute", volume.mute)
                       .add("type", "volumeModifier")
                       .done());
    // Moved, so the nine objects are not copied into the result.
    return Json(std::move(list));
}

// Fills all three records in a single walk, where three readModifiers calls would walk the array
// three times. Fields whose element is absent keep the values the caller set.
void readAllModifiers(const JsonArray& modifiers, ColorAdjustments& color,
                      GeometryAdjustments& geometry, VolumeAdjustments& volume) {
    readElements(modifiers.begin(), modifiers.end(), &color, &geometry, &volume);
}

} // namespace tessarine
