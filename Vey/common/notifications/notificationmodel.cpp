/*
 * Mirrors a manager's notification list as table rows. The manager's notificationsChanged signal
 * leads to merge(), which turns the difference between the old rows and the new list into row
 * moves, insertions and a removal, so views keep their state; notificationChanged only refreshes
 * the row concerned. Reads go through roleValue(), where each column is an alias for one role.
 * Writes are limited to the accepted flag and go straight to the notification object.
 */
#include "common/notifications/notificationmodel.h"

#include "common/logging/loggui.h"
#include "common/notifications/notificationheader.h"

namespace tessarine {

namespace {
constexpr int kFirstNotificationRole = int(NotificationModel::NotificationModelRoles::TypeRole);
// Column n shows the role TypeRole + n, so this must equal the number of roles before RoleCount.
constexpr int kNotificationColumns = 5;
} // namespace

// Follows the manager; the rows hold strong references, so that a row's notification
// outlives a clear() of the manager until the model has followed it.
class NotificationModelPrivate : public QObject {
public:
    explicit NotificationModelPrivate(NotificationModel* q) : q(q) {}

    void onNotificationsChanged() {
        qCDebug(LogGui) << "Notifications changed...";
        if (manager)
            merge(manager->notifications());
    }

    void onNotificationChanged(const QSharedPointer<Notification>& notification) {
        // The manager may report a notification that has no row here; it is then ignored.
        const qsizetype row = rows.indexOf(notification);
        if (row < 0)
            return;
        const QModelIndex index = q->index(int(row), 0);
        // The signal does not say which property changed, so the range spans all columns, and the
        // empty role list stands for every role.
        Q_EMIT q->dataChanged(index, q->index(int(row), kNotificationColumns - 1), {});
    }

    // Brings the rows in line with the new list by moves, insertions and one removal at the
    // end; with a list that only grows or is cleared this is one insertion per addition.
    void merge(const NotificationList& list) {
        // After step i, rows 0 to i equal the list. Example: rows A B C and list A C D. A stays; C
        // is found at 2 and moves to 1, giving A C B; D is not found and is inserted at 2, giving
        // A C D B; the tail from row 3, here B, is removed.
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (i < rows.size() && rows[i] == list[i])
                continue;
            // The search starts behind i because the rows before i are already settled and row i
            // itself has just failed to match.
            const qsizetype later = rows.indexOf(list[i], i + 1);
            if (later >= 0) {
                // Qt requires the begin call before the rows change and the end call after; the
                // target index is valid as i is always below later.
                q->beginMoveRows(QModelIndex(), int(later), int(later), QModelIndex(), int(i));
                rows.move(later, i);
                q->endMoveRows();
            } else {
                q->beginInsertRows(QModelIndex(), int(i), int(i));
                rows.insert(i, list[i]);
                q->endInsertRows();
            }
        }
        // Whatever the list no longer contains has been pushed behind its last entry, so a single
        // removal is enough.
        if (rows.size() > list.size()) {
            q->beginRemoveRows(QModelIndex(), int(list.size()), int(rows.size() - 1));
            rows.resize(list.size());
            q->endRemoveRows();
        }
    }

    NotificationModel* q;
    NotificationManager* manager = nullptr;
    NotificationList rows;
};

NotificationModel::NotificationModel(QObject* parent)
    : QAbstractListModel(parent), d(std::make_unique<NotificationModelPrivate>(this)) {}

NotificationModel::NotificationModel(NotificationManager* manager, QObject* parent) : NotificationModel(parent) {
    setManager(manager);
}

// Defaulted here and not in the header, because unique_ptr can delete the private class only where
// its definition is known.
NotificationModel::~NotificationModel() = default;

NotificationManager* NotificationModel::manager() const { return d->manager; }

void NotificationModel::setManager(NotificationManager* manager) {
    beginResetModel();
    // Drops every connection from the old manager to the private object and leaves other listeners
    // alone. As there is no check for an unchanged manager, this also keeps a repeated call with
    // the same one from connecting twice.
    if (d->manager)
        d->manager->disconnect(d.get());
    if (manager) {
        d->rows = manager->notifications();
        // The private object is the context of both lambdas: the disconnect above finds them
        // through it, and they end when it is destroyed.
        connect(manager, &NotificationManager::notificationsChanged, d.get(),
                [this] { d->onNotificationsChanged(); });
        connect(manager, &NotificationManager::notificationChanged, d.get(),
                [this](const QSharedPointer<Notification>& notification) {
                    d->onNotificationChanged(notification);
                });
    }
    d->manager = manager;
    Q_EMIT managerChanged();
    endResetModel();
}

int NotificationModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(d->rows.size());
}

int NotificationModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kNotificationColumns; }

QVariant NotificationModel::roleValue(const Notification& notification, int role) {
    switch (NotificationModelRoles(role)) {
    case NotificationModelRoles::TypeRole:
        return QVariant::fromValue(notification.type());
    case NotificationModelRoles::TitleRole:
        return notification.title();
    case NotificationModelRoles::DetailsRole:
        // Works on a copy, so the notification keeps its line feeds; "a\nb" is handed out as
        // "a<br>b".
        return QString(notification.details()).replace(QLatin1String("\n"), QLatin1String("<br>"));
    case NotificationModelRoles::DateTimeRole:
        return notification.dateTime();
    case NotificationModelRoles::AcceptedRole:
        return notification.isAccepted();
    case NotificationModelRoles::RoleCount:
        break;
    }
    return {};
}

QVariant NotificationModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= d->rows.size())
        return {};
    // Widget views ask by column: column 2 becomes TypeRole + 2, which is DetailsRole. Other
    // built-in roles, such as fonts or icons, are asked for routinely and get an empty value
    // without a warning.
    if (role == Qt::DisplayRole)
        role = kFirstNotificationRole + index.column();
    else if (role < Qt::UserRole)
        return {};
    const QVariant value = roleValue(*d->rows[index.row()], role);
    if (!value.isValid())
        qCWarning(LogGui) << "Unexpected role" << NotificationModelRoles(role) << "on row" << index.row();
    return value;
}

QVariant NotificationModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The titles stand in role order to match the column mapping in data(); a new role needs its
    // title at the same position.
    return notificationHeaderData(
        section, orientation, role, {tr("Message type"), tr("Title"), tr("Details"), tr("Created"), tr("Accepted")},
        [section] {
            qCWarning(LogGui) << "Unexpected role" << NotificationModelRoles(section + kFirstNotificationRole)
                              << "on row" << section;
        });
}

bool NotificationModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // The flag can be written only under its own role; a call with the default Qt::EditRole
    // returns false.
    if (!index.isValid() || index.row() >= d->rows.size() ||
        role != int(NotificationModelRoles::AcceptedRole))
        return false;
    d->rows[index.row()]->setIsAccepted(value.toBool());
    Q_EMIT dataChanged(index, index, {role});
    return true;
}

QHash<int, QByteArray> NotificationModel::notificationRoleNames() {
    return {{int(NotificationModelRoles::TypeRole), "type"},
            {int(NotificationModelRoles::TitleRole), "title"},
            {int(NotificationModelRoles::DetailsRole), "details"},
            {int(NotificationModelRoles::DateTimeRole), "dateTime"},
            {int(NotificationModelRoles::AcceptedRole), "accepted"}};
}

QHash<int, QByteArray> NotificationModel::roleNames() const { return notificationRoleNames(); }

} // namespace tessarine
