/*
 * Wraps a private NotificationModel in a sorting proxy ordered by creation time. The manager
 * property is passed through to that inner model, whose change signal is sent on as the proxy's
 * own.
 */
#include "common/notifications/sortednotificationmodel.h"

#include "common/notifications/notificationmodel.h"

namespace tessarine {

SortedNotificationModel::SortedNotificationModel(QObject* parent)
    : QSortFilterProxyModel(parent), m_source(new NotificationModel(nullptr)) {
    setSourceModel(m_source);
    setSortRole(int(NotificationModel::NotificationModelRoles::DateTimeRole));
    // Column 0 serves only as a handle: the sort role fetches the time whatever the column.
    sort(0, Qt::DescendingOrder);
    connect(m_source, &NotificationModel::managerChanged, this, &SortedNotificationModel::managerChanged);
}

SortedNotificationModel::~SortedNotificationModel() {
    // Detaches the proxy first, so that it does not refer to the model being deleted.
    setSourceModel(nullptr);
    delete m_source;
}

NotificationManager* SortedNotificationModel::manager() const { return m_source->manager(); }

void SortedNotificationModel::setManager(NotificationManager* manager) { m_source->setManager(manager); }

// Equal creation times: the later notification counts as the newer one.
bool SortedNotificationModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const QDateTime a = left.data(sortRole()).toDateTime();
    const QDateTime b = right.data(sortRole()).toDateTime();
    if (a != b)
        return a < b;
    // In descending order the larger row comes first: of rows 3 and 4 with equal times, row 4 is
    // shown above row 3.
    return left.row() < right.row();
}

} // namespace tessarine
