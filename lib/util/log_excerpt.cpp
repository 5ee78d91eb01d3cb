#include "util/log_excerpt.h"

#include <fmt/format.h>

namespace tessarine {

std::string logExcerpt(std::string_view text, std::size_t limit) {
    return logExcerptOfStart(text, text.size(), limit);
}

std::string logExcerptOfStart(std::string_view start, std::size_t length, std::size_t limit) {
    if (length <= limit)
        return std::string(start);
    std::size_t cut = limit;
    // Back up over continuation bytes so that the prefix stays valid UTF-8.
    while (cut > 0 && (static_cast<unsigned char>(start[cut]) & 0xC0) == 0x80)
        --cut;
    return fmt::format("{}... ({} bytes)", start.substr(0, cut), length);
}

} // namespace tessarine
