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
    sceneLoaded_ = linked_;
    // Down as soon as the link is; up again only with the new connection's scene: until its
    // first patch the replica still holds the old server's. The scene and the news of the
    // connection come by different ways: on a busy machine the new scene can come before the
    // news that the connection is being made, so neither order may leave the link down.
    connect(provider, &ConnectionProvider::connectionStatusChanged, this, [this, provider] {
        switch (provider->connectionStatus()) {
        case ConnectionStatus::Connected:
            setLinked(sceneLoaded_);
            return;
        case ConnectionStatus::Disconnected:
            sceneLoaded_ = false;
            break;
        default:
            break;
        }
        setLinked(false);
    });
    connect(provider, &ConnectionProvider::sceneLoadingFinished, this, [this, provider] {
        sceneLoaded_ = true;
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
