/*
 * Turns batches of scene changes into a key-ordered table of shared wrappers. setScene attaches
 * the callback, followContainerItems picks the container's items out of each batch, and
 * onObjectAdded or onObjectRemoved then updates the table before signalling.
 */
#include "common/session/storages.h"

#include "common/session/guistorage.h"
#include "common/session/scenecollection_p.h"

namespace tessarine {

Storages::Storages(QObject* parent) : QObject(parent) {}

// The callback captures this, so it is detached before the members it reaches are destroyed.
Storages::~Storages() { callback_.detach(); }

void Storages::setScene(Scene* scene) {
    if (scene == scene_)
        return;
    scene_ = scene;
    // Leaves the scene followed so far; a null scene is followed by nothing.
    callback_.attach(scene, [this](Scene* from, int count, const SceneChange* changes) {
        onSceneChangeStatic(from, count, changes, this);
    });
}

int Storages::count() const { return static_cast<int>(table_.size()); }

std::shared_ptr<GUIStorage> Storages::at(int index) const {
    if (index < 0 || index >= count())
        return nullptr;
    // Map iterators step node by node, so the cost grows with index. With keys "a" and "b", index
    // 1 gives the wrapper of "b".
    return std::next(table_.begin(), index).value();
}

QList<std::shared_ptr<GUIStorage>> Storages::storages() const { return table_.values(); }

void Storages::onObjectAdded(const QString& id, std::shared_ptr<GUIStorage> storage) {
    // Null for a new id; for a known one, this copy keeps the old wrapper alive past the insert
    // that replaces it.
    releaseLater(table_.value(id));
    table_.insert(id, std::move(storage));
    Q_EMIT storageAdded();
}

void Storages::onObjectRemoved(const QString& id) {
    // An unknown id takes a null pointer out, and storageRemoved is still emitted.
    releaseLater(table_.take(id));
    Q_EMIT storageRemoved();
}

void Storages::releaseLater(std::shared_ptr<SceneObjectWrapper> wrapper) {
    releaseAfterDelivery(this, released_, std::move(wrapper));
}

void Storages::onSceneChangeStatic(Scene* scene, int count, const SceneChange* changes,
                                   void* userData) {
    auto* self = static_cast<Storages*>(userData);
    if (!self || count < 1)
        return;
    followContainerItems<GUIStorage>(
        scene, count, changes, "/device/system/storages",
        [self](const QString& id, std::shared_ptr<GUIStorage> storage) {
            self->onObjectAdded(id, std::move(storage));
        },
        [self](const QString& id) { self->onObjectRemoved(id); });
}

} // namespace tessarine

#include "moc_storages.cpp"
