#pragma once
// The description of one property of a reflected class: name, kind, default, range,
// enumeration names and the accessor that reads and writes it on a live object.
#include "glimvane/core/enum.h"
#include "glimvane/core/object.h"
#include "glimvane/util/export.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessarine {

class Json;

// Reads and writes one property on objects of the class it was made for. Shared by the
// descriptions that hold it.
class GLIM_EXPORT Accessor : public RefCounted {
public:
    // Overwrites out with the property's value on obj.
    virtual void get(const Object* obj, const PropertyInfo* prop, Variant& out) = 0;
    // Converts value as the accessor's kind requires; never refuses.
    virtual void set(Object* obj, const PropertyInfo* prop, const Variant& value) = 0;
};

// Derives from Object only to be reference counted like other SDK objects.
class GLIM_EXPORT PropertyInfo : public Object {
public:
    PropertyInfo() = default;

    VariantType type = VariantType::Undefined;
    std::string name;
    std::string guiHint;
    std::string description;
    // Published to clients; no operation of the SDK sets or interprets it.
    int32_t flags = 0;
    // Undefined when not given; the range is published, never enforced.
    Variant def;
    Variant min;
    Variant max;
    // Named GUI hints, key to String.
    VariantMap hints;
    // The names the property's integer values are shown and accepted as.
    std::vector<Enum> enums;
    // Null for a description that cannot read or write (one read from JSON).
    Ref<Accessor> accessor;

    // Replaces out with the object describing the property.
    void toJson(Json& out) const;
    // Fills the description from such an object; false at the first member that is missing or
    // does not fit, keeping what earlier members set. A null default or bound reads as absent.
    bool parseJson(const Json& in);
};

} // namespace tessarine
