#pragma once
// The fuzz target's input forms, shared with the regression test that replays recorded inputs:
// the first byte picks raw bytes as given, bytes with every block checksum made valid (so the
// decoder itself is reached), or hexadecimal text.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "glimvane/edid/edid.h"

namespace edid_fuzz {

// False for empty input, else what the parse returned.
inline bool parseAsFuzzed(tessarine::EDID& edid, const uint8_t* data, size_t size) {
    if (size < 1)
        return false;
    const uint8_t mode = data[0] % 3;
    data++;
    size--;
    if (mode == 2)
        return edid.parse(std::string_view(reinterpret_cast<const char*>(data), size));
    std::vector<unsigned char> bytes(data, data + size);
    if (mode == 1) {
        bytes.resize(bytes.size() / 128 * 128);
        for (size_t block = 0; block < bytes.size(); block += 128) {
            unsigned char sum = 0;
            for (size_t i = 0; i < 127; i++)
                sum += bytes[block + i];
            bytes[block + 127] = static_cast<unsigned char>(0x100 - sum);
        }
    }
    return edid.parse(bytes);
}

} // namespace edid_fuzz
