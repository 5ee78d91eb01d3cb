#pragma once
// Test helper: a loopback server's scene grown to many players over its patch link, as the
// player-scene benchmark grows it, and link lines sent with the server's answer awaited.
#include "support/loopback.h"

#include <string>

namespace tessarine::testing {

// Sends line on the link, then a read of the server's name, and returns once that read is
// answered: the server has acted on line.
inline bool sendAnswered(const LoopbackSocket& link, const std::string& line) {
    const std::string read = R"({"op":"get","path":"/device/system/properties/name"})";
    return link.sendAll(line + "\n" + read + "\n") &&
           link.receive(R"("path":"/device/system/properties/name")")
                   .find(R"("path":"/device/system/properties/name")") != std::string::npos;
}

// Adds players (named "P<n>") to the server's two until it has count of them, and returns once
// the server has answered a read of the last one: a client that connects later meets the
// whole scene.
inline bool growPlayers(uint16_t linkPort, int count) {
    const LoopbackSocket link = LoopbackSocket::connectTo(linkPort);
    if (link.fd() < 0)
        return false;
    constexpr int kSeeded = 2;
    std::string adds = "[";
    for (int i = kSeeded; i < count; ++i)
        adds += std::string(i > kSeeded ? "," : "") +
                R"({"op":"add","path":"/device/players/-","value":{"name":"P)" + std::to_string(i) +
                R"("}})";
    const std::string last = "/device/players/" + std::to_string(count - 1) + "/properties/name";
    const std::string answer = "\"path\":\"" + last + "\"";
    return link.sendAll(adds + "]\n" + R"({"op":"get","path":")" + last + "\"}\n") &&
           link.receive(answer).find(answer) != std::string::npos;
}

} // namespace tessarine::testing
