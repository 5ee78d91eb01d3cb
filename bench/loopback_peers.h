#pragma once
// Both ends of the network benchmarks' loopback connections: blocking client sockets, and peer
// servers in plain Boost.Asio on one thread, as the SDK's default I/O pool.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio.hpp>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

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

// A blocking socket connected to 127.0.0.1:port as soon as the port accepts (tried every
// millisecond, as a client that finds a starting server would), Nagle's algorithm off; -1 when
// it did not accept within the patience.
inline int connectWhenAccepting(uint16_t port, std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            int on = 1;
            setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            return fd;
        }
        ::close(fd);
        if (std::chrono::steady_clock::now() > deadline)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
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

// The floor of a broadcasting server, in plain C calls on one thread: every line a client sends
// goes, wrapped in [ ] as a one-operation patch line, to every connected client (the sender
// first if it connected first), one send() each, before the next readable socket is read.
class BroadcastServer {
public:
    BroadcastServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 128);
        socklen_t length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
        stop_ = ::eventfd(0, EFD_CLOEXEC);
        watch(listener_);
        watch(stop_);
        thread_ = std::thread([this] { run(); });
    }
    ~BroadcastServer() {
        const uint64_t one = 1;
        (void)!::write(stop_, &one, sizeof one);
        thread_.join();
        for (const auto& [fd, pending] : clients_)
            ::close(fd);
        ::close(listener_);
        ::close(stop_);
        ::close(epoll_);
    }
    uint16_t port() const { return port_; }

private:
    void watch(int fd) {
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = fd;
        ::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &event);
    }
    void run() {
        epoll_event events[64];
        char chunk[65536];
        for (;;) {
            const int ready = ::epoll_wait(epoll_, events, 64, -1);
            for (int i = 0; i < ready; ++i) {
                const int fd = events[i].data.fd;
                if (fd == stop_)
                    return;
                if (fd == listener_) {
                    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                    const int on = 1;
                    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                    clients_[client];
                    order_.push_back(client);
                    watch(client);
                    continue;
                }
                const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
                if (n <= 0) {
                    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, fd, nullptr);
                    std::erase(order_, fd);
                    clients_.erase(fd);
                    ::close(fd);
                    continue;
                }
                std::string& pending = clients_[fd];
                pending.append(chunk, static_cast<size_t>(n));
                for (auto end = pending.find('\n'); end != std::string::npos;
                     end = pending.find('\n')) {
                    const std::string line = "[" + pending.substr(0, end) + "]\n";
                    pending.erase(0, end + 1);
                    for (const int to : order_)
                        (void)!::send(to, line.data(), line.size(), MSG_NOSIGNAL);
                }
            }
        }
    }

    int listener_ = -1;
    int epoll_ = -1;
    int stop_ = -1;
    uint16_t port_ = 0;
    std::map<int, std::string> clients_;
    std::vector<int> order_;
    std::thread thread_;
};
