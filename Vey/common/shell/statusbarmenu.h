#pragma once
// The context menu at the right end of the status bar: "Connection management" asks for the
// connect dialog, "Disconnect" for the end of the connection.
#include "common/widgets/zvmenu.h"

namespace tessarine {

class ZvAction;

class VEY_EXPORT StatusBarMenu : public ZvMenu {
    Q_OBJECT
public:
    explicit StatusBarMenu(QWidget* parent = nullptr);

    void doManagement();
    void doDisconnect();
    ZvAction* managementAction() const;
    ZvAction* disconnectAction() const;

public Q_SLOTS:
    void onConnected();
    void onDisconnected();

Q_SIGNALS:
    void disconnect();
    void displayDialog();

private:
    ZvAction* management_;
    ZvAction* disconnect_;
};

} // namespace tessarine
