#pragma once
// Names of enumerations numbered from a first value without gaps.
#include <cstddef>
#include <cstdint>

namespace tessarine {

// names[value - first], or "<invalid>" outside the table.
template <typename E, size_t N>
const char* indexedName(const char* const (&names)[N], E value, int32_t first = 0) {
    const int64_t index = int64_t{static_cast<int32_t>(value)} - first;
    return index >= 0 && static_cast<size_t>(index) < N ? names[index] : "<invalid>";
}

} // namespace tessarine
