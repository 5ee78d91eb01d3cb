#pragma once
// Numbers of library items written as JSON keys (slot indices, cue ids): the standard decimal
// conversion, which skips leading white space, takes a sign and ignores text after the digits
// ("7x" is 7). A key without a number, or one beyond 32 bits, gives none and the conversion's
// reason.
#include <charconv>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tessarine {

inline std::optional<int> readKeyNumber(const std::string& key, std::string& reason) {
    try {
        return std::stoi(key);
    } catch (const std::logic_error& error) {
        reason = error.what();
        return std::nullopt;
    }
}

// The stricter reading of numbered-library keys: an optional minus and digits at the front,
// no white space; text after the digits is ignored ("7abc" is 7).
inline std::optional<int> readKeyPrefix(std::string_view key) {
    int value = 0;
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), value);
    if (error != std::errc())
        return std::nullopt;
    return value;
}

} // namespace tessarine
