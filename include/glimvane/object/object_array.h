#pragma once
// An ordered collection of scene objects addressed by position ("/device/players/0"). It knows
// its item type so that the scene can create an item from a path alone. It only stores and
// counts references: parent pointers and listeners are the scene's business.
#include "glimvane/core/object.h"
#include "glimvane/util/export.h"

#include <typeinfo>
#include <vector>

namespace tessarine {

class GLIM_EXPORT ObjectArray : public Object {
public:
    // Takes a reference on itemType when it is not null.
    explicit ObjectArray(const TypeInfo* itemType);
    ~ObjectArray() override;

    // "ObjectArray": no base, no properties, no factory. Typed subclasses report it too.
    static void registerType();
    const TypeInfo* getTypeInfo() const override;

    const TypeInfo* getItemType() const { return itemType_; }
    // Not checked: callers compare index with size() first.
    Object* at(int index) const { return items_[static_cast<size_t>(index)]; }
    int size() const { return static_cast<int>(items_.size()); }
    const std::vector<Object*>& items() const { return items_; }

    // Both take a reference; object must not be null. The same object may be stored twice.
    void prependObject(Object* object);
    void appendObject(Object* object);
    // Position of the first occurrence, -1 when absent.
    int indexOf(const Object* object) const;
    bool containsObject(Object* object) const { return indexOf(object) >= 0; }
    // Removes the first occurrence and drops its reference; nothing when absent.
    void removeObject(Object* object);

private:
    const TypeInfo* itemType_;
    std::vector<Object*> items_;
};

// TypeInfo::get of the class; here so that the typed containers need not include the registry.
GLIM_EXPORT const TypeInfo* registeredTypeOf(const std::type_info& type);

// An array whose item type is the registered type of T.
template <typename T>
class TypedObjectArray : public ObjectArray {
public:
    TypedObjectArray() : ObjectArray(registeredTypeOf(typeid(T))) {}
};

} // namespace tessarine
