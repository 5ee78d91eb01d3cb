#pragma once
// Test helper: plain blocking sockets on 127.0.0.1 for peers that misbehave on purpose (never
// read, send garbage, vanish), and small waiting helpers.
#include "support/patience.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdint>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace tessarine::testing {

class LoopbackSocket {
public:
    LoopbackSocket() = default;
    explicit LoopbackSocket(int fd) : m_fd(fd) {}
    LoopbackSocket(LoopbackSocket&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    LoopbackSocket& operator=(LoopbackSocket&& other) noexcept {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    ~LoopbackSocket() { closeNow(); }

    // A connected socket, or one whose fd() is -1.
    static LoopbackSocket connectTo(uint16_t port) {
        LoopbackSocket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in address = loopback(port);
        if (s.m_fd >= 0 && ::connect(s.m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            s.closeNow();
        return s;
    }
    // A listening socket on an ephemeral port.
    static LoopbackSocket listenOn(int backlog = 16) {
        LoopbackSocket s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in address = loopback(0);
        ::bind(s.m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(s.m_fd, backlog);
        return s;
    }

    int fd() const { return m_fd; }
    uint16_t port() const {
        sockaddr_in address{};
        socklen_t length = sizeof address;
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        return ntohs(address.sin_port);
    }
    LoopbackSocket accept() const { return LoopbackSocket(::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC)); }

    bool sendAll(const std::string& data) const {
        size_t done = 0;
        while (done < data.size()) {
            ssize_t n = ::send(m_fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }
    // Reads until the text holds `until` (or, with an empty `until`, until the peer closes).
    std::string receive(const std::string& until = {}, int patienceMs = 20000) const {
        timeval timeout{patienceMs / 1000, (patienceMs % 1000) * 1000};
        setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        std::string text;
        char buffer[65536];
        while (until.empty() || text.find(until) == std::string::npos) {
            ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            text.append(buffer, static_cast<size_t>(n));
        }
        return text;
    }
    // Closes with a reset instead of an orderly end.
    void abort() {
        linger option{1, 0};
        setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &option, sizeof option);
        closeNow();
    }
    void closeNow() {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }

private:
    static sockaddr_in loopback(uint16_t port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }
    int m_fd = -1;
};

// Connects client (an SDK transport or link) to a fresh loopback listener and returns the
// listener's end of the connection; its fd() is -1 when the connect failed.
template <typename Client>
LoopbackSocket connectedPeer(Client& client) {
    auto listener = LoopbackSocket::listenOn();
    if (!client.connect("127.0.0.1", listener.port(), 2000, nullptr))
        return LoopbackSocket();
    return listener.accept();
}

// A port nothing listens on right now.
inline uint16_t freePort() { return LoopbackSocket::listenOn().port(); }

// Polls a condition until it holds or the patience runs out (a liveness bound, not a timing).
template <typename Condition>
bool eventually(Condition condition,
                std::chrono::milliseconds patience = std::chrono::milliseconds(patienceMs(20000))) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Raises the soft limit of open descriptors towards wanted; the limit reached.
inline rlim_t raiseDescriptorLimit(rlim_t wanted) {
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    if (limit.rlim_cur < wanted) {
        limit.rlim_cur = std::min(wanted, limit.rlim_max);
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    return limit.rlim_cur;
}

} // namespace tessarine::testing
