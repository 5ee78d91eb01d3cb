#pragma once
// Test helper: a pair of virtual Ethernet interfaces made inside the calling thread's network
// namespace (see network_namespace.h), so that a test there has an interface beside lo. The
// pair lives as long as the namespace. Needs root and the kernel's veth driver.
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <linux/if.h>
#include <linux/if_link.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <linux/veth.h>
#include <netinet/in.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tessarine::testing {

namespace detail {

// Appends one netlink attribute (and, for a nest, returns where its length goes).
inline rtattr* addAttribute(nlmsghdr* message, size_t capacity, unsigned short type, const void* data,
                            size_t length) {
    const size_t total = RTA_LENGTH(length);
    if (NLMSG_ALIGN(message->nlmsg_len) + RTA_ALIGN(total) > capacity)
        return nullptr;
    auto* attribute = reinterpret_cast<rtattr*>(reinterpret_cast<char*>(message) + NLMSG_ALIGN(message->nlmsg_len));
    attribute->rta_type = type;
    attribute->rta_len = static_cast<unsigned short>(total);
    if (length)
        std::memcpy(RTA_DATA(attribute), data, length);
    message->nlmsg_len = static_cast<uint32_t>(NLMSG_ALIGN(message->nlmsg_len) + RTA_ALIGN(total));
    return attribute;
}

inline void endNest(nlmsghdr* message, rtattr* nest) {
    nest->rta_len = static_cast<unsigned short>(reinterpret_cast<char*>(message) + message->nlmsg_len -
                                                reinterpret_cast<char*>(nest));
}

// Up with multicast, and an IPv4 address; "" on success.
inline std::string configureInterface(const std::string& name, const std::string& address) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::string("socket: ") + std::strerror(errno);
    std::string failure;
    ifreq request{};
    std::strncpy(request.ifr_name, name.c_str(), IFNAMSIZ - 1);
    auto* in = reinterpret_cast<sockaddr_in*>(&request.ifr_addr);
    in->sin_family = AF_INET;
    inet_pton(AF_INET, address.c_str(), &in->sin_addr);
    if (!address.empty() && ioctl(fd, SIOCSIFADDR, &request) != 0)
        failure = std::string("SIOCSIFADDR: ") + std::strerror(errno);
    if (failure.empty() && ioctl(fd, SIOCGIFFLAGS, &request) != 0)
        failure = std::string("SIOCGIFFLAGS: ") + std::strerror(errno);
    if (failure.empty()) {
        request.ifr_flags |= IFF_UP | IFF_MULTICAST;
        if (ioctl(fd, SIOCSIFFLAGS, &request) != 0)
            failure = std::string("SIOCSIFFLAGS: ") + std::strerror(errno);
    }
    ::close(fd);
    return failure;
}

} // namespace detail

// Makes the pair name and peer, and gives name the address, up and multicast-capable (the
// peer stays down). "" on success, else why not. Call inside a namespace of the test's own.
inline std::string makeVethPair(const std::string& name, const std::string& peer, const std::string& address) {
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0)
        return std::string("netlink socket: ") + std::strerror(errno);
    alignas(nlmsghdr) char buffer[1024] = {};
    auto* message = reinterpret_cast<nlmsghdr*>(buffer);
    message->nlmsg_len = NLMSG_LENGTH(sizeof(ifinfomsg));
    message->nlmsg_type = RTM_NEWLINK;
    message->nlmsg_flags = NLM_F_REQUEST | NLM_F_ACK | NLM_F_CREATE | NLM_F_EXCL;
    message->nlmsg_seq = 1;
    reinterpret_cast<ifinfomsg*>(NLMSG_DATA(message))->ifi_family = AF_UNSPEC;
    detail::addAttribute(message, sizeof buffer, IFLA_IFNAME, name.c_str(), name.size() + 1);
    rtattr* linkInfo = detail::addAttribute(message, sizeof buffer, IFLA_LINKINFO, nullptr, 0);
    detail::addAttribute(message, sizeof buffer, IFLA_INFO_KIND, "veth", 5);
    rtattr* infoData = detail::addAttribute(message, sizeof buffer, IFLA_INFO_DATA, nullptr, 0);
    rtattr* peerInfo = detail::addAttribute(message, sizeof buffer, VETH_INFO_PEER, nullptr, 0);
    // The peer's own interface header comes first in its nest.
    message->nlmsg_len += NLMSG_ALIGN(sizeof(ifinfomsg));
    detail::addAttribute(message, sizeof buffer, IFLA_IFNAME, peer.c_str(), peer.size() + 1);
    detail::endNest(message, peerInfo);
    detail::endNest(message, infoData);
    detail::endNest(message, linkInfo);

    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    std::string failure;
    if (::sendto(fd, buffer, message->nlmsg_len, 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) < 0) {
        failure = std::string("netlink send: ") + std::strerror(errno);
    } else {
        alignas(nlmsghdr) char answer[4096];
        const ssize_t length = ::recv(fd, answer, sizeof answer, 0);
        const auto* reply = reinterpret_cast<const nlmsghdr*>(answer);
        if (length < ssize_t(NLMSG_LENGTH(sizeof(nlmsgerr))) || reply->nlmsg_type != NLMSG_ERROR)
            failure = "no netlink answer";
        else if (const int error = reinterpret_cast<const nlmsgerr*>(NLMSG_DATA(reply))->error; error != 0)
            failure = std::string("veth: ") + std::strerror(-error);
    }
    ::close(fd);
    return failure.empty() ? detail::configureInterface(name, address) : failure;
}

} // namespace tessarine::testing
