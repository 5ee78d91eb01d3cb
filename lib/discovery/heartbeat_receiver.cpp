/*
 * Listens on a fixed multicast group and turns received datagrams into a sender and
 * HeartbeatMessage pair. A datagram that does not decode gives nullopt, whether decode() returns
 * false or throws, so the caller can simply call again.
 */
#include "glimvane/discovery/heartbeat_receiver.h"

#include "glimvane/network/multicast_receiving_socket_wrapper.h"
#include "glimvane/util/log.h"

#include <exception>

namespace tessarine {

namespace {

constexpr const char* kGroup = "239.255.0.1";

} // namespace

HeartbeatReceiver::HeartbeatReceiver(uint16_t port)
    : port_(port), receiver_(std::make_unique<MulticastReceivingSocketWrapper>(kGroup, port)) {}

HeartbeatReceiver::~HeartbeatReceiver() = default;

void HeartbeatReceiver::setupReceiver() {
    // The new socket wrapper is built before the assignment destroys the old one, so both exist
    // for a moment.
    receiver_ = std::make_unique<MulticastReceivingSocketWrapper>(kGroup, port_);
}

void HeartbeatReceiver::changePort(uint16_t port) {
    // Stored first because setupReceiver() reads port_ to build the new socket.
    port_ = port;
    setupReceiver();
}

std::optional<std::pair<std::string, HeartbeatMessage>>
HeartbeatReceiver::receiveMessage(double timeoutSeconds) {
    auto [sender, bytes] = receiver_->receive(timeoutSeconds);
    HeartbeatMessage message;
    try {
        if (!message.decode(bytes))
            return std::nullopt;
    } catch (const std::exception& error) {
        // Anyone on the network can send to the group: one bad datagram must not end the
        // listener.
        TLOG_WARNING("Dropped a malformed heartbeat from {}: {}", sender, error.what());
        return std::nullopt;
    }
    return std::make_pair(std::move(sender), std::move(message));
}

} // namespace tessarine
