/*
 * Turns a resolved scene pointer into the object it names, into a pointer to that object's
 * properties, or into text for messages. An element pointer holds its container plus an index or
 * key, so the item is looked up afresh on each call and reflects the container as it is then. The
 * properties step relies on that same lookup for elements.
 */
#include "glimvane/object/scene_pointer.h"

#include "glimvane/object/object_array.h"
#include "glimvane/object/object_map.h"
#include "glimvane/object/scene.h"
#include "glimvane/util/log.h"

namespace tessarine {

Object* ScenePointer::deref() const {
    switch (kind) {
    case Kind::Object:
        return object;
    case Kind::Element:
        if (const ObjectArray* array = Scene::asObjectArray(object)) {
            long long index = 0;
            if (!element.parseIndex(&index)) {
                TLOG_WARNING("Not a valid array index '{}'", element.text);
                return nullptr;
            }
            // Checked while still a long long, so the narrowing to int below cannot wrap a huge
            // index into range. With 3 items, 2 passes and 3 is refused.
            if (index < 0 || index >= array->size()) {
                TLOG_WARNING("Index {} out of range", index);
                return nullptr;
            }
            return array->at(static_cast<int>(index));
        }
        if (const ObjectMap* map = Scene::asObjectMap(object)) {
            Object* item = map->at(element.text);
            if (!item)
                TLOG_WARNING("Not a valid key '{}'", element.text);
            return item;
        }
        return nullptr;
    // Property, method and properties pointers give null even when their object is set.
    default:
        return nullptr;
    }
}

ScenePointer ScenePointer::properties() const {
    ScenePointer result;
    switch (kind) {
    // The object is carried over without a null check, unlike an element, which must resolve
    // first.
    case Kind::Object:
        result.kind = Kind::Properties;
        result.object = object;
        return result;
    case Kind::Element:
        if (tessarine::Object* item = deref()) {
            result.kind = Kind::Properties;
            result.object = item;
        }
        // An element that did not resolve leaves the result default-constructed.
        return result;
    case Kind::Properties:
        return *this;
    default:
        return result;
    }
}

std::string ScenePointer::toString() const {
    switch (kind) {
    case Kind::NonExistent:
        return "<non existent>";
    case Kind::Object:
        // A null object prints as "<object >".
        return "<object " + (object ? object->getTypeName() : std::string()) + ">";
    case Kind::Element:
        return "<array index " + element.text + ">";
    case Kind::Property:
        return "<property + " + element.text + ">";
    case Kind::Properties:
        return "<object properties>";
    case Kind::Method:
        return "<object method>";
    }
    return "<unknown>";
}

} // namespace tessarine
