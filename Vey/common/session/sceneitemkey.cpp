/*
 * Resolves an object's path in the scene and compares it with the container's, element by element,
 * to find the key of a direct item.
 */
#include "common/session/sceneitemkey.h"

#include "glimvane/core/path.h"
#include "glimvane/object/scene.h"

#include <QtCore/QDebug>

#include <algorithm>

namespace tessarine {

std::optional<QString> sceneItemKey(Scene* scene, const Object* object, const char* containerPath) {
    Path path;
    if (!scene || !scene->pathOf(object, path)) {
        qWarning() << "Could not resolve path";
        return std::nullopt;
    }
    const Path container(containerPath);
    const auto inside = static_cast<size_t>(container.end() - container.begin());
    const auto length = static_cast<size_t>(path.end() - path.begin());
    // Exactly one element more than the container, so the comparison cannot run past path and
    // path.end()[-1] exists.
    if (length != inside + 1 ||
        !std::equal(container.begin(), container.end(), path.begin(),
                    [](const PathElement& a, const PathElement& b) { return a.text == b.text; }))
        return std::nullopt;
    return QString::fromStdString(path.end()[-1].text);
}

} // namespace tessarine
