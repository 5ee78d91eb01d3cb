#pragma once
// Resolving a scene path step by step, for Scene::find and for a finder that starts where the
// last path it resolved parted from the new one.
#include "glimvane/core/path.h"
#include "glimvane/object/object_array.h"
#include "glimvane/object/object_map.h"
#include "glimvane/object/scene.h"
#include "glimvane/util/log.h"

#include <cstdint>
#include <vector>

namespace tessarine {

// What Scene::find does from the segment from on, standing at current: each step down to an
// object is told to descended(segment taken, object reached). Warnings name the whole path.
template <typename Descended>
ScenePointer walkScenePath(Scene& scene, const PathView& path, const PathElement* from,
                           Object* current, Descended&& descended) {
    const auto pointerTo = [](ScenePointer::Kind kind, Object* object, const PathElement* element) {
        ScenePointer pointer;
        pointer.kind = kind;
        pointer.object = object;
        if (element)
            pointer.element = *element;
        return pointer;
    };
    for (const PathElement* segment = from; segment != path.end(); ++segment) {
        const bool last = segment + 1 == path.end();
        if (ObjectArray* array = Scene::asObjectArray(current)) {
            if (last)
                return pointerTo(ScenePointer::Kind::Element, array, segment);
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
        } else if (ObjectMap* map = Scene::asObjectMap(current)) {
            if (last)
                return pointerTo(ScenePointer::Kind::Element, map, segment);
            current = map->at(segment->text);
            if (!current) {
                TLOG_WARNING("Index '{}' does not exist", segment->text);
                return {};
            }
        } else if (segment->text == "methods") {
            return scene.findMethod(PathView(segment + 1, path.end()), current);
        } else if (segment->text == "properties") {
            return scene.findProperty(PathView(segment + 1, path.end()), current);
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
        descended(segment, current);
    }
    return pointerTo(ScenePointer::Kind::Object, current, nullptr);
}

// Resolves the paths of one patch in turn, as Scene::find would. Consecutive operations mostly
// share the start of their paths (a save describes an object, each of its properties, then its
// children), so the objects the last path went through are kept and a new path is resolved from
// the deepest one it shares. The paths must stay unchanged while the finder is used; any change
// to the shape of a tree (tree_shape.h) makes it start from the root again.
class ScenePathFinder {
public:
    explicit ScenePathFinder(Scene& scene) : scene_(scene) {}
    ScenePointer find(const PathView& path);

private:
    // How many of the first limit segments path shares with the last one.
    size_t commonLength(const PathView& path, size_t limit) const;

    Scene& scene_;
    uint64_t shape_ = 0;
    PathView last_;
    // reached_[i]: the object the last path reached by its segment i, for its first segments.
    std::vector<Object*> reached_;
};

} // namespace tessarine
