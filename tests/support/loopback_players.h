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

// The server's players before any is added.
constexpr int kSeededPlayers = 2;

// One patch line that adds the players numbered from to count - 1, named "P<n>".
inline std::string playerAdds(int from, int count) {
    std::string adds = "[";
    for (int i = from; i < count; ++i)
        adds += std::string(i > from ? "," : "") +
                R"({"op":"add","path":"/device/players/-","value":{"name":"P)" + std::to_string(i) +
                R"("}})";
    return adds + "]";
}

// Adds players to the server's two until it has count of them, and returns once the server has
// answered a read of the last one: a client that connects later meets the whole scene.
inline bool growPlayers(uint16_t linkPort, int count) {
    const LoopbackSocket link = LoopbackSocket::connectTo(linkPort);
    if (link.fd() < 0)
        return false;
    const std::string last = "/device/players/" + std::to_string(count - 1) + "/properties/name";
    const std::string answer = "\"path\":\"" + last + "\"";
    return link.sendAll(playerAdds(kSeededPlayers, count) + "\n" + R"({"op":"get","path":")" +
                        last + "\"}\n") &&
           link.receive(answer).find(answer) != std::string::npos;
}

} // namespace tessarine::testing
