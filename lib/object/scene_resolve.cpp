// Paths in both directions: resolving a path to a ScenePointer, and computing the path of an
// object, property or method.
#include "glimvane/core/typeinfo.h"
#include "glimvane/object/object_array.h"
#include "glimvane/object/object_map.h"
#include "glimvane/object/scene.h"
#include "glimvane/util/log.h"
#include "core/tree_shape.h"
#include "object/scene_path_walk.h"

#include <algorithm>

namespace tessarine {

namespace {

ScenePointer pointerTo(ScenePointer::Kind kind, Object* object, PathElement element = {}) {
    ScenePointer pointer;
    pointer.kind = kind;
    pointer.object = object;
    pointer.element = std::move(element);
    return pointer;
}

} // namespace

// The parsed path stays in a local so that its elements outlive the walk, which sees them only
// through a view.
ScenePointer Scene::find(const std::string& path) {
    const Path parsed = Path(std::string_view(path));
    return find(PathView(parsed));
}

ScenePointer Scene::find(const PathView& path) {
    // A single search starts at the scene with the first segment and keeps nothing of the objects
    // it passes, hence the empty callback.
    return walkScenePath(*this, path, path.begin(), this, [](const PathElement*, Object*) {});
}

ScenePointer ScenePathFinder::find(const PathView& path) {
    // Kept objects may be reused only while the tree has the shape they were found in, so a
    // different count discards them all. The relaxed load orders no other memory access; only the
    // number itself is compared.
    const uint64_t shape = treeShapeChanges().load(std::memory_order_relaxed);
    if (shape != shape_) {
        shape_ = shape;
        reached_.clear();
    }
    // The last segment of a path may end in a container's element instead of going down, so
    // only the segments before it are taken from the last walk.
    const size_t reuse = commonLength(
        path, std::min(reached_.size(), path.empty() ? size_t(0) : size_t(path.size()) - 1));
    // Entries past the shared prefix belong to the old path. They must go before the walk, because
    // its callback appends only at the current end of the list. With a/b/c walked last and at
    // least two objects kept, a search for a/b/d has limit 2, keeps the objects of a and b, and
    // resumes at d.
    reached_.resize(reuse);
    // Replaced only after commonLength has compared the new path with the old one.
    last_ = path;
    Object* from = reuse == 0 ? static_cast<Object*>(&scene_) : reached_.back();
    return walkScenePath(scene_, path, path.begin() + reuse, from,
                         [this, &path](const PathElement* segment, Object* object) {
                             // Entry i must be the object reached by segment i. A segment is
                             // therefore recorded only when it is the next one due, and a second
                             // report for the same segment is ignored.
                             if (size_t(segment - path.begin()) == reached_.size())
                                 reached_.push_back(object);
                         });
}

// Neither length is checked here, so limit must not exceed the size of either path.
size_t ScenePathFinder::commonLength(const PathView& path, size_t limit) const {
    size_t common = 0;
    while (common < limit && last_.begin()[common].text == path.begin()[common].text)
        ++common;
    return common;
}

// A null object is not refused here: an empty rest gives a Properties pointer without an object,
// and a single name gives a Property pointer whose object and property are both null. Callers must
// check before using them.
ScenePointer Scene::findProperty(const PathView& rest, Object* object) {
    if (rest.empty())
        return pointerTo(ScenePointer::Kind::Properties, object);
    const PathElement& name = *rest.begin();
    PropertyInfo* property = object ? object->findProperty(name.text) : nullptr;
    if (object && !property) {
        TLOG_WARNING("No such property in {}: '{}'", object->getTypeName(), name.text);
        return {};
    }
    if (rest.size() == 1) {
        ScenePointer pointer = pointerTo(ScenePointer::Kind::Property, object, name);
        pointer.property = property;
        return pointer;
    }
    TLOG_WARNING("Trailing characters: '{}'", rest.toString());
    return {};
}

// Stricter than findProperty: a missing name, a null object or an object without type information
// gives an empty pointer and a warning.
ScenePointer Scene::findMethod(const PathView& rest, Object* object) {
    if (rest.empty()) {
        TLOG_WARNING("Expecting method name");
        return {};
    }
    if (!object) {
        TLOG_WARNING("Expecting non-null object");
        return {};
    }
    const TypeInfo* type = object->getTypeInfo();
    if (!type) {
        TLOG_WARNING("No typeinfo registered for object");
        return {};
    }
    const PathElement& name = *rest.begin();
    const MethodInfo* method = type->findMethod(name.text);
    if (!method) {
        TLOG_WARNING("No such method: '{}' in '{}'", name.text, type->getName());
        return {};
    }
    if (rest.size() > 1) {
        TLOG_WARNING("Trailing characters: '{}'", PathView(rest.begin() + 1, rest.end()).toString());
        return {};
    }
    ScenePointer pointer = pointerTo(ScenePointer::Kind::Method, object);
    pointer.method = method;
    return pointer;
}

Object* Scene::findObject(const std::string& path) { return find(path).deref(); }
Object* Scene::findObject(const PathView& path) { return find(path).deref(); }
Object* Scene::findObject(const ScenePointer& pointer) { return pointer.deref(); }

// Appends segments from the object upwards, so the result is nearest first and anything already in
// elements ends up behind the object's path once reversed. The topmost object adds no segment, so
// it yields an empty path and true, as does null. After a failure elements still holds what was
// gathered so far.
bool Scene::pathOf(const Object* object, std::vector<PathElement>& elements) const {
    for (const Object* current = object; current && current->getParent();
         current = current->getParent()) {
        const Object* parent = current->getParent();
        if (const ObjectArray* array = asObjectArray(parent)) {
            const int index = array->indexOf(current);
            if (index < 0) {
                TLOG_ERROR("Object not found in its parent");
                return false;
            }
            elements.emplace_back(index);
        } else if (const ObjectMap* map = asObjectMap(parent)) {
            auto& items = map->items();
            // The map is keyed by name while only the object is known, so this is a linear search
            // by pointer.
            auto found = std::find_if(items.begin(), items.end(),
                                      [&](const auto& entry) { return entry.second == current; });
            if (found == items.end()) {
                TLOG_ERROR("Object not found in its parent");
                return false;
            }
            elements.emplace_back(found->first);
        } else {
            const int index = parent->childIndex(current);
            if (index < 0) {
                TLOG_ERROR("Object not found in its parent");
                return false;
            }
            elements.emplace_back(parent->childName(index));
        }
    }
    return true;
}

namespace {

// Reverses the collected segments (nearest first) into a root-first path.
Path rootFirst(std::vector<PathElement>& elements) {
    std::reverse(elements.begin(), elements.end());
    // The elements are moved out, so the caller's vector must not be relied on afterwards.
    return Path(std::move(elements));
}

} // namespace

bool Scene::pathOf(const Object* object, Path& path) const {
    std::vector<PathElement> elements;
    if (!pathOf(object, elements))
        return false;
    // The caller's path is written only on success.
    path = rootFirst(elements);
    return true;
}

namespace {

// The path of a member of an object: its path, the word, then the member's name.
bool memberPath(const Scene& scene, const Object* object, const char* word,
                const std::string& name, Path& path) {
    // The name goes in first because the list is nearest first. For property p of a/b it grows to
    // p, properties, b, a, and reversing gives a/b/properties/p.
    std::vector<PathElement> elements{PathElement(name), PathElement(word)};
    if (!scene.pathOf(object, elements))
        return false;
    path = rootFirst(elements);
    return true;
}

} // namespace

// property must not be null, as its name is read before any check.
bool Scene::pathOf(const Object* object, const PropertyInfo* property, Path& path) const {
    return memberPath(*this, object, "properties", property->name, path);
}

bool Scene::pathOf(const Object* object, const MethodInfo* method, Path& path) const {
    return memberPath(*this, object, "methods", method->name, path);
}

} // namespace tessarine
