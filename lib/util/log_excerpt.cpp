#include "util/log_excerpt.h"

#include <fmt/format.h>

namespace tessarine {

std::string logExcerpt(std::string_view text, std::size_t limit) {
    if (text.size() <= limit)
        return std::string(text);
    std::size_t cut = limit;
    // Back up over continuation bytes so that the prefix stays valid UTF-8.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return fmt::format("{}... ({} bytes)", text.substr(0, cut), text.size());
}

} // namespace tessarine
