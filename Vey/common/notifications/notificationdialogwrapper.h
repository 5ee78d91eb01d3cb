#pragma once
// The list of all notifications, opened from widget code (the main menu).
#include "common/widgets/qmldialogwrapper.h"

namespace tessarine {

class VEY_EXPORT NotificationDialogWrapper : public QmlDialogWrapper {
    Q_OBJECT
public:
    explicit NotificationDialogWrapper(QObject* parent = nullptr);
};

} // namespace tessarine
