/*
 * Gives scene-tree objects their children, their properties and their type lookup by dynamic
 * class. A property name is resolved first against the registered type, then against the object's
 * own custom table, and the value is read or written through the property's accessor. Change
 * polling compares such a read with the last value recorded per property. Children are held in an
 * ordered list of named, reference-counted entries, and removals go through one routine that calls
 * the hook, fixes the parent pointer and drops the reference.
 */
#include "glimvane/core/object.h"

#include "core/customproperty.h"
#include "core/tree_shape.h"
#include "glimvane/core/propertyinfo.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/util/log.h"

#include <typeinfo>

namespace tessarine {

Object::Object() = default;

Object::Object(ContainerKind kind) : containerKind_(kind) {}

Object::~Object() {
    // Object's own onChildRemoved runs here: a subclass's override is already gone.
    while (!children_.empty())
        eraseChildAt(children_.size() - 1);
}

// typeid on *this gives the dynamic class, so a subclass needs no override, but the lookup can
// yield null for a class that was not registered; callers here check for that.
const TypeInfo* Object::getTypeInfo() const { return TypeInfo::get(std::type_index(typeid(*this))); }

bool Object::getProperty(const PropertyInfo* prop, Variant& out) const {
    if (!prop->accessor)
        return false;
    prop->accessor->get(this, prop, out);
    return true;
}

// prop must not be null. True means that the accessor was called, not that it accepted the value.
bool Object::setProperty(PropertyInfo* prop, const Variant& value) {
    if (!prop->accessor)
        return false;
    prop->accessor->set(this, prop, value);
    return true;
}

void Object::onChildAdded(Object*) {}
void Object::unusedHook() {}
void Object::onChildRemoved(Object*) {}
void Object::onSceneEnter(Scene*) {}
void Object::onSceneUpdate(Scene*) {}
void Object::onSceneExit(Scene*) {}

const std::string& Object::getTypeName() const {
    if (const TypeInfo* type = getTypeInfo())
        return type->name;
    TLOG_ERROR("Could not find typename for object");
    // Static because the function returns a reference, which has to stay valid after the call.
    static const std::string unnamed;
    return unnamed;
}

bool Object::isInstanceOf(const TypeInfo* type) const {
    const TypeInfo* own = getTypeInfo();
    return own && own->isSubtypeOf(type);
}

// A custom property with the same name as a type property is hidden by it. The pointer is
// borrowed: for a custom property, the object's table holds the reference.
PropertyInfo* Object::findProperty(std::string_view name) const {
    if (const TypeInfo* type = getTypeInfo()) {
        // Inherited ones too: a derived type lists its base's properties and must serve them.
        if (PropertyInfo* prop = type->findInheritedProperty(name))
            return prop;
    }
    if (customProperties_) {
        auto found = customProperties_->find(name);
        if (found != customProperties_->end())
            return found->second.get();
    }
    return nullptr;
}

// Type properties come first, then custom ones. A name present in both is listed twice, although
// lookup by name reaches just the type's.
std::vector<PropertyInfo*> Object::getProperties() const {
    std::vector<PropertyInfo*> result;
    if (const TypeInfo* type = getTypeInfo())
        result = type->getProperties();
    if (customProperties_) {
        for (const auto& [name, prop] : *customProperties_)
            result.push_back(prop.get());
    }
    return result;
}

bool Object::getProperty(std::string_view name, Variant& out) const {
    const PropertyInfo* prop = findProperty(name);
    return prop && getProperty(prop, out);
}

bool Object::setProperty(std::string_view name, const Variant& value) {
    PropertyInfo* prop = findProperty(name);
    return prop && setProperty(prop, value);
}

// The first poll compares against a fresh Undefined entry, so a value of 5 reports true, a second
// poll false, and a later 7 true again. There is one record per property and object, so several
// pollers would consume each other's changes. When the read fails, out is left untouched.
bool Object::propertyChanged(const PropertyInfo* prop, Variant& out) const {
    if (!prop)
        return false;
    Variant current;
    if (!getProperty(prop, current)) {
        // Nothing recorded; a change only when a value other than Undefined was seen before.
        auto cached = lastValues_.find(prop);
        return cached != lastValues_.end() && !current.equals(cached->second);
    }
    auto cached = lastValues_.try_emplace(prop).first;
    // Polled for every property of every updated object each tick: an unchanged value keeps
    // the recorded one (equal to it) and is handed out without a copy.
    if (current.equals(cached->second)) {
        out = std::move(current);
        return false;
    }
    out = current;
    cached->second = std::move(current);
    return true;
}

bool Object::propertyChanged(std::string_view name, Variant& out) const {
    const PropertyInfo* prop = findProperty(name);
    return prop && propertyChanged(prop, out);
}

bool Object::addCustomProperty(const std::string& name, const Variant& value) {
    if (!customProperties_)
        customProperties_ = std::make_unique<CustomProperties>();
    // Checks custom names alone; a name that the type already uses is accepted here.
    if (customProperties_->count(name)) {
        TLOG_WARNING("Duplicate custom property '{}'", name);
        return false;
    }
    customProperties_->emplace(name, Ref<CustomProperty>(new CustomProperty(name, value, {}, {})));
    return true;
}

bool Object::addCustomProperty(const std::string& name, const Variant& value, const Variant& min,
                               const Variant& max) {
    if (!customProperties_)
        customProperties_ = std::make_unique<CustomProperties>();
    if (customProperties_->count(name)) {
        TLOG_WARNING("Duplicate custom property '{}'", name);
        return false;
    }
    // Both bounds must have exactly the value's type; nothing is converted.
    if (min.type() != value.type() || max.type() != value.type()) {
        TLOG_WARNING("Incorrect min/max range types for custom property");
        return false;
    }
    customProperties_->emplace(name,
                               Ref<CustomProperty>(new CustomProperty(name, value, min, max)));
    return true;
}

// Matches by identity, not by name. The table's reference goes with the entry, so prop may be
// dangling once this returns true.
bool Object::removeCustomProperty(PropertyInfo* prop) {
    if (!customProperties_)
        return false;
    for (auto entry = customProperties_->begin(); entry != customProperties_->end(); ++entry) {
        if (entry->second.get() == prop) {
            customProperties_->erase(entry);
            return true;
        }
    }
    return false;
}

void Object::removeCustomProperties() {
    if (customProperties_)
        customProperties_->clear();
}

// Each entry holds its own reference, so a child added twice is counted twice. The hook runs last
// and finds the child already listed with its parent set.
void Object::addChild(const std::string& name, Object* child) {
    if (!child || name.empty())
        return;
    // An object is never its own parent, which would make a walk up the tree endless.
    child->parent_ = child == this ? nullptr : this;
    child->incRef();
    children_.push_back({name, child});
    noteTreeShapeChange();
    onChildAdded(child);
}

// Takes out the first matching entry only; a child listed twice needs two calls.
void Object::removeChild(Object* child) {
    const int index = childIndex(child);
    if (index >= 0)
        eraseChildAt(static_cast<size_t>(index));
}

void Object::removeChildren() {
    while (!children_.empty())
        eraseChildAt(children_.size() - 1);
}

// The hook runs while the child is still listed and referenced. The reference is dropped last,
// since that may destroy the child, whose parent pointer is read and written before. A child that
// has since been given another parent keeps it.
void Object::eraseChildAt(size_t index) {
    Object* child = children_[index].object;
    onChildRemoved(child);
    children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(index));
    noteTreeShapeChange();
    // A removed child that outlives this object must not point back at it; an object listed
    // here twice keeps its parent until its last entry goes.
    if (child->parent_ == this && childIndex(child) < 0)
        child->parent_ = nullptr;
    child->decRef();
}

