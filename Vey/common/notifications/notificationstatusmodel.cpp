/*
 * Counts the notifications not yet accepted, grouped by type, and offers one row per group. Either
 * signal of the manager triggers a full recount inside a model reset, so no count has to be
 * corrected step by step. The counts live in an ordered map, whose key order is the row order;
 * data() finds a row by stepping through it.
 */
#include "common/notifications/notificationstatusmodel.h"

#include "common/logging/loggui.h"
#include "common/notifications/notificationheader.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <map>

namespace tessarine {

namespace {
constexpr int kFirstStatusRole = int(NotificationStatusModel::NotificationStatusModelRoles::TypeRole);
}

class NotificationStatusModelPrivate : public QObject {
public:
    explicit NotificationStatusModelPrivate(NotificationStatusModel* q) : q(q) {}

    // Every change recounts everything.
    void populateModel(const NotificationList& list) {
        q->beginResetModel();
        // The old counts go inside the reset bracket, as views must not read rows while they are
        // replaced. A type gets an entry only with its first pending notification, so no row ever
        // shows zero: two pending of one type and one accepted of another give a single row with
        // the count 2.
        counts.clear();
        for (const QSharedPointer<Notification>& notification : list)
            if (!notification->isAccepted())
                ++counts[notification->type()];
        q->endResetModel();
    }

    void resetModel() {
        if (manager)
            populateModel(manager->notifications());
    }

    NotificationStatusModel* q;
    // Becomes null by itself when the manager is destroyed, so a late resetModel() does not touch
    // a dead object.
    QPointer<NotificationManager> manager;
    std::map<Notification::MessageType, qint64> counts;
};

NotificationStatusModel::NotificationStatusModel(QObject* parent)
    : QAbstractListModel(parent), d(std::make_unique<NotificationStatusModelPrivate>(this)) {}

NotificationStatusModel::~NotificationStatusModel() = default;

NotificationManager* NotificationStatusModel::manager() const { return d->manager; }

void NotificationStatusModel::setManager(NotificationManager* manager) {
    if (manager == d->manager.data())
        return;
    // Ends the old manager's connections to the private object; otherwise its changes would still
    // trigger recounts.
    if (d->manager)
        d->manager->disconnect(d.get());
    d->manager = manager;
    Q_EMIT managerChanged();
    if (!manager)
        return;
    connect(manager, &NotificationManager::notificationsChanged, d.get(), [this] { d->resetModel(); });
    connect(manager, &NotificationManager::notificationChanged, d.get(), [this] { d->resetModel(); });
    // The first count waits for the event loop, so the new rows are not there yet when
    // setManager() returns. It reads the manager set at that time, and is dropped if the private
    // object is gone by then.
    QTimer::singleShot(0, d.get(), [this] { d->resetModel(); });
}

int NotificationStatusModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(d->counts.size());
}

int NotificationStatusModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

QVariant NotificationStatusModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(d->counts.size()))
        return {};
    // Column 0 becomes TypeRole and column 1 CountRole.
    if (role == Qt::DisplayRole)
        role = kFirstStatusRole + index.column();
    else if (role < Qt::UserRole)
        return {};
    // The row check above keeps this step inside the map. The walk is linear, but the map has at
    // most one entry per message type.
    const auto row = std::next(d->counts.cbegin(), index.row());
    switch (NotificationStatusModelRoles(role)) {
    case NotificationStatusModelRoles::TypeRole:
        return QVariant::fromValue(row->first);
    case NotificationStatusModelRoles::CountRole:
        return row->second;
    default:
        qCWarning(LogGui) << "Unexpected role" << NotificationStatusModelRoles(role) << "on row" << index.row();
        return {};
    }
}

QVariant NotificationStatusModel::headerData(int section, Qt::Orientation orientation, int role) const {
    return notificationHeaderData(section, orientation, role, {tr("Message type"), tr("Count")}, [section] {
        qCWarning(LogGui) << "Unexpected role" << NotificationStatusModelRoles(section + kFirstStatusRole) << "on row"
                          << section;
    });
}

QHash<int, QByteArray> NotificationStatusModel::roleNames() const {
    return {{int(NotificationStatusModelRoles::TypeRole), "type"},
            {int(NotificationStatusModelRoles::CountRole), "count"}};
}

} // namespace tessarine
