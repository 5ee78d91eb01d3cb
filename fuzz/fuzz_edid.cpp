// Feeds arbitrary input to the EDID front end. The first byte picks the form: raw bytes as
// given, bytes with every block checksum made valid (so the decoder itself is reached), or
// hexadecimal text.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "glimvane/edid/edid.h"
#include "glimvane/util/log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const uint8_t mode = data[0] % 3;
    data++;
    size--;
    tessarine::EDID edid;
    if (mode == 2) {
        edid.parse(std::string_view(reinterpret_cast<const char*>(data), size));
    } else {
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
        edid.parse(bytes);
    }
    const auto modes = edid.getModelines();
    (void)modes;
    // Every run starts with an empty log history, as the first parse of a program would.
    tessarine::Log::clear();
    return 0;
}
