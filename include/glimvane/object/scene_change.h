#pragma once
// The records the scene hands its change callbacks, in batches: an object was added, an
// object was removed, a property was modified.
#include "glimvane/core/variant.h"
#include "glimvane/util/export.h"

#include <cstdint>

namespace tessarine {

class Object;
class PropertyInfo;

enum class SceneChangeType : int32_t { add = 0, remove = 1, modified = 2 };

// "add", "remove", "modified"; "<invalid>" for any other value.
GLIM_EXPORT const char* toStr(SceneChangeType type);

struct SceneChange {
    SceneChangeType type = SceneChangeType::add;
    // Not a counted reference; the scene keeps it alive while the record is delivered.
    Object* object = nullptr;
    // The changed property of a modified record, null otherwise.
    PropertyInfo* property = nullptr;
    // The new value of a modified record, undefined otherwise.
    Variant value;
};

} // namespace tessarine
