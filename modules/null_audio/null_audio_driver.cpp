/*
 * Moves audio blocks without hardware: playback goes to a WAV file or nowhere, capture yields
 * zeros, and sleeping between blocks imitates a device's pace. The driver thread enters through
 * writeSamples and readSamples, while other threads change properties, so one mutex guards the
 * settings, counters and WAV writer. Sleeps happen after that mutex is released. The thread has to
 * end before the writer is closed for good.
 */
#include "null_audio_driver.h"

#include "glimvane/core/accessor.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/time/ustclock.h"
#include "glimvane/util/log.h"

#include <algorithm>

namespace tessarine::modules {

// The field is a template argument, so an accessor holds no state and names its member at compile
// time. The casts are unchecked: obj has to be a NullAudioDriver.
template <typename V, V NullAudioDriver::*Member>
class LockedAccessor : public Accessor {
public:
    void get(const Object* obj, const PropertyInfo*, Variant& out) override {
        const auto* driver = static_cast<const NullAudioDriver*>(obj);
        std::lock_guard guard(driver->mutex_);
        out = Variant(driver->*Member);
    }
    void set(Object* obj, const PropertyInfo*, const Variant& value) override {
        auto* driver = static_cast<NullAudioDriver*>(obj);
        std::lock_guard guard(driver->mutex_);
        driver->*Member = value.as<V>();
    }
};

NullAudioDriver::NullAudioDriver() { setDeviceName("null"); }

// Its rounds call this driver's operations: the thread ends before this part of it goes.
NullAudioDriver::~NullAudioDriver() { threadStop(); }

// There is no device to acquire; the WAV file is opened later, by the first block written.
bool NullAudioDriver::open() { return true; }

// The path stays set, so a block written after this opens the file anew and replaces its contents,
// unless writing had already failed.
void NullAudioDriver::close() {
    std::lock_guard guard(mutex_);
    writer_.close();
}

// The caller holds mutex_, which is not recursive. A channel count of 0 turns that direction off:
// the answer is false and format is left untouched.
bool NullAudioDriver::fillFormat(AudioFormat& format, int64_t channelCount) const {
    if (channelCount <= 0 || sampleRate_ <= 0 || blockSize_ <= 0)
        return false;
    format.sampleFormat = SampleFormat::float_le;
    format.layout = SampleLayout::planar;
    format.sampleRate = uint32_t(sampleRate_);
    format.channels = uint32_t(channelCount);
    format.blockSize = uint32_t(blockSize_);
    return true;
}

bool NullAudioDriver::getInputFormat(AudioFormat& format) const {
    std::lock_guard guard(mutex_);
    return fillFormat(format, inputChannels_);
}

bool NullAudioDriver::getOutputFormat(AudioFormat& format) const {
    std::lock_guard guard(mutex_);
    return fillFormat(format, channels_);
}

void NullAudioDriver::shutdown() {
    // The thread goes first: a block written after close would open the WAV file again.
    threadStop();
    close();
}

bool NullAudioDriver::start() {
    {
        std::lock_guard guard(mutex_);
        startTime_ = 0;
    }
    threadStart();
    return true;
}

bool NullAudioDriver::stop() {
    threadStop();
    return true;
}

// Called with mutex_ held and with the current block already counted. At 48000 Hz, 480 samples are
// due 10 ms after startTime_; if 4 ms have passed, the result is 6000000. Working from the total
// rather than from each block's length means that oversleeping once shortens the next wait instead
// of adding up as drift.
int64_t NullAudioDriver::waitFor(uint64_t samplesMoved) {
    if (!realtime_ || sampleRate_ <= 0)
        return 0;
    const int64_t now = ustclock_get();
    if (startTime_ == 0)
        startTime_ = now;
    const int64_t due =
        startTime_ + int64_t(samplesMoved * 1000000000ull / uint64_t(sampleRate_));
    return due > now ? due - now : 0;
}

int64_t NullAudioDriver::writeSamples(float* const* samples, unsigned int count) {
    std::unique_lock lock(mutex_);
    // Opening waits until a block arrives, so the file gets the rate and channel count in force at
    // that moment.
    if (!wavFile_.empty() && !writer_.isOpen() && !writerFailed_) {
        if (!writer_.open(wavFile_, uint32_t(sampleRate_), uint32_t(channels_))) {
            TLOG_WARNING("Null audio: cannot write {}", wavFile_);
            writerFailed_ = true;
        }
    }
    // The failure sticks: later blocks return -1 without a new attempt or another warning, until
    // setWavFile receives a different path.
    if (writerFailed_)
        return -1;
    if (writer_.isOpen() && !writer_.append(samples, count)) {
        TLOG_WARNING("Null audio: writing {} failed", wavFile_);
        writerFailed_ = true;
        writer_.close();
        return -1;
    }
    samplesWritten_ += count;
    const int64_t wait = waitFor(samplesWritten_);
    // Sleeping with the lock held would block property access and setWavFile for up to the whole
    // wait.
    lock.unlock();
    ustclock_wait(wait);
    return count;
}

int64_t NullAudioDriver::readSamples(float* const* samples, unsigned int count) {
    std::unique_lock lock(mutex_);
    for (int64_t c = 0; c < inputChannels_; ++c)
        std::fill(samples[c], samples[c] + count, 0.0f);
    samplesRead_ += count;
    // With playback the writes set the pace.
    const int64_t wait = channels_ <= 0 ? waitFor(samplesRead_) : 0;
    lock.unlock();
    ustclock_wait(wait);
    return count;
}

std::string NullAudioDriver::getWavFile() const {
    std::lock_guard guard(mutex_);
    return wavFile_;
}

// The same path again changes nothing, so a recording in progress is not started over. A different
// one closes the old file and clears an earlier failure; writeSamples does the opening.
void NullAudioDriver::setWavFile(const std::string& path) {
    std::lock_guard guard(mutex_);
    if (path == wavFile_)
        return;
    writer_.close();
    writerFailed_ = false;
    wavFile_ = path;
}

int64_t NullAudioDriver::getSamplesWritten() const {
    std::lock_guard guard(mutex_);
    return int64_t(samplesWritten_);
}

int64_t NullAudioDriver::getSamplesRead() const {
    std::lock_guard guard(mutex_);
    return int64_t(samplesRead_);
}

// The parent type has to be registered already, which module_init checks. Plain settings go
// through LockedAccessor, but wavFile needs its setter because a change must also close the
// writer. The two counters get a getter only.
void NullAudioDriver::registerType() {
    TypeInfo* type = TypeInfo::add("NullAudioDriver", typeid(NullAudioDriver),
                                   TypeInfo::get(typeid(AudioDriver)));
    if (!type)
        return;
    using Self = NullAudioDriver;
    type->setFactory(new ObjectFactoryImpl<Self>);
    type->addInt("sampleRate", 48000, 1, 768000, new LockedAccessor<int64_t, &Self::sampleRate_>(),
                 "Samples per second");
    type->addInt("channels", 2, 0, 64, new LockedAccessor<int64_t, &Self::channels_>(),
                 "Playback channels; 0 for none");
    type->addInt("inputChannels", 2, 0, 64, new LockedAccessor<int64_t, &Self::inputChannels_>(),
                 "Capture channels; 0 for none");
    type->addInt("blockSize", 256, 1, 65536, new LockedAccessor<int64_t, &Self::blockSize_>(),
                 "Samples per channel in one round");
    type->addBool("realtime", true, new LockedAccessor<bool, &Self::realtime_>(),
                  "Take blocks at the sample rate; off: as fast as they come");
    type->addString("wavFile", "",
                    new GetSetAccessor<Self, std::string, &Self::getWavFile, &Self::setWavFile>(),
                    "WAV file the played samples are appended to; empty: discarded");
    type->addInt("samplesWritten", 0,
                 new GetAccessor<Self, int64_t, &Self::getSamplesWritten>(),
                 "Samples per channel played so far");
    type->addInt("samplesRead", 0, new GetAccessor<Self, int64_t, &Self::getSamplesRead>(),
                 "Samples per channel captured so far");
}

} // namespace tessarine::modules
