#pragma once
// What the job and storage collections share: reading the scene's records for the items of
// one container, and letting go of wrappers only once the scene has finished delivering.
#include "common/session/sceneitemkey.h"
#include "common/session/sceneobjectwrapper.h"

#include "glimvane/object/scene.h"
#include "glimvane/object/scene_change.h"

#include <QtCore/QObject>

#include <memory>
#include <vector>

namespace tessarine {

// Wrappers that a collection dropped inside a delivery: the scene still calls them for the
// rest of it, so they live until the context's event loop runs again.
inline void releaseAfterDelivery(QObject* context,
                                 std::vector<std::shared_ptr<SceneObjectWrapper>>& held,
                                 std::shared_ptr<SceneObjectWrapper> wrapper) {
    if (!wrapper)
        return;
    const bool first = held.empty();
    held.push_back(std::move(wrapper));
    if (first)
        QMetaObject::invokeMethod(
            context, [&held] { held.clear(); }, Qt::QueuedConnection);
}

// Calls added(id, wrapper) for every item added directly to the container (a new, bound
// wrapper of type W) and removed(id) for every such item removed.
template <typename W, typename Added, typename Removed>
void followContainerItems(Scene* scene, int count, const SceneChange* changes,
                          const char* containerPath, Added added, Removed removed) {
    for (int i = 0; i < count; ++i) {
        const SceneChange& change = changes[i];
        if (change.type != SceneChangeType::add && change.type != SceneChangeType::remove)
            continue;
        const std::optional<QString> id = sceneItemKey(scene, change.object, containerPath);
        if (!id)
            continue;
        if (change.type == SceneChangeType::remove) {
            removed(*id);
            continue;
        }
        auto wrapper = std::make_shared<W>(nullptr);
        wrapper->init();
        wrapper->setScene(scene);
        wrapper->setObject(change.object);
        added(*id, std::move(wrapper));
    }
}

} // namespace tessarine
