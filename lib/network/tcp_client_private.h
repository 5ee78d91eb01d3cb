#pragma once
// Private to the library: the Boost.Asio socket behind a TcpClient, for the protocol engines
// (HTTP, websocket) that read and write it directly.
#include "network/io_strand.h"

#include <boost/asio/ip/tcp.hpp>

#include <atomic>

namespace tessarine {

class TcpClient;

struct TcpClientPrivate {
    explicit TcpClientPrivate(boost::asio::ip::tcp::socket&& accepted)
        : socket(std::move(accepted)), open(socket.is_open()) {}

    boost::asio::ip::tcp::socket socket;
    // Read by other threads while the strand changes the socket.
    std::atomic<bool> open;
};

// Hands the open socket away (to another protocol engine) and leaves the client with a new
// unopened socket on a new strand. Call it on the client's strand.
boost::asio::ip::tcp::socket takeSocket(TcpClient& client);

} // namespace tessarine
