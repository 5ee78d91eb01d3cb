#pragma once
// Both ends of the network benchmarks' loopback connections: blocking client sockets, and peer
// servers in plain Boost.Asio on one thread, as the SDK's default I/O pool.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <boost/asio.hpp>

#include <memory>
#include <thread>

// A blocking socket connected to 127.0.0.1:port, Nagle's algorithm off.
inline int connectLoopback(uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

// Session is made from each accepted socket and its start() serves it.
template <typename Session>
class OneThreadServer {
public:
    OneThreadServer() : acceptor_(context_, {boost::asio::ip::make_address("127.0.0.1"), 0}) {
        accept();
        thread_ = std::thread([this] { context_.run(); });
    }
    ~OneThreadServer() {
        context_.stop();
        thread_.join();
    }
    uint16_t port() const { return acceptor_.local_endpoint().port(); }

private:
    void accept() {
        acceptor_.async_accept([this](auto error, boost::asio::ip::tcp::socket socket) {
            if (!error) {
                socket.set_option(boost::asio::ip::tcp::no_delay(true));
                std::make_shared<Session>(std::move(socket))->start();
            }
            accept();
        });
    }

    boost::asio::io_context context_;
    boost::asio::ip::tcp::acceptor acceptor_;
    std::thread thread_;
};
