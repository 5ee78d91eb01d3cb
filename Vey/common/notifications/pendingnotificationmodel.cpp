/*
 * Picks the one notification that the popup has to show and offers it as a model with one row or
 * none. A change of the manager's list leads to a new choice in populateModel(); a change of the
 * shown notification refreshes the row, or leads to a new choice once it is accepted. The role
 * values and names come from NotificationModel, so QML can treat both models alike. Accepting
 * through setData() changes the notification itself, not the row.
 */
#include "common/notifications/pendingnotificationmodel.h"

#include "common/notifications/notificationmodel.h"

namespace tessarine {

namespace {
constexpr int kFirstPendingRole = int(NotificationModel::NotificationModelRoles::TypeRole);
constexpr int kLastPendingRole = int(NotificationModel::NotificationModelRoles::AcceptedRole);
// The offset of AcceptedRole from TypeRole; it has to follow when the roles are reordered.
constexpr int kAcceptedColumn = 4;
} // namespace

class PendingNotificationModelPrivate : public QObject {
public:
    explicit PendingNotificationModelPrivate(PendingNotificationModel* q) : q(q) {}

    // The most severe pending notification; the newest among equally severe ones.
    void populateModel(const NotificationList& list) {
        QSharedPointer<Notification> candidate;
        // Runs from newest to oldest and replaces the candidate only for a strictly higher type,
        // so the newest of equals wins. With the types 1, 3, 3, 2 from oldest to newest, it takes
        // 2 first, then the later 3; the earlier 3 and the 1 do not replace it.
        for (auto it = list.crbegin(); it != list.crend(); ++it) {
            if ((*it)->isAccepted())
                continue;
            if (!candidate || int((*it)->type()) > int(candidate->type()))
                candidate = *it;
        }
        // The choice is often unchanged when the list grows; returning here spares views from
        // rebuilding the same row.
        if (candidate == current)
            return;
        // A change of choice is reported as a removal followed by an insertion, not as changed
        // data, because the row then stands for another object. The pointer is emptied between the
        // two calls, so that rowCount() agrees with what views have been told.
        if (current) {
            q->beginRemoveRows(QModelIndex(), 0, 0);
            current.reset();
            q->endRemoveRows();
        }
        if (candidate) {
            q->beginInsertRows(QModelIndex(), 0, 0);
            current = candidate;
            q->endInsertRows();
        }
    }

    void onNotificationsChanged() {
        if (manager)
            populateModel(manager->notifications());
    }

    void onNotificationChanged(const QSharedPointer<Notification>& notification) {
        if (!current || notification != current)
            return;
        // An accepted notification is no longer pending, so its place goes to the next candidate,
        // or the model becomes empty.
        if (current->isAccepted()) {
            if (manager)
                populateModel(manager->notifications());
        } else {
            Q_EMIT q->dataChanged(q->index(0, 0), q->index(0, 0), {});
        }
    }

    PendingNotificationModel* q;
    NotificationManager* manager = nullptr;
    // A strong reference: the shown notification stays valid even after the manager has dropped
    // it, until the next choice.
    QSharedPointer<Notification> current;
};

PendingNotificationModel::PendingNotificationModel(QObject* parent)
    : QAbstractListModel(parent), d(std::make_unique<PendingNotificationModelPrivate>(this)) {}

PendingNotificationModel::PendingNotificationModel(NotificationManager* manager, QObject* parent)
    : PendingNotificationModel(parent) {
    setManager(manager);
}

PendingNotificationModel::~PendingNotificationModel() = default;

NotificationManager* PendingNotificationModel::manager() const { return d->manager; }

void PendingNotificationModel::setManager(NotificationManager* manager) {
    if (manager == d->manager)
        return;
    if (d->manager)
        d->manager->disconnect(d.get());
    d->manager = manager;
    if (manager) {
        connect(manager, &NotificationManager::notificationsChanged, d.get(),
                [this] { d->onNotificationsChanged(); });
        connect(manager, &NotificationManager::notificationChanged, d.get(),
                [this](const QSharedPointer<Notification>& notification) {
                    d->onNotificationChanged(notification);
                });
        // Fills the row at once, so it is up to date when managerChanged goes out.
        d->populateModel(manager->notifications());
    }
    Q_EMIT managerChanged();
}

int PendingNotificationModel::rowCount(const QModelIndex& parent) const {
    // The list has no children; a valid parent has no rows.
    if (parent.isValid())
        return 0;
    return d->current ? 1 : 0;
}

int PendingNotificationModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kLastPendingRole - kFirstPendingRole + 1;
}

QVariant PendingNotificationModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() != 0 || !d->current)
        return {};
    if (role == Qt::DisplayRole)
        role = kFirstPendingRole + index.column();
    // Checked after the column mapping, so it also catches a column out of range; anything but the
    // five notification roles gives an empty value without a warning.
    if (role < kFirstPendingRole || role > kLastPendingRole)
        return {};
    return NotificationModel::roleValue(*d->current, role);
}

bool PendingNotificationModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || index.row() != 0 || !d->current)
        return false;
    // QML writes under the accepted role; a table may write under the display role, but only in
    // the accepted column. The default Qt::EditRole is refused.
    const bool accepting = role == int(NotificationModel::NotificationModelRoles::AcceptedRole) ||
                           (role == Qt::DisplayRole && index.column() == kAcceptedColumn);
    if (!accepting)
        return false;
    // The change comes back through the manager, which updates the row.
    d->current->setIsAccepted(value.toBool());
    return true;
}

QHash<int, QByteArray> PendingNotificationModel::roleNames() const {
    return NotificationModel::notificationRoleNames();
}

} // namespace tessarine
