/*
 * Copies out a buffer's bytes and turns bytes into hexadecimal text and back, so that layouts
 * compare as readable strings.
 */
#pragma once
// Helpers of the byte buffer tests: the bytes a buffer holds, and hexadecimal text.
#include "glimvane/serialize/byte_buffer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessarine::testing {

inline std::vector<uint8_t> bytesOf(const ByteBuffer& buffer) {
    // Bytes already read count too: the cursor position plus the unread rest is the full size, and
    // the copy starts at offset 0.
    std::vector<uint8_t> bytes(buffer.reader_idx() + buffer.readSpace());
    buffer.get(bytes.data(), bytes.size(), 0);
    return bytes;
}

inline std::string hexOf(const std::vector<uint8_t>& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t b : bytes) {
        text.push_back(digits[b >> 4]);
        text.push_back(digits[b & 15]);
    }
    return text;
}

inline std::vector<uint8_t> bytesFromHex(const std::string& hex) {
    std::vector<uint8_t> bytes;
    // Takes whole pairs only, so a last odd digit is dropped: "abc" gives the single byte 0xab.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(uint8_t(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

} // namespace tessarine::testing
