#include "common/player/serverlinkstate.h"

#include "common/session/connectionprovider.h"
#include "common/session/session.h"

namespace tessarine {

ServerLinkState::ServerLinkState(QObject* parent) : QObject(parent) {
    Session* session = Session::instance();
    ConnectionProvider* provider = session ? session->connectionProvider() : nullptr;
    if (!provider)
        return;
    // Down as soon as the link is; up again only with the new connection's scene: until its
    // first patch the replica still holds the old server's. Asked of the provider, not kept
    // here: a state made after the scene came (a pane's columns are made late) must know it.
    const auto linked = [provider] {
        return provider->connectionStatus() == sessionConnection::ConnectionStatus::Connected &&
               provider->hasConnectionScene();
    };
    linked_ = linked();
    connect(provider, &ConnectionProvider::connectionStatusChanged, this,
            [this, linked] { setLinked(linked()); });
    connect(provider, &ConnectionProvider::sceneLoadingFinished, this,
            [this, linked] { setLinked(linked()); });
}

void ServerLinkState::setLinked(bool linked) {
    if (linked == linked_)
        return;
    linked_ = linked;
    Q_EMIT linkedChanged(linked);
}

} // namespace tessarine

#include "moc_serverlinkstate.cpp"
