#pragma once
// Numbers of library items written as JSON keys (slot indices, cue ids): the standard decimal
// conversion, which skips leading white space, takes a sign and ignores text after the digits
// ("7x" is 7). A key without a number, or one beyond 32 bits, gives none and the conversion's
// reason.
#include <optional>
#include <stdexcept>
#include <string>

namespace tessarine {

inline std::optional<int> readKeyNumber(const std::string& key, std::string& reason) {
    try {
        return std::stoi(key);
    } catch (const std::logic_error& error) {
        reason = error.what();
        return std::nullopt;
    }
}

} // namespace tessarine
