#pragma once
// The one object through which the program sees and drives the server connection: it owns the
// scene connection (and so the patch link), follows its reports as a small state machine of
// status, disconnect reason and host address, and hands out the link's sending side.
#include "common/session/connectionstatus.h"
#include "common/vey_export.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace tessarine {

class AbstractConnectionFactory;
class PatchTransceiver;
class Scene;
class SceneConnection;

class VEY_EXPORT ConnectionProvider : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString hostAddress READ hostAddress NOTIFY hostAddressChanged)
    Q_PROPERTY(tessarine::sessionConnection::ConnectionStatus connectionStatus READ connectionStatus
                   NOTIFY connectionStatusChanged FINAL)
    Q_PROPERTY(tessarine::sessionDisconnecting::DisconnectReason disconnectReason READ
                   disconnectReason NOTIFY disconnectReasonChanged FINAL)
public:
    using ConnectionStatus = sessionConnection::ConnectionStatus;
    using DisconnectReason = sessionDisconnecting::DisconnectReason;

    // scene must outlive the provider.
    ConnectionProvider(Scene* scene, AbstractConnectionFactory* factory, QObject* parent = nullptr);
    ~ConnectionProvider() override;

    // The host of the current or last connection: as queued while connecting, the address it
    // resolved to once connected.
    QString hostAddress() const;
    ConnectionStatus connectionStatus() const;
    // Kept until the next disconnection.
    DisconnectReason disconnectReason() const;
    // Whether the scene of the connection now being made or held has come, as told by
    // sceneLoadingFinished; false again once the status is Disconnected.
    bool hasConnectionScene() const { return hasConnectionScene_; }
    Q_INVOKABLE bool isServerConnected() const;
    // The link's sending side, through which commands reach the server.
    PatchTransceiver* patching() const;

public Q_SLOTS:
    // Hosts are tried in order; a live or pending connection is ended first, as a manual one.
    void connectServer(QStringList hosts);
    void disconnectServer();

Q_SIGNALS:
    void hostAddressChanged();
    void connectionStatusChanged();
    void disconnectReasonChanged();
    void serverConnecting(QString host);
    void serverConnected(QString host);
    void serverDisconnected(QString host, bool manual);
    void sceneLoadingStarted();
    void sceneLoadingFinished();

private Q_SLOTS:
    void onAddressChange(QString address);
    void onConnecting(QString address);
    void onConnected(QString address);
    void onDisconnected(QString address, bool manual);
    void onConnectionStatusChanged(tessarine::sessionConnection::ConnectionStatus connectionStatus);

private:
    void setHostAddress(const QString& address);
    void setConnectionStatus(ConnectionStatus status);
    void setDisconnectReason(DisconnectReason reason);
    // One notification for a link that ended while it was up, without the operator asking.
    void tellConnectionLost(const QString& address) const;

    ConnectionStatus status_ = ConnectionStatus::Disconnected;
    DisconnectReason reason_ = DisconnectReason::None;
    bool hasConnectionScene_ = false;
    QString hostAddress_;
    // The host as the link queued it, while hostAddress_ may hold the address it resolved to:
    // the link reports its end with the queued host.
    QString queuedHost_;
    // Why the live link is ending, when the program itself drops it; told to the operator.
    QString dropCause_;
    SceneConnection* sceneConnection_;
};

} // namespace tessarine
