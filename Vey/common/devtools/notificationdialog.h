#pragma once
// The developer's composer of test notifications: it creates notifications of any type in a
// notification manager and lists the manager's notifications and the counts per type. Once the
// manager is gone, "Create" only logs.
#include "common/vey_export.h"

#include <QtCore/QPointer>
#include <QtWidgets/QDialog>

#include <memory>

namespace tessarine {

class NotificationManager;
class NotificationModel;
class NotificationStatusModel;

class VEY_EXPORT NotificationDialog : public QDialog {
    Q_OBJECT
public:
    // The caller shows it.
    explicit NotificationDialog(NotificationManager* manager, QWidget* parent = nullptr);
    ~NotificationDialog() override;

    NotificationModel* notificationModel() const;
    NotificationStatusModel* statusModel() const;

public Q_SLOTS:
    void createNotification();

private:
    struct Form;
    std::unique_ptr<Form> form_;
    NotificationModel* notifications_;
    NotificationStatusModel* statuses_;
    QPointer<NotificationManager> manager_;
};

} // namespace tessarine
