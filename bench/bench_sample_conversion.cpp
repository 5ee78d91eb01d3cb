// Samples per second of the audio sample conversions, each beside libswresample doing the
// same work (no resampling, same formats and layouts) in the same run.
// Run: build/bin/bench_sample_conversion --benchmark_min_time=0.2
#include <benchmark/benchmark.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "glimvane/audio/sample_conversion.h"
#include "glimvane/audio/sample_interleave.h"

#include <cstdint>
#include <random>
#include <vector>

namespace {

using namespace tessarine;

// One audio block per call, as the decode and audio threads convert them.
constexpr uint32_t Block = 4096;

// The fixed seed gives a benchmark and its libswresample peer identical input on each run. Values
// lie between -1 and 1, so the conversions are timed on samples within the nominal range.
std::vector<float> unitFloats(size_t count) {
    std::mt19937 random(140);
    std::uniform_real_distribution<float> anywhere(-1.0f, 1.0f);
    std::vector<float> values(count);
    for (float& v : values)
        v = anywhere(random);
    return values;
}

// The generator yields 32 random bits and the cast keeps them all, so negative and positive
// samples over the full range occur.
std::vector<int32_t> anyInts(size_t count) {
    std::mt19937 random(141);
    std::vector<int32_t> values(count);
    for (int32_t& v : values)
        v = int32_t(random());
    return values;
}

// perIteration counts samples over all channels, not frames: a block of six channels is 4096 * 6 =
// 24,576. The 64-bit casts keep the product from overflowing on long runs.
void countSamples(benchmark::State& state, size_t perIteration) {
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(perIteration));
}

// A converter of libswresample between two sample formats of one channel layout.
class Swr {
public:
    // Input and output share one layout and one rate, which leaves libswresample only the format
    // and the packing to convert. The options have to be set between allocation and swr_init(),
    // which is when they take effect.
    Swr(AVSampleFormat in, AVSampleFormat out, int channels) {
        AVChannelLayout layout;
        av_channel_layout_default(&layout, channels);
        // The output layout, format and rate come first and the input ones after them, the reverse
        // of this constructor's own parameter order.
        swr_alloc_set_opts2(&context_, &layout, out, 48000, &layout, in, 48000, 0, nullptr);
        // Plain conversion, as ours: no dither.
        av_opt_set_int(context_, "dither_method", 0, 0);
        swr_init(context_);
    }
    // The context belongs to this object, so it has to outlive each convert() call made through
    // it.
    ~Swr() { swr_free(&context_); }
    // samples is per channel. With equal rates the same number serves as the input count and as
    // the room in the output. The result is the number of samples written per channel, or a
    // negative error code.
    int convert(uint8_t** out, const uint8_t** in, int samples) {
        return swr_convert(context_, out, samples, in, samples);
    }

private:
    SwrContext* context_ = nullptr;
};

