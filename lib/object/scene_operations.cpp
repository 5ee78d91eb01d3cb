// The operations that change or read the tree through ScenePointers, and the order in which
// they tell the change callbacks: an added object is announced once it is in the tree, a
// removed one while it still is.
#include "glimvane/core/method.h"
#include "glimvane/core/propertyinfo.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/object/object_array.h"
#include "glimvane/object/object_map.h"
#include "glimvane/object/scene.h"
#include "glimvane/util/log.h"
#include "object/scene_private.h"

#include <algorithm>
#include <unordered_set>

namespace tessarine {

namespace {

// Names a place in a container without checking that it exists or is free; addItem deals with a
// key that is taken.
ScenePointer slotOf(Object* container, PathElement element) {
    ScenePointer pointer;
    pointer.kind = ScenePointer::Kind::Element;
    pointer.object = container;
    pointer.element = std::move(element);
    return pointer;
}

// Every property (type's, then custom) by name; a read that fails gives an undefined value.
void readAllProperties(const Object* object, VariantMap& values) {
    for (PropertyInfo* property : object->getProperties()) {
        Variant value;
        if (!object->getProperty(property, value))
            value.reset();
        // A later property of the same name replaces an earlier one, and entries the caller
        // already had under other names stay in the map.
        values[property->name] = std::move(value);
    }
}

} // namespace

// What a copy carries of its source, read whole before anything is made, so that a copy into
// the source's own subtree, or listeners acting during the copy, cannot change what is copied.
struct CopyBlueprint {
    // Decides how a node is rebuilt: the children of a Plain node are matched with children the
    // new object already has, while those of an Array or Map node are added as new items.
    enum class Kind { Plain, Array, Map };
    Kind kind = Kind::Plain;
    // Child name of a fixed child; key of a map item; unused for array items.
    std::string name;
    // Filled for plain objects and for items. The node of a container leaves it empty, as only its
    // items are read.
    VariantMap properties;
    // Named children of a plain object, items of a container.
    std::vector<CopyBlueprint> children;
};

namespace {

using Blueprint = CopyBlueprint;

// Recurses through fixed children and through the items of containers. A player with two mappings
// gives four branches: an Array node "mappings" with two children, and Plain nodes for "program",
// "preview" and "take".
void readBlueprint(const Object* object, Blueprint& node) {
    readAllProperties(object, node.properties);
    for (auto& [name, child] : object->getChildItems()) {
        // The reference stays valid for the whole pass, since everything below appends to
        // branch.children and not to node.children.
        Blueprint& branch = node.children.emplace_back();
        branch.name = name;
        if (const ObjectArray* array = Scene::asObjectArray(child)) {
            branch.kind = Blueprint::Kind::Array;
            for (const Object* item : array->items())
                readBlueprint(item, branch.children.emplace_back());
        } else if (const ObjectMap* map = Scene::asObjectMap(child)) {
            branch.kind = Blueprint::Kind::Map;
            for (const auto& [key, item] : map->items()) {
                Blueprint& entry = branch.children.emplace_back();
                entry.name = key;
                readBlueprint(item, entry);
            }
        } else {
            readBlueprint(child, branch);
        }
    }
}

// The named child of target that stands where the source's index-th child stood.
Object* matchingChild(Object* target, size_t index, const std::string& name) {
    // The position is tried first, which keeps children that share a name apart; the search by
    // name is for a target whose children are laid out differently.
    const int position = static_cast<int>(index);
    if (target->childName(position) == name)
        return target->getChild(position);
    return target->findChildByName(name, false);
}

// The properties of a copy's fixed children, recursively; container items come later.
void setFixedChildProperties(Object* target, const Blueprint& node) {
    // Starts at the children because addItem has already set the properties of the target itself.
    // It runs before the add is announced, so listeners find these values in place.
    for (size_t i = 0; i < node.children.size(); ++i) {
        const Blueprint& branch = node.children[i];
        if (branch.kind != Blueprint::Kind::Plain)
            continue;
        Object* child = matchingChild(target, i, branch.name);
        // The new object may have a container, or nothing, where the source had a plain child.
        // Such a branch is left out here, and buildFromBlueprint passes it by as well.
        if (!child || Scene::asObjectArray(child) || Scene::asObjectMap(child))
            continue;
        for (const auto& [name, value] : branch.properties)
            child->setProperty(name, value);
        setFixedChildProperties(child, branch);
    }
}

// The property a Property pointer names, looked up again by name.
PropertyInfo* propertyOf(const ScenePointer& pointer) {
    // A property that is already resolved is used as it is, otherwise the element's text is looked
    // up. A null object gives null even if the pointer carries a property, so a caller that gets a
    // property back may dereference the object.
    const Object* object = pointer.object;
    if (object && pointer.property)
        return pointer.property;
    PropertyInfo* property = object ? object->findProperty(pointer.element.text) : nullptr;
    if (!property)
        TLOG_WARNING("No such property '{}' on '{}'", pointer.element.text,
                     object ? object->getTypeName() : std::string());
    return property;
}

// An object counts as within itself, and a null object is within nothing.
bool isWithin(const Object* object, const Object* ancestor) {
    for (; object; object = object->getParent()) {
        if (object == ancestor)
            return true;
    }
    return false;
}

void collectSubtree(Object* object, std::unordered_set<const Object*>& out) {
    // An object met before ends the walk here, so one reached by two routes is neither collected
    // nor descended into twice.
    if (!out.insert(object).second)
        return;
    for (Object* child : object->getChildren()) {
        collectSubtree(child, out);
        if (ObjectArray* array = Scene::asObjectArray(child)) {
            for (Object* item : array->items())
                collectSubtree(item, out);
        } else if (ObjectMap* map = Scene::asObjectMap(child)) {
            for (const auto& [key, item] : map->items())
                collectSubtree(item, out);
        }
    }
}

} // namespace

// ---- Adding ------------------------------------------------------------------------------

bool Scene::addObject(const ScenePointer& where, const VariantMap& properties) {
    return addItem(where, properties, nullptr, nullptr);
}
bool Scene::addObject(const ScenePointer& where) { return addItem(where, {}, nullptr, nullptr); }
bool Scene::addObject(const std::string& path) {
    return addItem(find(path), {}, nullptr, nullptr);
}
bool Scene::addObject(const std::string& path, const VariantMap& properties) {
    return addItem(find(path), properties, nullptr, nullptr);
}

// Creates an item, places it, gives it its values and only then announces it. Each false return
// comes before the container is touched, so a failed add changes nothing; a value that cannot be
// assigned does not fail the add. With copyOf the fixed children get their values too, while the
// items of nested containers are left to buildFromBlueprint, which adds and announces them one by
// one.
bool Scene::addItem(const ScenePointer& where, const VariantMap& properties,
                    Ref<Object>* created, const CopyBlueprint* copyOf) {
    if (where.kind != ScenePointer::Kind::Element) {
        TLOG_WARNING("Can't add object as child (is {})", where.toString());
        return false;
    }
    Object* container = where.object;
    if (!container) {
        TLOG_WARNING("Trying to use an empty object pointer");
        return false;
    }
    ObjectArray* array = asObjectArray(container);
    ObjectMap* map = array ? nullptr : asObjectMap(container);
    // A plain object ends with no item type as well, so the check below also refuses anything that
    // is neither an array nor a map.
    const TypeInfo* itemType = array ? array->getItemType() : map ? map->getItemType() : nullptr;
    if (!itemType) {
        TLOG_WARNING("{} without item type assigned", container->getTypeName());
        return false;
    }
    if (!itemType->getFactory()) {
        TLOG_WARNING("Cant instantiate object of type '{}', abstract class?", itemType->getName());
        return false;
    }
    Ref<Object> object = itemType->instantiate();
    if (!object) {
        TLOG_WARNING("Could not instantiate object of type '{}'", itemType->getName());
        return false;
    }

    // Listeners run during the steps below and may remove the container while it is still in use
    // here.
    const Ref<Object> keepContainer = pinIfCounted(container);
    if (array) {
        // The element of the pointer plays no part for an array: the item goes to the end,
        // whatever index was named.
        array->appendObject(object.get());
    } else {
        // A taken key: its item leaves the way every removed item does, announced while still
        // in the tree, before the new one takes the slot. A listener may refill the slot.
        const std::string& key = where.element.text;
        while (Object* old = map->at(key))
            detachItem(old, map, &key);
        map->insert(key, object.get());
    }
    // Needed before anybody hears of the object: a listener that wants to remove it again would be
    // refused by removeItem if it had no parent.
    object->setParent(container);
    // The enter walk comes before the properties are set, so onSceneEnter sees the new object with
    // the values it was constructed with.
    notifySceneEnter(object.get());
    // Set quietly, but before the add is announced: a listener that mirrors the new object
    // (the patch link's peers, above all) reads it whole when told of it and is never told of
    // these values otherwise.
    for (const auto& [name, value] : properties)
        object->setProperty(name, value);
    if (copyOf)
        setFixedChildProperties(object.get(), *copyOf);
    // One record for the item alone, whereas a removal lists the item's children too.
    notifyObjectAdded(object.get());
    // A listener may have removed the item again by now. The caller still gets a live object, but
    // has to look at its parent to know whether it is in the tree.
    if (created)
        *created = object;
    return true;
}

// ---- Removing ----------------------------------------------------------------------------

bool Scene::removeObject(const std::string& path) { return removeObject(find(path)); }

// Takes a pointer to an object or to a collection slot, and resolves either to the object before
// removing it.
bool Scene::removeObject(const ScenePointer& pointer) {
    if (pointer.kind != ScenePointer::Kind::Object && pointer.kind != ScenePointer::Kind::Element) {
        TLOG_WARNING("Can't remove {}", pointer.toString());
        return false;
    }
    Object* object = pointer.deref();
    if (!object) {
        TLOG_WARNING("Scene pointer deref failed");
        return false;
    }
    return removeItem(object);
}

bool Scene::removeItem(Object* object) {
    Object* parent = object->getParent();
    if (!parent) {
        TLOG_WARNING("Can't remove object without parent");
        return false;
    }
    // Fixed children, such as the scene's device, are refused: only items of a collection can be
    // removed on their own.
    if (!asObjectArray(parent) && !asObjectMap(parent)) {
        TLOG_WARNING("Can't remove object not parented to an ObjectArray or ObjectMap");
        return false;
    }
    detachItem(object, parent, nullptr);
    return true;
}

// Runs the exit walk and tells the listeners while the object is still in its container, then
// takes it out, and last drops what the scene remembers of its subtree. Both objects are pinned
// for the whole of it.
void Scene::detachItem(Object* object, Object* container, const std::string* key) {
    // Listeners may remove the object, or an ancestor of the container, while they hear of it.
    const Ref<Object> keepObject = pinIfCounted(object);
    const Ref<Object> keepContainer = pinIfCounted(container);

    notifySceneExit(object);
    std::vector<SceneChange> records;
    // Children come before their parent: an item X with children A and B is told as A, B, X in a
    // single batch.
    notifyObjectRemovedRecurse(object, records);
    notifyChange(static_cast<int>(records.size()), records.data());

    // Membership is read again after the delivery, because a listener may already have taken the
    // object out.
    bool held = false;
    bool stillHeld = false;
    if (ObjectArray* array = asObjectArray(container)) {
        held = array->containsObject(object);
        if (held)
            array->removeObject(object);
        // The container may hold the same object more than once. While another entry remains, the
        // object keeps its parent and its place in the updates.
        stillHeld = array->containsObject(object);
    } else if (ObjectMap* map = asObjectMap(container)) {
        // A caller that is emptying a certain slot passes its key, so that an object stored under
        // several keys loses the right one.
        const std::string found = key ? *key : map->indexOf(object);
        // A listener may have put another item under this key, and that one must stay.
        held = map->at(found) == object;
        if (held)
            map->remove(found);
        stillHeld = map->containsObject(object);
    }
    if (!held)
        TLOG_FATAL("Parent does not contain child");
    // The parent is cleared only if it is still this container, since a listener may have given
    // the object a new one.
    if (!stillHeld) {
        // Out of the tree: nothing may reach the scene through it any more.
        if (object->getParent() == container)
            object->setParent(nullptr);
        forgetSubtree(object);
    }
}

void Scene::forgetSubtree(Object* object) {
    // With no updates, sleepers or queued changes there is nothing to forget, which spares the
    // walk over the subtree.
    if (d->updateObjects.empty() && d->delayed.empty() && d->sleeping.empty())
        return;
    std::unordered_set<const Object*> gone;
    collectSubtree(object, gone);
    std::erase_if(d->sleeping, [&](const auto& entry) { return gone.count(entry.first) != 0; });
    auto& list = d->updateObjects;
    // Walked from the back, so that an erase does not shift entries still to be looked at.
    // updateObjects and updateOrder run in parallel and must lose the same index.
    for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(list.size()) - 1; i >= 0; --i) {
        if (!gone.count(list[static_cast<size_t>(i)]))
            continue;
        list.erase(list.begin() + i);
        d->updateOrder.erase(d->updateOrder.begin() + i);
        // Keeps a running update walk from skipping an object. With the cursor at 2 and entry 1
        // erased, the object from place 3 moves to 2; the cursor drops to 1 and the loop's
        // increment brings it to 2.
        if (i <= d->updateCursor)
            --d->updateCursor;
    }
    // Their removal has been announced; a queued change of them would name a path that is
    // no longer theirs.
    std::erase_if(d->delayed,
                  [&](const SceneChange& change) { return gone.count(change.object) != 0; });
}

