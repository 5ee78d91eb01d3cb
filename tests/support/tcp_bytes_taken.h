#pragma once
// Test helper: whether the bytes written on a TCP connection whose two ends are both in this
// process have been read at the other end. A peer that writes its bytes in pieces waits,
// between two pieces, until its reader has taken the first from the kernel: the reader then
// sees each piece in a read of its own, whatever the machine's load.
#include <dirent.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>

namespace tessarine::testing {

// The own and the peer's port of an IPv4 TCP socket.
inline std::optional<std::pair<uint16_t, uint16_t>> tcpPortsOf(int socket) {
    sockaddr_in own{}, peer{};
    socklen_t ownSize = sizeof own, peerSize = sizeof peer;
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&own), &ownSize) != 0 ||
        getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0 ||
        own.sin_family != AF_INET || peer.sin_family != AF_INET)
        return std::nullopt;
    return std::pair{ntohs(own.sin_port), ntohs(peer.sin_port)};
}

// The descriptor, in this process, of the socket with these ports; -1 when there is none.
inline int tcpSocketWithPorts(std::pair<uint16_t, uint16_t> ports) {
    DIR* folder = opendir("/proc/self/fd");
    if (!folder)
        return -1;
    int found = -1;
    while (const dirent* entry = readdir(folder)) {
        const int descriptor = std::atoi(entry->d_name);
        if (descriptor > 0 && descriptor != dirfd(folder) && tcpPortsOf(descriptor) == ports) {
            found = descriptor;
            break;
        }
    }
    closedir(folder);
    return found;
}

// Whether what was written to the socket `writer` has all left it and been read by its
// reader, a socket of this process; true also when the reader is gone. Loopback hands sent
// bytes to the reader's socket as they are sent. A writer with the low-delay option set sends
// at once what it is given.
inline bool tcpBytesTaken(int writer) {
    int unsent = 0;
    if (ioctl(writer, SIOCOUTQNSD, &unsent) == 0 && unsent > 0)
        return false;
    const auto ports = tcpPortsOf(writer);
    if (!ports)
        return true;
    const std::pair readerPorts{ports->second, ports->first};
    // Found once and checked on every use: a closed descriptor's number is given out again.
    thread_local int reader = -1;
    if (tcpPortsOf(reader) != readerPorts)
        reader = tcpSocketWithPorts(readerPorts);
    int unread = 0;
    return reader < 0 || ioctl(reader, FIONREAD, &unread) != 0 || unread == 0;
}

} // namespace tessarine::testing
