/*
 * Writes the four words of md5StateWords as lowercase hex, grouped 8-4-4-4-12 with hyphens.
 */
#include "glimvane/util/tolvhash.h"

#include "util/md5.h"

#include <fmt/format.h>

namespace tessarine {

std::string tolvhash(std::string_view text) {
    const auto words = md5StateWords(text);
    // Zero padding keeps small words at eight digits, which the offsets below rely on.
    const std::string hex = fmt::format("{:08x}{:08x}{:08x}{:08x}", words[0], words[1], words[2],
                                        words[3]);
    return fmt::format("{}-{}-{}-{}-{}", hex.substr(0, 8), hex.substr(8, 4), hex.substr(12, 4),
                       hex.substr(16, 4), hex.substr(20, 12));
}

} // namespace tessarine
