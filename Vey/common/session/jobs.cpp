/*
 * Keeps a table of job wrappers in step with the scene's job container. The scene's change
 * callback passes records to followContainerItems(), which reports added and removed items to
 * onObjectAdded() and onObjectRemoved(); these update the table first and then emit their signals.
 */
#include "common/session/jobs.h"

#include "common/session/guijob.h"
#include "common/session/scenecollection_p.h"

namespace tessarine {

Jobs::Jobs(QObject* parent) : QObject(parent) {}

// The callback uses this object, so it is detached before any member is destroyed.
Jobs::~Jobs() { callback_.detach(); }

void Jobs::setScene(Scene* scene) {
    if (scene == scene_)
        return;
    scene_ = scene;
    // Leaves the scene followed so far; a null scene is followed by nothing.
    callback_.attach(scene, [this](Scene* from, int count, const SceneChange* changes) {
        onSceneChangeStatic(from, count, changes, this);
    });
}

int Jobs::count() const { return static_cast<int>(table_.size()); }

QString Jobs::id(int index) const {
    if (index < 0 || index >= count())
        return {};
    // QMap iterators move one step at a time, so the cost grows with index. With the keys "a" and
    // "b", id(1) gives "b" and id(2) is out of range.
    return std::next(table_.keyBegin(), index).operator*();
}

std::shared_ptr<GUIJob> Jobs::at(int index) const {
    if (index < 0 || index >= count())
        return nullptr;
    return std::next(table_.begin(), index).value();
}

// An unknown id gives an empty pointer.
std::shared_ptr<GUIJob> Jobs::job(const QString& id) const { return table_.value(id); }

QList<std::shared_ptr<GUIJob>> Jobs::jobs() const { return table_.values(); }

void Jobs::onObjectAdded(const QString& id, std::shared_ptr<GUIJob> job) {
    // An id that is already present is replaced, so the old wrapper is handed over before insert()
    // drops the table's reference to it.
    releaseLater(table_.value(id));
    table_.insert(id, std::move(job));
    Q_EMIT jobAdded(id);
}

void Jobs::onObjectRemoved(const QString& id) {
    releaseLater(table_.take(id));
    // Emitted after the entry is gone, so a receiver that calls job(id) gets an empty pointer.
    Q_EMIT jobRemoved(id);
}

void Jobs::releaseLater(std::shared_ptr<SceneObjectWrapper> wrapper) {
    releaseAfterDelivery(this, released_, std::move(wrapper));
}

void Jobs::onSceneChangeStatic(Scene* scene, int count, const SceneChange* changes,
                               void* userData) {
    auto* self = static_cast<Jobs*>(userData);
    if (!self || count < 1)
        return;
    followContainerItems<GUIJob>(
        scene, count, changes, "/device/system/jobs",
        [self](const QString& id, std::shared_ptr<GUIJob> job) {
            self->onObjectAdded(id, std::move(job));
        },
        [self](const QString& id) { self->onObjectRemoved(id); });
}

} // namespace tessarine

#include "moc_jobs.cpp"
