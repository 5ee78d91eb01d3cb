#include "glimvane/core/jsonvariant.h"

#include "glimvane/core/json.h"
#include "glimvane/core/variant.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tessarine {
namespace {

// Truncation toward zero with the Variant's own rule for what does not fit: saturated at the
// 64-bit limits, NaN as 0.
long long truncatedInteger(const Json& json) {
    return Variant(json.asNumber()).as<long long>();
}

std::vector<double> doubleElements(const Json& json) {
    std::vector<double> values;
    values.reserve(json.size());
    for (const Json& element : json)
        values.push_back(element.asNumber());
    return values;
}

std::vector<std::string> stringElements(const Json& json) {
    std::vector<std::string> values;
    values.reserve(json.size());
    for (const Json& element : json)
        values.push_back(element.asString());
    return values;
}

// The type an element of a vector or map is read as, from its own shape. Nested arrays only
// ever become flat string or double arrays.
VariantType shapeType(const Json& json) {
    switch (json.type()) {
    case JSON_BOOL:
        return VariantType::Bool;
    case JSON_NUMBER:
        return VariantType::Double;
    case JSON_STRING:
        return VariantType::String;
    case JSON_ARRAY:
        return !json.empty() && json[0u].type() == JSON_STRING ? VariantType::StringArray
                                                               : VariantType::DoubleArray;
    case JSON_OBJECT:
        return VariantType::VariantMap;
    default:
        return VariantType::Undefined;
    }
}

// How many vectors and maps a converted value may nest. Variants are copied, printed, compared
// and freed by recursion, so a value nested as deep as patches can grow a Json (far beyond what
// the parser reads) would overflow the stack later, wherever it went: it is refused here, on
// its way in. Eight times the parser's own limit; well under a kilobyte of stack a level.
constexpr int kMaxNesting = 256;

std::optional<Variant> convert(const Json& json, VariantType type, int nesting);

// Null elements have no type to be read as and fail the whole container.
std::optional<Variant> convertElement(const Json& element, int nesting) {
    const VariantType type = shapeType(element);
    if (type == VariantType::Undefined)
        return std::nullopt;
    return convert(element, type, nesting);
}

std::optional<Variant> convertVector(const Json& json, int nesting) {
    if (nesting > kMaxNesting)
        return std::nullopt;
    VariantVector values;
    values.reserve(json.size());
    for (const Json& element : json) {
        std::optional<Variant> value = convertElement(element, nesting);
        if (!value)
            return std::nullopt;
        values.push_back(std::move(*value));
    }
    Variant result;
    result.assign(std::move(values));
    return result;
}

std::optional<Variant> convertMap(const Json& json, int nesting) {
    if (nesting > kMaxNesting)
        return std::nullopt;
    VariantMap values;
    for (const auto& [key, member] : json.asObject()) {
        std::optional<Variant> value = convertElement(member, nesting);
        if (!value)
            return std::nullopt;
        values.emplace_hint(values.end(), key, std::move(*value));
    }
    Variant result;
    result.assign(std::move(values));
    return result;
}

// nesting: the vectors and maps around json, itself included when it is one.
std::optional<Variant> convert(const Json& json, VariantType type, int nesting) {
    switch (type) {
    case VariantType::Undefined:
        return Variant();
    case VariantType::Bool:
        return Variant(json.asBool());
    case VariantType::Int:
        return Variant(truncatedInteger(json));
    case VariantType::Double:
        return Variant(json.asNumber());
    case VariantType::String:
        return Variant(json.asString());
    case VariantType::DoubleArray:
        if (json.type() != JSON_ARRAY)
            return std::nullopt;
        return Variant(doubleElements(json));
    case VariantType::Uuid: {
        Uuid id;
        if (json.type() != JSON_STRING || !id.parseHex(json.asString()))
            return std::nullopt;
        return Variant(id);
    }
    case VariantType::StringArray:
        if (json.type() != JSON_ARRAY)
            return std::nullopt;
        return Variant(stringElements(json));
    case VariantType::Color:
        if (json.type() != JSON_ARRAY || json.size() != 4)
            return std::nullopt;
        return Variant(Color{static_cast<float>(json[0u].asNumber()),
                             static_cast<float>(json[1u].asNumber()),
                             static_cast<float>(json[2u].asNumber()),
                             static_cast<float>(json[3u].asNumber())});
    case VariantType::Timecode:
        if (json.type() != JSON_ARRAY || json.size() != 3)
            return std::nullopt;
        return Variant(Timecode{truncatedInteger(json[0u]), json[1u].asNumber(),
                                json[2u].asBool()});
    case VariantType::VariantVector:
        if (json.type() != JSON_ARRAY)
            return std::nullopt;
        return convertVector(json, nesting + 1);
    case VariantType::VariantMap:
        if (json.type() != JSON_OBJECT)
            return std::nullopt;
        return convertMap(json, nesting + 1);
    default:
        // IntArray, ByteArray, Pointer and values outside the enumeration.
        return std::nullopt;
    }
}

template <typename T>
Json numberArray(const std::vector<T>& values) {
    JsonArray elements;
    elements.reserve(values.size());
    for (const T& value : values)
        elements.emplace_back(static_cast<double>(value));
    return Json(std::move(elements));
}

std::optional<Json> jsonOf(const Variant& value) {
    switch (value.type()) {
    case VariantType::Undefined:
        return Json();
    case VariantType::Bool:
        return Json(value.asBool());
    case VariantType::Int:
        return Json(static_cast<double>(value.as<long long>()));
    case VariantType::Double:
        return Json(value.as<double>());
    case VariantType::String:
    case VariantType::ByteArray:
        return Json(value.asString(-1));
    case VariantType::IntArray:
        return numberArray(value.asIntArray());
    case VariantType::DoubleArray:
        return numberArray(value.asDoubleArray());
    case VariantType::Uuid:
        return Json(value.asUuid().toHex());
    case VariantType::StringArray: {
        JsonArray elements;
        elements.reserve(value.asStringArray().size());
        for (const std::string& text : value.asStringArray())
            elements.emplace_back(text);
        return Json(std::move(elements));
    }
    case VariantType::Color: {
        const Color color = value.as<Color>();
        return Json(JsonArray{Json(color.r), Json(color.g), Json(color.b), Json(color.a)});
    }
    case VariantType::Timecode: {
        const Timecode& timecode = value.asTimecode();
        return Json(JsonArray{Json(static_cast<double>(timecode.frameCount)),
                                Json(timecode.frameRate), Json(timecode.dropFrame)});
    }
    case VariantType::VariantVector: {
        JsonArray elements;
        elements.reserve(value.asVariantVector().size());
        for (const Variant& element : value.asVariantVector()) {
            std::optional<Json> converted = jsonOf(element);
            if (!converted)
                return std::nullopt;
            elements.push_back(std::move(*converted));
        }
        return Json(std::move(elements));
    }
    case VariantType::VariantMap: {
        JsonObject members;
        for (const auto& [key, member] : value.asVariantMap()) {
            std::optional<Json> converted = jsonOf(member);
            if (!converted)
                return std::nullopt;
            members.emplace_hint(members.end(), key, std::move(*converted));
        }
        return Json(std::move(members));
    }
    default:
        // Pointer and values outside the enumeration have no JSON form.
        return std::nullopt;
    }
}

} // namespace

bool toVariant(const Json& json, Variant& out, VariantType type) {
    std::optional<Variant> converted = convert(json, type, 0);
    if (!converted)
        return false;
    out = std::move(*converted);
    return true;
}

VariantType guessVariantType(const Json& json) { return shapeType(json); }

bool fromVariant(const Variant& value, Json& out) {
    std::optional<Json> converted = jsonOf(value);
    if (!converted)
        return false;
    out = std::move(*converted);
    return true;
}

bool Json::toVariant(const Json& json, Variant& out, VariantType type) {
    return tessarine::toVariant(json, out, type);
}

VariantType Json::guessVariantType(const Json& json) { return tessarine::guessVariantType(json); }

bool Json::fromVariant(const Variant& value, Json& out) { return tessarine::fromVariant(value, out); }

} // namespace tessarine
