// The fuzz checks' blocking loopback peer: a connect that a signal interrupts (libFuzzer's timer
// sends one every second) must not leave a connection behind for a server that accepts one
// connection an input.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "../../fuzz/fuzz_checks_wire.h"

namespace {

std::atomic<bool> interruptNextConnect{false};

} // namespace

// Linux may report a connect as interrupted when a signal is pending as its wait ends, although
// the connection is made by then: the next connect made while the flag is set does so.
extern "C" int connect(int fd, const sockaddr* address, socklen_t length) {
    using Connect = int (*)(int, const sockaddr*, socklen_t);
    static const auto real = reinterpret_cast<Connect>(dlsym(RTLD_NEXT, "connect"));
    const int result = real(fd, address, length);
    if (result == 0 && interruptNextConnect.exchange(false)) {
        errno = EINTR;
        return -1;
    }
    return result;
}

namespace tessarine {
namespace {

class Listener {
public:
    Listener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bound_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 ::listen(fd_, 4) == 0;
        socklen_t size = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
    }
    ~Listener() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    bool bound() const { return bound_; }
    int fd() const { return fd_; }
    uint16_t port() const { return port_; }
    // Whether a connection waits to be accepted now.
    bool hasWaiting() const {
        pollfd ready{fd_, POLLIN, 0};
        return ::poll(&ready, 1, 0) == 1;
    }

private:
    int fd_ = -1;
    bool bound_ = false;
    uint16_t port_ = 0;
};

// What arrives on the socket until the text is whole or the other side closes.
std::string readUntil(int fd, size_t size) {
    std::string text;
    char buffer[256];
    while (text.size() < size) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 60000) != 1)
            break;
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        text.append(buffer, size_t(got));
    }
    return text;
}

TEST(FuzzLoopbackPeer, AnInterruptedConnectIsTheConnectionTheServerAccepts) {
    for (const bool interrupted : {false, true}) {
        SCOPED_TRACE(interrupted ? "interrupted" : "not interrupted");
        const Listener listener;
        ASSERT_TRUE(listener.bound());
        interruptNextConnect = interrupted;
        const glim_fuzz::LoopbackPeer peer(listener.port());
        ASSERT_TRUE(peer.connected());
        EXPECT_FALSE(interruptNextConnect);
        ASSERT_TRUE(peer.send("hello"));

        const int accepted = glim_fuzz::LoopbackPeer::acceptNext(listener.fd());
        ASSERT_GE(accepted, 0);
        EXPECT_EQ(readUntil(accepted, 5), "hello");
        ::close(accepted);
        EXPECT_FALSE(listener.hasWaiting());
    }
}

} // namespace
} // namespace tessarine
