#pragma once
// A property that exists on one object only; its value lives in its own description.
#include "glimvane/core/propertyinfo.h"

namespace tessarine {

class CustomProperty : public PropertyInfo {
public:
    CustomProperty(const std::string& propertyName, const Variant& initial, const Variant& low,
                   const Variant& high);

    Variant value;
};

// Serves every custom property: reads and stores the property's own value. Writing a value of
// another kind warns but stores it; the description's kind stays.
class CustomPropertyAccessor : public Accessor {
public:
    // The one shared instance, made on first use and kept for the life of the process.
    static CustomPropertyAccessor* get();

    void get(const Object* obj, const PropertyInfo* prop, Variant& out) override;
    void set(Object* obj, const PropertyInfo* prop, const Variant& value) override;
};

} // namespace tessarine