// ---- Copying and moving ------------------------------------------------------------------

bool Scene::copyObject(const std::string& from, const std::string& to) {
    return copyObject(find(from), find(to));
}

bool Scene::moveObject(const std::string& from, const std::string& to) {
    return moveObject(find(from), find(to));
}

bool Scene::copyObject(const ScenePointer& from, const ScenePointer& to) {
    return copyItem(from, to, false, nullptr, nullptr);
}

// A move is a copy followed by the removal of the source. Listeners therefore normally hear of the
// new item first and of the removal afterwards, and the moved item is a new object: pointers to
// the old one do not follow it.
bool Scene::moveObject(const ScenePointer& from, const ScenePointer& to) {
    // Onto its own map slot the copy takes the source's place, which is the whole move.
    const bool ontoItself = from.object == to.object && asObjectMap(from.object) &&
                            from.element == to.element;
    Ref<Object> source;
    Ref<Object> created;
    if (!copyItem(from, to, true, &source, &created))
        return false;
    // addItem has already detached the source to free the key, so there is nothing left to remove.
    // The parent is checked because a listener may have taken the copy out meanwhile.
    if (ontoItself && created->getParent() == to.object)
        return true;
    if (source && removeItem(source.get()))
        return true;
    // Undo exactly what the copy added; the source stays where it was.
    if (created->getParent())
        removeItem(created.get());
    return false;
}

