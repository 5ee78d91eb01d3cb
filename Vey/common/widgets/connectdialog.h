#pragma once
// The dialog where the operator picks a server found on the network, or types an address, and
// connects or disconnects; written in QML, opened from widget code.
#include "common/vey_export.h"
#include "common/widgets/qmldialogwrapper.h"

namespace tessarine {

class VEY_EXPORT ConnectDialog : public QmlDialogWrapper {
    Q_OBJECT
public:
    explicit ConnectDialog(QObject* parent);

    // Puts host into the address field, as if typed, so that the dialog tells what became of
    // the connection to it; once the dialog has been made (by show()).
    void showTypedAddress(const QString& host);
};

} // namespace tessarine
