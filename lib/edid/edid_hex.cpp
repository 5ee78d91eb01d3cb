#include "edid/edid_hex.h"

namespace tessarine {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::vector<unsigned char> edidHexToBytes(std::string_view text) {
    std::vector<unsigned char> bytes;
    bytes.reserve(text.size() / 2);
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        bytes.push_back((unsigned char)(hexValue(text[i]) * 16 + hexValue(text[i + 1])));
    return bytes;
}

} // namespace tessarine
