// The scene described as a patch: saves of the whole tree or of parts of it, and the schema of
// its types.
#include "glimvane/core/json.h"
#include "glimvane/core/patch.h"
#include "glimvane/core/propertyinfo.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/object/object_array.h"
#include "glimvane/object/object_map.h"
#include "glimvane/object/scene.h"
#include "glimvane/util/log.h"

#include <algorithm>
#include <unordered_set>

namespace tessarine {

namespace {

bool isContainer(const Object* object) {
    return Scene::asObjectArray(object) || Scene::asObjectMap(object);
}

// Drops every operation whose path an earlier one already has. The set points into the
// operations, which stay in place until the walk is over.
void dropRepeatedPaths(Patch& patch) {
    struct Hash {
        size_t operator()(const Path* path) const { return PathHash()(*path); }
    };
    struct Equal {
        bool operator()(const Path* a, const Path* b) const { return *a == *b; }
    };
    std::unordered_set<const Path*, Hash, Equal> seen;
    seen.reserve(patch.ops.size());
    std::vector<bool> repeated(patch.ops.size());
    for (size_t i = 0; i < patch.ops.size(); ++i)
        repeated[i] = !seen.insert(&patch.ops[i].path).second;
    seen.clear();
    size_t index = 0;
    std::erase_if(patch.ops, [&](const PatchOp&) { return repeated[index++]; });
}

// How many operations saveObject appends for object (without ancestors), so that a whole
// scene's save fills its vector once instead of moving it as it doubles.
size_t savedOperationCount(const Object* object) {
    const TypeInfo* type = object->getTypeInfo();
    size_t count = 1 + (type ? type->getProperties().size() : 0);
    for (int index = 0; index < object->getNumChildren(); ++index) {
        const Object* child = object->getChild(index);
        if (const ObjectArray* array = Scene::asObjectArray(child)) {
            ++count;
            for (const Object* item : array->items())
                count += savedOperationCount(item);
        } else if (const ObjectMap* map = Scene::asObjectMap(child)) {
            ++count;
            for (const auto& [key, item] : map->items())
                count += savedOperationCount(item);
        } else {
            count += savedOperationCount(child);
        }
    }
    return count;
}

// Takes the path over instead of copying it from a view.
PatchOp operation(PatchOpType type, Path path, Json value) {
    PatchOp op;
    op.op = type;
    op.path = std::move(path);
    op.value = std::move(value);
    return op;
}

bool appendPropertyReplace(const Scene& scene, Path path, const Object* object,
                           const PropertyInfo* property, Patch& patch) {
    Json value;
    if (!property || !scene.getProperty(object, property, value))
        return false;
    patch.append(operation(PatchOpType::replace, std::move(path), std::move(value)));
    return true;
}

} // namespace

bool Scene::save(const Path& path, Patch& patch) { return save(std::span<const Path>(&path, 1), patch); }

bool Scene::save(std::span<const Path> paths, Patch& patch) {
    patch.clear();
    for (const Path& path : paths) {
        if (PathView(path).empty()) {
            patch.ops.reserve(patch.ops.size() + savedOperationCount(this));
            if (!saveObject(path, this, patch, true))
                return false;
            continue;
        }
        const ScenePointer pointer = find(PathView(path));
        switch (pointer.kind) {
        case ScenePointer::Kind::Object:
        case ScenePointer::Kind::Element: {
            const Object* object = pointer.deref();
            if (object)
                patch.ops.reserve(patch.ops.size() + savedOperationCount(object) + PathView(path).size());
            if (!object || !saveObject(path, object, patch, true))
                return false;
            break;
        }
        case ScenePointer::Kind::Property:
        case ScenePointer::Kind::Properties: {
            const Object* object = pointer.object;
            Path objectPath;
            if (!object || !pathOf(object, objectPath))
                return false;
            saveAncestors(objectPath, object, patch);
            // An item's own add would append a second item on a scene that holds it already.
            if (!isContainer(object->getParent()))
                patch.append(PatchOp::add(PathView(objectPath), JsonObject{}));
            const bool saved =
                pointer.kind == ScenePointer::Kind::Property
                    ? saveObjectProperty(path, object, object->findProperty(pointer.element.text),
                                         patch)
                    : saveObjectProperties(path, object, patch);
            if (!saved)
                return false;
            break;
        }
        default:
            // Nothing at that path can be described.
            return false;
        }
    }
    dropRepeatedPaths(patch);
    return true;
}

void Scene::saveAncestors(const Path& path, const Object* object, Patch& patch) const {
    // Only the skeleton's objects (the scene and fixed children) get their add, which a scene
    // with the same skeleton refuses. Emptying a container would take every other item with
    // it, and adding an item that the other side holds would append a second one.
    std::vector<PatchOp> ancestors;
    std::vector<PathElement> elements(path.begin(), path.end());
    for (const Object* ancestor = object->getParent(); ancestor && !elements.empty();
         ancestor = ancestor->getParent()) {
        elements.pop_back();
        if (!isContainer(ancestor) && !isContainer(ancestor->getParent()))
            ancestors.push_back(PatchOp::add(
                PathView(elements.data(), elements.data() + elements.size()), JsonObject{}));
    }
    for (auto op = ancestors.rbegin(); op != ancestors.rend(); ++op)
        patch.append(std::move(*op));
}

bool Scene::saveObject(const Path& path, const Object* object, Patch& patch,
                       bool withAncestors) const {
    if (withAncestors)
        saveAncestors(path, object, patch);
    patch.append(operation(PatchOpType::add, path, JsonObject{}));
    if (!saveObjectProperties(path + PathElement("properties"), object, patch))
        return false;
    for (const auto& [name, child] : object->getChildItems()) {
        const Path childPath = path + PathElement(name);
        bool saved;
        if (const ObjectArray* array = asObjectArray(child))
            saved = saveObjectArray(childPath, array, patch);
        else if (const ObjectMap* map = asObjectMap(child))
            saved = saveObjectMap(childPath, map, patch);
        else
            saved = saveObject(childPath, child, patch, false);
        if (!saved)
            return false;
    }
    return true;
}

bool Scene::saveObjectArray(const Path& path, const ObjectArray* array, Patch& patch) const {
    patch.append(operation(PatchOpType::replace, path, JsonArray{}));
    for (int index = 0; index < array->size(); ++index) {
        if (!saveObject(path + PathElement(index), array->at(index), patch, false))
            return false;
    }
    return true;
}

bool Scene::saveObjectMap(const Path& path, const ObjectMap* map, Patch& patch) const {
    patch.append(operation(PatchOpType::replace, path, JsonObject{}));
    for (const auto& [key, item] : map->items()) {
        if (!saveObject(path + PathElement(key), item, patch, false))
            return false;
    }
    return true;
}

bool Scene::saveObjectProperties(const Path& path, const Object* object, Patch& patch) const {
    const TypeInfo* type = object->getTypeInfo();
    if (!type) {
        TLOG_ERROR("No TypeInfo registered for object");
        return false;
    }
    for (const PropertyInfo* property : type->getProperties()) {
        if (!appendPropertyReplace(*this, path + PathElement(property->name), object, property,
                                   patch))
            return false;
    }
    return true;
}

bool Scene::saveObjectProperty(const Path& path, const Object* object,
                               const PropertyInfo* property, Patch& patch) const {
    return appendPropertyReplace(*this, path, object, property, patch);
}

bool Scene::getProperty(const Object* object, const PropertyInfo* property, Json& value) const {
    Variant read;
    if (!object->getProperty(property, read))
        return false;
    if (!Json::fromVariant(read, value)) {
        TLOG_WARNING("Could not convert variant {} to json", toStr(read.type()));
        return false;
    }
    if (read.type() != property->type)
        TLOG_WARNING("Property '{}' returned '{}' instead of '{}'", property->name,
                     toStr(read.type()), toStr(property->type));
    return true;
}

Variant Scene::schema() const {
    VariantMap described;
    for (const auto& [name, child] : getChildItems()) {
        if (const TypeInfo* type = child->getTypeInfo())
            described[name] = type->schema();
    }
    return Variant(described);
}

} // namespace tessarine
