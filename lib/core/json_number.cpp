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

constexpr char kDigitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                               "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                               "8081828384858687888990919293949596979899";

// Exactly eight digits of a value below 10^8, leading zeros included. The four pairs come
// from independent divisions rather than one chain of them.
void writeEightDigits(char* out, uint32_t value) {
    uint32_t high = value / 10000;
    uint32_t low = value % 10000;
    std::memcpy(out, kDigitPairs + 2 * (high / 100), 2);
    std::memcpy(out + 2, kDigitPairs + 2 * (high % 100), 2);
    std::memcpy(out + 4, kDigitPairs + 2 * (low / 100), 2);
    std::memcpy(out + 6, kDigitPairs + 2 * (low % 100), 2);
}

// The decimal digits of a value, as std::to_chars writes them, in eight-digit blocks.
char* writeDecimal(char* out, uint64_t value) {
    if (value < 100000000)
        return std::to_chars(out, out + 8, static_cast<uint32_t>(value)).ptr;
    uint64_t high = value / 100000000;
    auto low = static_cast<uint32_t>(value % 100000000);
    char* at;
    if (high < 100000000) {
        at = std::to_chars(out, out + 8, static_cast<uint32_t>(high)).ptr;
    } else {
        at = std::to_chars(out, out + 4, static_cast<uint32_t>(high / 100000000)).ptr;
        writeEightDigits(at, static_cast<uint32_t>(high % 100000000));
        at += 8;
    }
    writeEightDigits(at, low);
    return at + 8;
}

// The sign, then the digits of scaled with the point set that many places from the right,
// trailing zeros and a bare point cut.
char* writeWithPoint(char* out, bool negative, uint64_t scaled, int decimals) {
    // Pieces are copied in blocks of a fixed size, which compile to a few moves rather than
    // calls; the output has room for them (kJsonNumberMaxChars), the digits buffer too.
    constexpr std::size_t kBlock = 20;
    char digits[2 * kBlock] = {};
    char* digitsEnd = writeDecimal(digits, scaled);
    auto count = static_cast<int>(digitsEnd - digits);
    char* at = out;
    if (negative)
        *at++ = '-';
    if (count <= decimals) {
        std::memcpy(at, "0.000000000000000000", kBlock);
        at += 2 + decimals - count;
        std::memcpy(at, digits, kBlock);
        at += count;
    } else {
        int whole = count - decimals;
        std::memcpy(at, digits, kBlock);
        at += whole;
        *at++ = '.';
        std::memcpy(at, digits + whole, kBlock);
        at += decimals;
    }
    while (at[-1] == '0')
        --at;
    if (at[-1] == '.')
        --at;
    return at;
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
    return writeWithPoint(out, value < 0, static_cast<uint64_t>(rounded), decimals);
}

// The text of a value with a fractional part, for the common values whose fixed text with
// that many decimals has at most 19 digits: that text, or the exponent form when it would
// not read back as the value; null for the other values, left to the general path. Exact
// integer arithmetic stands in for formatting and reading: the value is m * 2^-s, so
// N = m * 10^decimals / 2^s rounded half to even is the digits printf gives, and the text
// reads back as the value exactly when it lies closer to it than to either neighbouring
// double (a tie going to the even one), which the remainder of that division tells.
char* writeExactFixed(char* out, double value, int decimals) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    auto exponent = static_cast<int>((bits >> 52) & 0x7FF);
    uint64_t fraction = bits & 0x000FFFFFFFFFFFFFull;
    // Subnormals and values below 2^-67 are rare enough for the general path.
    int shift = 1075 - exponent;
    if (exponent == 0 || shift > 120 || shift <= 0)
        return nullptr;
    uint64_t mantissa = fraction | (1ull << 52);
    using u128 = unsigned __int128;
    auto power = static_cast<uint64_t>(kPowersOfTen[decimals]);
    u128 product = static_cast<u128>(mantissa) * power;
    u128 quotient = product >> shift;
    if (quotient >= (1ull << 63))
        return nullptr;
    u128 remainder = product - (quotient << shift);
    u128 half = static_cast<u128>(1) << (shift - 1);
    auto digits = static_cast<uint64_t>(quotient);
    bool even = (mantissa & 1) == 0;
    // The distance from the text to the value, in units of 1 / (10^decimals * 2^s), against
    // half the gap to the neighbour on that side: 10^decimals / 2, or a quarter of it below
    // a power of two, where the gap beneath is half as wide.
    u128 distance;
    u128 limit = power;
    if (remainder > half || (remainder == half && (digits & 1) != 0)) {
        ++digits;
        distance = (static_cast<u128>(1) << shift) - remainder;
    } else {
        distance = remainder;
        if (fraction == 0) {
            distance *= 2;
            even = true; // the neighbour beneath has an odd mantissa
        }
    }
    distance *= 2;
    if (digits == 0 || distance > limit || (distance == limit && !even)) {
        // Such a text is refused for the exponent form, except that seventeen decimals of a
        // value from 0.1 are taken unchecked (and always read back): left to the general path.
        if (decimals == 17 && std::fabs(value) >= 0.1)
            return nullptr;
        return writeExponentForm(out, out + kJsonNumberMaxChars, value);
    }

    return writeWithPoint(out, value < 0, digits, decimals);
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
    if (char* stop = writeExactFixed(out, value, decimals))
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
