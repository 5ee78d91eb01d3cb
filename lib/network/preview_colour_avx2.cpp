#include "network/preview_colour_avx2.h"

#ifdef GLIM_PREVIEW_AVX2

#include "network/preview_colour_weights.h"

#include <immintrin.h>

// Only these functions use AVX2; the caller checks available() first.
#define GLIM_AVX2 __attribute__((target("avx2")))

namespace tessarine::preview_avx2 {
namespace {

using preview_colour::kDecode;
using preview_colour::kEncodeThousandths;

constexpr char kZero = static_cast<char>(0x80);

// Two 16-bit weights as one 32-bit lane, the first in the low half: _mm256_madd_epi16 then
// sums first · low + second · high.
constexpr int32_t pair(int32_t first, int32_t second) {
    return static_cast<int32_t>((static_cast<uint32_t>(second) << 16) |
                                (static_cast<uint32_t>(first) & 0xFFFFu));
}

// Shuffles for a register whose low and high 128-bit lanes each hold 4 pixels, from their
// byte lowFrom and highFrom on: (byte 0, byte 1) of each pixel as two 16-bit values in a 32-bit
// lane, and byte 2 alone in one.
GLIM_AVX2 inline __m256i firstBytes(int lowFrom, int highFrom) {
    auto at = [](int from, int pixel, int byte) {
        return static_cast<char>(from + 3 * pixel + byte);
    };
    return _mm256_setr_epi8(at(lowFrom, 0, 0), kZero, at(lowFrom, 0, 1), kZero, at(lowFrom, 1, 0),
                            kZero, at(lowFrom, 1, 1), kZero, at(lowFrom, 2, 0), kZero,
                            at(lowFrom, 2, 1), kZero, at(lowFrom, 3, 0), kZero, at(lowFrom, 3, 1),
                            kZero, at(highFrom, 0, 0), kZero, at(highFrom, 0, 1), kZero,
                            at(highFrom, 1, 0), kZero, at(highFrom, 1, 1), kZero,
                            at(highFrom, 2, 0), kZero, at(highFrom, 2, 1), kZero,
                            at(highFrom, 3, 0), kZero, at(highFrom, 3, 1), kZero);
}

GLIM_AVX2 inline __m256i lastByte(int lowFrom, int highFrom) {
    auto at = [](int from, int pixel) {
        return static_cast<char>(from + 3 * pixel + 2);
    };
    return _mm256_setr_epi8(at(lowFrom, 0), kZero, kZero, kZero, at(lowFrom, 1), kZero, kZero,
                            kZero, at(lowFrom, 2), kZero, kZero, kZero, at(lowFrom, 3), kZero,
                            kZero, kZero, at(highFrom, 0), kZero, kZero, kZero, at(highFrom, 1),
                            kZero, kZero, kZero, at(highFrom, 2), kZero, kZero, kZero,
                            at(highFrom, 3), kZero, kZero, kZero);
}

// floor(sum / 1000) for 0 <= sum < 2^23, and whether sum is a multiple of 1000.
// (sum + 0.5) / 1000 lies at least 0.0005 from a whole number and single precision holds it
// within 0.00004 below 256, so truncation is exact, and a fraction below 0.001 marks the
// multiples.
GLIM_AVX2 inline __m256i thousandths(__m256i sum, __m256i* multiple) {
    const __m256 scaled = _mm256_mul_ps(
        _mm256_add_ps(_mm256_cvtepi32_ps(sum), _mm256_set1_ps(0.5f)), _mm256_set1_ps(0.001f));
    const __m256i quotient = _mm256_cvttps_epi32(scaled);
    if (multiple)
        *multiple =
            _mm256_castps_si256(_mm256_cmp_ps(_mm256_sub_ps(scaled, _mm256_cvtepi32_ps(quotient)),
                                              _mm256_set1_ps(0.001f), _CMP_LT_OQ));
    return quotient;
}

struct EightPixels {
    __m256i plane[3];
};

// Planes of 8 pixels: pairs holds (byte 0, byte 1) and last (byte 2, 128) per 32-bit lane.
GLIM_AVX2 inline EightPixels encodeEight(__m256i pairs, __m256i last, const uint32_t* roundedDown) {
    constexpr int32_t kOffset = preview_colour::kColourDifferenceOffset / 128;
    static_assert(preview_colour::kColourDifferenceOffset == 128 * kOffset);
    const auto& w = kEncodeThousandths;
    EightPixels out;
    __m256i multiple[2];
    for (int plane = 0; plane < 3; ++plane) {
        const __m256i sum = _mm256_add_epi32(
            _mm256_madd_epi16(pairs, _mm256_set1_epi32(pair(w[plane][0], w[plane][1]))),
            _mm256_madd_epi16(last,
                              _mm256_set1_epi32(pair(w[plane][2], plane == 0 ? 0 : kOffset))));
        out.plane[plane] = thousandths(sum, plane < 2 ? &multiple[plane] : nullptr);
    }
    const __m256i either = _mm256_or_si256(multiple[0], multiple[1]);
    if (_mm256_testz_si256(either, either))
        return out;
    // Rare in camera pictures, every pixel in grey ones: the table decides.
    const __m256i index =
        _mm256_or_si256(_mm256_and_si256(pairs, _mm256_set1_epi32(0xFF)),
                        _mm256_and_si256(_mm256_srli_epi32(pairs, 8), _mm256_set1_epi32(0xFF00)));
    const __m256i words = _mm256_i32gather_epi32(reinterpret_cast<const int*>(roundedDown),
                                                 _mm256_srli_epi32(index, 4), 4);
    const __m256i bits = _mm256_srlv_epi32(
        words, _mm256_slli_epi32(_mm256_and_si256(index, _mm256_set1_epi32(15)), 1));
    const __m256i one = _mm256_set1_epi32(1);
    out.plane[0] =
        _mm256_sub_epi32(out.plane[0], _mm256_and_si256(_mm256_and_si256(bits, one), multiple[0]));
    out.plane[1] = _mm256_sub_epi32(
        out.plane[1],
        _mm256_and_si256(_mm256_and_si256(_mm256_srli_epi32(bits, 1), one), multiple[1]));
    return out;
}

// The 16-bit values of two packs, as 32-bit groups, back in pixel order.
GLIM_AVX2 inline __m256i pixelOrder(__m256i packed) {
    return _mm256_permutevar8x32_epi32(packed, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7));
}

// (wa·a + wb·b) >> 16 of 16 pixels, the half of each (a, b) pair that `doubled` selects taken
// twice; 16-bit results in the order pixels 0-3, 8-11 | 4-7, 12-15.
GLIM_AVX2 inline __m256i differences(const __m256i (&ab)[2], __m256i doubled, __m256i weights) {
    __m256i sums[2];
    for (int half = 0; half < 2; ++half)
        sums[half] = _mm256_srai_epi32(
            _mm256_madd_epi16(_mm256_add_epi16(ab[half], _mm256_and_si256(ab[half], doubled)),
                              weights),
            16);
    return _mm256_packs_epi32(sums[0], sums[1]);
}

// Byte j of 16 pixels' 48 interleaved bytes is channel j % 3 of pixel j / 3: spread[block]
// [channel] moves a channel's bytes to their places in 16-byte block `block`.
struct Spread {
    char mask[3][3][16];
};

constexpr Spread makeSpread() {
    Spread s{};
    for (int block = 0; block < 3; ++block)
        for (int channel = 0; channel < 3; ++channel)
            for (int j = 0; j < 16; ++j) {
                const int at = 16 * block + j;
                s.mask[block][channel][j] = at % 3 == channel ? static_cast<char>(at / 3) : kZero;
            }
    return s;
}

constexpr Spread kSpread = makeSpread();

GLIM_AVX2 inline __m128i spreadMask(int block, int channel) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(kSpread.mask[block][channel]));
}

} // namespace

