#include "network/preview_colour.h"

#include "audio/vector_clones.h"

#include <algorithm>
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

// The decoder in fixed point: weight[byte][plane] is the inverse matrix's entry in 1/32768
// steps. Each plane value v stands for the middle of its interval, v + 0.5, written 2v + 1 in
// half steps, so that a product is in 1/65536 steps.
constexpr int kFractionBits = 16;

struct DecodeWeights {
    int32_t weight[3][3]{};

    DecodeWeights() {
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
                weight[byte][plane] = static_cast<int32_t>(
                    std::lround(inverse[byte][plane] * (1 << (kFractionBits - 1))));
    }
};

const DecodeWeights& decodeWeights() {
    static const DecodeWeights weights;
    return weights;
}

inline uint8_t roundAndClamp(int32_t fixed) {
    const int32_t value = (fixed + (1 << (kFractionBits - 1))) >> kFractionBits;
    return static_cast<uint8_t>(std::min(std::max(value, 0), 255));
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

GLIM_PIXEL_LOOP void decodePreviewPlanes(const uint8_t* planes, uint32_t width, uint32_t height,
                                         uint8_t* rgb) {
    if (width == 0 || height == 0)
        return;
    const auto& w = decodeWeights().weight;
    const int32_t w00 = w[0][0], w01 = w[0][1], w02 = w[0][2];
    const int32_t w10 = w[1][0], w11 = w[1][1], w12 = w[1][2];
    const int32_t w20 = w[2][0], w21 = w[2][1], w22 = w[2][2];
    const size_t n = size_t{width} * height;
    const uint8_t* __restrict luma = planes;
    const uint8_t* __restrict first = planes + n;
    const uint8_t* __restrict second = planes + 2 * n;
    uint8_t* __restrict out = rgb;
    for (size_t k = 0; k < n; ++k) {
        // Half steps around each value's middle; the colour differences around 128.
        const int32_t y = 2 * int32_t{luma[k]} + 1;
        const int32_t a = 2 * int32_t{first[k]} - 255;
        const int32_t b = 2 * int32_t{second[k]} - 255;
        out[3 * k] = roundAndClamp(w00 * y + w01 * a + w02 * b);
        out[3 * k + 1] = roundAndClamp(w10 * y + w11 * a + w12 * b);
        out[3 * k + 2] = roundAndClamp(w20 * y + w21 * a + w22 * b);
    }
}

} // namespace tessarine
