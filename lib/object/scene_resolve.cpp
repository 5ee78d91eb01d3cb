// Paths in both directions: resolving a path to a ScenePointer, and computing the path of an
// object, property or method.
#include "glimvane/core/typeinfo.h"
#include "glimvane/object/object_array.h"
#include "glimvane/object/object_map.h"
#include "glimvane/object/scene.h"
#include "glimvane/util/log.h"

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

ScenePointer Scene::find(const std::string& path) {
    const Path parsed = Path(std::string_view(path));
    return find(PathView(parsed));
}

ScenePointer Scene::find(const PathView& path) {
    Object* current = this;
    for (const PathElement* segment = path.begin(); segment != path.end(); ++segment) {
        const bool last = segment + 1 == path.end();
        if (ObjectArray* array = asObjectArray(current)) {
            if (last)
                return pointerTo(ScenePointer::Kind::Element, array, *segment);
            long long index = 0;
            if (!segment->parseIndex(&index)) {
                TLOG_WARNING("Not a valid array index '{}'", segment->text);
                return {};
            }
            if (index < 0 || index >= array->size()) {
                TLOG_WARNING("Index {} is out of range in path '{}'", index, path.toString());
                return {};
            }
            current = array->at(static_cast<int>(index));
        } else if (ObjectMap* map = asObjectMap(current)) {
            if (last)
                return pointerTo(ScenePointer::Kind::Element, map, *segment);
            current = map->at(segment->text);
            if (!current) {
                TLOG_WARNING("Index '{}' does not exist", segment->text);
                return {};
            }
        } else if (segment->text == "methods") {
            return findMethod(PathView(segment + 1, path.end()), current);
        } else if (segment->text == "properties") {
            return findProperty(PathView(segment + 1, path.end()), current);
        } else if (!current) {
            TLOG_WARNING("Index '{}' does not exist", segment->text);
            return {};
        } else {
            Object* child = current->findChildByName(segment->text, false);
            if (!child) {
                TLOG_WARNING("No such child '{}' in '{}'", segment->text, current->getTypeName());
                return {};
            }
            current = child;
        }
    }
    return pointerTo(ScenePointer::Kind::Object, current);
}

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
    return Path(std::move(elements));
}

} // namespace

bool Scene::pathOf(const Object* object, Path& path) const {
    std::vector<PathElement> elements;
    if (!pathOf(object, elements))
        return false;
    path = rootFirst(elements);
    return true;
}

namespace {

// The path of a member of an object: its path, the word, then the member's name.
bool memberPath(const Scene& scene, const Object* object, const char* word,
                const std::string& name, Path& path) {
    std::vector<PathElement> elements{PathElement(name), PathElement(word)};
    if (!scene.pathOf(object, elements))
        return false;
    path = rootFirst(elements);
    return true;
}

} // namespace

bool Scene::pathOf(const Object* object, const PropertyInfo* property, Path& path) const {
    return memberPath(*this, object, "properties", property->name, path);
}

bool Scene::pathOf(const Object* object, const MethodInfo* method, Path& path) const {
    return memberPath(*this, object, "methods", method->name, path);
}

} // namespace tessarine
