#pragma once
// Makers of the developer dialogs that the inspector opens (the transfer list and the test
// notifications). Each returns a new top-level dialog without parent.
#include "common/vey_export.h"

class QDialog;

namespace tessarine {

class NotificationManager;

VEY_EXPORT QDialog* makeFileTransferDialog();
VEY_EXPORT QDialog* makeNotificationDialog(NotificationManager* manager);

} // namespace tessarine
