#pragma once
// The pills of the status bar: one per message type with pending notifications and their
// number; a click opens the list of all notifications.
#include "common/vey_export.h"

#include <QtQuickWidgets/QQuickWidget>

#include <memory>

namespace tessarine {

class NotificationManager;
class NotificationStatusBarPrivate;

class VEY_EXPORT NotificationStatusBar : public QQuickWidget {
    Q_OBJECT
    Q_PROPERTY(tessarine::NotificationManager* manager READ manager WRITE setManager NOTIFY managerChanged)
public:
    explicit NotificationStatusBar(QWidget* parent = nullptr);
    ~NotificationStatusBar() override;

    // The manager of the QML bar; null without a root object.
    NotificationManager* manager() const;
    void setManager(NotificationManager* manager);

Q_SIGNALS:
    void managerChanged();

private:
    std::unique_ptr<NotificationStatusBarPrivate> d;
};

} // namespace tessarine
