#pragma once
// A datagram socket that sends to one fixed destination.
#include "glimvane/util/export.h"

#include <cstddef>
#include <string_view>

namespace tessarine {

class GLIM_EXPORT ISendingSocketWrapper {
public:
    virtual ~ISendingSocketWrapper();
    // One datagram; the number of bytes the system accepted. Throws std::system_error on
    // failure.
    virtual std::size_t sendData(std::string_view data) = 0;
};

} // namespace tessarine
