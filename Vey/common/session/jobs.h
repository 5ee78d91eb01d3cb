#pragma once
// The server's jobs ("/device/system/jobs"), one wrapper per job keyed by its name, in key
// order, following the scene's additions and removals of the container's items.
#include "common/session/scenecallback.h"
#include "common/vey_export.h"

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>
#include <vector>

namespace tessarine {

class GUIJob;
class Scene;
class SceneObjectWrapper;
struct SceneChange;

class VEY_EXPORT Jobs : public QObject {
    Q_OBJECT
public:
    explicit Jobs(QObject* parent = nullptr);
    ~Jobs() override;

    // Only jobs added from now on are known; the table is kept when the scene changes.
    void setScene(Scene* scene);

    int count() const;
    // Empty when index is out of range.
    QString id(int index) const;
    std::shared_ptr<GUIJob> at(int index) const;
    std::shared_ptr<GUIJob> job(const QString& id) const;
    QList<std::shared_ptr<GUIJob>> jobs() const;

    void onObjectAdded(const QString& id, std::shared_ptr<GUIJob> job);
    void onObjectRemoved(const QString& id);

    // The scene's change callback; userData is the collection.
    static void onSceneChangeStatic(Scene* scene, int count, const SceneChange* changes,
                                    void* userData);

Q_SIGNALS:
    void jobAdded(const QString& id);
    void jobRemoved(const QString& id);

private:
    // The scene is still delivering the records to the wrapper that is let go: it is kept
    // until the event loop runs again.
    void releaseLater(std::shared_ptr<SceneObjectWrapper> wrapper);

    QMap<QString, std::shared_ptr<GUIJob>> table_;
    Scene* scene_ = nullptr;
    SceneCallback callback_;
    std::vector<std::shared_ptr<SceneObjectWrapper>> released_;
};

} // namespace tessarine
