#pragma once
// An IPv4 UDP socket bound to a port on all local addresses and joined to a multicast group.
// Blocking; its networking context is its own, not the shared I/O pool.
#include "glimvane/network/receiving_socket_wrapper.h"
#include "glimvane/util/export.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace tessarine {

class GLIM_EXPORT MulticastReceivingSocketWrapper : public IReceivingSocketWrapper {
public:
    static constexpr std::size_t kBufferSize = 1500;

    // Address reuse lets several receivers share the port. Throws the socket library's
    // system error when opening, binding or joining fails.
    MulticastReceivingSocketWrapper(std::string_view group, uint16_t port);
    ~MulticastReceivingSocketWrapper() override;

    // Polls every millisecond while a timeout runs; a timeout logs a WARNING, a failed
    // receive an ERROR followed by a pause of about 10 ms. A datagram longer than the buffer
    // is cut to kBufferSize bytes.
    std::pair<std::string, std::string> receive(double timeoutSeconds) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace tessarine
