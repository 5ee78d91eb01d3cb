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

// Whether op empties an array or a map: a container described anew, its items after it.
bool emptiesContainer(const PatchOp& op) {
    return op.op == PatchOpType::replace &&
           (op.value.type() == JSON_ARRAY || op.value.type() == JSON_OBJECT) && op.value.empty();
}

// Drops every operation whose path an earlier one already has. starts holds where the
// description of each requested path begins. A later description that empties a container
// anew takes away what earlier ones put inside it, so their paths count as undescribed again
// and its own items stay: else a part asked for before its container would be lost on a
// scene that applies the save. The set points into the operations, which stay in place
// until the walk is over.
void dropRepeatedPaths(Patch& patch, const std::vector<size_t>& starts) {
    struct Hash {
        size_t operator()(const Path* path) const { return PathHash()(*path); }
    };
    struct Equal {
        bool operator()(const Path* a, const Path* b) const { return *a == *b; }
    };
    std::unordered_set<const Path*, Hash, Equal> seen;
    seen.reserve(patch.ops.size());
    std::vector<bool> repeated(patch.ops.size());
    size_t description = 0;
    for (size_t i = 0; i < patch.ops.size(); ++i) {
        while (description + 1 < starts.size() && starts[description + 1] <= i)
            ++description;
        const PatchOp& op = patch.ops[i];
        repeated[i] = !seen.insert(&op.path).second;
        if (repeated[i] || description == 0 || !emptiesContainer(op))
            continue;
        const PathView container(op.path);
        for (size_t earlier = 0; earlier < starts[description]; ++earlier) {
            const PathView inner(patch.ops[earlier].path);
            if (!repeated[earlier] && inner.size() > container.size() &&
                std::equal(container.begin(), container.end(), inner.begin()))
                seen.erase(&patch.ops[earlier].path);
        }
    }
    seen.clear();
    size_t index = 0;
    std::erase_if(patch.ops, [&](const PatchOp&) { return repeated[index++]; });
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

// One walk down the tree from a path, appending what describes it. The tree is read first
// into a list of steps in the order they are described, which counts the operations so that
// the patch's vector is filled without moving, and learns each object's type and each
// child's kind once. The path of the place being described then grows and shrinks in place,
// and each operation takes one copy of it (joining paths would copy every element again at
// each level).
//
// Reading the tree also notes whether two operations can share a path: only fixed children
// of one object sharing a name, a child named "properties" (its paths run into its parent's
// properties) or a type that lists a property name twice can do that. Items have distinct
// indexes or keys, and everything else differs in its last element or its length.
class SaveWalk {
public:
    SaveWalk(const Path& path, Patch& patch) : patch_(patch), at_(path.begin(), path.end()) {}

    bool mayRepeat() const { return mayRepeat_; }

    // The object's add, its properties, and its named children recursively (containers as
    // an emptying replace followed by their items).
    bool object(const Object* object) {
        planObject(object, 0, {});
        return describe();
    }
    bool array(const ObjectArray* array) {
        planContainer(array, Kind::Array, 0, {});
        return describe();
    }
    bool map(const ObjectMap* map) {
        planContainer(map, Kind::Map, 0, {});
        return describe();
    }

    // The walk's path ends in "properties".
    bool properties(const Object* object) { return properties(object, object->getTypeInfo()); }

private:
    enum class Kind : uint8_t { Object, Array, Map };
    struct Step {
        const Object* object;
        const TypeInfo* type; // of a plain object
        Kind kind;
        uint32_t depth;   // elements below the walk's path
        std::string name; // the last of them
    };

    void planObject(const Object* object, uint32_t depth, std::string name) {
        const TypeInfo* type = object->getTypeInfo();
        steps_.push_back({object, type, Kind::Object, depth, std::move(name)});
        operations_ += 1 + (type ? type->properties.size() : 0);
        if (type)
            noteType(type);
        if (object->getNumChildren() == 0)
            return;
        std::vector<std::pair<std::string, Object*>> children = object->getChildItems();
        noteChildNames(children);
        for (auto& [childName, child] : children) {
            if (const ObjectArray* items = Scene::asObjectArray(child))
                planContainer(items, Kind::Array, depth + 1, std::move(childName));
            else if (const ObjectMap* entries = Scene::asObjectMap(child))
                planContainer(entries, Kind::Map, depth + 1, std::move(childName));
            else
                planObject(child, depth + 1, std::move(childName));
        }
    }

    void planContainer(const Object* container, Kind kind, uint32_t depth, std::string name) {
        steps_.push_back({container, nullptr, kind, depth, std::move(name)});
        ++operations_;
        if (kind == Kind::Array) {
            const auto& items = static_cast<const ObjectArray*>(container)->items();
            for (size_t index = 0; index < items.size(); ++index)
                planObject(items[index], depth + 1, PathElement(static_cast<int>(index)).text);
        } else {
            for (const auto& [key, item] : static_cast<const ObjectMap*>(container)->items())
                planObject(item, depth + 1, key);
        }
    }

    bool describe() {
        // Geometric growth still, for a patch that several walks fill in turn.
        std::vector<PatchOp>& ops = patch_.ops;
        if (ops.size() + operations_ > ops.capacity())
            ops.reserve(std::max(ops.size() + operations_, 2 * ops.capacity()));
        const size_t base = at_.size();
        for (Step& step : steps_) {
            // Each step is at most one level below the one before it.
            if (step.depth > 0) {
                at_.resize(base + step.depth - 1);
                at_.emplace_back(std::move(step.name));
            }
            switch (step.kind) {
            case Kind::Object: {
                append(PatchOpType::add, here(), JsonObject{});
                at_.emplace_back("properties");
                const bool saved = properties(step.object, step.type);
                at_.pop_back();
                if (!saved)
                    return false;
                break;
            }
            case Kind::Array:
                append(PatchOpType::replace, here(), JsonArray{});
                break;
            case Kind::Map:
                append(PatchOpType::replace, here(), JsonObject{});
                break;
            }
        }
        return true;
    }

    bool properties(const Object* object, const TypeInfo* type) {
        if (!type) {
            TLOG_ERROR("No TypeInfo registered for object");
            return false;
        }
        for (const Ref<PropertyInfo>& property : type->properties) {
            Json value;
            if (!property || !read(object, property.get(), value))
                return false;
            append(PatchOpType::replace, here(property->name), std::move(value));
        }
        return true;
    }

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

    Patch& patch_;
    std::vector<PathElement> at_;
    std::vector<Step> steps_;
    size_t operations_ = 0;
    std::vector<const TypeInfo*> seenTypes_;
    std::vector<const PropertyInfo*> miskinded_;
    bool mayRepeat_ = false;
};

// Whether each path lies inside an earlier one of the list (or repeats it). The earlier
// description already holds every operation of its own, so that describing it again would add
// only operations that are dropped as repeats. A path inside a later one is described in its
// turn: the result is the single saves in the order asked for, with repeats dropped.
std::vector<bool> coveredPaths(std::span<const Path> paths) {
    std::vector<bool> covered(paths.size(), false);
    for (size_t at = 1; at < paths.size(); ++at) {
        const PathView path(paths[at]);
        for (size_t other = 0; other < at && !covered[at]; ++other) {
            const PathView outer(paths[other]);
            if (outer.size() <= path.size())
                covered[at] = std::equal(outer.begin(), outer.end(), path.begin());
        }
    }
    return covered;
}

} // namespace

