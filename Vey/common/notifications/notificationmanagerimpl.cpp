/*
 * Keeps the process's notifications in one list and tells listeners about every change to it. Both
 * create functions end in addNotification(), which appends the object, ties its change signals to
 * a single relay and then announces it. clear() cuts those ties before it drops the list, so a
 * notification that someone still holds no longer reports through this manager. instance() builds
 * the shared manager on first use.
 */
#include "common/notifications/notificationmanagerimpl.h"

#include "common/logging/loggui.h"

namespace tessarine {

class NotificationManagerImplPrivate {
public:
    QList<QSharedPointer<Notification>> notifications;
};

QSharedPointer<Notification> NotificationManager::createPlainTextNotification(
    Notification::MessageType type, const QString& title, const QString& details) {
    return createNotification(type, Notification::plainText(title), Notification::plainText(details));
}

NotificationManagerImpl::NotificationManagerImpl(QObject* parent)
    : NotificationManager(parent), d(std::make_unique<NotificationManagerImplPrivate>()) {}

NotificationManagerImpl::~NotificationManagerImpl() = default;

namespace {
struct ProcessManager {
    NotificationManagerImplWrapper* manager = new NotificationManagerImplWrapper();
    ~ProcessManager() {
        delete manager;
        manager = nullptr;
    }
};
bool g_processManagerGone = false;
struct ProcessManagerGuard {
    ProcessManager holder;
    // A destructor body runs before the members are destroyed, so the flag is already set while
    // holder deletes the manager; an instance() call made during that deletion gets null instead
    // of the dying object. The flag is a plain bool and stays readable afterwards.
    ~ProcessManagerGuard() { g_processManagerGone = true; }
};
} // namespace

NotificationManagerImpl* NotificationManagerImpl::instance() {
    if (g_processManagerGone)
        return nullptr;
    static ProcessManagerGuard guard;
    return guard.holder.manager;
}

QSharedPointer<Notification> NotificationManagerImpl::createNotification(Notification::MessageType type,
                                                                         QString title, QString details) {
    QSharedPointer<Notification> notification(new Notification(this, type, title, details, nullptr));
    addNotification(notification);
    return notification;
}

bool NotificationManagerImpl::addNotification(QSharedPointer<Notification> notification) {
    // Duplicates are judged by object, not content: two notifications with the same title and
    // details are both listed.
    if (!notification || d->notifications.contains(notification))
        return false;
    // Listed now: its own deferred hand-over must not list it again after a clear().
    notification->cancelHandOver();
    qCDebug(LogGui) << "Adding new notification" << *notification;
    d->notifications.append(notification);

    // The relay is stored in a connection that belongs to the notification itself. A strong
    // pointer captured there would make the notification keep itself alive.
    const QWeakPointer<Notification> weak = notification;
    const auto relay = [this, weak] {
        if (const QSharedPointer<Notification> strong = weak.toStrongRef())
            Q_EMIT notificationChanged(strong);
    };
    Notification* raw = notification.data();
    connect(raw, &Notification::typeChanged, this, relay);
    connect(raw, &Notification::titleChanged, this, relay);
    connect(raw, &Notification::detailsChanged, this, relay);
    connect(raw, &Notification::dateTimeChanged, this, relay);
    connect(raw, &Notification::isAcceptedChanged, this, relay);

    Q_EMIT notificationAdded(notification);
    Q_EMIT notificationsChanged();
    return true;
}

void NotificationManagerImpl::clear() {
    // Without this, adding a cleared notification again would connect a second relay and report
    // each of its changes twice.
    for (const QSharedPointer<Notification>& notification : std::as_const(d->notifications))
        disconnect(notification.data(), nullptr, this, nullptr);
    d->notifications.clear();
    Q_EMIT notificationsChanged();
}

QList<QSharedPointer<Notification>> NotificationManagerImpl::notifications() const { return d->notifications; }

} // namespace tessarine
