/*
 * Holds the port and heartbeat interval of the discovery protocol as properties and passes changes
 * on to a discovery service. Each setter checks the range, stores the value and then tells the
 * service, if one is still alive. The service is held weakly, so this object does not prolong its
 * life.
 */
#include "glimvane/object/discovery.h"

#include "glimvane/core/accessor.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/discovery/discovery.h"
#include "glimvane/util/log.h"

namespace tessarine {

namespace {

bool inRange(const char* what, int32_t value, int32_t minimum, int32_t maximum) {
    if (value >= minimum && value <= maximum)
        return true;
    TLOG_WARNING("Discovery {} {} is outside {} to {}; refused", what, value, minimum, maximum);
    return false;
}

} // namespace

Discovery::Discovery(int32_t heartbeatInterval, int32_t portNumber)
    : heartbeatInterval_(heartbeatInterval), portNumber_(portNumber) {}

Discovery::~Discovery() = default;

bool Discovery::setPortNumber(int32_t port) {
    // An unchanged value counts as success and does not disturb the service.
    if (port == portNumber_)
        return true;
    if (!inRange("port number", port, kMinimumPort, kMaximumPort))
        return false;
    portNumber_ = port;
    // With no service the value is only stored, and the call still succeeds.
    if (const auto service = discovery_.lock())
        service->setPortNumber(port);
    return true;
}

bool Discovery::setHeartbeatInterval(int32_t seconds) {
    if (seconds == heartbeatInterval_)
        return true;
    // A refused interval leaves both the stored value and the service as they were.
    if (!inRange("heartbeat interval", seconds, kMinimumInterval, kMaximumInterval))
        return false;
    heartbeatInterval_ = seconds;
    if (const auto service = discovery_.lock())
        service->setInterval(seconds);
    return true;
}

void Discovery::setDiscoveryInterface(std::weak_ptr<IDiscovery> discovery) {
    discovery_ = std::move(discovery);
}

// The two numbers go straight to their setters so that a refusal reaches the caller as false; an
// accessor's set() returns nothing and would lose it.
bool Discovery::setProperty(PropertyInfo* prop, const Variant& value) {
    if (prop && prop->name == "portNumber")
        return setPortNumber(value.as<int32_t>());
    if (prop && prop->name == "heartbeatInterval")
        return setHeartbeatInterval(value.as<int32_t>());
    return Object::setProperty(prop, value);
}

void Discovery::registerType() {
    using D = Discovery;
    TypeInfo* type = TypeInfo::add("Discovery", typeid(D), TypeInfo::get(typeid(Object)));
    if (!type)
        return;
    type->addInt("portNumber", 11050, kMinimumPort, kMaximumPort,
                 new GetSetAccessor<D, int32_t, &D::getPortNumber, &D::setPortNumber>,
                 "Discovery protocol port number");
    type->addInt("heartbeatInterval", 3, kMinimumInterval, kMaximumInterval,
                 new GetSetAccessor<D, int32_t, &D::getHeartbeatInterval,
                                    &D::setHeartbeatInterval>,
                 "Discovery protocol heartbeat interval");
}

} // namespace tessarine