// Out is deduced from the signature of the converter passed in, so the callers name only the
// function. The input is made before the loop and stays unchanged.
template <typename Out>
void runFloatToInt(benchmark::State& state, void (*convert)(uint32_t, const float*, Out*)) {
    const auto in = unitFloats(Block);
    std::vector<Out> out(Block * 4); // room for 3-byte samples too
    for (auto _ : state) {
        convert(Block, in.data(), out.data());
        // Exposing the pointer and then clobbering memory makes the compiler treat the output as
        // read, so the conversion cannot be dropped as dead work.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    countSamples(state, Block);
}

// Input arrives as raw bytes, with planes back to back if from is planar. The flag planar
// describes the output and has to agree with to, because it decides how many output pointers are
// built.
template <typename Out>
void runSwr(benchmark::State& state, AVSampleFormat from, AVSampleFormat to, int channels,
            const std::vector<uint8_t>& in, size_t outBytesPerSample, bool planar) {
    Swr swr(from, to, channels);
    std::vector<uint8_t> out(Block * channels * outBytesPerSample);
    // Bytes per input plane. Six channels of 16-bit samples are 49,152 bytes, so each plane takes
    // 8,192. The value is used as an offset only if the input is planar.
    const size_t inPlane = in.size() / channels;
    std::vector<const uint8_t*> inPlanes;
    std::vector<uint8_t*> outPlanes;
    const bool inPlanar = av_sample_fmt_is_planar(from);
    // libswresample takes one pointer per channel for planar data but a single pointer for packed
    // data, whatever the channel count.
    for (int c = 0; c < (inPlanar ? channels : 1); ++c)
        inPlanes.push_back(in.data() + c * inPlane);
    // The pointers refer into out, which must not be resized after this. For two 16-bit planes the
    // second begins at byte 8,192.
    for (int c = 0; c < (planar ? channels : 1); ++c)
        outPlanes.push_back(out.data() + c * Block * outBytesPerSample);
    for (auto _ : state) {
        benchmark::DoNotOptimize(swr.convert(outPlanes.data(), inPlanes.data(), Block));
        benchmark::ClobberMemory();
    }
    countSamples(state, size_t(Block) * channels);
}

// Copies typed samples into the byte vector that runSwr takes. The size is in bytes, hence Block *
// 4 for floats and 32-bit integers.
std::vector<uint8_t> bytesOf(const void* data, size_t bytes) {
    const auto* begin = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(begin, begin + bytes);
}

void FloatToS16(benchmark::State& state) { runFloatToInt(state, convertSamplesFloatToS16); }
BENCHMARK(FloatToS16);
// Uses the same runner and the same input as FloatToS16, so the two results differ only by the
// routine called.
void FloatToS16Safe(benchmark::State& state) {
    runFloatToInt(state, convertSamplesFloatToS16_safe);
}
BENCHMARK(FloatToS16Safe);
void PeerSwrFloatToS16(benchmark::State& state) {
    const auto in = unitFloats(Block);
    runSwr<int16_t>(state, AV_SAMPLE_FMT_FLT, AV_SAMPLE_FMT_S16, 1,
                    bytesOf(in.data(), Block * 4), 2, false);
}
BENCHMARK(PeerSwrFloatToS16);

void FloatToS8(benchmark::State& state) { runFloatToInt(state, convertSamplesFloatToS8); }
BENCHMARK(FloatToS8);
void FloatToS8Safe(benchmark::State& state) { runFloatToInt(state, convertSamplesFloatToS8_safe); }
BENCHMARK(FloatToS8Safe);
// libswresample has no signed 8-bit format, so the unsigned one stands beside the S8 conversions;
// the sample size is the same.
void PeerSwrFloatToU8(benchmark::State& state) {
    const auto in = unitFloats(Block);
    runSwr<uint8_t>(state, AV_SAMPLE_FMT_FLT, AV_SAMPLE_FMT_U8, 1, bytesOf(in.data(), Block * 4),
                    1, false);
}
BENCHMARK(PeerSwrFloatToU8);

// Packed 24-bit output takes 4096 * 3 = 12,288 bytes, which fits in the enlarged buffer of
// runFloatToInt. libswresample has no packed 24-bit sample format, so this pair has no peer.
void FloatToS24(benchmark::State& state) {
    runFloatToInt(state, convertSamplesFloatToS24_3LE);
}
BENCHMARK(FloatToS24);
void FloatToS24Safe(benchmark::State& state) {
    runFloatToInt(state, convertSamplesFloatToS24_3LE_safe);
}
BENCHMARK(FloatToS24Safe);

// This routine takes the destination first and the count last, so it does not fit the function
// pointer of runFloatToInt and has its own loop.
void FloatToS32Clamped(benchmark::State& state) {
    const auto in = unitFloats(Block);
    std::vector<int32_t> out(Block);
    for (auto _ : state) {
        floatToS32Clamped(out.data(), in.data(), Block);
        benchmark::ClobberMemory();
    }
    countSamples(state, Block);
}
BENCHMARK(FloatToS32Clamped);
void PeerSwrFloatToS32(benchmark::State& state) {
    const auto in = unitFloats(Block);
    runSwr<int32_t>(state, AV_SAMPLE_FMT_FLT, AV_SAMPLE_FMT_S32, 1,
                    bytesOf(in.data(), Block * 4), 4, false);
}
BENCHMARK(PeerSwrFloatToS32);

void S32ToFloat(benchmark::State& state) {
    const auto in = anyInts(Block);
    std::vector<float> out(Block);
    for (auto _ : state) {
        convertSamplesS32toFloat(Block, in.data(), out.data());
        benchmark::ClobberMemory();
    }
    countSamples(state, Block);
}
BENCHMARK(S32ToFloat);
void PeerSwrS32ToFloat(benchmark::State& state) {
    const auto in = anyInts(Block);
    runSwr<float>(state, AV_SAMPLE_FMT_S32, AV_SAMPLE_FMT_FLT, 1, bytesOf(in.data(), Block * 4),
                  4, false);
}
BENCHMARK(PeerSwrS32ToFloat);

void S32PlanarToU8Planar(benchmark::State& state) {
    const auto in = anyInts(Block);
    std::vector<uint8_t> out(Block);
    // The planar routines take arrays of channel pointers; with a single channel each array has
    // one entry.
    const int32_t* ins[] = {in.data()};
    uint8_t* outs[] = {out.data()};
    for (auto _ : state) {
        convertSamplesS32PlanarToU8Planar(1, Block, ins, outs);
        benchmark::ClobberMemory();
    }
    countSamples(state, Block);
}
BENCHMARK(S32PlanarToU8Planar);
// The planar formats are chosen to match the routine above. With one channel the planar and packed
// layouts hold the same bytes, so only the format tags differ.
void PeerSwrS32ToU8(benchmark::State& state) {
    const auto in = anyInts(Block);
    runSwr<uint8_t>(state, AV_SAMPLE_FMT_S32P, AV_SAMPLE_FMT_U8P, 1,
                    bytesOf(in.data(), Block * 4), 1, true);
}
BENCHMARK(PeerSwrS32ToU8);

void S24PlanarToU8Planar(benchmark::State& state) {
    // The 16,384 random bytes are read as 3-byte samples, of which a block needs 12,288. Any byte
    // pattern is a valid integer sample.
    const auto in = anyInts(Block);
    std::vector<uint8_t> out(Block);
    const void* ins[] = {in.data()};
    uint8_t* outs[] = {out.data()};
    for (auto _ : state) {
        convertSamplesS24_3LEPlanarToU8Planar(1, Block, ins, outs);
        benchmark::ClobberMemory();
    }
    countSamples(state, Block);
}
BENCHMARK(S24PlanarToU8Planar);

void U32PlanarToU8Planar(benchmark::State& state) {
    const auto in = anyInts(Block);
    std::vector<uint8_t> out(Block);
    // Reading int32_t storage through uint32_t is allowed by the aliasing rules, as the two are
    // the signed and unsigned forms of one type.
    const uint32_t* ins[] = {reinterpret_cast<const uint32_t*>(in.data())};
    uint8_t* outs[] = {out.data()};
    for (auto _ : state) {
        convertSamplesU32PlanarToU8Planar(1, Block, ins, outs);
        benchmark::ClobberMemory();
    }
    countSamples(state, Block);
}
BENCHMARK(U32PlanarToU8Planar);

void S16PaddedToPlanarFloat(benchmark::State& state) {
    // The buffer is 4096 * 4 = 16,384 bytes, which is exactly 4,096 frames of two 16-bit samples.
    const auto in = anyInts(Block);
    std::vector<float> a(Block), b(Block);
    float* outs[] = {a.data(), b.data()};
    for (auto _ : state) {
        copySamplesS16PaddedtoPlanarFloat(2, Block, 4, in.data(), outs);
        benchmark::ClobberMemory();
    }
    // Two output channels are filled per call, so both are counted.
    countSamples(state, Block * 2);
}
BENCHMARK(S16PaddedToPlanarFloat);

// Interleaving: planar stereo to packed and back, 16 and 32 bits, beside libswresample's
// planar/packed conversion of the same format.
template <typename T>
void runInterleave(benchmark::State& state, void (*interleave)(uint32_t, uint32_t, const void*[],
                                                              void*)) {
    // The channel count comes from the Arg() values given at registration, so each Arg() is a
    // separate run.
    const uint32_t channels = uint32_t(state.range(0));
    // All planes lie in one allocation, plane c starting at element c * Block. T sets only the
    // width of an element; the contents are zero, as the values are just moved.
    std::vector<T> planes(Block * channels, T{}), out(Block * channels);
    std::vector<const void*> in;
    for (uint32_t c = 0; c < channels; ++c)
        in.push_back(planes.data() + c * Block);
    for (auto _ : state) {
        interleave(channels, Block, in.data(), out.data());
        benchmark::ClobberMemory();
    }
    countSamples(state, size_t(Block) * channels);
}

template <typename T>
void runDeinterleave(benchmark::State& state,
                     void (*deinterleave)(uint32_t, uint32_t, const void*, void*[])) {
    const uint32_t channels = uint32_t(state.range(0));
    std::vector<T> in(Block * channels, T{}), planes(Block * channels);
    // Mirrors runInterleave: here the pointers are to the output planes, and the single packed
    // buffer is the input.
    std::vector<void*> out;
    for (uint32_t c = 0; c < channels; ++c)
        out.push_back(planes.data() + c * Block);
    for (auto _ : state) {
        deinterleave(channels, Block, in.data(), out.data());
        benchmark::ClobberMemory();
    }
    countSamples(state, size_t(Block) * channels);
}

void Interleave16(benchmark::State& state) { runInterleave<int16_t>(state, interleaveSamples16bit); }
BENCHMARK(Interleave16)->Arg(2)->Arg(6);
void PeerSwrInterleave16(benchmark::State& state) {
    const int channels = int(state.range(0));
    // Two bytes per sample give the buffer size, and the fill makes every sample 0x0303. The last
    // argument is false because the output is packed although the input is planar.
    runSwr<int16_t>(state, AV_SAMPLE_FMT_S16P, AV_SAMPLE_FMT_S16, channels,
                    std::vector<uint8_t>(Block * channels * 2, 3), 2, false);
}
BENCHMARK(PeerSwrInterleave16)->Arg(2)->Arg(6);

void Deinterleave16(benchmark::State& state) {
    runDeinterleave<int16_t>(state, deinterleaveSamples16bit);
}
BENCHMARK(Deinterleave16)->Arg(2)->Arg(6);
void PeerSwrDeinterleave16(benchmark::State& state) {
    const int channels = int(state.range(0));
    // The formats are swapped against the interleaving peer, and the planar flag becomes true so
    // that one output pointer per channel is built.
    runSwr<int16_t>(state, AV_SAMPLE_FMT_S16, AV_SAMPLE_FMT_S16P, channels,
                    std::vector<uint8_t>(Block * channels * 2, 3), 2, true);
}
BENCHMARK(PeerSwrDeinterleave16)->Arg(2)->Arg(6);

void Interleave32(benchmark::State& state) { runInterleave<float>(state, interleaveSamples32bit); }
BENCHMARK(Interleave32)->Arg(2)->Arg(6);
// Four bytes per sample here; the zero bytes read as the float 0.0.
void PeerSwrInterleave32(benchmark::State& state) {
    const int channels = int(state.range(0));
    runSwr<float>(state, AV_SAMPLE_FMT_FLTP, AV_SAMPLE_FMT_FLT, channels,
                  std::vector<uint8_t>(Block * channels * 4, 0), 4, false);
}
BENCHMARK(PeerSwrInterleave32)->Arg(2)->Arg(6);

void Deinterleave32(benchmark::State& state) {
    runDeinterleave<float>(state, deinterleaveSamples32bit);
}
BENCHMARK(Deinterleave32)->Arg(2)->Arg(6);
void PeerSwrDeinterleave32(benchmark::State& state) {
    const int channels = int(state.range(0));
    runSwr<float>(state, AV_SAMPLE_FMT_FLT, AV_SAMPLE_FMT_FLTP, channels,
                  std::vector<uint8_t>(Block * channels * 4, 0), 4, true);
}
BENCHMARK(PeerSwrDeinterleave32)->Arg(2)->Arg(6);

// Three bytes with alignment 1, so there is no padding and an array of these is packed 24-bit
// data. runInterleave then spaces its planes 12,288 bytes apart.
struct Unit24 {
    uint8_t bytes[3];
};
void Interleave24(benchmark::State& state) { runInterleave<Unit24>(state, interleaveSamples24bit); }
BENCHMARK(Interleave24)->Arg(2);

void ExtractChannelS16(benchmark::State& state) {
    // The input holds six interleaved channels, 24,576 samples, while the output has room for one
    // channel.
    std::vector<int16_t> in(Block * 6, 1), out(Block);
    for (auto _ : state) {
        extractInterleavedChannelS16(6, Block, 3, in.data(), out.data());
        benchmark::ClobberMemory();
    }
    // Only the samples written are counted, not the six times larger input that is stepped over.
    countSamples(state, Block);
}
BENCHMARK(ExtractChannelS16);

} // namespace
