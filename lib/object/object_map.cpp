/*
 * Maps text keys to objects and owns one reference for each entry. insert() takes a reference,
 * while replacement, remove() and destruction give one back. Lookup by object scans the entries.
 */
#include "glimvane/object/object_map.h"

#include "glimvane/core/typeinfo.h"
#include "core/tree_shape.h"

namespace tessarine {

ObjectMap::ObjectMap(const TypeInfo* itemType) : Object(ContainerKind::map), itemType_(itemType) {
    if (itemType_)
        itemType_->incRef();
}

ObjectMap::~ObjectMap() {
    // Detached first: an item's destructor must not see itself still listed.
    Items items;
    items.swap(items_);
    for (auto& [key, item] : items)
        item->decRef();
    if (itemType_)
        itemType_->decRef();
}

void ObjectMap::registerType() { TypeInfo::add("ObjectMap", typeid(ObjectMap)); }

const TypeInfo* ObjectMap::getTypeInfo() const { return TypeInfo::get(typeid(ObjectMap)); }

Object* ObjectMap::at(const std::string& key) const {
    auto found = items_.find(key);
    return found == items_.end() ? nullptr : found->second;
}

bool ObjectMap::containsObject(Object* object) const {
    for (const auto& [key, item] : items_) {
        if (item == object)
            return true;
    }
    return false;
}

std::string ObjectMap::indexOf(Object* object) const {
    for (const auto& [key, item] : items_) {
        if (item == object)
            return key;
    }
    // An empty text means not found, so an object stored under an empty key looks the same.
    return {};
}

void ObjectMap::insert(const std::string& key, Object* object) {
    // Taken before the old object is released: putting the same object back under its key goes
    // from 1 to 2 and back to 1, never to 0.
    object->incRef();
    // A new key gets a null slot, which is how a first insert is told from a replacement.
    Object*& slot = items_[key];
    Object* old = slot;
    slot = object;
    if (old) {
        noteTreeShapeChange();
        old->decRef();
    }
}

void ObjectMap::remove(const std::string& key) {
    auto found = items_.find(key);
    if (found == items_.end())
        return;
    Object* item = found->second;
    items_.erase(found);
    noteTreeShapeChange();
    item->decRef();
}

} // namespace tessarine
