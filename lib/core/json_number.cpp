// Digits of printed numbers. The rule is part of the wire format: fixed-point text with as
// many decimals as the value seems to need, found by scaling it by ten until no fraction is
// left (at most 17 times), with trailing zeros and point cut. std::to_chars gives the same
// exact digits as printf's %.*f, without a stream or a locale.
#include "json_number.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace tessarine {

namespace {

// Whether a finite value has no fractional part; the same answer as modf, without a call.
bool isIntegral(double value) {
    double magnitude = std::fabs(value);
    if (magnitude >= 4503599627370496.0) // 2^52: no fraction bits left
        return true;
    return static_cast<double>(static_cast<int64_t>(magnitude)) == magnitude;
}

bool readsBackAs(const char* begin, const char* end, double value) {
    double back = 0;
    auto [stop, error] = std::from_chars(begin, end, back);
    return error == std::errc() && stop == end && back == value;
}

// Shortest scientific digits that read back as the value, with the exponent written without
// '+' and without leading zeros ("1e-20", "1.5e-17").
char* writeExponentForm(char* begin, char* end, double value) {
    char* stop = std::to_chars(begin, end, value, std::chars_format::scientific).ptr;
    char* mark = static_cast<char*>(std::memchr(begin, 'e', static_cast<std::size_t>(stop - begin)));
    if (!mark)
        return stop;
    char* digits = mark + 1;
    char* write = digits;
    if (*digits == '-')
        write = ++digits;
    else if (*digits == '+')
        ++digits;
    while (digits + 1 < stop && *digits == '0')
        ++digits;
    while (digits < stop)
        *write++ = *digits++;
    return write;
}

constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,
                                   1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17};

// The fixed text with that many decimals, for the common values whose digits fit in 52 bits,
// without the general formatting and reading back; null when the value is not one of them.
// With M = value * 10^decimals rounded once: when M / 10^decimals (both exact doubles, one
// correctly rounded division) gives value back, the text M with the point set reads back as
// value, and it is value's correctly rounded text too, since value then lies within half an
// ulp of it and, below 2^52, half an ulp is less than half of the last decimal place.
char* writeShortFixed(char* out, double value, int decimals) {
    double power = kPowersOfTen[decimals];
    double magnitude = std::fabs(value);
    if (!(magnitude * power < 4503599627370496.0)) // 2^52
        return nullptr;
    double rounded = std::nearbyint(magnitude * power);
    if (rounded == 0 || rounded / power != magnitude)
        return nullptr;
    char digits[24];
    char* digitsEnd = std::to_chars(digits, digits + sizeof digits, static_cast<uint64_t>(rounded)).ptr;
    auto count = static_cast<int>(digitsEnd - digits);
    char* at = out;
    if (value < 0)
        *at++ = '-';
    if (count <= decimals) {
        *at++ = '0';
        *at++ = '.';
        for (int zeros = decimals - count; zeros > 0; --zeros)
            *at++ = '0';
        std::memcpy(at, digits, static_cast<std::size_t>(count));
        at += count;
    } else {
        int whole = count - decimals;
        std::memcpy(at, digits, static_cast<std::size_t>(whole));
        at += whole;
        *at++ = '.';
        std::memcpy(at, digits + whole, static_cast<std::size_t>(decimals));
        at += decimals;
    }
    while (at[-1] == '0')
        --at;
    if (at[-1] == '.')
        --at;
    return at;
}

} // namespace

char* writeJsonNumber(char* out, double value) {
    // Infinities and NaN are not JSON.
    if (!std::isfinite(value)) {
        std::memcpy(out, "null", 4);
        return out + 4;
    }
    char* const end = out + kJsonNumberMaxChars;
    if (isIntegral(value)) {
        if (value == 0.0) {
            char* stop = out;
            if (std::signbit(value))
                *stop++ = '-';
            *stop++ = '0';
            return stop;
        }
        if (std::fabs(value) < 9.0e18)
            return std::to_chars(out, end, static_cast<int64_t>(value)).ptr;
        return std::to_chars(out, end, value, std::chars_format::fixed, 0).ptr;
    }
    int decimals = 0;
    double scaled = value;
    do {
        scaled *= 10.0;
        ++decimals;
    } while (decimals < 17 && !isIntegral(scaled));

    if (char* stop = writeShortFixed(out, value, decimals))
        return stop;
    char* stop = std::to_chars(out, end, value, std::chars_format::fixed, decimals).ptr;
    while (stop[-1] == '0')
        --stop;
    if (stop[-1] == '.')
        --stop;
    // Seventeen decimals of a value of at least 0.1 are seventeen significant digits, which
    // always identify the double. Shorter texts may name a neighbour (the scaled value can
    // round onto a whole double before all digits are out), and 1e-20 would print as "0":
    // those take the exponent form.
    if ((decimals < 17 || std::fabs(value) < 0.1) && !readsBackAs(out, stop, value))
        stop = writeExponentForm(out, end, value);
    return stop;
}

} // namespace tessarine
