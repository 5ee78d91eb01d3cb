/*
 * Builds the provider from the scene, the tree model and the media library proxy's two providers,
 * and lends it out as a plain pointer valid while the proxy lives.
 */
#include "common/session/sceneproxy.h"

#include "common/media/medialibraryprovider.h"
#include "common/media/medialibraryproxy.h"
#include "common/media/playlistprovider.h"
#include "common/models/objecttreemodel.h"
#include "common/session/sceneobjectprovider.h"

namespace tessarine {

SceneProxy::SceneProxy(Scene* scene, MediaLibraryProxy* mediaLibraryProxy,
                       ObjectTreeModel* objectTreeModel)
    : sceneObjectProvider_(std::make_unique<SceneObjectProvider>(
          scene, objectTreeModel, mediaLibraryProxy->playlistProvider(),
          mediaLibraryProxy->mediaLibraryProvider())) {}

// Defined here because deleting the provider needs its full type.
SceneProxy::~SceneProxy() = default;

SceneObjectProvider* SceneProxy::sceneObjectProvider() const { return sceneObjectProvider_.get(); }

} // namespace tessarine
