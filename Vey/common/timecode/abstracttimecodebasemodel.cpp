/*
 * Connects a model to the manager it shows and has the subclass rebuild its rows when the manager
 * is replaced or destroyed, or when its provider reports a reset.
 */
#include "common/timecode/abstracttimecodebasemodel.h"

#include "common/media/abstractcuegroupprovider.h"
#include "common/timecode/abstracttimecodecuegroupmanager.h"

namespace tessarine {

AbstractTimecodeBaseModel::AbstractTimecodeBaseModel(QObject* parent)
    : QAbstractListModel(parent) {}

AbstractTimecodeBaseModel::~AbstractTimecodeBaseModel() = default;

AbstractTimecodeCueGroupManager* AbstractTimecodeBaseModel::manager() const { return manager_; }

void AbstractTimecodeBaseModel::setManager(AbstractTimecodeCueGroupManager* manager) {
    if (manager == manager_)
        return;
    // Deleting the context cuts its connections at once, so the former manager can no longer
    // trigger a reload.
    delete managerContext_;
    managerContext_ = nullptr;
    manager_ = manager;
    Q_EMIT managerChanged();
    if (manager) {
        managerContext_ = new QObject(this);
        // A manager that goes away leaves the model empty, not pointing at freed groups.
        connect(manager, &QObject::destroyed, managerContext_, [this] {
            delete managerContext_;
            managerContext_ = nullptr;
            // The QPointer already reads null while destroyed() is emitted, so the subclass finds
            // no manager here.
            reload();
            Q_EMIT managerChanged();
        });
        observeManager(manager);
    }
    reload();
}

// An override that does not call this one loses the reload on a provider's reset.
void AbstractTimecodeBaseModel::observeManager(AbstractTimecodeCueGroupManager* manager) {
    if (AbstractCueGroupProvider* provider = manager->provider())
        connect(provider, &AbstractCueGroupProvider::cueGroupsReset, managerContext_,
                [this] { reload(); });
}

} // namespace tessarine

#include "moc_abstracttimecodebasemodel.cpp"
