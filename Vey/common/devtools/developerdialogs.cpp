#include "common/devtools/developerdialogs.h"

#include <QtCore/QDebug>
#include <QtWidgets/QDialog>

namespace tessarine {

// The transfer list and the notification dialog live beside the object tree; until they are
// linked in, the inspector's buttons and F10 say so in the log and open nothing.
QDialog* makeFileTransferDialog() {
    qDebug() << "The file transfer dialog is not available";
    return nullptr;
}

QDialog* makeNotificationDialog(NotificationManager*) {
    qDebug() << "The notification dialog is not available";
    return nullptr;
}

} // namespace tessarine
