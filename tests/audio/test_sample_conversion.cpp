/*
 * Checks the conversions between float and integer sample formats of 8 to 32 bits against rules
 * written out here in scalar form. Large input sets come from the two float generators or from
 * strided integer loops, and the results are compared with separately computed expectations. The
 * float to narrow integer functions go through one table, NarrowCases, which three tests share and
 * whose output sampleAt reads back. SoxOracle then compares results with an outside program, and
 * its tests are skipped where that is missing.
 */
#include "glimvane/audio/sample_conversion.h"

#include "support/command_output.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <vector>

namespace tessarine {
namespace {

using testing::commandOutput;
using testing::haveProgram;
using testing::TempDir;

// Floats spread over the whole encoding (every stride-th bit pattern, infinities and NaNs
// among them), plus the values at and around the clamping edges.
std::vector<float> floatsOverAllPatterns(uint32_t stride) {
    std::vector<float> values;
    // The 64-bit counter lets the loop end: a 32-bit one would wrap round and stay <= UINT32_MAX
    // forever. A stride of 1021 gives about 4.2 million values, and an odd stride keeps the low
    // mantissa bits changing.
    for (uint64_t bits = 0; bits <= UINT32_MAX; bits += stride)
        values.push_back(std::bit_cast<float>(static_cast<uint32_t>(bits)));
    for (float edge : {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, -0.5f, 2.0f, -3.0f, 1.5f, -1.5f,
                       0.99999f, -0.99999f, std::numeric_limits<float>::max(),
                       std::numeric_limits<float>::lowest(), std::numeric_limits<float>::min(),
                       std::numeric_limits<float>::infinity(),
                       -std::numeric_limits<float>::infinity()}) {
        values.push_back(edge);
        // The neighbours one float step away catch a limit that is slightly off; from infinity the
        // step towards 10 leads to the largest finite float.
        values.push_back(std::nextafter(edge, 10.0f));
        values.push_back(std::nextafter(edge, -10.0f));
    }
    return values;
}

// Floats within [-1, 1]: a fine regular grid, the ends, and their neighbours.
std::vector<float> floatsInUnitRange() {
    std::vector<float> values;
    const int steps = 1 << 21;
    // Each i / 2^21 is exact in single precision, so the 4194305 grid values are evenly spaced.
    for (int i = -steps; i <= steps; ++i)
        values.push_back(float(i) / float(steps));
    for (float edge : {1.0f, -1.0f, 0.0f})
        for (float toward : {0.0f, 2.0f, -2.0f}) {
            const float near = std::nextafter(edge, toward);
            // Steps that lead out of [-1, 1], such as from 1 towards 2, are left out, because the
            // unclamped conversions get these values too.
            if (near >= -1.0f && near <= 1.0f)
                values.push_back(near);
        }
    return values;
}

// The rule of the float to n-bit conversions, in scalar form: scale in single precision,
// clamp when asked, truncate toward zero.
int32_t scaled(float in, float scale, bool clamp) {
    // The scale is also the clamp limit, so the range is symmetric: -1.5 with scale 32767 gives
    // -32767, not -32768. The product has to stay in float, as a double could truncate to another
    // integer near whole numbers.
    float v = in * scale;
    if (clamp)
        v = std::fmin(std::fmax(v, -scale), scale);
    return static_cast<int32_t>(std::trunc(v));
}

TEST(SampleConversion, FloatToS32ClampedOverAllFloats) {
    const std::vector<float> in = floatsOverAllPatterns(1021);
    std::vector<int32_t> out(in.size());
    floatToS32Clamped(out.data(), in.data(), in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        // 2147483520, which is 2^31 - 128, is the largest float below 2^31, so whatever lies above
        // it saturates at INT32_MAX. -2^31 is itself a valid int32_t. NaN is tested first because
        // casting it to an integer is undefined.
        const double v = double(in[i]) * 2147483648.0; // exact
        int32_t expected = 0;
        if (std::isnan(v))
            expected = 0;
        else if (v > 2147483520.0)
            expected = INT32_MAX;
        else if (v <= -2147483648.0)
            expected = INT32_MIN;
        else
            expected = static_cast<int32_t>(std::trunc(v));
        ASSERT_EQ(out[i], expected) << "input " << in[i];
    }
}

TEST(SampleConversion, FloatToS32ClampedEdges) {
    // The last input is the largest float below 1; it must come through as 2147483520 and not
    // saturate, while 1.0 would be 2^31 and does.
    const float in[] = {1.0f, -1.0f, 2.0f, -3.0f, std::nanf(""), 0.5f, 2147483520.0f / 2147483648.0f};
    int32_t out[7] = {};
    floatToS32Clamped(out, in, 7);
    EXPECT_EQ(out[0], 2147483647);
    EXPECT_EQ(out[1], -2147483647 - 1);
    EXPECT_EQ(out[2], 2147483647);
    EXPECT_EQ(out[3], -2147483647 - 1);
    EXPECT_EQ(out[4], 0);
    EXPECT_EQ(out[5], 1073741824);
    EXPECT_EQ(out[6], 2147483520);
}

TEST(SampleConversion, S32ToFloatOverTheWholeRange) {
    std::vector<int32_t> in;
    for (int64_t v = INT32_MIN; v <= INT32_MAX; v += 4099)
        in.push_back(int32_t(v));
    for (int32_t edge : {INT32_MIN, INT32_MIN + 1, -1, 0, 1, INT32_MAX - 1, INT32_MAX})
        in.push_back(edge);
    std::vector<float> out(in.size());
    convertSamplesS32toFloat(uint32_t(in.size()), in.data(), out.data());
    // The division is exact in double, so the expectation is rounded just once, on the way to
    // float.
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_EQ(out[i], float(double(in[i]) / 2147483648.0)) << in[i];
    // The seven edges were pushed last, so this is the result for INT32_MIN.
    EXPECT_EQ(out[in.size() - 7], -1.0f);

    // The planar form, channel by channel.
    std::vector<float> left(3), right(3);
    const int32_t a[] = {INT32_MIN, 0, 1 << 30};
    const int32_t b[] = {-(1 << 30), INT32_MAX, 1};
    const int32_t* const planes[] = {a, b};
    float* outs[] = {left.data(), right.data()};
    convertSamplesS32toFloat(2u, 3u, planes, outs);
    EXPECT_EQ(left, (std::vector<float>{-1.0f, 0.0f, 0.5f}));
    EXPECT_EQ(right[0], -0.5f);
    EXPECT_EQ(right[1], 1.0f); // rounds up to 1 in single precision
}

// One conversion under a common signature: the output is passed as void* because the element types
// differ, and bytesPerSample tells the tests how to size and read it. scale is the factor and,
// when clamped, also the limit on either side.
struct NarrowCase {
    const char* name;
    float scale;
    bool clamped;
    void (*convert)(uint32_t, const float*, void*);
    size_t bytesPerSample;
};

// Reads sample i of an output buffer back as a signed value.
int32_t sampleAt(const std::vector<uint8_t>& out, size_t bytesPerSample, size_t i) {
    // Puts the bytes together low byte first, which for the 16-bit form is the order of a
    // little-endian host. The 24-bit value is moved to the top of the word and shifted back, which
    // copies the sign down: 01 00 80 becomes 0x80000100 and then -8388607.
    const uint8_t* p = out.data() + i * bytesPerSample;
    switch (bytesPerSample) {
    case 1:
        return int8_t(p[0]);
    case 2:
        return int16_t(uint16_t(p[0] | p[1] << 8));
    default:
        return int32_t(uint32_t(p[0] | p[1] << 8 | p[2] << 16) << 8) >> 8;
    }
}

// Each width appears without and with clamping, both at scale 2^(n-1) - 1. The lambdas capture
// nothing, so they convert to plain function pointers. A row added here is also run against sox.
const NarrowCase NarrowCases[] = {
    {"s16", 32767.0f, false,
     [](uint32_t n, const float* in, void* out) {
         convertSamplesFloatToS16(n, in, static_cast<int16_t*>(out));
     },
     2},
    {"s16 safe", 32767.0f, true,
     [](uint32_t n, const float* in, void* out) {
         convertSamplesFloatToS16_safe(n, in, static_cast<int16_t*>(out));
     },
     2},
    {"s8", 127.0f, false,
     [](uint32_t n, const float* in, void* out) {
         convertSamplesFloatToS8(n, in, static_cast<int8_t*>(out));
     },
     1},
    {"s8 safe", 127.0f, true,
     [](uint32_t n, const float* in, void* out) {
         convertSamplesFloatToS8_safe(n, in, static_cast<int8_t*>(out));
     },
     1},
    {"s24", 8388607.0f, false,
     [](uint32_t n, const float* in, void* out) {
         convertSamplesFloatToS24_3LE(n, in, static_cast<uint8_t*>(out));
     },
     3},
    {"s24 safe", 8388607.0f, true,
     [](uint32_t n, const float* in, void* out) {
         convertSamplesFloatToS24_3LE_safe(n, in, static_cast<uint8_t*>(out));
     },
     3},
};

TEST(SampleConversion, FloatToNarrowIntegersOverTheUnitRange) {
    const std::vector<float> in = floatsInUnitRange();
    for (const NarrowCase& c : NarrowCases) {
        SCOPED_TRACE(c.name);
        // The extra byte is a sentinel: a conversion that wrote past its last sample would
        // overwrite the 0xCD.
        std::vector<uint8_t> out(in.size() * c.bytesPerSample + 1, 0xCD);
        c.convert(uint32_t(in.size()), in.data(), out.data());
        for (size_t i = 0; i < in.size(); ++i)
            ASSERT_EQ(sampleAt(out, c.bytesPerSample, i), scaled(in[i], c.scale, c.clamped))
                << "input " << in[i];
        EXPECT_EQ(out.back(), 0xCD) << "nothing written past the last sample";
    }
}

// The safe variants clamp every finite float, however large.
TEST(SampleConversion, SafeVariantsClampOverAllFloats) {
    std::vector<float> in;
    for (float v : floatsOverAllPatterns(2039))
        if (!std::isnan(v))
            in.push_back(v);
    for (const NarrowCase& c : NarrowCases) {
        if (!c.clamped)
            continue;
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> out(in.size() * c.bytesPerSample);
        c.convert(uint32_t(in.size()), in.data(), out.data());
        for (size_t i = 0; i < in.size(); ++i)
            ASSERT_EQ(sampleAt(out, c.bytesPerSample, i), scaled(in[i], c.scale, true))
                << "input " << in[i];
    }
}

TEST(SampleConversion, NarrowEdges) {
    const float in[] = {1.5f, -1.0f, 0.99999f, -1.5f, 1.0f};
    int16_t s16[5];
    convertSamplesFloatToS16_safe(5, in, s16);
    EXPECT_EQ(s16[0], 32767);
    EXPECT_EQ(s16[1], -32767);
    // 0.99999 * 32767 is 32766.67 and truncates to 32766, where rounding would give 32767.
    EXPECT_EQ(s16[2], 32766);
    EXPECT_EQ(s16[3], -32767);
    int8_t s8[5];
    convertSamplesFloatToS8_safe(5, in, s8);
    EXPECT_EQ(s8[0], 127);
    EXPECT_EQ(s8[1], -127);
    EXPECT_EQ(s8[3], -127);

    const float ends[] = {1.0f, -1.0f};
    uint8_t s24[6];
    convertSamplesFloatToS24_3LE(2, ends, s24);
    // 1.0 becomes 8388607, 0x7FFFFF, stored low byte first; -1.0 becomes -8388607, whose low 24
    // bits are 0x800001.
    EXPECT_EQ(std::vector<uint8_t>(s24, s24 + 6),
              (std::vector<uint8_t>{0xFF, 0xFF, 0x7F, 0x01, 0x00, 0x80}));
    convertSamplesFloatToS24_3LE_safe(2, in + 3, s24); // -1.5 and 1.0
    EXPECT_EQ(std::vector<uint8_t>(s24, s24 + 6),
              (std::vector<uint8_t>{0x01, 0x00, 0x80, 0xFF, 0xFF, 0x7F}));
}

// Unsigned 8-bit audio has its zero at 128, so signed samples keep their top byte with the sign
// bit flipped, and unsigned ones just their top byte. The 24-bit input is tried completely, 2^24
// samples in 48 MiB; the 32-bit inputs are taken at a stride.
TEST(SampleConversion, ToUnsignedEightBitsOverTheWholeRange) {
    // Every 24-bit sample.
    std::vector<uint8_t> s24(3u << 24);
    for (uint32_t v = 0; v < (1u << 24); ++v) {
        s24[3 * v] = uint8_t(v);
        s24[3 * v + 1] = uint8_t(v >> 8);
        s24[3 * v + 2] = uint8_t(v >> 16);
    }
    std::vector<uint8_t> u8(1u << 24);
    const void* in24[] = {s24.data()};
    uint8_t* out[] = {u8.data()};
    convertSamplesS24_3LEPlanarToU8Planar(1, 1u << 24, in24, out);
    for (uint32_t v = 0; v < (1u << 24); ++v) {
        // Shifts bit 23 up to the sign bit and back to get the signed sample. The >> 16 then
        // rounds down, so -1 gives -1 + 128 = 127.
        const int32_t sample = int32_t(v << 8) >> 8;
        ASSERT_EQ(u8[v], uint8_t((sample >> 16) + 128)) << v;
    }
    EXPECT_EQ(u8[0x800000], 0);   // 00 00 80, the most negative
    EXPECT_EQ(u8[0x7FFFFF], 255); // FF FF 7F

    std::vector<int32_t> s32;
    std::vector<uint32_t> u32;
    for (int64_t v = INT32_MIN; v <= INT32_MAX; v += 65521) {
        s32.push_back(int32_t(v));
        u32.push_back(uint32_t(v));
    }
    for (int32_t edge : {0, INT32_MAX, INT32_MIN, -1, 1 << 24, (1 << 24) - 1}) {
        s32.push_back(edge);
        u32.push_back(uint32_t(edge));
    }
    std::vector<uint8_t> fromSigned(s32.size()), fromUnsigned(u32.size());
    const int32_t* signedIn[] = {s32.data()};
    const uint32_t* unsignedIn[] = {u32.data()};
    uint8_t* signedOut[] = {fromSigned.data()};
    uint8_t* unsignedOut[] = {fromUnsigned.data()};
    convertSamplesS32PlanarToU8Planar(1, s32.size(), signedIn, signedOut);
    convertSamplesU32PlanarToU8Planar(1, u32.size(), unsignedIn, unsignedOut);
    for (size_t i = 0; i < s32.size(); ++i) {
        ASSERT_EQ(fromSigned[i], uint8_t((uint32_t(s32[i]) >> 24) ^ 0x80)) << s32[i];
        ASSERT_EQ(fromUnsigned[i], uint8_t(u32[i] >> 24)) << u32[i];
    }
    // Index of the first of the six edges pushed last, in the order 0, INT32_MAX, INT32_MIN.
    const size_t edges = s32.size() - 6;
    EXPECT_EQ(fromSigned[edges], 128);
    EXPECT_EQ(fromSigned[edges + 1], 255);
    EXPECT_EQ(fromSigned[edges + 2], 0);
    uint32_t half = 2147483648u;
    uint8_t top = 0;
    const uint32_t* halfIn[] = {&half};
    uint8_t* topOut[] = {&top};
    convertSamplesU32PlanarToU8Planar(1, 1, halfIn, topOut);
    EXPECT_EQ(top, 128);
}

TEST(SampleConversion, PaddedSixteenBitMonoIntoEveryChannel) {
    // Every 16-bit value, each in the upper half of the first word of a 12-byte slot.
    const uint32_t stride = 12;
    // The filler makes a wrongly read byte show: for v = 0 the lower half is still 0x1111, and the
    // result has to be exactly 0.
    std::vector<int32_t> slots(65536 * stride / 4, 0x11111111);
    auto* bytes = reinterpret_cast<uint8_t*>(slots.data());
    for (uint32_t v = 0; v < 65536; ++v) {
        bytes[v * stride + 2] = uint8_t(v);
        bytes[v * stride + 3] = uint8_t(v >> 8);
    }
    std::vector<float> a(65536), b(65536), c(65536);
    float* out[] = {a.data(), b.data(), c.data()};
    copySamplesS16PaddedtoPlanarFloat(3, 65536, stride, slots.data(), out);
    for (uint32_t v = 0; v < 65536; ++v) {
        const float expected = float(int16_t(uint16_t(v)) / 32768.0);
        ASSERT_EQ(a[v], expected) << v;
        ASSERT_EQ(b[v], expected);
        ASSERT_EQ(c[v], expected);
    }
    EXPECT_EQ(a[0x8000], -1.0f);
}

// The outputs start as 7 and must still be 7 afterwards. The planar functions are called once with
// no channels and once with no samples, as either count being zero has to stop them from writing.
TEST(SampleConversion, ZeroCountsWriteNothing) {
    const float in[] = {0.5f};
    int32_t s32 = 7;
    floatToS32Clamped(&s32, in, 0);
    EXPECT_EQ(s32, 7);
    int16_t s16 = 7;
    convertSamplesFloatToS16(0, in, &s16);
    convertSamplesFloatToS16_safe(0, in, &s16);
    EXPECT_EQ(s16, 7);
    int8_t s8 = 7;
    convertSamplesFloatToS8(0, in, &s8);
    convertSamplesFloatToS8_safe(0, in, &s8);
    EXPECT_EQ(s8, 7);
    uint8_t bytes[3] = {7, 7, 7};
    convertSamplesFloatToS24_3LE(0, in, bytes);
    convertSamplesFloatToS24_3LE_safe(0, in, bytes);
    EXPECT_EQ(bytes[0], 7);
    float f = 7;
    const int32_t one = 1;
    convertSamplesS32toFloat(0u, &one, &f);
    EXPECT_EQ(f, 7.0f);
    const int32_t* planes[] = {&one};
    float* outs[] = {&f};
    convertSamplesS32toFloat(0u, 1u, planes, outs);
    convertSamplesS32toFloat(1u, 0u, planes, outs);
    EXPECT_EQ(f, 7.0f);
    uint8_t u8 = 7;
    uint8_t* u8out[] = {&u8};
    convertSamplesS32PlanarToU8Planar(0, 1, planes, u8out);
    convertSamplesS32PlanarToU8Planar(1, 0, planes, u8out);
    EXPECT_EQ(u8, 7);
    copySamplesS16PaddedtoPlanarFloat(0, 1, 4, &one, outs);
    copySamplesS16PaddedtoPlanarFloat(1, 0, 4, &one, outs);
    EXPECT_EQ(f, 7.0f);
}

// sox as the oracle: it converts a float WAV to each integer encoding. It rounds at 2^(n-1)
// where these conversions truncate at 2^(n-1) - 1, so the two stay within two steps, and the
// 8-bit unsigned form (sign-flipped top byte of the 32-bit sample) within one.
class SoxOracle : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveProgram("sox"))
            GTEST_SKIP() << "sox is not installed";
        // The fixed seed repeats the same engine sequence in each run. With the 200001 grid points
        // this makes 300001 samples within [-1, 1], so the unclamped conversions can take them
        // too.
        std::mt19937 random(26);
        std::uniform_real_distribution<float> anywhere(-1.0f, 1.0f);
        const int grid = 100000;
        for (int i = -grid; i <= grid; ++i)
            samples.push_back(float(i) / grid);
        for (int i = 0; i < 100000; ++i)
            samples.push_back(anywhere(random));
        writeFloatWav(dir.file("in.wav"));
    }

    void writeFloatWav(const std::string& path) const {
        const uint32_t dataBytes = uint32_t(samples.size() * 4);
        std::ofstream out(path, std::ios::binary);
        auto put32 = [&out](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        auto put16 = [&out](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        out.write("RIFF", 4);
        // The RIFF size counts what follows it: 4 bytes of WAVE, 26 of the fmt chunk (8 header, 18
        // body), 8 of the data header, then the samples.
        put32(4 + 26 + 8 + dataBytes);
        out.write("WAVEfmt ", 8);
        // 18 rather than 16 because a non-PCM format carries an extension size at the end, the 0
        // written last.
        put32(18);
        put16(3); // IEEE float
        put16(1);
        put32(48000);
        put32(48000 * 4);
        put16(4);
        put16(32);
        put16(0);
        out.write("data", 4);
        put32(dataBytes);
        out.write(reinterpret_cast<const char*>(samples.data()), dataBytes);
    }

    // The samples as sox writes them in the given raw encoding.
    std::vector<uint8_t> sox(const std::string& encoding) const {
        // -D turns off dithering, whose noise would blur the comparison; -L asks for the low byte
        // first, as sampleAt expects.
        const std::string command = "sox -D '" + dir.file("in.wav") + "' -t raw " + encoding +
                                    " -L - 2>/dev/null";
        const auto output = commandOutput(command);
        EXPECT_TRUE(output.has_value()) << command;
        // An empty result fails the size check in the callers, so a failed command ends the test
        // before samples are compared.
        return output ? std::vector<uint8_t>(output->begin(), output->end())
                      : std::vector<uint8_t>{};
    }

    TempDir dir;
    std::vector<float> samples;
};

TEST_F(SoxOracle, SignedConversionsStayWithinTwoStepsOfSox) {
    for (const NarrowCase& c : NarrowCases) {
        SCOPED_TRACE(c.name);
        const std::string bits = std::to_string(c.bytesPerSample * 8);
        const std::vector<uint8_t> expected = sox("-e signed-integer -b " + bits);
        ASSERT_EQ(expected.size(), samples.size() * c.bytesPerSample);
        std::vector<uint8_t> ours(expected.size());
        c.convert(uint32_t(samples.size()), samples.data(), ours.data());
        int exact = 0;
        for (size_t i = 0; i < samples.size(); ++i) {
            const int32_t theirs = sampleAt(expected, c.bytesPerSample, i);
            const int32_t mine = sampleAt(ours, c.bytesPerSample, i);
            // -0.99999 shows the full distance at 16 bits: sox rounds -32767.67 to -32768, while
            // -32766.67 is truncated here to -32766.
            ASSERT_LE(std::abs(theirs - mine), 2) << "input " << samples[i];
            exact += theirs == mine;
        }
        EXPECT_GT(exact, 0);
    }
}

TEST_F(SoxOracle, UnsignedEightBitsStayWithinOneStepOfSox) {
    const std::vector<uint8_t> expected = sox("-e unsigned-integer -b 8");
    ASSERT_EQ(expected.size(), samples.size());
    std::vector<int32_t> s32(samples.size());
    floatToS32Clamped(s32.data(), samples.data(), samples.size());
    std::vector<uint8_t> ours(samples.size());
    const int32_t* in[] = {s32.data()};
    uint8_t* out[] = {ours.data()};
    convertSamplesS32PlanarToU8Planar(1, samples.size(), in, out);
    // 0.99 shows the one step: 0.99 * 128 is 126.72, so sox gives 127 + 128 = 255 and the top byte
    // gives 126 + 128 = 254.
    for (size_t i = 0; i < samples.size(); ++i) {
        // sox rounds to nearest, the top byte rounds down.
        ASSERT_GE(int(expected[i]) - int(ours[i]), 0) << "input " << samples[i];
        ASSERT_LE(int(expected[i]) - int(ours[i]), 1) << "input " << samples[i];
    }
}

} // namespace
} // namespace tessarine
