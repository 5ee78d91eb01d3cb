// Patch operations mapped onto scene operations.
#include "glimvane/object/scene_patcher.h"

#include "glimvane/core/json.h"
#include "glimvane/core/patch.h"
#include "glimvane/core/propertyinfo.h"
#include "glimvane/object/object_array.h"
#include "glimvane/object/object_map.h"
#include "glimvane/object/scene.h"
#include "glimvane/util/log.h"
#include "core/json_finite.h"
#include "object/scene_path_walk.h"

namespace tessarine {

namespace {

bool handleGet() {
    TLOG_WARNING("Scene does not support GET operations");
    return false;
}

// Whether the place an add names already holds an object: a fixed object of the tree (the
// scene, the device and their fixed children), an item at an index within an array, or one
// under a key of a map.
bool holdsObject(const ScenePointer& pointer) {
    if (pointer.kind == ScenePointer::Kind::Object)
        return pointer.object != nullptr;
    if (pointer.kind != ScenePointer::Kind::Element)
        return false;
    if (const ObjectArray* array = Scene::asObjectArray(pointer.object)) {
        long long index = 0;
        return pointer.element.parseIndex(&index) && index >= 0 && index < array->size();
    }
    const ObjectMap* map = Scene::asObjectMap(pointer.object);
    return map && map->containsKey(pointer.element.text);
}

// An add names the place where an object is to be. A place that holds one already satisfies
// it, and the operations after it (a save's property replaces) describe that object in place:
// so a saved part applied to a scene that holds it changes nothing beside it, and an add of an
// index or key that is taken does not make a second item. Elsewhere the scene makes the item
// (an array appends it, whatever index the add names).
bool handleAdd(Scene& scene, ScenePathFinder& finder, const PatchOp& op) {
    const ScenePointer pointer = finder.find(PathView(op.path));
    return holdsObject(pointer) || scene.addObject(pointer);
}

bool handleReplaceProperty(Scene& scene, const ScenePointer& pointer, const Json& value) {
    Object* object = pointer.object;
    const PropertyInfo* property = pointer.property;
    if (!property && object)
        property = object->findProperty(pointer.element.text);
    if (!property)
        return false;
    Variant converted;
    if (holdsNonFiniteNumber(value) || !Json::toVariant(value, converted, property->type)) {
        TLOG_WARNING("Could not convert {} to variant", value.toString());
        return false;
    }
    return scene.replaceProperty(pointer, converted);
}

bool handleReplaceObject(Scene& scene, const ScenePointer& pointer, const PatchOp& op) {
    const std::string path = op.path.toString();
    if (Scene::asObjectArray(pointer.object)) {
        if (op.value.type() != JSON_ARRAY) {
            TLOG_WARNING("Can't replace {} with a non-array", path);
            return false;
        }
        if (op.value.size() != 0) {
            TLOG_WARNING("Can't replace {} with a non-empty array", path);
            return false;
        }
        return scene.clearObjectArray(pointer);
    }
    if (Scene::asObjectMap(pointer.object)) {
        if (op.value.type() != JSON_OBJECT) {
            TLOG_WARNING("Can't replace {} with a non-map", path);
            return false;
        }
        if (op.value.size() != 0) {
            TLOG_WARNING("Can't replace {} with a non-empty map", path);
            return false;
        }
        return scene.clearObjectMap(pointer);
    }
    TLOG_WARNING("Cannot replace {}, as it is not an array or a map", path);
    return false;
}

bool handleReplace(Scene& scene, ScenePathFinder& finder, const PatchOp& op) {
    const ScenePointer pointer = finder.find(PathView(op.path));
    switch (pointer.kind) {
    case ScenePointer::Kind::Property:
        return handleReplaceProperty(scene, pointer, op.value);
    case ScenePointer::Kind::Object:
        return handleReplaceObject(scene, pointer, op);
    default:
        TLOG_WARNING("Can't replace {} with {}", op.path.toString(), op.value.toString());
        return false;
    }
}

bool handleInvoke(Scene& scene, ScenePathFinder& finder, const PatchOp& op) {
    if (op.value.type() == JSON_OBJECT && holdsNonFiniteNumber(op.value)) {
        TLOG_WARNING("Could not convert {} to variant", op.value.toString());
        return false;
    }
    VariantMap arguments;
    for (const auto& [name, value] : op.value.asObject()) {
        Variant argument;
        Json::toVariant(value, argument, Json::guessVariantType(value));
        arguments[name] = std::move(argument);
    }
    return scene.invokeMethod(finder.find(PathView(op.path)), arguments);
}

bool applyOperation(Scene& scene, ScenePathFinder& finder, const PatchOp& op) {
    switch (op.op) {
    case PatchOpType::add:
        return handleAdd(scene, finder, op);
    case PatchOpType::get:
        return handleGet();
    case PatchOpType::replace:
        return handleReplace(scene, finder, op);
    case PatchOpType::remove:
        return scene.removeObject(finder.find(PathView(op.path)));
    case PatchOpType::move: {
        const ScenePointer from = finder.find(PathView(op.from));
        return scene.moveObject(from, finder.find(PathView(op.path)));
    }
    case PatchOpType::copy: {
        const ScenePointer from = finder.find(PathView(op.from));
        return scene.copyObject(from, finder.find(PathView(op.path)));
    }
    case PatchOpType::invoke:
        return handleInvoke(scene, finder, op);
    }
    TLOG_WARNING("Can't apply unknown operation {}", static_cast<int>(op.op));
    return false;
}

} // namespace

bool patchScene(Scene& scene, const PatchOp& op) {
    ScenePathFinder finder(scene);
    return applyOperation(scene, finder, op);
}

bool patchScene(Scene& scene, const Patch& patch, bool stopOnFailure) {
    bool allApplied = true;
    ScenePathFinder finder(scene);
    for (const PatchOp& op : patch) {
        // Every refusal is logged by the operation that refused.
        if (applyOperation(scene, finder, op))
            continue;
        allApplied = false;
        if (stopOnFailure)
            break;
    }
    return allApplied;
}

bool Scene::apply(const Patch& patch, bool stopOnFailure) {
    return patchScene(*this, patch, stopOnFailure);
}

bool Scene::apply(const PatchOp& op) { return patchScene(*this, op); }

} // namespace tessarine
