#pragma once
// The notifications a test's own subject gave. The servers of most tests run without FTP
// storage, and the program's notice that the storage cannot be reached (or refused its login)
// is never what those tests count.
#include "common/notifications/notification.h"
#include "common/notifications/notificationmanagerimpl.h"

#include <QtCore/QList>
#include <QtCore/QSharedPointer>

namespace tessarine::testing {

// The notifications from the index `since` on, without the storage notices.
inline QList<QSharedPointer<Notification>> ownNotifications(qsizetype since = 0) {
    QList<QSharedPointer<Notification>> found;
    for (const QSharedPointer<Notification>& notification :
         NotificationManagerImpl::instance()->notifications().mid(since))
        if (!notification->title().startsWith(QLatin1String("Server storage")))
            found << notification;
    return found;
}

} // namespace tessarine::testing
