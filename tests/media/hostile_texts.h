/*
 * Builds the malformed, overlong and out-of-range strings that reader tests go through, as a new
 * vector on each call.
 */
#pragma once
// Texts from the network that the library's readers must answer (true or false, or none)
// without throwing or crashing.
#include <string>
#include <vector>

namespace tessarine::test {

inline std::vector<std::string> hostileTexts() {
    // Some numbers sit just past a limit: 2147483648 is one above the largest signed 32-bit value,
    // and 4294967297 is 2^32 + 1, which would pass for 1 if cut to 32 bits. The explicit length 4
    // keeps the zero byte inside "1\0.2"; without it the string would end after the 1. The runs of
    // 100000 and 99999 backslashes differ in parity, so a reader that takes them in pairs is left
    // with a lone last one once.
    return {
        "",
        "\\",
        "7\\",
        "7.\\",
        "2/\\",
        "core://playlists/2/entries/3\\",
        "core://collections/2/slots/\\",
        "\\\\\\",
        ".",
        "/",
        "..",
        "//",
        "-",
        "+",
        " ",
        "2147483648",
        "-2147483649",
        "99999999999999999999999999",
        "1.99999999999999999999999999",
        "99999999999999999999999999/1",
        "core://playlists/99999999999999999999",
        "core://playlists/1/entries/99999999999999999999.1",
        "core://collections/1/slots/99999999999999999999",
        "core://cuegroups/99999999999999999999999/cues/1",
        "core://cuegroups/4294967297",
        "core:/",
        "core:",
        "%00d.png",
        "a%0",
        std::string("1\0.2", 4),
        std::string(100000, '9'),
        std::string(100000, '.'),
        std::string(100000, '/'),
        std::string(100000, '\\'),
        std::string(99999, '\\'),
        std::string(100000, '0') + "1.png",
        std::string(100000, '1') + ".png",
        "core://playlists/" + std::string(100000, '1'),
        "core://collections/1/slots/" + std::string(100000, '0') + "1",
        "core://cuegroups/" + std::string(100000, '/') + "1",
        std::string(50000, 'a') + "%0" + std::string(50000, '4') + "d.png",
    };
}

} // namespace tessarine::test
