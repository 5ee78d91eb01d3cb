/*
 * Keeps copies of two server settings: the scene object's change signals run the handlers, which
 * store the value and emit the provider's own signal. A setter goes the other way, through a
 * command, and leaves the copy alone until the change comes back.
 */
#include "common/shell/discoveryprovider.h"

#include "common/commands/scenesetcommands.h"
#include "common/session/guidiscovery.h"
#include "common/session/sceneobjectprovider.h"

#include <QtCore/QDebug>
#include <QtCore/QTimer>

namespace tessarine {

namespace {

// Sent once, at once; a value the server's property refuses is reported by the command.
template <typename Command>
bool sendOnce(int value) {
    // The command lives only for this call: redo() is run directly and the object is destroyed on
    // return, so nothing is left to undo.
    auto command = std::make_unique<Command>(nullptr);
    if (!command->init_cmd(value))
        return false;
    command->redo();
    return true;
}

} // namespace

DiscoveryProvider::DiscoveryProvider(const SceneObjectProvider* provider, QObject* parent)
    : AbstractDiscoveryProvider(parent), discovery_(provider ? provider->discovery() : nullptr) {
    // Returning here leaves both values at -1 and the handlers unconnected, which is why they use
    // discovery_ without a test.
    if (!discovery_) {
        qWarning() << "No discovery settings to follow";
        return;
    }
    connect(discovery_.get(), &GUIDiscovery::portNumberChanged, this,
            &DiscoveryProvider::handlePortNumberChange);
    connect(discovery_.get(), &GUIDiscovery::heartbeatIntervalChanged, this,
            &DiscoveryProvider::handleHeartbeatIntervalChange);
    // A zero timer lets the creator connect to the signals before the first values are announced.
    QTimer::singleShot(0, this, &DiscoveryProvider::handlePortNumberChange);
    QTimer::singleShot(0, this, &DiscoveryProvider::handleHeartbeatIntervalChange);
}

DiscoveryProvider::~DiscoveryProvider() = default;

int DiscoveryProvider::portNumber() const { return portNumber_; }

void DiscoveryProvider::setPortNumber(int value) {
    if (!sendOnce<SetDiscoveryPortNumberCommand>(value))
        qWarning() << "Failed to set discovery port number";
}

int DiscoveryProvider::heartbeatInterval() const { return heartbeatInterval_; }

void DiscoveryProvider::setHeartbeatInterval(int value) {
    if (!sendOnce<SetDiscoveryHeartbeatIntervalCommand>(value))
        qWarning() << "Failed to set discovery heartbeat interval";
}

void DiscoveryProvider::handlePortNumberChange() {
    portNumber_ = discovery_->portNumber();
    Q_EMIT portNumberChanged();
}

void DiscoveryProvider::handleHeartbeatIntervalChange() {
    heartbeatInterval_ = discovery_->heartbeatInterval();
    Q_EMIT heartbeatIntervalChanged();
}

} // namespace tessarine

#include "moc_discoveryprovider.cpp"
