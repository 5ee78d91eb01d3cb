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
    size_t count = 1 + (type ? type->properties.size() : 0);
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

// A property's value as JSON and the kind its read gave; false when it cannot be read or
// converted.
bool readProperty(const Object* object, const PropertyInfo* property, Json& value,
                  VariantType& kind) {
    Variant read;
    if (!object->getProperty(property, read))
        return false;
    if (!Json::fromVariant(read, value)) {
        TLOG_WARNING("Could not convert variant {} to json", toStr(read.type()));
        return false;
    }
    kind = read.type();
    return true;
}

void warnOfKind(const PropertyInfo* property, VariantType kind) {
    TLOG_WARNING("Property '{}' returned '{}' instead of '{}'", property->name, toStr(kind),
                 toStr(property->type));
}

// One walk down the tree from a path, appending what describes it. The path of the place
// being described grows and shrinks in place, and each operation takes one copy of it
// (joining paths would copy every element again at each level).
//
// The walk also notes whether two of its operations can share a path: only fixed children
// of one object sharing a name, a child named "properties" (its paths run into its parent's
// properties) or a type that lists a property name twice can do that. Items have distinct
// indexes or keys, and everything else differs in its last element or its length.
class SaveWalk {
public:
    SaveWalk(const Scene& scene, const Path& path, Patch& patch)
        : scene_(scene), patch_(patch), at_(path.begin(), path.end()) {}

    bool mayRepeat() const { return mayRepeat_; }

    bool object(const Object* object) {
        append(PatchOpType::add, here(), JsonObject{});
        at_.emplace_back("properties");
        const bool saved = properties(object);
        at_.pop_back();
        if (!saved)
            return false;
        if (object->getNumChildren() == 0)
            return true;
        const std::vector<std::pair<std::string, Object*>> children = object->getChildItems();
        noteChildNames(children);
        for (const auto& [name, child] : children) {
            at_.emplace_back(name);
            bool childSaved;
            if (const ObjectArray* items = Scene::asObjectArray(child))
                childSaved = array(items);
            else if (const ObjectMap* entries = Scene::asObjectMap(child))
                childSaved = map(entries);
            else
                childSaved = this->object(child);
            at_.pop_back();
            if (!childSaved)
                return false;
        }
        return true;
    }

    bool array(const ObjectArray* array) {
        append(PatchOpType::replace, here(), JsonArray{});
        for (int index = 0; index < array->size(); ++index) {
            at_.emplace_back(index);
            const bool saved = object(array->at(index));
            at_.pop_back();
            if (!saved)
                return false;
        }
        return true;
    }

    bool map(const ObjectMap* map) {
        append(PatchOpType::replace, here(), JsonObject{});
        for (const auto& [key, item] : map->items()) {
            at_.emplace_back(key);
            const bool saved = object(item);
            at_.pop_back();
            if (!saved)
                return false;
        }
        return true;
    }

    // The walk's path ends in "properties".
    bool properties(const Object* object) {
        const TypeInfo* type = object->getTypeInfo();
        if (!type) {
            TLOG_ERROR("No TypeInfo registered for object");
            return false;
        }
        noteType(type);
        for (const Ref<PropertyInfo>& property : type->properties) {
            Json value;
            if (!property || !read(object, property.get(), value))
                return false;
            append(PatchOpType::replace, here(property->name), std::move(value));
        }
        return true;
    }

private:
    Path here() const { return Path(at_); }
    Path here(const std::string& last) const {
        std::vector<PathElement> elements;
        elements.reserve(at_.size() + 1);
        elements.insert(elements.end(), at_.begin(), at_.end());
        elements.emplace_back(last);
        return Path(std::move(elements));
    }

    // As Scene::getProperty, but a property that reads as another kind than declared is
    // reported once per walk, not for each of the objects that have it.
    bool read(const Object* object, const PropertyInfo* property, Json& value) {
        VariantType kind;
        if (!readProperty(object, property, value, kind))
            return false;
        if (kind != property->type &&
            std::find(miskinded_.begin(), miskinded_.end(), property) == miskinded_.end()) {
            miskinded_.push_back(property);
            warnOfKind(property, kind);
        }
        return true;
    }