// Sets the back pointer alone: no child list or reference count changes.
void Object::setParent(Object* parent) { parent_ = parent == this ? nullptr : parent; }

Object* Object::getChild(int index) const {
    if (index < 0 || index >= getNumChildren())
        return nullptr;
    return children_[static_cast<size_t>(index)].object;
}

std::string Object::childName(int index) const {
    if (index < 0 || index >= getNumChildren())
        return {};
    return children_[static_cast<size_t>(index)].name;
}

int Object::childIndex(const Object* child) const {
    if (!child)
        return -1;
    for (size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].object == child)
            return static_cast<int>(i);
    }
    return -1;
}

// A snapshot of borrowed pointers: the list may change while a caller iterates, but no references
// are taken to keep the children alive.
std::vector<Object*> Object::getChildren() const {
    std::vector<Object*> result;
    result.reserve(children_.size());
    for (const ChildEntry& entry : children_)
        result.push_back(entry.object);
    return result;
}

std::vector<std::pair<std::string, Object*>> Object::getChildItems() const {
    std::vector<std::pair<std::string, Object*>> result;
    result.reserve(children_.size());
    for (const ChildEntry& entry : children_)
        result.emplace_back(entry.name, entry.object);
    return result;
}

// Direct children are all checked before any subtree. With children "a" (holding an "x") and "x",
// a search for "x" returns the direct one, though "a" comes first. Subtrees are then searched in
// list order.
Object* Object::findChildByName(const std::string& name, bool recursive) {
    for (const ChildEntry& entry : children_) {
        if (entry.name == name)
            return entry.object;
    }
    if (recursive) {
        for (const ChildEntry& entry : children_) {
            if (Object* found = entry.object->findChildByName(name, true))
                return found;
        }
    }
    return nullptr;
}

void Object::registerType() {
    if (TypeInfo* type = TypeInfo::add("Object", typeid(Object)))
        type->setFactory(new ObjectFactoryImpl<Object>);
}

} // namespace tessarine
