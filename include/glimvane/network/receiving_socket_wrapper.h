#pragma once
// A datagram socket that hands back one datagram at a time with its sender.
#include "glimvane/util/export.h"

#include <string>
#include <utility>

namespace tessarine {

class GLIM_EXPORT IReceivingSocketWrapper {
public:
    virtual ~IReceivingSocketWrapper();
    // (sender address, bytes) of one datagram, or two empty texts when none came within
    // timeoutSeconds (0 waits without limit) or the receive failed.
    virtual std::pair<std::string, std::string> receive(double timeoutSeconds) = 0;
};

} // namespace tessarine
