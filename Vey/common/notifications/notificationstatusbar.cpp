/*
 * Shows the status bar's QML file in a widget and passes the manager through to it. The manager is
 * not stored on the C++ side: the getter and the setter both work on a property of the QML root
 * object, so the two sides cannot disagree. Without a root object there is nowhere to keep a
 * manager.
 */
#include "common/notifications/notificationstatusbar.h"

#include "common/logging/loggui.h"
#include "common/notifications/notificationmanager.h"
#include "common/notifications/notificationquickwidget.h"
#include "common/shell/qmlmanager.h"

#include <QtQuick/QQuickItem>

namespace tessarine {

namespace {
const char* const kManagerProperty = "manager";
}

class NotificationStatusBarPrivate : public QObject {
public:
    explicit NotificationStatusBarPrivate(NotificationStatusBar* q) : q(q) {
        notificationwidgets::load(
            q, QUrl(QStringLiteral("qrc:/QmlModules/ZvCommon/ZvNotificationStatusBar.qml")));
    }

    NotificationStatusBar* const q;
};

NotificationStatusBar::NotificationStatusBar(QWidget* parent)
    : QQuickWidget(QMLManager::instance()->engine(), parent),
      d(std::make_unique<NotificationStatusBarPrivate>(this)) {}

NotificationStatusBar::~NotificationStatusBar() = default;

NotificationManager* NotificationStatusBar::manager() const {
    QQuickItem* root = rootObject();
    if (!root)
        return nullptr;
    return qobject_cast<NotificationManager*>(root->property(kManagerProperty).value<QObject*>());
}

void NotificationStatusBar::setManager(NotificationManager* manager) {
    // Without a root object the getter gives null, so setting null then ends here without a
    // warning.
    if (manager == this->manager())
        return;
    QQuickItem* root = rootObject();
    // managerChanged is emitted only after the QML property has accepted the value.
    if (!root || !root->setProperty(kManagerProperty, QVariant::fromValue(manager))) {
        qCWarning(LogGui) << "Failed to apply new manager" << manager << "to QML component";
        return;
    }
    Q_EMIT managerChanged();
}

} // namespace tessarine