// Reads the source whole, adds the new item with its values, then fills its containers. If filling
// fails, the partial copy is removed again, so listeners hear of it coming and going. source and
// created may be null and are written only on success.
bool Scene::copyItem(const ScenePointer& from, const ScenePointer& to, bool forMove,
                     Ref<Object>* source, Ref<Object>* created) {
    if (from.kind != ScenePointer::Kind::Element) {
        TLOG_WARNING("Can only copy objects from collections");
        return false;
    }
    if (to.kind != ScenePointer::Kind::Element) {
        TLOG_WARNING("Can only copy objects to collections");
        return false;
    }
    const ScenePointer sourceProperties = from.properties();
    Object* original = sourceProperties.object;
    if (sourceProperties.kind != ScenePointer::Kind::Properties || !original) {
        TLOG_WARNING("Could not copy properties");
        return false;
    }
    // A move into the source's own subtree would take the copy away with the source.
    if (forMove && isWithin(to.object, original)) {
        TLOG_WARNING("Can't move an object into itself");
        return false;
    }
    // Copying onto the source's own map slot takes the source out of the map, so it is kept alive
    // here, and for moveObject, which receives it through source.
    const Ref<Object> keepOriginal = pinIfCounted(original);
    Blueprint blueprint;
    readBlueprint(original, blueprint);

    Ref<Object> copy;
    // The blueprint goes in twice: its top properties as the item's own values, and the whole of
    // it for the fixed children.
    if (!addItem(to, blueprint.properties, &copy, &blueprint)) {
        TLOG_WARNING("Could not copy to destination");
        return false;
    }
    if (!buildFromBlueprint(copy.get(), blueprint)) {
        TLOG_WARNING("Could not copy to destination");
        if (copy->getParent())
            removeItem(copy.get());
        return false;
    }
    if (source)
        *source = keepOriginal;
    if (created)
        *created = copy;
    return true;
}

