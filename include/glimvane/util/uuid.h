#pragma once
// 64-bit identifier of objects and library entries. Its text form travels in JSON, property
// values and configuration texts: four groups of four lower-case hexadecimal digits joined by
// dashes, the most significant byte first.
#include "glimvane/util/export.h"

#include <compare>
#include <cstdint>
#include <string>

namespace tessarine {

class GLIM_EXPORT Uuid {
public:
    constexpr Uuid() = default;
    constexpr explicit Uuid(uint64_t value) : value_(value) {}

    constexpr uint64_t value() const { return value_; }

    // A new identifier below 2^63 from the calling thread's own generator.
    static Uuid random();

    // The 19-character text form.
    std::string toHex() const;
    // Writes the text form and a NUL into buf (at least 20 bytes); returns 19.
    int toHex(char* buf) const;

    // Reads eight byte fields of one or two hexadecimal digits with dashes between the pairs
    // (as sscanf "%2hhx%2hhx-%2hhx%2hhx-..." would). On failure the value is left unchanged.
    bool parseHex(const char* text);
    bool parseHex(const std::string& text);

    friend constexpr bool operator==(Uuid, Uuid) = default;
    friend constexpr auto operator<=>(Uuid, Uuid) = default;

private:
    uint64_t value_ = 0;
};

} // namespace tessarine
