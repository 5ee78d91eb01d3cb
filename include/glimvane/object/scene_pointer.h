#pragma once
// What a scene path resolves to: an object, one slot of an array or map, one property, all
// properties, or one method. A plain value that owns nothing; it stays meaningful only while
// the tree (and the custom properties of its object) is unchanged.
#include "glimvane/core/path.h"
#include "glimvane/util/export.h"

#include <cstdint>
#include <string>

namespace tessarine {

class MethodInfo;
class PropertyInfo;
class Object;

struct GLIM_EXPORT ScenePointer {
    enum class Kind : int32_t {
        NonExistent = 0, // the path did not resolve
        Object = 1,      // an object of the tree
        Element = 2,     // a slot of a container, named by element; it need not be filled
        Property = 3,    // the property named by element
        Properties = 4,  // all properties of object
        Method = 5,      // method of object
    };

    Kind kind = Kind::NonExistent;
    // The object the pointer is about; the container for an element.
    tessarine::Object* object = nullptr;
    const MethodInfo* method = nullptr;
    // The property a Property pointer names, when the resolving looked it up (it is then not
    // looked up again); null otherwise.
    PropertyInfo* property = nullptr;
    // Index or key of an element, name of a property; empty otherwise.
    PathElement element;

    // The object the pointer stands for: the object itself, or the item in an element's slot
    // (null, with a WARNING, when the slot is empty or the index malformed).
    tessarine::Object* deref() const;
    // A Properties pointer to the object this one stands for; the default pointer when none.
    ScenePointer properties() const;
    // A short description for log messages, e.g. "<object Device>".
    std::string toString() const;
};

} // namespace tessarine
