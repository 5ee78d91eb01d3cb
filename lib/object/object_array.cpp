/*
 * An ordered list of objects that owns one reference for each entry. Adding takes a reference, and
 * removal or destruction gives it back. The item type is referenced in the same way when there is
 * one.
 */
#include "glimvane/object/object_array.h"

#include "glimvane/core/typeinfo.h"
#include "core/tree_shape.h"

#include <algorithm>
#include <typeindex>

namespace tessarine {

const TypeInfo* registeredTypeOf(const std::type_info& type) {
    return TypeInfo::get(std::type_index(type));
}

ObjectArray::ObjectArray(const TypeInfo* itemType)
    : Object(ContainerKind::array), itemType_(itemType) {
    if (itemType_)
        itemType_->incRef();
}

ObjectArray::~ObjectArray() {
    // Detached first: an item's destructor must not see itself still listed.
    std::vector<Object*> items;
    items.swap(items_);
    for (Object* item : items)
        item->decRef();
    if (itemType_)
        itemType_->decRef();
}

void ObjectArray::registerType() { TypeInfo::add("ObjectArray", typeid(ObjectArray)); }

const TypeInfo* ObjectArray::getTypeInfo() const { return TypeInfo::get(typeid(ObjectArray)); }

void ObjectArray::prependObject(Object* object) {
    object->incRef();
    items_.insert(items_.begin(), object);
    // Every item already listed moves up by one index here, while appendObject() leaves their
    // places alone.
    noteTreeShapeChange();
}

void ObjectArray::appendObject(Object* object) {
    object->incRef();
    items_.push_back(object);
}

int ObjectArray::indexOf(const Object* object) const {
    auto found = std::find(items_.begin(), items_.end(), object);
    return found == items_.end() ? -1 : static_cast<int>(found - items_.begin());
}

void ObjectArray::removeObject(Object* object) {
    // Only the first match is removed, so an object listed twice stays listed once.
    auto found = std::find(items_.begin(), items_.end(), object);
    if (found == items_.end())
        return;
    items_.erase(found);
    noteTreeShapeChange();
    // Released last: this may destroy the object, which must be out of the list by then.
    object->decRef();
}

} // namespace tessarine