// Adds the container items below target, going down through fixed children and through each item
// it makes. A branch with no counterpart of the same kind is skipped and does not count as a
// failure. An item that cannot be added makes the result false, but the remaining ones are still
// tried.
bool Scene::buildFromBlueprint(Object* target, const Blueprint& node) {
    bool complete = true;
    for (size_t i = 0; i < node.children.size(); ++i) {
        const Blueprint& branch = node.children[i];
        Object* child = matchingChild(target, i, branch.name);
        if (!child)
            continue;
        ObjectArray* array = asObjectArray(child);
        ObjectMap* map = array ? nullptr : asObjectMap(child);
        if (branch.kind == Blueprint::Kind::Plain) {
            // Its properties were set before the copy was announced.
            if (array || map)
                continue;
            // The recursion stands to the left of the &&, so an earlier failure does not
            // short-circuit it and leave this branch unbuilt.
            complete = buildFromBlueprint(child, branch) && complete;
            continue;
        }
        if ((branch.kind == Blueprint::Kind::Array && !array) ||
            (branch.kind == Blueprint::Kind::Map && !map))
            continue;
        for (const Blueprint& item : branch.children) {
            // Array items go behind whatever the new object already holds there, the size being
            // read afresh for each: 0, 1, 2 for an array that starts empty. A map item takes its
            // source's key and displaces an item already stored under it.
            const ScenePointer slot =
                array ? slotOf(array, PathElement(array->size())) : slotOf(map, item.name);
            Ref<Object> made;
            if (!addItem(slot, item.properties, &made, &item)) {
                complete = false;
                continue;
            }
            // An item may have containers of its own, filled only now that the item itself is in
            // the tree and announced.
            complete = buildFromBlueprint(made.get(), item) && complete;
        }
    }
    return complete;
}

