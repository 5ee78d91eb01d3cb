#pragma once
// Test helper: runs a body on a thread of its own, or a whole test program, inside a fresh
// network namespace whose only interface is lo, up, multicast-capable and carrying the
// multicast route, so that multicast traffic and group joins never reach the host's
// interfaces, and the fixed ports of 127.0.0.1 belong to the body alone (programs it starts
// inherit the namespace). Needs root (tests run as root).
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <net/if.h>
#include <net/route.h>
#include <netinet/in.h>
#include <sched.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace tessarine::testing {

namespace detail {

inline std::string namespaceOf(const char* link) {
    char target[128] = {};
    const ssize_t length = readlink(link, target, sizeof target - 1);
    return length > 0 ? std::string(target, static_cast<size_t>(length)) : std::string();
}

inline std::string errorText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// lo up with multicast, and 224.0.0.0/4 routed to it; "" on success.
inline std::string prepareLoopback() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return errorText("socket");
    std::string failure;
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    if (ioctl(fd, SIOCGIFFLAGS, &request) != 0) {
        failure = errorText("SIOCGIFFLAGS");
    } else {
        request.ifr_flags |= IFF_UP | IFF_MULTICAST;
        if (ioctl(fd, SIOCSIFFLAGS, &request) != 0)
            failure = errorText("SIOCSIFFLAGS");
    }
    if (failure.empty()) {
        rtentry route{};
        auto* destination = reinterpret_cast<sockaddr_in*>(&route.rt_dst);
        destination->sin_family = AF_INET;
        destination->sin_addr.s_addr = htonl(0xE0000000u);
        auto* mask = reinterpret_cast<sockaddr_in*>(&route.rt_genmask);
        mask->sin_family = AF_INET;
        mask->sin_addr.s_addr = htonl(0xF0000000u);
        reinterpret_cast<sockaddr_in*>(&route.rt_gateway)->sin_family = AF_INET;
        route.rt_flags = RTF_UP;
        char device[] = "lo";
        route.rt_dev = device;
        if (ioctl(fd, SIOCADDRT, &route) != 0)
            failure = errorText("SIOCADDRT");
    }
    ::close(fd);
    return failure;
}

} // namespace detail

// "" when body ran inside the namespace; otherwise why it could not be made (body not run).
inline std::string runInNetworkNamespace(const std::function<void()>& body) {
    std::string failure;
    std::thread worker([&] {
        if (unshare(CLONE_NEWNET) != 0) {
            failure = detail::errorText("unshare(CLONE_NEWNET)");
            return;
        }
        // Only this thread moved: never touch lo unless it is the new namespace's own.
        if (detail::namespaceOf("/proc/thread-self/ns/net") == detail::namespaceOf("/proc/self/ns/net")) {
            failure = "the thread stayed in the process's network namespace";
            return;
        }
        failure = detail::prepareLoopback();
        if (failure.empty())
            body();
    });
    worker.join();
    return failure;
}

// Why the process is not in a namespace of its own, "" once enterNetworkNamespace() moved it.
inline std::string& processNetworkNamespaceFailure() {
    static std::string failure = "enterNetworkNamespace() was not called";
    return failure;
}

// Moves the whole process into a fresh namespace like the one above: for test programs whose
// every thread (a Qt application's among them) must be inside. Call it first thing in main():
// a thread that already runs would stay outside, so a process with more than one is refused
// and left where it was. Returns (and keeps) "" or why the process is not inside.
inline std::string enterNetworkNamespace() {
    std::string& failure = processNetworkNamespaceFailure();
    const std::string before = detail::namespaceOf("/proc/self/ns/net");
    size_t threads = 0;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator("/proc/self/task", error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error))
        ++threads;
    if (error || threads != 1)
        failure = "the process already runs " + std::to_string(threads) + " threads";
    else if (unshare(CLONE_NEWNET) != 0)
        failure = detail::errorText("unshare(CLONE_NEWNET)");
    else if (detail::namespaceOf("/proc/self/ns/net") == before)
        failure = "the process stayed in its network namespace";
    else
        failure = detail::prepareLoopback();
    return failure;
}

// Skips the test unless enterNetworkNamespace() moved the process.
#define REQUIRE_PROCESS_NETWORK_NAMESPACE()                                                        \
    do {                                                                                           \
        if (!::tessarine::testing::processNetworkNamespaceFailure().empty())                       \
            GTEST_SKIP()                                                                           \
                << "the process has no network namespace of its own (fixed ports need one): "      \
                << ::tessarine::testing::processNetworkNamespaceFailure();                         \
    } while (false)

// Skips the test when no namespace can be made.
#define RUN_IN_NETWORK_NAMESPACE(body)                                                         \
    do {                                                                                       \
        const std::string namespaceFailure = ::tessarine::testing::runInNetworkNamespace(body); \
        if (!namespaceFailure.empty())                                                         \
            GTEST_SKIP() << "no private network namespace (multicast and fixed ports need one): " << namespaceFailure; \
    } while (false)

} // namespace tessarine::testing
