#pragma once
// One websocket message: text travels as a text message, bytes as a binary one.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace tessarine {

using WebSocketBytes = std::vector<uint8_t>;
using WebSocketMessage = std::variant<std::string, WebSocketBytes>;

} // namespace tessarine