// ---- Properties and methods --------------------------------------------------------------

bool Scene::replaceProperty(const std::string& path, const Variant& value) {
    return replaceProperty(find(path), value);
}

bool Scene::replaceProperty(const ScenePointer& pointer, const Variant& value) {
    if (pointer.kind != ScenePointer::Kind::Property)
        return false;
    Object* object = pointer.object;
    PropertyInfo* property = propertyOf(pointer);
    // This also covers a pointer without an object, for which propertyOf gives null, so the object
    // is safe to dereference below.
    if (!property)
        return false;
    if (!object->setProperty(property, value)) {
        TLOG_WARNING("Assigning property failed");
        return false;
    }
    // The callbacks run at once and do not wait for the next tick. They get the value as it was
    // passed in, not one read back from the object.
    notifyPropertyChange(object, property, value);
    return true;
}

bool Scene::getProperty(const std::string& path, Variant& value) {
    return getProperty(find(path), value);
}

bool Scene::getProperty(const ScenePointer& pointer, Variant& value) {
    if (pointer.kind != ScenePointer::Kind::Property)
        return false;
    const Object* object = pointer.object;
    const PropertyInfo* property = propertyOf(pointer);
    if (!property)
        return false;
    if (!object->getProperty(property, value)) {
        TLOG_WARNING("Could not get property value");
        return false;
    }
    return true;
}

bool Scene::getProperties(const std::string& path, VariantMap& values) {
    return getProperties(find(path), values);
}

bool Scene::getProperties(const ScenePointer& pointer, VariantMap& values) {
    if (pointer.kind != ScenePointer::Kind::Properties || !pointer.object)
        return false;
    // Adds to what the map already holds. A property that cannot be read shows up as an undefined
    // value and does not make the call fail.
    readAllProperties(pointer.object, values);
    return true;
}

// Carries on past a name that is unknown or refused, so false can still mean that the other values
// were assigned. Unlike replaceProperty, it does not tell the listeners itself.
bool Scene::replaceProperties(const ScenePointer& pointer, const VariantMap& values) {
    if (pointer.kind != ScenePointer::Kind::Properties || !pointer.object)
        return false;
    Object* object = pointer.object;
    bool allAssigned = true;
    for (const auto& [name, value] : values) {
        PropertyInfo* property = object->findProperty(name);
        if (!property) {
            TLOG_WARNING("No such property '{}' on {}", name, object->getTypeName());
            allAssigned = false;
        } else if (!object->setProperty(property, value)) {
            TLOG_WARNING("Assigning property '{}' failed", name);
            allAssigned = false;
        }
    }
    return allAssigned;
}

