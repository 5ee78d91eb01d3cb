#pragma once
// Opens the network configuration dialog for the main menu's entry: a new dialog each time,
// filled from the configuration and the connected server's discovery settings, whose server
// settings follow the connection while it is open; accepted, its values go to the configuration,
// the heartbeat listener and the server. The dialog is dropped when it closes.
#include "common/vey_export.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

class QWidget;

namespace tessarine {

class NetworkConfigurationDialog;

class VEY_EXPORT NetworkConfigurationLauncher : public QObject {
    Q_OBJECT
public:
    // dialogParent (the main window) becomes the parent of each dialog.
    explicit NetworkConfigurationLauncher(QWidget* dialogParent);
    ~NetworkConfigurationLauncher() override;

    void open();
    // Null while no dialog is open.
    NetworkConfigurationDialog* dialog() const;

private Q_SLOTS:
    void applyAcceptedValues() const;
    void onServerConnected() const;
    void onServerDisconnected() const;

private:
    QWidget* dialogParent_;
    QPointer<NetworkConfigurationDialog> dialog_;
};

} // namespace tessarine
