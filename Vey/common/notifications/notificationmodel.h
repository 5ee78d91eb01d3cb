/*
 * Declares the list model that exposes a manager's notifications to both QML and widget views. QML
 * reads the values by role name, widget views by column, and both ways end in the same role
 * values. The model does not own the manager, which can be exchanged at run time through the
 * property.
 */
#pragma once
// Every notification of a manager in the manager's order (oldest first); also a
// five-column table for widget views.
#include "common/notifications/notificationmanager.h"
#include "common/vey_export.h"

#include <QtCore/QAbstractListModel>

#include <memory>

namespace tessarine {

class NotificationModelPrivate;

class VEY_EXPORT NotificationModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(tessarine::NotificationManager* manager READ manager WRITE setManager NOTIFY managerChanged)
public:
    // The order matters: columns are computed as an offset from TypeRole, so a role put in the
    // middle shifts the columns behind it. RoleCount is an end mark without a value or a name.
    enum class NotificationModelRoles {
        TypeRole = Qt::UserRole + 1,
        TitleRole,
        DetailsRole,
        DateTimeRole,
        AcceptedRole,
        RoleCount
    };
    Q_ENUM(NotificationModelRoles)

    explicit NotificationModel(QObject* parent = nullptr);
    NotificationModel(NotificationManager* manager, QObject* parent);
    ~NotificationModel() override;

    NotificationManager* manager() const;
    void setManager(NotificationManager* manager);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QHash<int, QByteArray> roleNames() const override;

    // The value of one role for a notification, shared with the pending model.
    static QVariant roleValue(const Notification& notification, int role);
    // Static like roleValue(), so that the pending model offers QML the same names.
    static QHash<int, QByteArray> notificationRoleNames();

Q_SIGNALS:
    void managerChanged();

private:
    friend class NotificationModelPrivate;
    std::unique_ptr<NotificationModelPrivate> d;
};

} // namespace tessarine