bool Scene::invokeMethod(const std::string& path, const VariantMap& arguments) {
    return invokeMethod(find(path), arguments);
}

bool Scene::invokeMethod(const ScenePointer& pointer, const VariantMap& arguments) {
    Variant ignored;
    return invokeMethod(pointer, arguments, ignored);
}

bool Scene::invokeMethod(const std::string& path, const VariantMap& arguments, Variant& result) {
    return invokeMethod(find(path), arguments, result);
}

bool Scene::invokeMethod(const ScenePointer& pointer, const VariantMap& arguments,
                         Variant& result) {
    // Cleared first, so that a call that fails early does not leave the caller with the result of
    // a previous one.
    result = Variant();
    if (pointer.kind != ScenePointer::Kind::Method || !pointer.method) {
        TLOG_ERROR("Not a method");
        return false;
    }
    // The entry that names a method and the code behind it are separate, so a method can be found
    // by its pointer and still have nothing to run.
    if (!pointer.method->method) {
        TLOG_ERROR("Method '{}' not implemented", pointer.method->name);
        return false;
    }
    return pointer.method->invoke(pointer.object, arguments, result);
}

// ---- Emptying and listing ----------------------------------------------------------------

bool Scene::clear() {
    clearObjectArray("/device/system/gpus");
    clearObjectArray("/device/players");
    clearObjectMap("/device/system/storages");
    return clearObjectMap("/device/system/jobs");
}

bool Scene::clearObjectArray(const std::string& path) { return clearObjectArray(find(path)); }

bool Scene::clearObjectArray(const ScenePointer& pointer) {
    ObjectArray* array = asObjectArray(pointer.object);
    if (!array)
        return false;
    const Ref<Object> keepArray = pinIfCounted(array);
    // The size is read anew on each round and the first item is always the next to go, so a
    // listener that removes further items itself does not upset the loop.
    while (array->size() > 0)
        detachItem(array->at(0), array, nullptr);
    return true;
}

bool Scene::clearObjectMap(const std::string& path) { return clearObjectMap(find(path)); }

bool Scene::clearObjectMap(const ScenePointer& pointer) {
    ObjectMap* map = asObjectMap(pointer.object);
    if (!map)
        return false;
    const Ref<Object> keepMap = pinIfCounted(map);
    while (map->size() > 0) {
        // Copied, because the map entry it comes from is gone by the time the key is looked up
        // again below.
        const std::string lastKey = map->items().rbegin()->first;
        Object* item = map->items().rbegin()->second;
        // Keeps the item's address from being reused by a new object, which the comparison after
        // the removal could mistake for the old one.
        const Ref<Object> keepItem = pinIfCounted(item);
        Path path;
        if (!pathOf(item, path)) {
            TLOG_WARNING("Could not find path for item {}", lastKey);
            return false;
        }
        // Removed through its path, so it is announced exactly as a single removal would be.
        if (!removeObject(find(PathView(path))))
            return false;
        // A removal that left the entry in place would be taken again for ever.
        if (map->at(lastKey) == item)
            return false;
    }
    return true;
}

// The search starts at the scene itself, so the scene is part of the result when it matches the
// type.
std::vector<Object*> Scene::findAll(const TypeInfo* type) {
    std::vector<Object*> found;
    findAllRecurse(this, type, found);
    return found;
}

void Scene::findAllRecurse(Object* from, const TypeInfo* type, std::vector<Object*>& out) {
    if (!from) {
        TLOG_WARNING("Tried to recurse a null scene object");
        return;
    }
    // A match does not end the descent: objects below it are searched too, and are listed after
    // it.
    if (from->isInstanceOf(type))
        out.push_back(from);
    // An array is searched through its item list in place of its children, so no item is reported
    // twice.
    if (ObjectArray* array = asObjectArray(from)) {
        for (Object* item : array->items())
            findAllRecurse(item, type, out);
        return;
    }
    for (Object* child : from->getChildren())
        findAllRecurse(child, type, out);
}

} // namespace tessarine
