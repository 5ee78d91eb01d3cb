#pragma once
// The lenient number reading of the library's address texts (entry and media addresses):
// leading white space, one optional sign, then at least one digit; reading stops at the first
// other character and the rest is ignored. Texts come from the network, so any length and
// any value must give an answer: too many digits or a value beyond 32 bits give none.
#include <cstdint>
#include <optional>
#include <string_view>

namespace tessarine {

inline std::optional<int32_t> readDecimalPrefix(std::string_view text) {
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || (text[at] >= '\t' && text[at] <= '\r')))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    const size_t firstDigit = at;
    int64_t value = 0;
    constexpr int64_t limit = int64_t(INT32_MAX) + 1;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        value = value * 10 + (text[at] - '0');
        if (value > limit)
            return std::nullopt;
        ++at;
    }
    if (at == firstDigit)
        return std::nullopt;
    if (negative)
        value = -value;
    if (value > INT32_MAX || value < INT32_MIN)
        return std::nullopt;
    return static_cast<int32_t>(value);
}

} // namespace tessarine
