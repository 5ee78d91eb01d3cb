#pragma once
// The popup of the pending notification, an overlay over the main window. It takes the mouse
// only while a notification is pending; otherwise clicks fall through to the window beneath.
#include "common/vey_export.h"

#include <QtQuickWidgets/QQuickWidget>

#include <memory>

namespace tessarine {

class NotificationManager;
class NotificationPresenterPrivate;

class VEY_EXPORT NotificationPresenter : public QQuickWidget {
    Q_OBJECT
    Q_PROPERTY(tessarine::NotificationManager* manager READ manager CONSTANT)
public:
    explicit NotificationPresenter(QWidget* parent = nullptr);
    ~NotificationPresenter() override;

    // The process-wide manager; null once it is destroyed.
    NotificationManager* manager() const;

private:
    std::unique_ptr<NotificationPresenterPrivate> d;
};

} // namespace tessarine