    void append(PatchOpType type, Path path, Json value) {
        PatchOp& op = patch_.ops.emplace_back();
        op.op = type;
        op.path = std::move(path);
        op.value = std::move(value);
    }

    void noteChildNames(const std::vector<std::pair<std::string, Object*>>& children) {
        for (auto child = children.begin(); child != children.end() && !mayRepeat_; ++child) {
            mayRepeat_ = child->first == "properties";
            for (auto other = children.begin(); other != child && !mayRepeat_; ++other)
                mayRepeat_ = other->first == child->first;
        }
    }

    // Each type once per walk.
    void noteType(const TypeInfo* type) {
        if (mayRepeat_ || std::find(seenTypes_.begin(), seenTypes_.end(), type) != seenTypes_.end())
            return;
        seenTypes_.push_back(type);
        const auto& listed = type->properties;
        for (auto property = listed.begin(); property != listed.end() && !mayRepeat_; ++property) {
            for (auto other = listed.begin(); other != property && !mayRepeat_; ++other)
                mayRepeat_ = *property && *other && (*other)->name == (*property)->name;
        }
    }

    const Scene& scene_;
    Patch& patch_;
    std::vector<PathElement> at_;
    std::vector<const TypeInfo*> seenTypes_;
    std::vector<const PropertyInfo*> miskinded_;
    bool mayRepeat_ = false;
};

} // namespace

bool Scene::save(const Path& path, Patch& patch) { return save(std::span<const Path>(&path, 1), patch); }

bool Scene::save(std::span<const Path> paths, Patch& patch) {
    patch.clear();
    // Two requested paths may overlap, and they share their ancestors' adds.
    bool mayRepeat = paths.size() > 1;
    for (const Path& path : paths) {
        if (PathView(path).empty()) {
            patch.ops.reserve(patch.ops.size() + savedOperationCount(this));
            SaveWalk walk(*this, path, patch);
            if (!walk.object(this))
                return false;
            mayRepeat = mayRepeat || walk.mayRepeat();
            continue;
        }
        const ScenePointer pointer = find(PathView(path));
        switch (pointer.kind) {
        case ScenePointer::Kind::Object:
        case ScenePointer::Kind::Element: {
            const Object* object = pointer.deref();
            if (!object)
                return false;
            patch.ops.reserve(patch.ops.size() + savedOperationCount(object) + PathView(path).size());
            saveAncestors(path, object, patch);
            SaveWalk walk(*this, path, patch);
            if (!walk.object(object))
                return false;
            mayRepeat = mayRepeat || walk.mayRepeat();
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
            if (pointer.kind == ScenePointer::Kind::Property) {
                if (!saveObjectProperty(path, object, object->findProperty(pointer.element.text),
                                        patch))
                    return false;
            } else {
                SaveWalk walk(*this, path, patch);
                if (!walk.properties(object))
                    return false;
                mayRepeat = mayRepeat || walk.mayRepeat();
            }
            break;
        }
        default:
            // Nothing at that path can be described.
            return false;
        }
    }
    if (mayRepeat)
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
    return SaveWalk(*this, path, patch).object(object);
}

bool Scene::saveObjectArray(const Path& path, const ObjectArray* array, Patch& patch) const {
    return SaveWalk(*this, path, patch).array(array);
}

bool Scene::saveObjectMap(const Path& path, const ObjectMap* map, Patch& patch) const {
    return SaveWalk(*this, path, patch).map(map);
}

bool Scene::saveObjectProperties(const Path& path, const Object* object, Patch& patch) const {
    return SaveWalk(*this, path, patch).properties(object);
}

bool Scene::saveObjectProperty(const Path& path, const Object* object,
                               const PropertyInfo* property, Patch& patch) const {
    Json value;
    if (!property || !getProperty(object, property, value))
        return false;
    patch.append(PatchOp::replace(PathView(path), std::move(value)));
    return true;
}

bool Scene::getProperty(const Object* object, const PropertyInfo* property, Json& value) const {
    VariantType kind;
    if (!readProperty(object, property, value, kind))
        return false;
    if (kind != property->type)
        warnOfKind(property, kind);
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
