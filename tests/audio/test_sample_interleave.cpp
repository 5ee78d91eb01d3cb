/*
 * Checks that the sample routines move whole units of 1 to 4 bytes between one buffer per channel
 * and one interleaved buffer, where sample s of channel c is unit s * channels + c. A table of
 * function pairs is run there and back over numbered bytes. Further tests fix a small worked
 * order, zero counts and the extraction of a single channel. Spare room behind some outputs shows
 * a write that runs too far.
 */
#include "glimvane/audio/sample_interleave.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

namespace tessarine {
namespace {

using Interleave = void (*)(uint32_t, uint32_t, const void*[], void*);
using Deinterleave = void (*)(uint32_t, uint32_t, const void*, void*[]);

struct Width {
    size_t bytes;
    Interleave interleave;
    Deinterleave deinterleave;
};

// The byte count must be the unit size of the two functions beside it, because the tests size
// their buffers and compute their offsets from it. A number too small would let a function run
// past its buffer.
const Width Widths[] = {
    {1, interleaveSamples8bit, deinterleaveSamples8bit},
    {2, interleaveSamples16bit, deinterleaveSamples16bit},
    {3, interleaveSamples24bit, deinterleaveSamples24bit},
    {4, interleaveSamples32bit, deinterleaveSamples32bit},
};

// Channel buffers whose bytes all differ, so that any misplaced unit shows.
std::vector<std::vector<uint8_t>> numberedPlanes(uint32_t channels, uint32_t samples,
                                                 size_t bytes) {
    std::vector<std::vector<uint8_t>> planes(channels, std::vector<uint8_t>(samples * bytes));
    uint8_t next = 1;
    // The sequence runs on from plane to plane instead of starting over. From 1 it goes to 10, 73
    // and then 514, which the cast cuts to 2. Its remainders by 4 alternate between 2 and 1, so 0
    // never comes up.
    for (auto& plane : planes)
        for (auto& b : plane)
            b = next = uint8_t(next * 7 + 3);
    return planes;
}

TEST(SampleInterleave, InterleavesAndDeinterleavesEveryWidth) {
    for (const Width& width : Widths) {
        // The odd counts matter if a routine works in blocks: they also reach whatever it does
        // with the remainder.
        for (uint32_t channels : {1u, 2u, 3u, 6u, 8u, 17u}) {
            for (uint32_t samples : {1u, 2u, 7u, 64u, 1001u}) {
                SCOPED_TRACE(std::to_string(width.bytes) + " bytes, " + std::to_string(channels) +
                             " channels, " + std::to_string(samples) + " samples");
                const auto planes = numberedPlanes(channels, samples, width.bytes);
                std::vector<const void*> in;
                for (const auto& plane : planes)
                    in.push_back(plane.data());
                // The one byte beyond the last unit is a guard that must still hold 0xEE after the
                // call.
                std::vector<uint8_t> interleaved(channels * samples * width.bytes + 1, 0xEE);
                width.interleave(channels, samples, in.data(), interleaved.data());
                // With 3 channels of 2 bytes, sample 1 of channel 2 is unit 1 * 3 + 2 = 5 and
                // starts at byte 10, while in its own plane it starts at byte 2.
                for (uint32_t s = 0; s < samples; ++s)
                    for (uint32_t c = 0; c < channels; ++c)
                        ASSERT_EQ(std::memcmp(&interleaved[(s * channels + c) * width.bytes],
                                              &planes[c][s * width.bytes], width.bytes),
                                  0)
                            << "sample " << s << " channel " << c;
                EXPECT_EQ(interleaved.back(), 0xEE);

                // The source planes hold no 0, so a byte that deinterleaving leaves unwritten
                // differs from its source.
                std::vector<std::vector<uint8_t>> back(
                    channels, std::vector<uint8_t>(samples * width.bytes));
                std::vector<void*> out;
                for (auto& plane : back)
                    out.push_back(plane.data());
                width.deinterleave(channels, samples, interleaved.data(), out.data());
                EXPECT_EQ(back, planes);
            }
        }
    }
}

TEST(SampleInterleave, SixteenBitOrderOfTheWorkedExample) {
    const uint16_t c0[] = {0x0A, 0x0B};
    const uint16_t c1[] = {0x1A, 0x1B};
    const uint16_t c2[] = {0x2A, 0x2B};
    const void* planes[] = {c0, c1, c2};
    uint16_t out[6] = {};
    interleaveSamples16bit(3, 2, planes, out);
    // Position 4, for example, is sample 1 of channel 1, as 1 * 3 + 1 = 4, hence 0x1B.
    EXPECT_EQ(std::vector<uint16_t>(out, out + 6),
              (std::vector<uint16_t>{0x0A, 0x1A, 0x2A, 0x0B, 0x1B, 0x2B}));
}

TEST(SampleInterleave, ZeroCountsWriteNothing) {
    for (const Width& width : Widths) {
        uint8_t plane[4] = {1, 2, 3, 4};
        const void* in[] = {plane};
        uint8_t out[4] = {9, 9, 9, 9};
        // A stray copy of the first unit would put the plane's leading 1 over the 9.
        width.interleave(0, 1, in, out);
        width.interleave(1, 0, in, out);
        EXPECT_EQ(out[0], 9);
        void* planes[] = {out};
        width.deinterleave(0, 1, plane, planes);
        width.deinterleave(1, 0, plane, planes);
        EXPECT_EQ(out[0], 9);
    }
}

template <typename T>
void expectExtraction(void (*extract)(uint32_t, uint32_t, uint32_t, const T*, T*)) {
    const uint32_t channels = 5;
    const uint32_t samples = 33;
    std::vector<T> in(channels * samples);
    // The 165 elements count up from 1. As signed 8-bit values they pass 127 and go on from -128
    // to -91, so no element is 0 and the 0 kept behind the output shows an extra write.
    std::iota(in.begin(), in.end(), T(1));
    for (uint32_t channel = 0; channel < channels; ++channel) {
        std::vector<T> out(samples + 1, T(0));
        extract(channels, samples, channel, in.data(), out.data());
        for (uint32_t s = 0; s < samples; ++s)
            ASSERT_EQ(out[s], in[s * channels + channel]);
        EXPECT_EQ(out[samples], T(0));
        extract(channels, 0, channel, in.data(), out.data());
        EXPECT_EQ(out[0], in[channel]);
    }
}

TEST(SampleInterleave, ExtractsOneChannelOfEveryElementType) {
    expectExtraction(extractInterleavedChannelS8);
    expectExtraction(extractInterleavedChannelU8);
    expectExtraction(extractInterleavedChannelS16);
    expectExtraction(extractInterleavedChannelU16);
    expectExtraction(extractInterleavedChannelU32);
    expectExtraction(extractInterleavedChannelS32);
    expectExtraction(extractInterleavedChannelF32);
}

TEST(SampleInterleave, ExtractsThreeByteUnits) {
    std::vector<uint8_t> in(2 * 4 * 3);
    std::iota(in.begin(), in.end(), uint8_t(0));
    uint8_t out[12] = {};
    // Channel 1 begins at byte 3 and a frame is 2 * 3 = 6 bytes long, so its units start at bytes
    // 3, 9, 15 and 21.
    extractInterleavedChannelS24(2, 4, 1, in.data(), out);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 12),
              (std::vector<uint8_t>{3, 4, 5, 9, 10, 11, 15, 16, 17, 21, 22, 23}));
}

} // namespace
} // namespace tessarine
