/*
 * Ties the dialog wrapper to the notification dialog's QML file in the program's resources.
 */
#include "common/notifications/notificationdialogwrapper.h"

namespace tessarine {

NotificationDialogWrapper::NotificationDialogWrapper(QObject* parent)
    : QmlDialogWrapper(QUrl(QStringLiteral("qrc:/QmlModules/ZvCommon/NotificationDialog.qml")),
                       parent) {}

} // namespace tessarine
