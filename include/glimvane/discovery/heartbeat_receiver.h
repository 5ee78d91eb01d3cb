#pragma once
// The listening side of discovery: one heartbeat at a time from the multicast group
// 239.255.0.1 on a port. Used by one thread at a time.
#include "glimvane/discovery/heartbeat_message.h"
#include "glimvane/util/export.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace tessarine {

class IReceivingSocketWrapper;

class GLIM_EXPORT HeartbeatReceiver {
public:
    // Throws the socket library's system error when the socket cannot be set up.
    explicit HeartbeatReceiver(uint16_t port);
    ~HeartbeatReceiver();

    // Replace the socket by one on the stored port; on failure the error is raised and the
    // old socket stays (changePort has stored the new port all the same).
    void setupReceiver();
    void changePort(uint16_t port);

    // (sender address, message) of one heartbeat; nothing on time-out (timeoutSeconds, 0 for
    // no limit), error or a datagram that is not a heartbeat. A malformed datagram is logged
    // and dropped.
    std::optional<std::pair<std::string, HeartbeatMessage>> receiveMessage(double timeoutSeconds);

private:
    uint16_t port_;
    std::unique_ptr<IReceivingSocketWrapper> receiver_;
};

} // namespace tessarine
