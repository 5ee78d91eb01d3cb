#pragma once
// The server's storages ("/device/system/storages"), one wrapper per storage keyed by its
// name, in key order, following the scene's additions and removals of the container's items.
#include "common/session/scenecallback.h"
#include "common/vey_export.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>
#include <vector>

namespace tessarine {

class GUIStorage;
class Scene;
class SceneObjectWrapper;
struct SceneChange;

class VEY_EXPORT Storages : public QObject {
    Q_OBJECT
public:
    explicit Storages(QObject* parent = nullptr);
    ~Storages() override;

    // Only storages added from now on are known; the table is kept when the scene changes.
    void setScene(Scene* scene);

    int count() const;
    std::shared_ptr<GUIStorage> at(int index) const;
    QList<std::shared_ptr<GUIStorage>> storages() const;

    void onObjectAdded(const QString& id, std::shared_ptr<GUIStorage> storage);
    void onObjectRemoved(const QString& id);

    // The scene's change callback; userData is the collection.
    static void onSceneChangeStatic(Scene* scene, int count, const SceneChange* changes,
                                    void* userData);

Q_SIGNALS:
    void storageAdded();
    void storageRemoved();

private:
    // The scene is still delivering the records to the wrapper that is let go: it is kept
    // until the event loop runs again.
    void releaseLater(std::shared_ptr<SceneObjectWrapper> wrapper);

    QMap<QString, std::shared_ptr<GUIStorage>> table_;
    Scene* scene_ = nullptr;
    SceneCallback callback_;
    std::vector<std::shared_ptr<SceneObjectWrapper>> released_;
};

} // namespace tessarine
