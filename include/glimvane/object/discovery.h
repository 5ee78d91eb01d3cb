#pragma once
// The settings of the server's discovery heartbeat ("/device/system/discovery"): UDP port and
// interval. Every change reaches the running discovery service at once.
#include "glimvane/core/object.h"
#include "glimvane/util/export.h"

#include <cstdint>
#include <memory>

namespace tessarine {

class IDiscovery;

class GLIM_EXPORT Discovery : public Object {
public:
    static constexpr int32_t kMinimumPort = 1024;
    static constexpr int32_t kMaximumPort = 49151;
    static constexpr int32_t kMinimumInterval = 1;
    static constexpr int32_t kMaximumInterval = 100000;

    Discovery(int32_t heartbeatInterval = 3, int32_t portNumber = 11050);
    ~Discovery() override;

    // Made by the system object only; no factory.
    static void registerType();

    int32_t getPortNumber() const { return portNumber_; }
    int32_t getHeartbeatInterval() const { return heartbeatInterval_; }
    // Each refuses (false, WARNING) a value outside the declared range; an unchanged value
    // calls nothing. A new value is stored and passed to the service while it lives.
    bool setPortNumber(int32_t port);
    bool setHeartbeatInterval(int32_t seconds);

    void setDiscoveryInterface(std::weak_ptr<IDiscovery> discovery);

    // Refuses writes outside the declared ranges, so that the scene does not announce (and
    // files keep) a value that was never taken.
    bool setProperty(PropertyInfo* prop, const Variant& value) override;
    using Object::setProperty;

private:
    int32_t heartbeatInterval_;
    int32_t portNumber_;
    std::weak_ptr<IDiscovery> discovery_;
};

} // namespace tessarine
