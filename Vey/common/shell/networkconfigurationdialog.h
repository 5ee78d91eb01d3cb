#pragma once
// The network configuration: the QML dialog in which the user sets the port this program
// listens for heartbeats on and, while a server is connected, the port and interval of that
// server's heartbeats. The wrapper's properties and the dialog's stay in step both ways; the
// caller reads the wrapper's when the dialog is accepted.
#include "common/vey_export.h"
#include "common/widgets/qmldialogwrapper.h"

namespace tessarine {

class VEY_EXPORT NetworkConfigurationDialog : public QmlDialogWrapper {
    Q_OBJECT
    Q_PROPERTY(bool isServerEnabled READ isServerEnabled WRITE setIsServerEnabled NOTIFY
                   isServerEnabledChanged FINAL)
    Q_PROPERTY(int clientDiscoveryPort READ clientDiscoveryPort WRITE setClientDiscoveryPort NOTIFY
                   clientDiscoveryPortChanged FINAL)
    Q_PROPERTY(int serverDiscoveryPort READ serverDiscoveryPort WRITE setServerDiscoveryPort NOTIFY
                   serverDiscoveryPortChanged FINAL)
    Q_PROPERTY(int heartbeatInterval READ heartbeatInterval WRITE setHeartbeatInterval NOTIFY
                   heartbeatIntervalChanged FINAL)
public:
    explicit NetworkConfigurationDialog(QObject* parent = nullptr);

    bool isServerEnabled() const;
    int clientDiscoveryPort() const;
    int serverDiscoveryPort() const;
    // Seconds.
    int heartbeatInterval() const;

    // Each pushes all four values to the dialog, changed or not.
    void setIsServerEnabled(bool enabled);
    void setClientDiscoveryPort(int port);
    void setServerDiscoveryPort(int port);
    void setHeartbeatInterval(int seconds);

Q_SIGNALS:
    void isServerEnabledChanged();
    void clientDiscoveryPortChanged();
    void serverDiscoveryPortChanged();
    void heartbeatIntervalChanged();

private Q_SLOTS:
    void synchronizeTo(QObject* dialog) const;
    void onDialogCreated();
    void onIsServerEnabledChanged();
    void onClientDiscoveryPortChanged();
    void onServerDiscoveryPortChanged();
    void onHeartbeatIntervalChanged();

private:
    bool isServerEnabled_ = false;
    int clientDiscoveryPort_ = 0;
    int serverDiscoveryPort_ = 0;
    int heartbeatInterval_ = 0;
};

} // namespace tessarine
