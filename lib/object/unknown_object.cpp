/*
 * Holds the properties of an object in a map instead of in members, working from a TypeInfo alone.
 * The constructor fills the map with defaults and attaches the children and arrays the type lists;
 * getProperty() and setProperty() then work on that map.
 */
#include "glimvane/object/unknown_object.h"

#include "glimvane/object/object_array.h"
#include "glimvane/util/log.h"

namespace tessarine {

namespace {

const TypeInfo* registeredOrLogged(const std::type_index& type) {
    const TypeInfo* found = TypeInfo::get(type);
    if (!found)
        TLOG_ERROR("Unknown type \"{}\"", type.name());
    return found;
}

} // namespace

// The type must not be null, since it is dereferenced at once.
UnknownObject::UnknownObject(const TypeInfo* type) : type_(type) {
    for (const PropertyInfo* property : type_->getProperties())
        values_[property] = property->def;
    for (const ChildInfo& child : type_->children) {
        // An unregistered child type is logged and left out, and the remaining children are still
        // built.
        if (const TypeInfo* childType = registeredOrLogged(child.type)) {
            Ref<Object> made = childType->instantiate();
            if (made)
                addChild(child.name, made.get());
        }
    }
    for (const ChildInfo& array : type_->arrays) {
        if (const TypeInfo* itemType = registeredOrLogged(array.type))
            addChild(array.name, new ObjectArray(itemType));
    }
}

UnknownObject::~UnknownObject() = default;

bool UnknownObject::getProperty(const PropertyInfo* property, Variant& value) const {
    auto found = values_.find(property);
    if (found == values_.end())
        return false;
    value = found->second;
    return true;
}

bool UnknownObject::setProperty(PropertyInfo* property, const Variant& value) {
    auto found = values_.find(property);
    // A write never adds an entry: a property the constructor did not list is refused.
    if (found == values_.end())
        return false;
    found->second = value;
    return true;
}

UnknownObjectFactory::UnknownObjectFactory() = default;
UnknownObjectFactory::~UnknownObjectFactory() = default;

Ref<Object> UnknownObjectFactory::instantiate(const TypeInfo* type) {
    return Ref<Object>(new UnknownObject(type));
}

} // namespace tessarine
