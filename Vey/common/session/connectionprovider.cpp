/*
 * Follows the reports of one SceneConnection and turns them into a status, a disconnect reason and
 * a host address, each announced by its own signal. Connecting and connected reports store the new
 * values first and then emit the matching server signal. An end goes the other way round: the
 * reason is set, serverDisconnected is emitted and only then does the status become Disconnected.
 * connectServer runs disconnectServer first, so an earlier link is closed before a new one starts.
 */
#include "common/session/connectionprovider.h"

#include "common/notifications/notificationmanagerimpl.h"
#include "common/session/sceneconnection.h"

namespace tessarine {

ConnectionProvider::ConnectionProvider(Scene* scene, AbstractConnectionFactory* factory,
                                       QObject* parent)
    : QObject(parent), sceneConnection_(new SceneConnection(scene, factory, nullptr)) {
    // Ahead of every other receiver, which may ask at once.
    connect(this, &ConnectionProvider::sceneLoadingFinished, this,
            [this] { hasConnectionScene_ = true; });
    connect(sceneConnection_, &SceneConnection::serverConnected, this,
            [this](QString host) { onConnected(host); });
    connect(sceneConnection_, &SceneConnection::serverConnecting, this,
            [this](QString host) { onConnecting(host); });
    connect(sceneConnection_, &SceneConnection::serverDisconnected, this,
            [this](QString host) { onDisconnected(host, false); });
    connect(sceneConnection_, &SceneConnection::sceneAboutToBeLoaded, this,
            &ConnectionProvider::sceneLoadingStarted);
    connect(sceneConnection_, &SceneConnection::sceneLoaded, this,
            &ConnectionProvider::sceneLoadingFinished);
    // Only the cause is noted here. tellConnectionLost adds it to the message once the end is
    // reported; a limit of 2500 ms reads as 2.5 s.
    connect(sceneConnection_, &SceneConnection::inactivityTimeout, this, [this] {
        dropCause_ = tr("It sent nothing for %1 s.")
                         .arg(static_cast<double>(sceneConnection_->inactiveTimeoutMs()) / 1000.0);
    });
    connect(sceneConnection_, &SceneConnection::backlogExceeded, this, [this] {
        dropCause_ = tr("It sent changes faster than the program could apply them.");
    });
}

// Deleted by hand because it was created without a parent.
ConnectionProvider::~ConnectionProvider() { delete sceneConnection_; }

QString ConnectionProvider::hostAddress() const { return hostAddress_; }

ConnectionProvider::ConnectionStatus ConnectionProvider::connectionStatus() const {
    return status_;
}

ConnectionProvider::DisconnectReason ConnectionProvider::disconnectReason() const {
    return reason_;
}

// Asks the link itself, so it can differ from status_ for a moment, as in disconnectServer, where
// the status changes before the link closes.
bool ConnectionProvider::isServerConnected() const { return sceneConnection_->isConnected(); }

PatchTransceiver* ConnectionProvider::patching() const { return sceneConnection_->patching(); }

void ConnectionProvider::setHostAddress(const QString& address) {
    if (address == hostAddress_)
        return;
    hostAddress_ = address;
    emit hostAddressChanged();
}

void ConnectionProvider::setConnectionStatus(ConnectionStatus status) {
    if (status == status_)
        return;
    status_ = status;
    // Cleared before the signal, so receivers see the status and the flag agree.
    if (status == ConnectionStatus::Disconnected)
        hasConnectionScene_ = false;
    emit connectionStatusChanged();
}

void ConnectionProvider::setDisconnectReason(DisconnectReason reason) {
    // Announced on every disconnection, also when the reason stays the same.
    reason_ = reason;
    emit disconnectReasonChanged();
}

void ConnectionProvider::onAddressChange(QString address) { setHostAddress(address); }

void ConnectionProvider::onConnectionStatusChanged(ConnectionStatus connectionStatus) {
    setConnectionStatus(connectionStatus);
}

void ConnectionProvider::onConnecting(QString address) {
    queuedHost_ = address;
    setHostAddress(address);
    setConnectionStatus(ConnectionStatus::Connecting);
    emit serverConnecting(address);
}

void ConnectionProvider::onConnected(QString address) {
    setHostAddress(address);
    setConnectionStatus(ConnectionStatus::Connected);
    emit serverConnected(address);
}

void ConnectionProvider::onDisconnected(QString address, bool manual) {
    // A host given by name is reported by its name at the end and by its address while up.
    // Late reports of a link already given up find the status Disconnected.
    if ((address != hostAddress_ && address != queuedHost_) ||
        status_ == ConnectionStatus::Disconnected)
        return;
    // The reason depends on the status before the end, so this must run before the status changes:
    // Connecting gives ConnectionFailed, Connected gives ConnectionLost.
    if (manual)
        setDisconnectReason(DisconnectReason::None);
    else if (status_ == ConnectionStatus::Connecting)
        setDisconnectReason(DisconnectReason::ConnectionFailed);
    else
        setDisconnectReason(DisconnectReason::ConnectionLost);
    if (reason_ == DisconnectReason::ConnectionLost)
        tellConnectionLost(address);
    dropCause_.clear();
    emit serverDisconnected(address, manual);
    setConnectionStatus(ConnectionStatus::Disconnected);
}

void ConnectionProvider::tellConnectionLost(const QString& address) const {
    NotificationManagerImpl* notifications = NotificationManagerImpl::instance();
    if (!notifications)
        return;
    // The details are rich text: the host's name, which the network gave, is escaped.
    QString details = tr("The link to the server %1 ended.").arg(Notification::plainText(address));
    if (!dropCause_.isEmpty())
        details += QLatin1Char(' ') + dropCause_;
    notifications->createNotification(Notification::MessageType::ErrorMessage,
                                      tr("Connection to the server lost"), details);
}

void ConnectionProvider::disconnectServer() {
    // The end is announced before the link closes. Once the status is Disconnected, onDisconnected
    // ignores the link's own report, so a manual end is neither announced twice nor called a lost
    // connection.
    if (status_ != ConnectionStatus::Disconnected) {
        setDisconnectReason(DisconnectReason::None);
        emit serverDisconnected(hostAddress_, true);
        setConnectionStatus(ConnectionStatus::Disconnected);
    }
    // Outside the test, since a link may already be starting while the status is still
    // Disconnected, before its first connecting report.
    sceneConnection_->disconnectServer();
}

void ConnectionProvider::connectServer(QStringList hosts) {
    disconnectServer();
    // A manual end skips the clearing in onDisconnected, so an old cause could otherwise show up
    // for the new link.
    dropCause_.clear();
    // Shows the first host until the link reports which one it is trying; an empty list gives an
    // empty address.
    queuedHost_ = hosts.isEmpty() ? QString() : hosts.first();
    setHostAddress(queuedHost_);
    sceneConnection_->connectServer(hosts);
}

} // namespace tessarine

#include "moc_connectionprovider.cpp"
