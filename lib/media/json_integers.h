#pragma once
// Integer members of the library's values read from JSON numbers, which arrive from sidecar
// files and HTTP. A number is truncated toward zero and kept in the member's width (-1 read
// into an unsigned member gives its largest value, as peers rely on); a plain cast of NaN,
// infinity or a value beyond 64 bits is undefined, so NaN gives 0 and those values saturate
// at the 64-bit bounds before being kept in the width.
#include <cmath>
#include <cstdint>

namespace tessarine {

inline int64_t truncateToInt64(double value) {
    if (std::isnan(value))
        return 0;
    // 2^63 is exact as a double; every double below it converts without overflow.
    if (value >= 9223372036854775808.0)
        return INT64_MAX;
    if (value < -9223372036854775808.0)
        return INT64_MIN;
    return static_cast<int64_t>(value);
}

inline uint32_t truncateToUint32Bits(double value) {
    return static_cast<uint32_t>(static_cast<uint64_t>(truncateToInt64(value)));
}

inline int32_t truncateToInt32Bits(double value) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(truncateToInt64(value))));
}

} // namespace tessarine

namespace tessarine {

// For members whose JSON form does not say how a number is kept: out-of-range values take the
// nearest 32-bit value.
inline int32_t saturateToInt32(double value) {
    const int64_t wide = truncateToInt64(value);
    if (wide > INT32_MAX)
        return INT32_MAX;
    if (wide < INT32_MIN)
        return INT32_MIN;
    return static_cast<int32_t>(wide);
}

} // namespace tessarine
