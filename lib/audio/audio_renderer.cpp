/*
 * Turns decoded audio frames into blocks of samples that stay in step with a clock. The producer
 * side hands in a frame with sendFrame and keeps calling update, which measures drift, feeds the
 * frame to the resampler and moves the result into a ring. The consumer, an audio thread, calls
 * renderAudio to copy a block out of the ring and then getRenderedAudio for the channel pointers.
 * Producer state is guarded by stateLock, which the consumer never takes; the two sides meet in
 * the ring, a few atomics and outputLock. init must succeed before frames can be resampled.
 */
#include "glimvane/audio/audio_renderer.h"

#include "audio/audio_sample_ring.h"

#include "glimvane/audio/audio_resampler.h"
#include "glimvane/core/audio_driver.h"
#include "glimvane/core/frame.h"
#include "glimvane/core/stream_info.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/time/synchronizable_clock.h"
#include "glimvane/util/log.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <vector>

namespace tessarine {

namespace {

// A frame whose relative time steps back by more than this started a new pass (a loop).
constexpr int64_t DiscontinuityTolerance = 100'000;
// Behind the clock by more than this, samples are skipped instead of sped up.
constexpr int64_t SkipThreshold = -50'000'000;
// Least time, in nanoseconds, between the last correction step, or the return to step, and the
// next choice of rate factor.
constexpr double OneSecond = 1e9;

// count samples at rate, in nanoseconds, truncated; 0 without a rate.
int64_t samplesToNanos(double count, double rate) {
    if (rate <= 0)
        return 0;
    return int64_t(count / rate * 1e9);
}

// Samples that a duration holds at rate, truncated toward zero.
int64_t nanosToSamples(double rate, double nanos) { return int64_t(rate * nanos / 1e9); }

} // namespace

class AudioRenderer::Private {
public:
    using Ring = audio_detail::AudioSampleRing;

    // Recursive because the methods nest while holding it: sendFrame calls update, which calls
    // resampleCurrentFrameAudio, which calls resampleAudio. Where outputLock is needed too, this
    // one is taken first.
    mutable std::recursive_mutex stateLock;
    // Replaced only with both stateLock and outputLock held, so holding either one is enough to
    // read it.
    Ref<AudioDriver> driver;
    Ref<SynchronizableClock> clock;
    // Taken by the consumer around each block (never waited for there: see renderAudio) and
    // by the producer to empty the ring or replace the driver between blocks.
    mutable std::mutex outputLock;
    // Null until init has made one; the resampling steps do nothing while it is null.
    Ref<AudioResampler> resampler;
    std::vector<float> resampleBuffer;
    // Pointers into resampleBuffer, one per channel and ResampleBlock floats apart; resizing that
    // buffer would leave them dangling.
    std::vector<float*> resampleChannels;
    uint32_t channels = 0;
    uint32_t inputRate = 0;
    AudioFormat outputFormat;
    // Estimate, in samples at the output rate, of what the resampler still holds: resampleAudio
    // adds to it, processResampledAudio subtracts. It is changed under stateLock and atomic for
    // the getter that reads it without the lock.
    std::atomic<int64_t> pendingResamplerSamples{0};
    Ring ring;
    // Consumer side only: what the last block rendered, or silence when it could not run.
    std::vector<float> outputBuffer = std::vector<float>(size_t(MaxChannels) * RingSamples);
    // Fixed pointers into outputBuffer, RingSamples apart, so that buffer must never be resized.
    std::array<float*, MaxChannels> outputChannels{};
    // Neither atomic nor under a lock of its own, so renderAudio and getRenderedAudio must run on
    // the same thread.
    bool lastBlockSilent = false;
    // Set by flush: the consumer clears its whole output buffer with its next block.
    std::atomic<bool> outputClearPending{false};
    // One block of silence, never written: fed through the resampler by the producer, and
    // handed to the mixer for a block the consumer could not render.
    const std::vector<float> silence = std::vector<float>(RingSamples, 0.0f);
    // Producer side: stand-ins for channels that a frame lacks.
    std::vector<float> missingChannel;
    // Pts of the first frame since construction or flush, before which renderAudio plays silence.
    // 0 means not set.
    std::atomic<int64_t> startTimestamp{0};
    // Multiplies the resampler's output rate: above 1 each input sample yields more output and
    // playback slows, below 1 it speeds up.
    float rateFactor = 1.0f;
    bool correcting = false;
    int64_t lastCorrectionTime = 0;
    int32_t correctionState = InStep;
    // Nanoseconds by which the next sample would be heard too early (positive) or too late
    // (negative).
    int64_t drift = 0;
    // 0 also means that playback has not begun: renderAudio then still aligns the start, and no
    // drift is measured.
    std::atomic<int64_t> renderedSamples{0};
    std::optional<Frame> currentFrame;
    // Samples per channel of currentFrame already fed or skipped, counted at the input rate.
    int64_t frameOffset = 0;
    int64_t expectedNextTimestamp = 0;
    int64_t expectedNextRelativeTimestamp = 0;

