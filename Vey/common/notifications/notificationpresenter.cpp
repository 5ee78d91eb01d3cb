/*
 * Hosts the popup's QML file in a widget and switches that widget's mouse input as the
 * notifications change. Both manager signals lead to updateMouseInput(), which examines the whole
 * list anew and keeps no count of its own. The manager is held through a QPointer because the
 * process-wide one can be deleted while this widget still exists.
 */
#include "common/notifications/notificationpresenter.h"

#include "common/notifications/notificationmanagerimpl.h"
#include "common/notifications/notificationquickwidget.h"
#include "common/shell/qmlmanager.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <algorithm>

namespace tessarine {

class NotificationPresenterPrivate : public QObject {
public:
    explicit NotificationPresenterPrivate(NotificationPresenter* q)
        : q(q), manager(NotificationManagerImpl::instance()) {
        if (manager) {
            connect(manager, &NotificationManager::notificationsChanged, this,
                    &NotificationPresenterPrivate::updateMouseInput);
            connect(manager, &NotificationManager::notificationChanged, this,
                    &NotificationPresenterPrivate::updateMouseInput);
        }
        notificationwidgets::load(
            q, QUrl(QStringLiteral("qrc:/QmlModules/ZvCommon/ZvNotificationPopups.qml")));
        // Lets the widgets beneath show through the transparent parts of the scene.
        q->setAttribute(Qt::WA_AlwaysStackOnTop);
        q->show();
        // Sets the initial state once the event loop runs; notifications listed before this object
        // connected send no signal to it.
        QTimer::singleShot(0, this, &NotificationPresenterPrivate::updateMouseInput);
    }

    // No mask: the whole popups rectangle takes clicks while one is pending.
    void updateMouseInput() {
        if (!manager)
            return;
        const NotificationList list = manager->notifications();
        // True for an empty list as well, so without notifications the mouse passes through.
        const bool allAccepted = std::all_of(
            list.cbegin(), list.cend(), [](const auto& notification) { return notification->isAccepted(); });
        q->setAttribute(Qt::WA_TransparentForMouseEvents, allAccepted);
    }

    NotificationPresenter* const q;
    QPointer<NotificationManager> manager;
};

NotificationPresenter::NotificationPresenter(QWidget* parent)
    : QQuickWidget(QMLManager::instance()->engine(), parent),
      d(std::make_unique<NotificationPresenterPrivate>(this)) {
    setAutoFillBackground(false);
}

NotificationPresenter::~NotificationPresenter() = default;

NotificationManager* NotificationPresenter::manager() const { return d->manager; }

} // namespace tessarine
