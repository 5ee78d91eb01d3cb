#pragma once
// An IPv4 UDP socket that sends to a multicast group and port, optionally through one chosen
// local interface. Blocking; its networking context is its own, not the shared I/O pool.
#include "glimvane/network/sending_socket_wrapper.h"
#include "glimvane/util/export.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace tessarine {

class GLIM_EXPORT MulticastSendingSocketWrapper : public ISendingSocketWrapper {
public:
    // An empty interface address leaves the choice of interface to the system. Throws
    // std::system_error ("boost error: ...") when the socket cannot be set up or an address
    // does not parse.
    MulticastSendingSocketWrapper(std::string_view group, uint16_t port,
                                  std::string_view interfaceAddress);
    MulticastSendingSocketWrapper(MulticastSendingSocketWrapper&& other) noexcept;
    MulticastSendingSocketWrapper& operator=(MulticastSendingSocketWrapper&& other) noexcept;
    ~MulticastSendingSocketWrapper() override;

    // A moved-from wrapper has no socket: it sends nothing and throws std::system_error
    // (not connected) instead of reporting the bytes as sent.
    std::size_t sendData(std::string_view data) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace tessarine
