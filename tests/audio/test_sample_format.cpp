/*
 * Ties the numbers behind SampleFormat to their printed names and byte sizes, and checks the names
 * of SampleLayout and ResamplingQuality. The numbers 1 to 14 are formats. Values just outside a
 * range must give the invalid text, and for a format also a size of 0, instead of failing.
 */
#include "glimvane/audio/sample_format.h"

#include <gtest/gtest.h>

namespace tessarine {
namespace {

TEST(SampleFormat, NamesAndSizes) {
    struct Row {
        int value;
        const char* name;
        unsigned int bytes;
    };
    const Row rows[] = {
        {0, "<invalid>", 0},    {1, "pcm_u8", 1},       {2, "pcm_s8", 1},
        {3, "pcm_u16le", 2},    {4, "pcm_u16be", 2},    {5, "pcm_s16le", 2},
        {6, "pcm_s16be", 2},    {7, "pcm_s24_3le", 3},  {8, "pcm_s24_3be", 3},
        {9, "pcm_s32le", 4},    {10, "pcm_s32be", 4},   {11, "pcm_u32le", 4},
        {12, "pcm_u32be", 4},   {13, "float_le", 4},    {14, "float_be", 4},
        {15, "<invalid>", 0},   {-1, "<invalid>", 0},
    };
    for (const Row& row : rows) {
        // The cast starts from the bare number, so renumbering the enumerators fails here even if
        // each one still prints its own name.
        const auto format = static_cast<SampleFormat>(row.value);
        EXPECT_STREQ(toStr(format), row.name) << row.value;
        EXPECT_EQ(audioSampleSize(format), row.bytes) << row.value;
    }
}

TEST(SampleFormat, LayoutAndQualityNames) {
    EXPECT_STREQ(toStr(SampleLayout::interleaved), "interleaved");
    EXPECT_STREQ(toStr(SampleLayout::planar), "planar");
    EXPECT_STREQ(toStr(SampleLayout(2)), "<invalid>");
    EXPECT_STREQ(toStr(ResamplingQuality::garbage), "garbage");
    EXPECT_STREQ(toStr(ResamplingQuality::low), "low");
    EXPECT_STREQ(toStr(ResamplingQuality::medium), "medium");
    EXPECT_STREQ(toStr(ResamplingQuality::high), "high");
    EXPECT_STREQ(toStr(ResamplingQuality(4)), "<invalid>");
    EXPECT_STREQ(toStr(ResamplingQuality(-1)), "<invalid>");
}

} // namespace
} // namespace tessarine