bool Scene::save(const Path& path, Patch& patch) { return save(std::span<const Path>(&path, 1), patch); }

bool Scene::save(std::span<const Path> paths, Patch& patch) {
    patch.clear();
    // Two requested paths may overlap, and they share their ancestors' adds.
    bool mayRepeat = paths.size() > 1;
    const std::vector<bool> covered = coveredPaths(paths);
    // What a single save of the path would not refuse at once.
    const auto describable = [this](const Path& path) {
        if (PathView(path).empty())
            return true;
        const ScenePointer pointer = find(PathView(path));
        Path objectPath;
        switch (pointer.kind) {
        case ScenePointer::Kind::Object:
        case ScenePointer::Kind::Element: return pointer.deref() != nullptr;
        case ScenePointer::Kind::Property:
            return pointer.object && pathOf(pointer.object, objectPath) &&
                   pointer.object->findProperty(pointer.element.text) != nullptr;
        case ScenePointer::Kind::Properties:
            return pointer.object && pathOf(pointer.object, objectPath);
        default: return false;
        }
    };
    std::vector<size_t> starts;
    starts.reserve(paths.size());
    for (size_t at = 0; at < paths.size(); ++at) {
        const Path& path = paths[at];
        starts.push_back(patch.ops.size());
        if (covered[at]) {
            // Its operations are repeats, but it must still name something to describe.
            if (!describable(path))
                return false;
            continue;
        }
        if (PathView(path).empty()) {
            SaveWalk walk(path, patch);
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
            saveAncestors(path, object, patch);
            SaveWalk walk(path, patch);
            // A container is described as its parent's description holds it: emptied, then
            // its items. As a plain object it would be an add that says nothing of them.
            const ObjectArray* array = asObjectArray(object);
            const ObjectMap* map = array ? nullptr : asObjectMap(object);
            if (!(array ? walk.array(array) : map ? walk.map(map) : walk.object(object)))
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
            patch.append(PatchOp::add(PathView(objectPath), JsonObject{}));
            if (pointer.kind == ScenePointer::Kind::Property) {
                if (!saveObjectProperty(path, object, object->findProperty(pointer.element.text),
                                        patch))
                    return false;
            } else {
                SaveWalk walk(path, patch);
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
        dropRepeatedPaths(patch, starts);
    return true;
}

void Scene::saveAncestors(const Path& path, const Object* object, Patch& patch) const {
    // Every plain ancestor gets its add, and an array ancestor the adds of the items before the
    // one on the way (placeholders, null), so that on a scene without them the part lands at
    // its own index. A scene that holds them already takes each of these adds as satisfied.
    // Containers are not emptied: that would take every other item with it.
    std::vector<PatchOp> ancestors;
    std::vector<PathElement> elements(path.begin(), path.end());
    const auto here = [&] { return PathView(elements.data(), elements.data() + elements.size()); };
    for (const Object* ancestor = object->getParent(); ancestor && !elements.empty();
         ancestor = ancestor->getParent()) {
        const PathElement last = elements.back();
        elements.pop_back();
        if (asObjectArray(ancestor)) {
            long long index = 0;
            if (!last.parseIndex(&index))
                continue;
            for (long long before = index - 1; before >= 0; --before) {
                elements.emplace_back(static_cast<int>(before));
                ancestors.push_back(PatchOp::add(here(), Json()));
                elements.pop_back();
            }
        } else if (!asObjectMap(ancestor)) {
            ancestors.push_back(PatchOp::add(here(), JsonObject{}));
        }
    }
    for (auto op = ancestors.rbegin(); op != ancestors.rend(); ++op)
        patch.append(std::move(*op));
}

bool Scene::saveObject(const Path& path, const Object* object, Patch& patch,
                       bool withAncestors) const {
    if (withAncestors)
        saveAncestors(path, object, patch);
    return SaveWalk(path, patch).object(object);
}

bool Scene::saveObjectArray(const Path& path, const ObjectArray* array, Patch& patch) const {
    return SaveWalk(path, patch).array(array);
}

bool Scene::saveObjectMap(const Path& path, const ObjectMap* map, Patch& patch) const {
    return SaveWalk(path, patch).map(map);
}

bool Scene::saveObjectProperties(const Path& path, const Object* object, Patch& patch) const {
    return SaveWalk(path, patch).properties(object);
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
