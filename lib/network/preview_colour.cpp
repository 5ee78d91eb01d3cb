#include "network/preview_colour.h"

#include "network/preview_colour_avx2.h"
#include "network/preview_colour_weights.h"

#include <algorithm>
#include <cstddef>

namespace tessarine {
namespace {

using preview_colour::kDecode;
using preview_colour::kDecodeFractionBits;
using preview_colour::kEncode;
using preview_colour::kEncodeThousandths;

// Branch-free: the same result as testing v >= 255 and v <= 0 first.
inline uint8_t truncateAndClamp(double value) {
    return static_cast<uint8_t>(static_cast<int>(std::min(std::max(value, 0.0), 255.0)));
}

// The encoding servers in the field compute, step by step: the vector loops give the same
// bytes.
inline uint8_t encodedPlane(int plane, int byte0, int byte1, int byte2) {
    const double s0 = byte0, s1 = byte1, s2 = byte2;
    const double(&w)[3] = kEncode[plane];
    if (plane == 0)
        return truncateAndClamp(w[0] * s0 + (w[1] * s1 + w[2] * s2));
    return truncateAndClamp(((w[2] * s2 + w[1] * s1) + w[0] * s0) + 128.0);
}

void encodeRun(const uint8_t* rgb, size_t pixels, uint8_t* luma, uint8_t* first, uint8_t* second) {
    for (size_t k = 0; k < pixels; ++k) {
        const uint8_t* p = rgb + 3 * k;
        luma[k] = encodedPlane(0, p[0], p[1], p[2]);
        first[k] = encodedPlane(1, p[0], p[1], p[2]);
        second[k] = encodedPlane(2, p[0], p[1], p[2]);
    }
}

inline uint8_t roundAndClamp(int32_t fixed) {
    const int32_t value = (fixed + (1 << (kDecodeFractionBits - 1))) >> kDecodeFractionBits;
    return static_cast<uint8_t>(std::min(std::max(value, 0), 255));
}

void decodeRun(const uint8_t* luma, const uint8_t* first, const uint8_t* second, size_t pixels,
               uint8_t* rgb) {
    for (size_t k = 0; k < pixels; ++k) {
        // Half steps around each value's middle; the colour differences around 128.
        const int32_t y = 2 * int32_t{luma[k]} + 1;
        const int32_t a = 2 * int32_t{first[k]} - 255;
        const int32_t b = 2 * int32_t{second[k]} - 255;
        for (int byte = 0; byte < 3; ++byte)
            rgb[3 * k + byte] =
                roundAndClamp(kDecode[byte][0] * y + kDecode[byte][1] * a + kDecode[byte][2] * b);
    }
}

#ifdef GLIM_PREVIEW_AVX2

// The x with weight · x ≡ 1 (mod 1000).
constexpr int32_t inverseModThousand(int32_t weight) {
    const int32_t w = (weight % 1000 + 1000) % 1000;
    for (int32_t x = 1; x < 1000; ++x)
        if (w * x % 1000 == 1)
            return x;
    return 0;
}

// The exact plane value is the integer weighted sum S / 1000, and the double formula truncates
// to S / 1000 wherever S is not a multiple of 1000 (its error is far below a thousandth). Where
// S is one, the double sum lands on the whole number or just below it, and truncation then
// gives one less. Planes 0 and 1 have such colours; plane 2 has none (the tests check every
// colour). Byte 2's weight is prime to 1000, so bytes 0 and 1 leave at most one byte 2 for
// which S is a multiple of 1000: one bit per plane and pair of bytes 0 and 1 tells whether
// that colour comes out one less.
struct RoundedDownTable {
    uint32_t words[preview_avx2::kRoundedDownWords] = {};

    RoundedDownTable() {
        for (int32_t byte0 = 0; byte0 < 256; ++byte0)
            for (int32_t byte1 = 0; byte1 < 256; ++byte1)
                for (int plane = 0; plane < 2; ++plane)
                    mark(plane, byte0, byte1);
    }

    static constexpr int32_t kInverse[2] = {inverseModThousand(kEncodeThousandths[0][2]),
                                            inverseModThousand(kEncodeThousandths[1][2])};

    void mark(int plane, int32_t byte0, int32_t byte1) {
        const int32_t(&w)[3] = kEncodeThousandths[plane];
        const int32_t partial = w[0] * byte0 + w[1] * byte1 +
                                (plane == 0 ? 0 : preview_colour::kColourDifferenceOffset);
        const int32_t byte2 = ((1000 - partial % 1000) % 1000) * kInverse[plane] % 1000;
        const int32_t sum = partial + w[2] * byte2;
        if (byte2 > 255 || sum % 1000 != 0)
            return;
        if (encodedPlane(plane, byte0, byte1, byte2) < sum / 1000) {
            const uint32_t pair = static_cast<uint32_t>(byte0 | byte1 << 8);
            words[pair / 16] |= 1u << (2 * (pair % 16) + plane);
        }
    }
};

const uint32_t* roundedDownTable() {
    static const RoundedDownTable table;
    return table.words;
}

#endif

} // namespace

void encodePreviewPlanes(const uint8_t* rgb, size_t rowBytes, uint32_t width, uint32_t height,
                         uint8_t* planes) {
    if (width == 0 || height == 0)
        return;
    const size_t n = size_t{width} * height;
    // Rows without padding are one run of pixels: vector loops then leave a remainder once.
    const bool tight = rowBytes == size_t{width} * 3;
    const size_t runs = tight ? 1 : height;
    const size_t run = tight ? n : width;
#ifdef GLIM_PREVIEW_AVX2
    const uint32_t* roundedDown = preview_avx2::available() ? roundedDownTable() : nullptr;
#endif
    for (size_t r = 0; r < runs; ++r) {
        const uint8_t* source = rgb + r * rowBytes;
        uint8_t* luma = planes + r * run;
        size_t done = 0;
#ifdef GLIM_PREVIEW_AVX2
        if (roundedDown)
            done = preview_avx2::encodeRun(source, run, luma, luma + n, luma + 2 * n, roundedDown);
#endif
        encodeRun(source + 3 * done, run - done, luma + done, luma + n + done, luma + 2 * n + done);
    }
}

void decodePreviewPlanes(const uint8_t* planes, uint32_t width, uint32_t height, uint8_t* rgb) {
    if (width == 0 || height == 0)
        return;
    const size_t n = size_t{width} * height;
    size_t done = 0;
#ifdef GLIM_PREVIEW_AVX2
    if (preview_avx2::available())
        done = preview_avx2::decodeRun(planes, planes + n, planes + 2 * n, n, rgb);
#endif
    decodeRun(planes + done, planes + n + done, planes + 2 * n + done, n - done, rgb + 3 * done);
}

} // namespace tessarine
