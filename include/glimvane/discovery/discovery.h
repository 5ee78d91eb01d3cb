#pragma once
// What the scene's discovery object changes on the heartbeat sender.
#include "glimvane/util/export.h"

#include <cstdint>

namespace tessarine {

class GLIM_EXPORT IDiscovery {
public:
    virtual ~IDiscovery();
    virtual void setPortNumber(int32_t port) = 0;
    virtual void setInterval(int32_t seconds) = 0;
};

} // namespace tessarine