bool available() {
    static const bool avx2 = __builtin_cpu_supports("avx2");
    return avx2;
}

GLIM_AVX2 size_t encodeRun(const uint8_t* rgb, size_t pixels, uint8_t* luma, uint8_t* first,
                           uint8_t* second, const uint32_t* roundedDown) {
    // 16 pixels are 48 bytes, read as 16-byte loads from bytes 0, 12, 24 and 32: the last one
    // ends at the 48th byte, so nothing past the pixels is read.
    const __m256i pairsAt0 = firstBytes(0, 0);
    const __m256i lastAt0 = lastByte(0, 0);
    const __m256i pairsAt4 = firstBytes(0, 4);
    const __m256i lastAt4 = lastByte(0, 4);
    const __m256i with128 = _mm256_set1_epi32(128 << 16);
    const size_t steps = pixels / 16;
    for (size_t step = 0; step < steps; ++step) {
        const uint8_t* p = rgb + 48 * step;
        auto load = [](const uint8_t* at) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        };
        const __m256i low =
            _mm256_inserti128_si256(_mm256_castsi128_si256(load(p)), load(p + 12), 1);
        const __m256i high =
            _mm256_inserti128_si256(_mm256_castsi128_si256(load(p + 24)), load(p + 32), 1);
        const EightPixels a =
            encodeEight(_mm256_shuffle_epi8(low, pairsAt0),
                        _mm256_or_si256(_mm256_shuffle_epi8(low, lastAt0), with128), roundedDown);
        const EightPixels b =
            encodeEight(_mm256_shuffle_epi8(high, pairsAt4),
                        _mm256_or_si256(_mm256_shuffle_epi8(high, lastAt4), with128), roundedDown);
        // Every value is 0 to 255 already: the packs only narrow.
        const __m256i words0 = _mm256_packus_epi32(a.plane[0], b.plane[0]);
        const __m256i words1 = _mm256_packus_epi32(a.plane[1], b.plane[1]);
        const __m256i words2 = _mm256_packus_epi32(a.plane[2], b.plane[2]);
        const __m256i bytes01 = pixelOrder(_mm256_packus_epi16(words0, words1));
        const __m256i bytes2 = pixelOrder(_mm256_packus_epi16(words2, words2));
        const size_t at = 16 * step;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(luma + at), _mm256_castsi256_si128(bytes01));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(first + at),
                         _mm256_extracti128_si256(bytes01, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(second + at), _mm256_castsi256_si128(bytes2));
    }
    return 16 * steps;
}

