/*
 * Declares the interface through which notifications are created, listed and cleared, and leaves
 * the storage to an implementing class. Notifications travel as shared pointers, so a list and its
 * views can hold the same object. The signals report changes to receivers such as QML views.
 */
#pragma once
// Collects the operator notifications of the whole program.
#include "common/notifications/notification.h"
#include "common/vey_export.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSharedPointer>

namespace tessarine {

using NotificationList = QList<QSharedPointer<Notification>>;

class VEY_EXPORT NotificationManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<QSharedPointer<tessarine::Notification>> notifications READ notifications NOTIFY notificationsChanged)
public:
    using QObject::QObject;

    Q_INVOKABLE virtual QSharedPointer<tessarine::Notification>
    createNotification(tessarine::Notification::MessageType type, QString title, QString details = QString()) = 0;
    // Notification::handOver calls this from the event loop with a pointer to itself and ignores
    // the result.
    Q_INVOKABLE virtual bool addNotification(QSharedPointer<tessarine::Notification> notification) = 0;
    Q_INVOKABLE virtual void clear() = 0;
    virtual QList<QSharedPointer<Notification>> notifications() const = 0;

    // For texts from outside the program (the server, files): shown as plain text.
    Q_INVOKABLE QSharedPointer<tessarine::Notification>
    createPlainTextNotification(tessarine::Notification::MessageType type, const QString& title,
                                const QString& details = QString());

Q_SIGNALS:
    void notificationAdded(QSharedPointer<tessarine::Notification> notification);
    // Bindings to the notifications property read the list again only when this is emitted.
    void notificationsChanged();
    void notificationChanged(QSharedPointer<tessarine::Notification> notification);
};

} // namespace tessarine
