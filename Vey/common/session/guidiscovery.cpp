/*
 * Reads two discovery settings through property handles that are looked up by name in advance.
 */
#include "common/session/guidiscovery.h"

#include "common/session/sceneobjectwrapper_impl.h"

namespace tessarine {

GUIDiscovery::GUIDiscovery(QObject* parent)
    : SceneObjectWrapper(QStringLiteral("Discovery"), parent) {
    cacheProperties();
}

void GUIDiscovery::cacheProperties() {
    portNumber_ = lookup("portNumber");
    heartbeatInterval_ = lookup("heartbeatInterval");
}

// Renews both handles by the same lookup as the constructor, so neither is kept from before.
void GUIDiscovery::postSetObjectHook() { cacheProperties(); }

int GUIDiscovery::portNumber() const { return readProperty<int>(portNumber_); }
int GUIDiscovery::heartbeatInterval() const { return readProperty<int>(heartbeatInterval_); }

} // namespace tessarine

#include "moc_guidiscovery.cpp"
