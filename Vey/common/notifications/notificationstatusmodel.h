/*
 * Declares a read-only summary model: it overrides data() but not setData(), and its rows are
 * computed from the manager's list. It does not own the manager. QML uses the role names, widget
 * views the two columns.
 */
#pragma once
// One row per message type with pending notifications and their number, in ascending type
// order (the status bar).
#include "common/notifications/notificationmanager.h"
#include "common/vey_export.h"

#include <QtCore/QAbstractListModel>

#include <memory>

namespace tessarine {

class NotificationStatusModelPrivate;

class VEY_EXPORT NotificationStatusModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(tessarine::NotificationManager* manager READ manager WRITE setManager NOTIFY managerChanged)
public:
    // CountRole must follow TypeRole directly, because the display role adds the column number to
    // TypeRole. RoleCount only marks the end and has neither a name nor a value.
    enum class NotificationStatusModelRoles { TypeRole = Qt::UserRole + 1, CountRole, RoleCount };
    Q_ENUM(NotificationStatusModelRoles)

    explicit NotificationStatusModel(QObject* parent = nullptr);
    ~NotificationStatusModel() override;

    NotificationManager* manager() const;
    void setManager(NotificationManager* manager);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void managerChanged();

private:
    friend class NotificationStatusModelPrivate;
    std::unique_ptr<NotificationStatusModelPrivate> d;
};

} // namespace tessarine
