/*
 * Sends datagrams to one multicast group over an IPv4 UDP socket. The constructor opens the socket
 * and fixes the destination, which sendData then passes with each datagram, as the socket is never
 * connected. Boost exceptions leave both as std::system_error, so callers need not know about
 * Boost.
 */
#include "glimvane/network/multicast_sending_socket_wrapper.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/multicast.hpp>
#include <boost/asio/ip/udp.hpp>
#include <boost/system/system_error.hpp>

#include <cerrno>
#include <string>
#include <system_error>

namespace tessarine {

namespace asio = boost::asio;
using asio::ip::udp;

struct MulticastSendingSocketWrapper::Private {
    asio::io_context context;
    udp::socket socket{context};
    udp::endpoint destination;
};

namespace {

// Keeps the original error value and category, so callers can still compare the code; only the
// exception type and text change.
std::system_error boostError(const boost::system::system_error& error) {
    return std::system_error(std::error_code(error.code()),
                             "boost error: " + error.code().message());
}

} // namespace

MulticastSendingSocketWrapper::MulticastSendingSocketWrapper(std::string_view group,
                                                             uint16_t port,
                                                             std::string_view interfaceAddress) {
    try {
        // Built in a local and moved into d as the last step, so a failure halfway closes the
        // socket again.
        auto p = std::make_unique<Private>();
        p->socket.open(udp::v4());
        p->socket.set_option(udp::socket::reuse_address(true));
        // Without an interface address the system chooses the outgoing interface.
        if (!interfaceAddress.empty())
            p->socket.set_option(asio::ip::multicast::outbound_interface(
                asio::ip::make_address_v4(std::string(interfaceAddress))));
        p->destination = udp::endpoint(asio::ip::make_address(std::string(group)), port);
        d = std::move(p);
    } catch (const boost::system::system_error& error) {
        // This handler must stay first: Boost's system_error is also a std::exception, and the
        // handler below would replace its code with protocol_error.
        throw boostError(error);
    } catch (const std::exception&) {
        throw std::system_error(std::make_error_code(std::errc::protocol_error),
                                "Unexpected error");
    }
}

MulticastSendingSocketWrapper::MulticastSendingSocketWrapper(
    MulticastSendingSocketWrapper&& other) noexcept = default;

// Defaulted here rather than in the class because replacing d destroys a Private, which needs the
// complete type.
MulticastSendingSocketWrapper&
MulticastSendingSocketWrapper::operator=(MulticastSendingSocketWrapper&& other) noexcept = default;

MulticastSendingSocketWrapper::~MulticastSendingSocketWrapper() = default;

std::size_t MulticastSendingSocketWrapper::sendData(std::string_view data) {
    // d is null after a move. The throw stands outside the try block, so not_connected reaches the
    // caller and is not turned into protocol_error.
    if (!d)
        throw std::system_error(std::make_error_code(std::errc::not_connected),
                                "No socket to send on");
    try {
        // Blocking socket: the send waits until the datagram can be written.
        return d->socket.send_to(asio::buffer(data.data(), data.size()), d->destination);
    } catch (const boost::system::system_error& error) {
        throw boostError(error);
    } catch (const std::exception&) {
        throw std::system_error(std::make_error_code(std::errc::protocol_error),
                                "Something unexpected happened");
    }
}

} // namespace tessarine
