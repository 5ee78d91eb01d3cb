#include "network/preview_colour.h"

#include "audio/vector_clones.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

namespace tessarine {
namespace {

// Rows: plane 0, 1, 2; columns: the weight of source byte 0, 1, 2.
constexpr double kEncode[3][3] = {
    {0.114, 0.587, 0.299},
    {0.5, -0.331, -0.169},
    {-0.081, -0.419, 0.5},
};

// Branch-free, so that the pixel loop vectorises: the same result as testing v >= 255 and
// v <= 0 first.
inline uint8_t truncateAndClamp(double value) {
    return static_cast<uint8_t>(static_cast<int>(std::min(std::max(value, 0.0), 255.0)));
}

// Fixed-point terms of the decoder: term[byte][plane][value] is the plane value's share of
// the output byte, in 1/65536 steps, with the +0.5 that centres the truncated value.
constexpr int kFractionBits = 16;

struct DecodeTables {
    std::array<std::array<std::array<int32_t, 256>, 3>, 3> term{};

    DecodeTables() {
        const double(&m)[3][3] = kEncode;
        const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                           m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                           m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
        // inverse[byte][plane]
        const double inverse[3][3] = {
            {(m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det,
             (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det,
             (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det},
            {(m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det,
             (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det,
             (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det},
            {(m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det,
             (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det,
             (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det},
        };
        for (int byte = 0; byte < 3; ++byte)
            for (int plane = 0; plane < 3; ++plane)
                for (int value = 0; value < 256; ++value) {
                    const double centred = value + 0.5 - (plane == 0 ? 0.0 : 128.0);
                    term[byte][plane][value] = static_cast<int32_t>(
                        std::lround(inverse[byte][plane] * centred * (1 << kFractionBits)));
                }
    }
};

const DecodeTables& decodeTables() {
    static const DecodeTables tables;
    return tables;
}

inline uint8_t roundAndClamp(int32_t fixed) {
    const int32_t value = (fixed + (1 << (kFractionBits - 1))) >> kFractionBits;
    return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

} // namespace

// AVX2 has no fused multiply-add: both builds round every step alike.
GLIM_PIXEL_LOOP void encodePreviewPlanes(const uint8_t* rgb, size_t rowBytes, uint32_t width,
                                         uint32_t height, uint8_t* planes) {
    if (width == 0 || height == 0)
        return;
    const size_t n = size_t{width} * height;
    for (uint32_t row = 0; row < height; ++row) {
        // Distinct memory: the compiler may then work on several pixels at once.
        const uint8_t* __restrict source = rgb + row * rowBytes;
        uint8_t* __restrict luma = planes + size_t{row} * width;
        uint8_t* __restrict first = luma + n;
        uint8_t* __restrict second = luma + 2 * n;
        for (size_t column = 0; column < width; ++column) {
            const double s0 = static_cast<int32_t>(source[3 * column]);
            const double s1 = static_cast<int32_t>(source[3 * column + 1]);
            const double s2 = static_cast<int32_t>(source[3 * column + 2]);
            luma[column] =
                truncateAndClamp(kEncode[0][0] * s0 + (kEncode[0][1] * s1 + kEncode[0][2] * s2));
            first[column] = truncateAndClamp(
                ((kEncode[1][2] * s2 + kEncode[1][1] * s1) + kEncode[1][0] * s0) + 128.0);
            second[column] = truncateAndClamp(
                ((kEncode[2][2] * s2 + kEncode[2][1] * s1) + kEncode[2][0] * s0) + 128.0);
        }
    }
}

void decodePreviewPlanes(const uint8_t* planes, uint32_t width, uint32_t height, uint8_t* rgb) {
    if (width == 0 || height == 0)
        return;
    const auto& t = decodeTables().term;
    const size_t n = size_t{width} * height;
    const uint8_t* luma = planes;
    const uint8_t* first = planes + n;
    const uint8_t* second = planes + 2 * n;
    for (size_t k = 0; k < n; ++k) {
        const uint8_t y = luma[k], a = first[k], b = second[k];
        rgb[3 * k] = roundAndClamp(t[0][0][y] + t[0][1][a] + t[0][2][b]);
        rgb[3 * k + 1] = roundAndClamp(t[1][0][y] + t[1][1][a] + t[1][2][b]);
        rgb[3 * k + 2] = roundAndClamp(t[2][0][y] + t[2][1][a] + t[2][2][b]);
    }
}

} // namespace tessarine
