#pragma once
// Placeholders with which the desktop program mirrors the server's scene: an object that
// stands for a registered type it does not run, reports that type as its own, keeps one value
// per property of the type, and builds the type's fixed children and arrays so that paths
// below it resolve as on the server. The program sets one UnknownObjectFactory on every
// registered type right after registration.
#include "glimvane/core/object.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/util/export.h"

#include <map>

namespace tessarine {

class GLIM_EXPORT UnknownObject : public Object {
public:
    // Values start as the properties' registered defaults; fixed children are made through
    // their types' factories, arrays start empty. Maps are not built.
    explicit UnknownObject(const TypeInfo* type);
    ~UnknownObject() override;

    const TypeInfo* getTypeInfo() const override { return type_; }
    // Only the type's properties have a value; any other gives false.
    bool getProperty(const PropertyInfo* property, Variant& value) const override;
    // Stores whatever it is given, without kind or range checks.
    bool setProperty(PropertyInfo* property, const Variant& value) override;

private:
    // Registered types live until the registry is emptied at process end.
    const TypeInfo* type_;
    std::map<const PropertyInfo*, Variant> values_;
};

class GLIM_EXPORT UnknownObjectFactory : public ObjectFactory {
public:
    UnknownObjectFactory();
    ~UnknownObjectFactory() override;
    Ref<Object> instantiate(const TypeInfo* type) override;
};

} // namespace tessarine
