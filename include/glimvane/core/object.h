#pragma once
// Base class of every reflected SDK object: a parent, an ordered list of named children that
// it keeps alive, per-object custom properties, and the last value seen of each property, from
// which the scene learns what changed. Properties are read and written through the
// descriptions of the object's type.
#include "glimvane/core/refcounted.h"
#include "glimvane/core/variant.h"
#include "glimvane/util/export.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessarine {

class CustomProperty;
class PropertyInfo;
class Scene;
class TypeInfo;

class GLIM_EXPORT Object : public RefCounted {
public:
    struct ChildEntry {
        std::string name;
        Object* object;
    };

    Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    ~Object() override;

    // The registered description of the object's dynamic class; null when unregistered.
    virtual const TypeInfo* getTypeInfo() const;
    // Through the description's accessor; false, out untouched, without one. Neither checks
    // kind or range: conversion is the accessor's.
    virtual bool getProperty(const PropertyInfo* prop, Variant& out) const;
    virtual bool setProperty(PropertyInfo* prop, const Variant& value);
    virtual void onChildAdded(Object* child);
    // Kept empty and uncalled; it only holds its place among the hooks.
    virtual void unusedHook();
    virtual void onChildRemoved(Object* child);
    virtual void onSceneEnter(Scene* scene);
    virtual void onSceneUpdate(Scene* scene);
    virtual void onSceneExit(Scene* scene);

    // The type's name; the empty name (with an ERROR) when the class has no description.
    const std::string& getTypeName() const;
    bool isInstanceOf(const TypeInfo* type) const;

    // The type's property of that name (its own, else one inherited from a base type), else
    // the custom property, else null.
    PropertyInfo* findProperty(std::string_view name) const;
    // The type's properties (inherited first), then the custom ones in name order.
    std::vector<PropertyInfo*> getProperties() const;
    bool getProperty(std::string_view name, Variant& out) const;
    bool setProperty(std::string_view name, const Variant& value);

    // Reads the property, records the value and reports whether it differs from the value
    // recorded before. A failed read records nothing and leaves out untouched.
    bool propertyChanged(const PropertyInfo* prop, Variant& out) const;
    bool propertyChanged(std::string_view name, Variant& out) const;

    // False (with a WARNING) for a name already in use, or for min and max not of value's kind.
    // The range is recorded only.
    bool addCustomProperty(const std::string& name, const Variant& value);
    bool addCustomProperty(const std::string& name, const Variant& value, const Variant& min,
                           const Variant& max);
    bool removeCustomProperty(PropertyInfo* prop);
    void removeCustomProperties();

    // Ignored for a null child or an empty name. Names need not be unique.
    void addChild(const std::string& name, Object* child);
    // Removes the first entry holding child and detaches it from this parent.
    void removeChild(Object* child);
    // Removes the last child until none is left.
    void removeChildren();
    // Takes no reference and touches no child list; an object never becomes its own parent.
    void setParent(Object* parent);
    Object* getParent() const { return parent_; }
    int getNumChildren() const { return static_cast<int>(children_.size()); }
    Object* getChild(int index) const;
    std::string childName(int index) const;
    int childIndex(const Object* child) const;
    std::vector<Object*> getChildren() const;
    std::vector<std::pair<std::string, Object*>> getChildItems() const;
    // Direct children first; with recursive, then each child's subtree in order.
    Object* findChildByName(const std::string& name, bool recursive);

    // Registers the root type "Object"; runs before any other registration.
    static void registerType();

protected:
    // What the container classes are, told without a walk through the run-time type
    // information: the scene asks it of every element of every path it resolves.
    enum class ContainerKind : uint8_t { none, array, map };
    explicit Object(ContainerKind kind);

private:
    friend class Scene;

    using CustomProperties = std::map<std::string, Ref<CustomProperty>, std::less<>>;

    void eraseChildAt(size_t index);

    Object* parent_ = nullptr;
    const ContainerKind containerKind_ = ContainerKind::none;
    std::vector<ChildEntry> children_;
    std::unique_ptr<CustomProperties> customProperties_;
    mutable std::map<const PropertyInfo*, Variant> lastValues_;
};

} // namespace tessarine
