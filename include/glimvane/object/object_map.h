#pragma once
// A collection of scene objects addressed by text key ("/device/system/storages/sda1"), walked
// in byte order of the keys. Like ObjectArray it only stores and counts references.
#include "glimvane/core/object.h"
#include "glimvane/object/object_array.h"
#include "glimvane/util/export.h"

#include <map>
#include <string>

namespace tessarine {

class GLIM_EXPORT ObjectMap : public Object {
public:
    using Items = std::map<std::string, Object*>;

    // Takes a reference on itemType when it is not null.
    explicit ObjectMap(const TypeInfo* itemType);
    ~ObjectMap() override;

    // "ObjectMap": no base, no properties, no factory. Typed subclasses report it too.
    static void registerType();
    const TypeInfo* getTypeInfo() const override;

    const TypeInfo* getItemType() const { return itemType_; }
    // The item under key, or null; never creates an entry.
    Object* at(const std::string& key) const;
    Object* operator[](const std::string& key) const { return at(key); }
    int size() const { return static_cast<int>(items_.size()); }
    const Items& items() const { return items_; }

    bool containsKey(const std::string& key) const { return at(key) != nullptr; }
    bool containsObject(Object* object) const;
    // The key of the first entry (in key order) holding object; empty when none does.
    std::string indexOf(Object* object) const;
    // Takes a reference on object (not null); a held object under key loses the map's
    // reference afterwards, so re-inserting the same object keeps it alive.
    void insert(const std::string& key, Object* object);
    // Drops the item's reference and erases the entry; nothing when key is absent.
    void remove(const std::string& key);

private:
    const TypeInfo* itemType_;
    Items items_;
};

template <typename T>
class TypedObjectMap : public ObjectMap {
public:
    TypedObjectMap() : ObjectMap(registeredTypeOf(typeid(T))) {}
};

} // namespace tessarine
