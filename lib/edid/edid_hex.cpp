/*
 * Converts between raw EDID bytes and hexadecimal text, where edidHexTextToBytes checks the whole
 * text with isEdidHexText before it hands it to the unchecked edidHexToBytes, and yields an empty
 * vector when the check fails.
 */
#include "edid/edid_hex.h"
#include "glimvane/edid/edid.h"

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

bool isEdidHexText(std::string_view text) {
    if (text.size() % 2)
        return false;
    for (char c : text)
        if (hexValue(c) < 0)
            return false;
    return true;
}

std::string edidBytesToHex(std::string_view bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    // The unsigned loop variable keeps byte values from 0x80 up non-negative, so both digit
    // indexes stay within 0 to 15; the byte 0xA5 gives "a5".
    for (unsigned char byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

std::vector<unsigned char> edidHexTextToBytes(std::string_view text) {
    return isEdidHexText(text) ? edidHexToBytes(text) : std::vector<unsigned char>{};
}

} // namespace tessarine
