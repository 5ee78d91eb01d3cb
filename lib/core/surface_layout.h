#pragma once
// The picture layout rules of surfaces in 64-bit arithmetic, shared by the public size
// functions and by Surface::allocate.
#include "glimvane/core/surface.h"

#include <cstdint>

namespace tessarine::surface_layout {

struct Layout {
    // Rounded up to 64 bytes; may exceed 32 bits, which no surface can hold.
    uint64_t linesizes[3] = {0, 0, 0};
    // Rows of each plane.
    uint32_t rows[3] = {0, 0, 0};
};

// False for a type without a fixed layout.
bool compute(SurfaceType type, uint32_t width, uint32_t height, Layout& out);

// Rows of planes 1 and 2: ⌈height/2⌉ for the 4:2:0 types, height for every other type.
uint32_t chromaRows(SurfaceType type, uint32_t height);

// a × b, or false when 64 bits cannot hold it.
inline bool multiply(uint64_t a, uint64_t b, uint64_t& out) {
    return !__builtin_mul_overflow(a, b, &out);
}
inline bool add(uint64_t a, uint64_t b, uint64_t& out) { return !__builtin_add_overflow(a, b, &out); }

} // namespace tessarine::surface_layout
