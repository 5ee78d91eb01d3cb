/*
 * Builds the developer dialogs behind plain QDialog pointers, so callers need neither concrete
 * class; they own the result.
 */
#include "common/devtools/developerdialogs.h"

#include "common/devtools/filetransferdialog.h"
#include "common/devtools/notificationdialog.h"

namespace tessarine {

QDialog* makeFileTransferDialog() { return new FileTransferDialog(); }

QDialog* makeNotificationDialog(NotificationManager* manager) {
    return new NotificationDialog(manager);
}

} // namespace tessarine
