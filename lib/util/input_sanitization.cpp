/*
 * Replaces bytes that do not fit UTF-8's pattern of lead and continuation bytes with '?', in
 * place, and tells whether it replaced any. The text keeps its length, as one byte takes the place
 * of one byte.
 */
#include "glimvane/util/input_sanitization.h"

namespace tessarine::InputSanitization {

namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the sequence that lead starts when remaining bytes are left, or 0.
size_t sequenceLength(unsigned char lead, size_t remaining) {
    if (remaining >= 2 && (lead & 0xE0) == 0xC0) {
        return 2;
    }
    if (remaining >= 3 && (lead & 0xF0) == 0xE0) {
        return 3;
    }
    if (remaining >= 4 && (lead & 0xF8) == 0xF0) {
        return 4;
    }
    // A stray continuation byte ends up here, as does a lead whose sequence the end of the text
    // cuts off.
    return 0;
}

} // namespace

bool convertToUtf8Compatible(std::string& text) {
    bool replaced = false;
    size_t p = 0;
    while (p < text.size()) {
        const auto byte = static_cast<unsigned char>(text[p]);
        if (byte < 0x80) {
            ++p;
            continue;
        }
        const size_t length = sequenceLength(byte, text.size() - p);
        bool wellFormed = length > 0;
        for (size_t i = 1; wellFormed && i < length; ++i) {
            wellFormed = isContinuation(static_cast<unsigned char>(text[p + i]));
        }
        if (wellFormed) {
            p += length;
        } else {
            text[p] = '?';
            replaced = true;
            // Scanning goes on at the very next byte, so C3 28 becomes '?' followed by the
            // untouched 28, an ordinary '('.
            ++p;
        }
    }
    return replaced;
}

} // namespace tessarine::InputSanitization
