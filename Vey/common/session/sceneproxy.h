#pragma once
// The session's owner of the scene object provider, which finds the server's well-known
// objects in the scene replica through the object tree model.
#include "common/vey_export.h"

#include <QtCore/QObject>

#include <memory>

namespace tessarine {

class MediaLibraryProxy;
class ObjectTreeModel;
class Scene;
class SceneObjectProvider;

class VEY_EXPORT SceneProxy : public QObject {
    Q_OBJECT
public:
    // The media library proxy must exist; it is not kept.
    SceneProxy(Scene* scene, MediaLibraryProxy* mediaLibraryProxy,
               ObjectTreeModel* objectTreeModel);
    ~SceneProxy() override;

    SceneObjectProvider* sceneObjectProvider() const;

private:
    std::unique_ptr<SceneObjectProvider> sceneObjectProvider_;
};

} // namespace tessarine
