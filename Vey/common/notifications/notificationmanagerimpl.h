#pragma once
// The notification manager: a list that only grows until it is cleared, oldest first.
#include "common/notifications/notificationmanager.h"
#include "common/vey_export.h"

#include <memory>

namespace tessarine {

class NotificationManagerImplPrivate;

class VEY_EXPORT NotificationManagerImpl : public NotificationManager {
public:
    explicit NotificationManagerImpl(QObject* parent = nullptr);
    ~NotificationManagerImpl() override;

    // The process-wide manager; null once it has been destroyed at exit.
    static NotificationManagerImpl* instance();

    QSharedPointer<Notification> createNotification(Notification::MessageType type, QString title,
                                                    QString details = QString()) override;
    bool addNotification(QSharedPointer<Notification> notification) override;
    void clear() override;
    QList<QSharedPointer<Notification>> notifications() const override;

private:
    std::unique_ptr<NotificationManagerImplPrivate> d;
};

// The concrete type of the process-wide manager.
class VEY_EXPORT NotificationManagerImplWrapper : public NotificationManagerImpl {
public:
    using NotificationManagerImpl::NotificationManagerImpl;
};

} // namespace tessarine
