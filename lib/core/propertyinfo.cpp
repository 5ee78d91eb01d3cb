/*
 * Writes a property description to JSON, reads it back, and converts enum values between number
 * and name. toJson and parseJson share the same member names, and the property's type decides how
 * the default and the bounds are converted on reading. The two functions in detail search the
 * property's enum rows, so the rows stored when it was declared or parsed are what names resolve
 * against.
 */
#include "glimvane/core/propertyinfo.h"

#include "glimvane/core/accessor.h"
#include "glimvane/core/json.h"

namespace tessarine {

void PropertyInfo::toJson(Json& out) const {
    JsonObject members;
    members["type"] = Json(toStr(type));
    members["name"] = Json(name);
    members["flags"] = Json(flags);
    members["guiHint"] = Json(guiHint);
    // Undefined converts to null; a Pointer does not convert and is left out.
    const std::pair<const char*, const Variant*> values[] = {
        {"def", &def}, {"min", &min}, {"max", &max}};
    for (const auto& [key, value] : values) {
        Json converted;
        if (Json::fromVariant(*value, converted))
            members[key] = std::move(converted);
    }
    if (!enums.empty()) {
        JsonArray names;
        names.reserve(enums.size());
        for (const Enum& row : enums)
            names.emplace_back(row.name);
        members["enums"] = Json(std::move(names));
    }
    out = Json(std::move(members));
}

namespace {

// A null member stands for an absent default or bound (what toJson writes for Undefined).
bool readValue(const Json& in, const std::string& key, VariantType type, Variant& out) {
    // A missing member is a failure, while a null one succeeds and clears the value.
    if (!in.hasKey(key))
        return false;
    const Json& member = in[key];
    if (member.type() == JSON_NULL) {
        out.reset();
        return true;
    }
    return Json::toVariant(member, out, type);
}

} // namespace

bool PropertyInfo::parseJson(const Json& in) {
    // The type is read first because def, min and max are converted to it. Each failure returns at
    // once, so the fields read up to then stay changed.
    if (!in.hasKey("type") || !fromStr(in["type"].asString(), type))
        return false;
    if (!readValue(in, "def", type, def))
        return false;
    if (!in.hasKey("guiHint") || in["guiHint"].type() != JSON_STRING)
        return false;
    guiHint = in["guiHint"].asString();
    if (!readValue(in, "max", type, max))
        return false;
    if (!readValue(in, "min", type, min))
        return false;
    if (!in.hasKey("name") || in["name"].type() != JSON_STRING)
        return false;
    name = in["name"].asString();
    // Written beside the others; read when present so that a description reads back whole.
    // The values are not written, so names are numbered in order.
    if (in["flags"].type() == JSON_NUMBER)
        flags = static_cast<int32_t>(in["flags"].asNumber());
    if (in["enums"].type() == JSON_ARRAY) {
        enums.clear();
        // Rows written as a=5, b=9 come back as a=0, b=1.
        int32_t value = 0;
        for (const Json& entry : in["enums"])
            enums.push_back({entry.asString(), value++});
    }
    return true;
}

namespace detail {

// A number without a row is passed on as a number. If two rows share a value, the first one gives
// the name.
void enumToVariant(const PropertyInfo* prop, int32_t value, Variant& out) {
    for (const Enum& row : prop->enums) {
        if (row.value == value) {
            out = Variant(row.name);
            return;
        }
    }
    out = Variant(value);
}

// A string must equal a row's name exactly, but an integer is taken without looking at the rows.
// When the result is false, out is untouched.
bool enumFromVariant(const PropertyInfo* prop, const Variant& value, int32_t& out) {
    switch (value.type()) {
    case VariantType::String: {
        const std::string name = value.asString();
        for (const Enum& row : prop->enums) {
            if (row.name == name) {
                out = row.value;
                return true;
            }
        }
        return false;
    }
    case VariantType::Int:
        out = value.as<int32_t>();
        return true;
    default:
        return false;
    }
}

} // namespace detail

} // namespace tessarine
