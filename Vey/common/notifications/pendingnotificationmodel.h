#pragma once
// At most one row: the most severe pending notification, the newest among equals; the
// popup shows it.
#include "common/notifications/notificationmanager.h"
#include "common/vey_export.h"

#include <QtCore/QAbstractListModel>

#include <memory>

namespace tessarine {

class PendingNotificationModelPrivate;

class VEY_EXPORT PendingNotificationModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(tessarine::NotificationManager* manager READ manager WRITE setManager NOTIFY managerChanged)
public:
    explicit PendingNotificationModel(QObject* parent = nullptr);
    PendingNotificationModel(NotificationManager* manager, QObject* parent);
    ~PendingNotificationModel() override;

    NotificationManager* manager() const;
    void setManager(NotificationManager* manager);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // The five columns of the notification table, so that the display role reaches every role.
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void managerChanged();

private:
    friend class PendingNotificationModelPrivate;
    std::unique_ptr<PendingNotificationModelPrivate> d;
};

} // namespace tessarine
