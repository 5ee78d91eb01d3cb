#include "common/player/serverlinkstate.h"

#include "common/session/connectionprovider.h"
#include "common/session/session.h"

namespace tessarine {

ServerLinkState::ServerLinkState(QObject* parent) : QObject(parent) {
    Session* session = Session::instance();
    ConnectionProvider* provider = session ? session->connectionProvider() : nullptr;
    if (!provider)
        return;
    using sessionConnection::ConnectionStatus;
    linked_ = provider->connectionStatus() == ConnectionStatus::Connected;
    // Down as soon as the link is; up again only with the new connection's scene: until its
    // first patch the replica still holds the old server's.
    connect(provider, &ConnectionProvider::connectionStatusChanged, this, [this, provider] {
        if (provider->connectionStatus() != ConnectionStatus::Connected)
            setLinked(false);
    });
    connect(provider, &ConnectionProvider::sceneLoadingFinished, this, [this, provider] {
        if (provider->connectionStatus() == ConnectionStatus::Connected)
            setLinked(true);
    });
}

void ServerLinkState::setLinked(bool linked) {
    if (linked == linked_)
        return;
    linked_ = linked;
    Q_EMIT linkedChanged(linked);
}

} // namespace tessarine

#include "moc_serverlinkstate.cpp"
