#pragma once
// A blocking patch-link peer on a plain socket (one line out, lines in), and what the
// benchmarks of the loopback server say with it: the whole scene as the answer to a get of the
// root, and the adds that grow its scene to about 10,000 objects.
#include "support/loopback.h"
#include "support/loopback_players.h"

#include <netinet/tcp.h>

#include <cstdint>
#include <string>

class LinkLine {
public:
    explicit LinkLine(uint16_t port)
        : LinkLine(tessarine::testing::LoopbackSocket::connectTo(port)) {}
    // On a socket already connected.
    explicit LinkLine(tessarine::testing::LoopbackSocket socket) : socket_(std::move(socket)) {
        const int on = 1;
        setsockopt(socket_.fd(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    bool send(const std::string& line) { return socket_.sendAll(line + "\n"); }
    // The next line received.
    std::string line() {
        for (;;) {
            const auto end = buffer_.find('\n');
            if (end != std::string::npos) {
                std::string text = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return text;
            }
            char chunk[65536];
            const ssize_t n = ::recv(socket_.fd(), chunk, sizeof chunk, 0);
            if (n <= 0)
                return {};
            buffer_.append(chunk, static_cast<size_t>(n));
        }
    }
    int fd() const { return socket_.fd(); }

private:
    tessarine::testing::LoopbackSocket socket_;
    std::string buffer_;
};

// The answer to a get of the root sent on link, after the lines that came before it; empty
// when the link ended first.
inline std::string wholeSceneLine(LinkLine& link) {
    for (std::string line = link.line(); !line.empty(); line = link.line())
        if (line.rfind(R"([{"op":"add","path":"/","value")", 0) == 0)
            return line;
    return {};
}

// Grows the scene of the server on that link port to 10,014 objects: 2,500 players of four
// objects each (player, program and preview feeds, take; their empty mapping arrays beside).
// Returns the whole scene as the server then sends it.
inline std::string growToTenThousandObjects(uint16_t linkPort) {
    LinkLine link(linkPort);
    link.send(tessarine::testing::playerAdds(tessarine::testing::kSeededPlayers, 2500));
    link.send(R"({"op":"get","path":"/"})");
    // The adds come back first, then the whole scene.
    return wholeSceneLine(link);
}