GLIM_AVX2 size_t decodeRun(const uint8_t* luma, const uint8_t* first, const uint8_t* second,
                           size_t pixels, uint8_t* rgb) {
    // Byte c is (2·luma + 1)·32768 + wa·a + wb·b rounded in 1/65536 steps, with a and b the
    // colour differences in half steps. The luma weight is 32768 for every byte, so that term
    // and the rounding make luma + 1 whole steps, and the rest is (wa·a + wb·b) >> 16. The
    // weights that do not fit 16 bits are even: half of them times twice a or b.
    static_assert(kDecode[0][0] == 32768 && kDecode[1][0] == 32768 && kDecode[2][0] == 32768);
    static_assert(kDecode[0][1] % 2 == 0 && kDecode[2][2] % 2 == 0);
    const __m256i weights0 = _mm256_set1_epi32(pair(kDecode[0][1] / 2, kDecode[0][2]));
    const __m256i weights1 = _mm256_set1_epi32(pair(kDecode[1][1], kDecode[1][2]));
    const __m256i weights2 = _mm256_set1_epi32(pair(kDecode[2][1], kDecode[2][2] / 2));
    const __m256i firstHalf = _mm256_set1_epi32(0xFFFF);
    const __m256i secondHalf = _mm256_set1_epi32(static_cast<int32_t>(0xFFFF0000u));
    const __m256i offset = _mm256_set1_epi16(255);
    const __m256i one = _mm256_set1_epi16(1);
    const size_t steps = pixels / 16;
    for (size_t step = 0; step < steps; ++step) {
        const size_t at = 16 * step;
        auto load = [](const uint8_t* from) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        };
        const __m128i y = load(luma + at);
        const __m128i u = load(first + at);
        const __m128i v = load(second + at);
        // (a, b) = 2 · plane − 255 as 16-bit pairs, pixels 0 to 7 and 8 to 15.
        const __m256i ab[2] = {
            _mm256_sub_epi16(_mm256_slli_epi16(_mm256_cvtepu8_epi16(_mm_unpacklo_epi8(u, v)), 1),
                             offset),
            _mm256_sub_epi16(_mm256_slli_epi16(_mm256_cvtepu8_epi16(_mm_unpackhi_epi8(u, v)), 1),
                             offset)};
        __m256i bytes[3] = {differences(ab, firstHalf, weights0),
                            differences(ab, _mm256_setzero_si256(), weights1),
                            differences(ab, secondHalf, weights2)};
        const __m256i lumaPlusOne =
            _mm256_permute4x64_epi64(_mm256_add_epi16(_mm256_cvtepu8_epi16(y), one), 0xD8);
        for (__m256i& value : bytes)
            value = _mm256_add_epi16(value, lumaPlusOne);
        // The unsigned packs clamp to 0..255.
        const __m256i bytes01 = pixelOrder(_mm256_packus_epi16(bytes[0], bytes[1]));
        const __m256i bytes22 = pixelOrder(_mm256_packus_epi16(bytes[2], bytes[2]));
        const __m128i channel[3] = {_mm256_castsi256_si128(bytes01),
                                    _mm256_extracti128_si256(bytes01, 1),
                                    _mm256_castsi256_si128(bytes22)};
        for (int block = 0; block < 3; ++block) {
            const __m128i out =
                _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(channel[0], spreadMask(block, 0)),
                                          _mm_shuffle_epi8(channel[1], spreadMask(block, 1))),
                             _mm_shuffle_epi8(channel[2], spreadMask(block, 2)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(rgb + 3 * at + 16 * block), out);
        }
    }
    return 16 * steps;
}

} // namespace tessarine::preview_avx2

#endif
