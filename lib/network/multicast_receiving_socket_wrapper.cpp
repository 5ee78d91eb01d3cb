/*
 * Joins an IPv4 multicast group and hands out one datagram per call, together with its sender's
 * address. The constructor does all the socket setup and throws if a step fails; receive reports a
 * timeout or a failed read as two empty strings, so an empty sender means that nothing arrived.
 */
#include "glimvane/network/multicast_receiving_socket_wrapper.h"

#include "glimvane/time/ustclock.h"
#include "glimvane/util/log.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/multicast.hpp>
#include <boost/asio/ip/udp.hpp>

#include <array>
#include <string>

namespace tessarine {

namespace asio = boost::asio;
using asio::ip::udp;

namespace {

constexpr long long kPollStepNs = 1'000'000;
// A caller looping on a broken socket retries about every 10 ms instead of spinning.
constexpr long long kErrorPauseNs = 9'999'999;

} // namespace

struct MulticastReceivingSocketWrapper::Private {
    asio::io_context context;
    // Declared after context so that it is destroyed first; a socket must not outlive its
    // io_context.
    udp::socket socket{context};
    // One buffer serves all calls, so calls to receive on the same object must not overlap.
    std::array<char, kBufferSize> buffer{};
};

MulticastReceivingSocketWrapper::MulticastReceivingSocketWrapper(std::string_view group,
                                                                 uint16_t port)
    : d(std::make_unique<Private>()) {
    const udp::endpoint local(asio::ip::address_v4::any(), port);
    d->socket.open(local.protocol());
    // Has to come before bind, or a second socket on the same port would be refused.
    d->socket.set_option(udp::socket::reuse_address(true));
    d->socket.bind(local);
    d->socket.set_option(asio::ip::multicast::join_group(
        asio::ip::make_address(std::string(group)).to_v4(), asio::ip::address_v4::any()));
}

MulticastReceivingSocketWrapper::~MulticastReceivingSocketWrapper() = default;

std::pair<std::string, std::string> MulticastReceivingSocketWrapper::receive(double timeoutSeconds) {
    if (!d)
        return {};
    // Zero skips the polling and blocks in receive_from until a datagram comes. Otherwise 0.5
    // gives a limit of 500,000,000 ns, checked about every millisecond; a negative value gives up
    // on the first pass with nothing waiting.
    if (timeoutSeconds != 0) {
        const int64_t start = ustclock_get();
        const double limit = timeoutSeconds * 1e9;
        while (d->socket.available() == 0) {
            if (static_cast<double>(ustclock_get() - start) > limit) {
                TLOG_WARNING("Receiving a message timed out");
                return {};
            }
            ustclock_wait(kPollStepNs);
        }
    }
    udp::endpoint sender;
    boost::system::error_code error;
    const std::size_t received =
        d->socket.receive_from(asio::buffer(d->buffer), sender, 0, error);
    if (error) {
        TLOG_ERROR("Error happened when reading heartbeat socket: {}", error.message());
        ustclock_wait(kErrorPauseNs);
        return {};
    }
    return {sender.address().to_string(), std::string(d->buffer.data(), received)};
}

} // namespace tessarine