    Private(const Ref<AudioDriver>& d, const Ref<SynchronizableClock>& c) : driver(d), clock(c) {
        for (uint32_t ch = 0; ch < MaxChannels; ++ch)
            outputChannels[ch] = outputBuffer.data() + size_t(ch) * RingSamples;
    }

    uint32_t outputRate() const { return outputFormat.sampleRate; }

    // In samples, not time; callers convert it with the output rate. Takes no lock itself: the
    // caller holds stateLock or outputLock.
    int64_t driverLatency() const { return driver ? driver->getOutputLatency() : 0; }

    void dropFrame() {
        currentFrame.reset();
        frameOffset = 0;
    }

    // Samples of the current frame: its surface's, provided the buffer holds them all.
    uint32_t frameSamples() const {
        const Surface* surface = currentFrame ? currentFrame->getSurface() : nullptr;
        return surface ? surface->samples : 0;
    }

    // A frame without samples counts as used up at once, so it cannot block hasSpace.
    void dropFrameIfUsedUp() {
        if (currentFrame && frameOffset >= int64_t(frameSamples()))
            dropFrame();
    }
};

AudioRenderer::AudioRenderer(const Ref<AudioDriver>& driver, const Ref<SynchronizableClock>& clock)
    : d(std::make_unique<Private>(driver, clock)) {}

AudioRenderer::~AudioRenderer() = default;

void AudioRenderer::registerType() {
    TypeInfo::add("AudioRenderer", typeid(AudioRenderer), TypeInfo::get(typeid(Object)));
}

bool AudioRenderer::init(const AudioFormat& output, const StreamInfo& stream) {
    std::lock_guard lock(d->stateLock);
    // A second call reports success but ignores its arguments: the formats of the first call stay
    // in force.
    if (d->resampler) {
        TLOG_WARNING("Already initialized!");
        return true;
    }
    if (output.channels == 0) {
        TLOG_WARNING("Bad channel count in output");
        return false;
    }
    if (stream.channels <= 0) {
        TLOG_WARNING("Bad channel count in stream info");
        return false;
    }
    if (output.sampleRate <= 1000) {
        TLOG_WARNING("Bad samplerate in output");
        return false;
    }
    d->outputFormat = output;
    d->channels = uint32_t(stream.channels);
    d->inputRate = uint32_t(std::max(stream.sampleRate, 0));
    // Channels beyond the maximum are not an error: only the first MaxChannels of each frame are
    // fed to the resampler.
    if (d->channels > MaxChannels) {
        TLOG_WARNING("Audio channel count exceeds maximum: {} > {}", d->channels, MaxChannels);
        d->channels = MaxChannels;
    }
    Ref<Object> made = TypeInfo::instantiate("SoundTouch");
    Ref<AudioResampler> resampler(dynamic_cast<AudioResampler*>(made.get()));
    if (!resampler) {
        TLOG_WARNING("Could not create resampler");
        return false;
    }
    d->resampler = resampler;
    resampler->setInputRate(int(d->inputRate));
    resampler->setOutputRate(int(output.sampleRate));
    resampler->setChannels(int(d->channels));
    if (!resampler->initialize()) {
        TLOG_WARNING("Failed to initialize resampler");
        return false;
    }
    d->resampleBuffer.assign(size_t(d->channels) * ResampleBlock, 0.0f);
    d->resampleChannels.resize(d->channels);
    // The pointers are taken only after the buffer has its final size.
    for (uint32_t c = 0; c < d->channels; ++c)
        d->resampleChannels[c] = d->resampleBuffer.data() + size_t(c) * ResampleBlock;
    return true;
}

void AudioRenderer::sendFrame(const Frame& frame) {
    std::lock_guard lock(d->stateLock);
    if (d->currentFrame)
        TLOG_WARNING("Replaced existing audio frame!");
    const Surface* surface = frame.getSurface();
    // The cast makes the whole product 64-bit, so large counts do not wrap at 32 bits. 2 channels
    // of 1024 samples need 8192 bytes.
    const uint64_t needed = surface ? uint64_t(surface->channels) * surface->samples * sizeof(float)
                                    : 0;
    // A buffer shorter than its surface claims would be read past its end.
    if (!surface || !surface->buffer || !surface->buffer->data || surface->buffer->size < needed) {
        TLOG_WARNING("No data in audio frame!");
        d->dropFrame();
        return;
    }
    d->currentFrame = frame;
    d->frameOffset = 0;

    // Without a usable duration it is worked out from the sample count: 1024 samples at 48000 give
    // 21333333 ns.
    int64_t duration = frame.getDuration();
    if (duration == Frame::NoTime || duration < 0)
        duration = surface->rate ? samplesToNanos(surface->samples, surface->rate) : 0;

    // A new pass is joined to the old one by pts. If 5.000 s was expected at 48000 and the frame
    // starts at 5.010 s, 480 samples of silence go in first; if it starts at 4.995 s, its first
    // 240 samples are skipped as already covered.
    if (frame.getRelativePts() < d->expectedNextRelativeTimestamp - DiscontinuityTolerance) {
        const int64_t gap = frame.getPts() - d->expectedNextTimestamp;
        const int64_t n = nanosToSamples(d->inputRate, double(gap));
        if (n > 0)
            writeSilence(gap);
        else if (n < 0)
            d->frameOffset = -n;
    }
    // Set before the frame may be dropped, so that a frame skipped in full still moves the
    // expected times on.
    d->expectedNextTimestamp = frame.getPts() + duration;
    d->expectedNextRelativeTimestamp = frame.getRelativePts() + duration;
    d->dropFrameIfUsedUp();
    if (surface->rate != d->inputRate) {
        TLOG_WARNING("Input samplerate changed from {} to {}!", d->inputRate, surface->rate);
        d->inputRate = surface->rate;
    }
    update();
}

// Must be called again and again, also without a frame: each call moves at most one block from the
// resampler to the ring, and a frame that the resampler took only in part is continued here.
void AudioRenderer::update() {
    std::lock_guard lock(d->stateLock);
    if (d->currentFrame) {
        if (d->startTimestamp.load() == 0)
            d->startTimestamp.store(d->currentFrame->getPts());
        updateDriftCorrection();
        // Skips the whole lag, not just the part beyond the threshold, but no more than the frame
        // has left. A drift of -80 ms at 48000 asks for 3840 samples, so a frame of 1024 is
        // dropped whole and the next update measures again with the next frame.
        if (d->drift < SkipThreshold) {
            d->correctionState = SkippingSamples;
            const int64_t left = int64_t(d->frameSamples()) - d->frameOffset;
            const int64_t skip = std::min(left, nanosToSamples(d->inputRate, -double(d->drift)));
            if (skip > 0)
                d->frameOffset += skip;
            d->dropFrameIfUsedUp();
        }
        resampleCurrentFrameAudio();
    }
    processResampledAudio();
}

bool AudioRenderer::hasSpace() const {
    std::lock_guard lock(d->stateLock);
    // The same fill limit as in processResampledAudio: above it a new frame could be resampled but
    // not moved on to the ring.
    return !d->currentFrame && d->ring.fill() <= ResampleBlock;
}

bool AudioRenderer::hasPendingFrame() const {
    std::lock_guard lock(d->stateLock);
    return d->currentFrame.has_value();
}

size_t AudioRenderer::getAvailableSpace() const { return size_t(d->ring.space()); }

void AudioRenderer::flush() {
    std::lock_guard lock(d->stateLock);
    if (d->resampler)
        d->resampler->initialize();
    {
        // Emptying the ring while the consumer copies from it would move its counter under
        // it: the consumer is between blocks while this lock is held. The output buffers may
        // still be read by the mixer after the consumer's last block, so the consumer clears
        // them itself with its next block.
        std::lock_guard output(d->outputLock);
        // The ring, the rendered count and the start time are reset within one hold of outputLock,
        // so no block sees only some of them reset. The next frame then sets a new start time, and
        // renderAudio aligns to it again.
        d->ring.clear();
        d->renderedSamples.exchange(0);
        d->startTimestamp.exchange(0);
        d->outputClearPending.store(true);
    }
    std::fill(d->resampleBuffer.begin(), d->resampleBuffer.end(), 0.0f);
    d->dropFrame();
    d->drift = 0;
    d->lastCorrectionTime = 0;
    d->correctionState = InStep;
    d->pendingResamplerSamples.store(0);
    d->expectedNextTimestamp = 0;
    d->expectedNextRelativeTimestamp = 0;
    d->rateFactor = 1.0f;
    d->correcting = false;
}

uint32_t AudioRenderer::writeSilence(int64_t duration) {
    std::lock_guard lock(d->stateLock);
    // The cap keeps reads inside the silence block, which is RingSamples long; a longer gap is
    // filled only up to there. A negative duration gives a count below 1 and writes nothing.
    const int64_t n = std::min<int64_t>(nanosToSamples(d->inputRate, double(duration)), RingSamples);
    if (n <= 0 || !d->resampler)
        return 0;
    std::array<float*, MaxChannels> channels{};
    // All channels share the one block. The cast only fits the pointer type: resampleAudio passes
    // the data on as const.
    channels.fill(const_cast<float*>(d->silence.data()));
    AudioData block;
    block.sampleRate = d->inputRate;
    block.channels = d->channels;
    block.data = channels.data();
    block.samples = uint64_t(n);
    return resampleAudio(block);
}

uint32_t AudioRenderer::resampleAudio(const AudioData& input) {
    std::lock_guard lock(d->stateLock);
    if (input.samples == 0 || !d->resampler)
        return 0;
    // A faster clock needs fewer output samples for the same input: with an output rate of 48000
    // and factor 1, clock rate 2 gives 24000. With clock rate 1, factor 0.995 gives 47760. A clock
    // rate of 0 counts as 1 to avoid dividing by zero.
    const double clockRate = d->clock ? d->clock->getRate() : 1.0;
    const int resamplerOutputRate =
        int(double(d->rateFactor) * double(d->outputRate()) / (clockRate != 0 ? clockRate : 1.0));
    d->resampler->setInputRate(int(input.sampleRate));
    d->resampler->setOutputRate(resamplerOutputRate);
    d->resampler->updateRates();

    const uint32_t channels = std::min<uint32_t>(input.channels, MaxChannels);
    const uint64_t total = input.samples;
    std::array<const float*, MaxChannels> from{};
    uint64_t accepted = 0;
    // The resampler may take less than offered, so the rest is offered again until it takes
    // nothing. The return value can therefore be below input.samples, and the caller must keep its
    // place.
    while (accepted < total) {
        for (uint32_t c = 0; c < channels; ++c)
            from[c] = input.data[c] + accepted;
        const uint32_t chunk = uint32_t(std::min<uint64_t>(total - accepted, UINT32_MAX));
        const uint32_t taken = d->resampler->putSamples(from.data(), chunk);
        if (taken == 0)
            break;
        accepted += taken;
    }
    // Converts accepted input to output samples: 1024 samples from 44100 to 48000 add 1114. The
    // fraction is cut off, so the count is only approximate.
    if (d->inputRate > 0)
        d->pendingResamplerSamples +=
            int64_t(double(resamplerOutputRate) / double(d->inputRate) * double(accepted));
    return uint32_t(accepted);
}

void AudioRenderer::resampleCurrentFrameAudio() {
    std::lock_guard lock(d->stateLock);
    if (!d->currentFrame)
        return;
    // Needs no null check: sendFrame keeps only frames with a surface and a large enough buffer.
    const Surface* surface = d->currentFrame->getSurface();
    const uint32_t samples = surface->samples;
    const int64_t left = std::max<int64_t>(0, int64_t(samples) - d->frameOffset);
    // Channels the frame lacks are fed silence.
    if (surface->channels < d->channels && d->missingChannel.size() < samples)
        d->missingChannel.assign(samples, 0.0f);
    // Samples are planar: all of channel 0, then all of channel 1, each surface->samples long. The
    // offset is clamped so that a start pointer never passes the end of its channel.
    auto* base = reinterpret_cast<float*>(surface->buffer->data);
    std::array<float*, MaxChannels> channels{};
    for (uint32_t c = 0; c < d->channels; ++c) {
        float* start = c < surface->channels ? base + size_t(c) * samples : d->missingChannel.data();
        channels[c] = start + std::min<int64_t>(d->frameOffset, samples);
    }
    AudioData input;
    input.sampleRate = d->inputRate;
    input.channels = d->channels;
    input.data = channels.data();
    input.samples = uint64_t(left);
    // What the resampler refused stays in the frame for the next update; the frame goes only when
    // its last sample is taken.
    d->frameOffset += resampleAudio(input);
    d->dropFrameIfUsedUp();
}

void AudioRenderer::processResampledAudio() {
    std::lock_guard lock(d->stateLock);
    // Pulling only at or below one block of fill means this path never fills the ring beyond two
    // blocks.
    if (!d->resampler || d->ring.fill() > ResampleBlock)
        return;
    const uint32_t n = d->resampler->receiveSamples(d->resampleChannels.data(), ResampleBlock);
    // Clamped at 0 because the count is an estimate and the resampler may return more than was
    // expected. A plain load and store is enough since every writer holds stateLock.
    d->pendingResamplerSamples.store(std::max<int64_t>(0, d->pendingResamplerSamples.load() - n));
    AudioData block;
    block.sampleRate = d->outputRate();
    block.channels = d->channels;
    block.data = d->resampleChannels.data();
    block.samples = n;
    bufferAudio(block);
}

void AudioRenderer::bufferAudio(const AudioData& block) {
    std::lock_guard lock(d->stateLock);
    if (block.samples == 0)
        return;
    const uint64_t space = d->ring.space();
    uint64_t count = block.samples;
    // On overflow the tail of the new block is lost; samples already in the ring stay.
    if (count > space) {
        TLOG_WARNING("output buffer overflow, available: {}, dropped {}/{} samples", space,
                     count - space, count);
        count = space;
    }
    const uint32_t channels = std::min<uint32_t>(block.channels, MaxChannels);
    for (uint32_t c = 0; c < channels; ++c)
        d->ring.write(c, block.data[c], uint32_t(count));
    // One commit for all channels, after the last of them is written, keeps the channels in line.
    d->ring.commitWrite();
}

// Compares the pts of the next unfed sample with the time it would be heard, after all that is
// queued before it. At now = 10.000 s with 20 ms in the ring, 5 ms in the resampler and 15 ms of
// latency that is 10.040 s; a sample due at 10.055 s gives a drift of +15 ms, answered by factor
// 1.001.
void AudioRenderer::updateDriftCorrection() {
    std::lock_guard lock(d->stateLock);
    if (d->renderedSamples.load() == 0 || !d->currentFrame || !d->clock)
        return;
    const double outRate = d->outputRate();
    const int64_t resamplerTime = samplesToNanos(double(d->pendingResamplerSamples.load()), outRate);
    const int64_t bufferedTime = samplesToNanos(double(d->ring.fill()), outRate);
    const int64_t latencyTime = samplesToNanos(double(d->driverLatency()), outRate);
    const int64_t framePosition = samplesToNanos(double(d->frameOffset), d->inputRate);
    const int64_t now = d->clock->now();
    const int64_t heardAt = now + bufferedTime + resamplerTime + latencyTime;
    d->drift = (d->currentFrame->getPts() + framePosition) - heardAt;

    const double seconds = double(d->drift) / 1e9;
    const double magnitude = std::fabs(seconds);
    constexpr double InStepBound = double(0.001f);
    constexpr double StartBound = double(0.01f);
    constexpr double StrongBound = double(0.03f);
    // Correction starts at 10 ms but ends only below 1 ms; with a single bound the factor would
    // flip back and forth around it.
    if (d->correcting && magnitude < InStepBound) {
        d->correcting = false;
        d->rateFactor = 1.0f;
        d->correctionState = InStep;
        d->lastCorrectionTime = now;
        return;
    }
    if (!d->correcting && magnitude < StartBound)
        return;
    if (double(now - d->lastCorrectionTime) < OneSecond || magnitude <= StartBound)
        return;
    float& factor = d->rateFactor;
    // The strong step can replace the slight one, but not the reverse: at 1.005 a drift that has
    // shrunk to 20 ms changes nothing, and the factor holds until the drift is below 1 ms or
    // changes sign.
    if (seconds > StrongBound && factor < 1.005f) {
        factor = 1.005f;
        d->correctionState = SlowedMore;
    } else if (seconds > 0 && factor <= 1.0f) {
        factor = 1.001f;
        d->correctionState = SlowedSlightly;
    } else if (seconds < -StrongBound && factor > 0.995f) {
        factor = 0.995f;
        d->correctionState = SpedUpMore;
    } else if (seconds < 0 && factor >= 1.0f) {
        factor = 0.999f;
        d->correctionState = SpedUpSlightly;
    }
    // Reached also when no branch changed the factor, so the one-second wait starts anew either
    // way.
    d->lastCorrectionTime = now;
    d->correcting = true;
}

void AudioRenderer::setAudioDriver(const Ref<AudioDriver>& driver) {
    std::lock_guard lock(d->stateLock);
    // The consumer asks the driver for its latency within a block.
    std::lock_guard output(d->outputLock);
    d->driver = driver;
}

int64_t AudioRenderer::renderAudio(const AudioData& request) {
    // The audio thread never waits: while the producer holds the lock (emptying the ring,
    // replacing the driver) this block is silence and the ring is looked at again next time.
    std::unique_lock lock(d->outputLock, std::try_to_lock);
    // Ring and rendered count are left untouched, so the samples are delayed by a block, not lost.
    if (!lock.owns_lock()) {
        d->lastBlockSilent = true;
        return 0;
    }
    d->lastBlockSilent = false;
    if (d->outputClearPending.exchange(false))
        std::fill(d->outputBuffer.begin(), d->outputBuffer.end(), 0.0f);
    const uint32_t c = std::min<uint32_t>(request.channels, MaxChannels);
    int64_t n = int64_t(std::min<uint64_t>(request.samples, RingSamples));
    // Cleared first, so whatever the ring cannot fill, before a late start or after an underrun,
    // is heard as silence.
    for (uint32_t ch = 0; ch < c; ++ch)
        std::fill_n(d->outputChannels[ch], n, 0.0f);

    int64_t offset = 0;
    // Until the first sample is out, the block is lined up with the start time. If that lies 5 ms
    // after playTime at 48000, a block of 480 gets 240 samples of silence and then 240 from the
    // ring. A start beyond the block leaves n at 0, and the next block works it out again.
    if (d->renderedSamples.load() == 0) {
        int64_t playTime = d->clock ? d->clock->now() : 0;
        if (request.sampleRate != 0)
            playTime += int64_t((double(d->driverLatency()) - double(request.samples)) /
                                double(request.sampleRate) * 1e9);
        const int64_t start = d->startTimestamp.load();
        if (start > playTime) {
            offset = std::min<int64_t>(n, nanosToSamples(request.sampleRate, double(start - playTime)));
            n -= offset;
        }
    }
    if (n <= 0)
        return 0;
    const int64_t k = std::min<int64_t>(int64_t(d->ring.fill()), n);
    if (k == 0)
        return 0;
    for (uint32_t ch = 0; ch < c; ++ch)
        d->ring.read(ch, d->outputChannels[ch] + offset, uint32_t(k));
    // Committed only after every channel is copied, since this gives the space back to the
    // producer.
    d->ring.commitRead(uint64_t(k));
    d->renderedSamples.fetch_add(k);
    // Counts samples from the ring only, without the leading silence, so it is not the length of
    // the valid part of the block.
    return k;
}

// Call after renderAudio. The pointers lead into buffers that the next block overwrites, or to the
// shared silence, so the caller must only read them. Entries beyond the requested channels are
// null.
std::array<float*, AudioRenderer::MaxChannels> AudioRenderer::getRenderedAudio(uint32_t channels) {
    std::array<float*, MaxChannels> out{};
    const uint32_t c = std::min<uint32_t>(channels, MaxChannels);
    for (uint32_t ch = 0; ch < c; ++ch)
        out[ch] = d->lastBlockSilent ? const_cast<float*>(d->silence.data())
                                     : d->outputChannels[ch];
    return out;
}

int64_t AudioRenderer::getPendingResamplerTime() const {
    return samplesToNanos(double(d->pendingResamplerSamples.load()), d->outputRate());
}

int64_t AudioRenderer::getPendingBufferedTime() const {
    return samplesToNanos(double(d->ring.fill()), d->outputRate());
}

// Locked because setAudioDriver may replace the driver meanwhile.
int64_t AudioRenderer::getDriverLatencyTime() const {
    std::lock_guard lock(d->stateLock);
    return samplesToNanos(double(d->driverLatency()), d->outputRate());
}

int64_t AudioRenderer::getCurrentDriftTime() const {
    std::lock_guard lock(d->stateLock);
    return d->drift;
}

int32_t AudioRenderer::getCurrentCorrectionState() const {
    std::lock_guard lock(d->stateLock);
    return d->correctionState;
}

int64_t AudioRenderer::getRenderedSamplesCount() const { return d->renderedSamples.load(); }

int64_t AudioRenderer::getBufferedSamplesCount() const {
    std::lock_guard lock(d->stateLock);
    return int64_t(d->ring.fill());
}

float AudioRenderer::getRateFactor() const {
    std::lock_guard lock(d->stateLock);
    return d->rateFactor;
}

// The renderer keeps ownership. The lock covers only fetching the pointer, not later calls through
// it.
AudioResampler* AudioRenderer::getResampler() const {
    std::lock_guard lock(d->stateLock);
    return d->resampler.get();
}

} // namespace tessarine
