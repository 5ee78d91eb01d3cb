/*
 * Declares a proxy that brings its own source model, so users only set a manager and never a
 * source.
 */
#pragma once
// The notifications of a manager, newest first.
#include "common/notifications/notificationmanager.h"
#include "common/vey_export.h"

#include <QtCore/QSortFilterProxyModel>

namespace tessarine {

class NotificationModel;

class VEY_EXPORT SortedNotificationModel : public QSortFilterProxyModel {
    Q_OBJECT
    Q_PROPERTY(tessarine::NotificationManager* manager READ manager WRITE setManager NOTIFY managerChanged)
public:
    explicit SortedNotificationModel(QObject* parent = nullptr);
    ~SortedNotificationModel() override;

    NotificationManager* manager() const;
    void setManager(NotificationManager* manager);

Q_SIGNALS:
    void managerChanged();

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    // Created without a parent and deleted by the destructor, which makes the proxy its sole
    // owner.
    NotificationModel* m_source;
};

} // namespace tessarine
