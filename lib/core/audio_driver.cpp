/*
 * Moves audio between a device and registered callbacks on a thread of its own. threadMain asks
 * the driver for its formats, sizes the buffers and then repeats rounds of output, input and
 * queued callback changes until a stop is requested. Only that thread touches the callback lists
 * while it runs; other threads queue additions and removals under callbackMutex_, and the driver
 * thread applies them between rounds. A removal normally returns only when the owner can no longer
 * be called, so the owner may be destroyed afterwards.
 */
#include "glimvane/core/audio_driver.h"

#include "glimvane/core/thread.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/time/ustclock.h"
#include "glimvane/util/log.h"

#include <algorithm>

namespace tessarine {

namespace {
// Pause of a round in which nothing moved.
constexpr long long IdleRoundNs = 99999;
} // namespace

AudioDriver::AudioDriver() = default;

// By now a derived driver's part is already destroyed, and the rounds call its overrides. Such a
// driver has to call threadStop earlier, as Application does before shutdown.
AudioDriver::~AudioDriver() { threadStop(); }

bool AudioDriver::getInputFormat(AudioFormat&) const { return false; }
bool AudioDriver::getOutputFormat(AudioFormat&) const { return false; }
int64_t AudioDriver::getInputLatency() const { return 0; }
int64_t AudioDriver::getOutputLatency() const { return 0; }
uint64_t AudioDriver::getCaptureAvailableSamples() const { return 0; }
uint64_t AudioDriver::getPlaybackAvailableWriteSpace() const { return 0; }
// A blocking driver is not asked for available space or samples: its read and write calls are
// expected to do the waiting.
bool AudioDriver::isBlocking() const { return true; }

void AudioDriver::registerType() {
    TypeInfo::add("AudioDriver", typeid(AudioDriver), TypeInfo::get(typeid(Object)));
}

// A second call while a thread exists does nothing. The thread object stays until threadStop, even
// if threadMain has returned early, so a restart needs threadStop first.
void AudioDriver::threadStart() {
    std::lock_guard guard(threadMutex_);
    if (thread_)
        return;
    thread_ = std::make_unique<ThreadFunc>([this] { threadMain(); });
    thread_->setName("audio-driver");
    thread_->start();
}

// Holds threadMutex_ through the join, so a concurrent threadStart waits until the old thread has
// ended. It must not be called from a callback, which would make the driver thread join itself.
void AudioDriver::threadStop() {
    std::lock_guard guard(threadMutex_);
    if (!thread_)
        return;
    thread_->stop();
    thread_->join();
    thread_.reset();
}

// Lays the channels out one after another in a single zeroed block. With 2 channels of 512 samples
// the buffer has 1024 floats and the channel pointers start at 0 and 512. They stay valid until
// the buffer is next resized or cleared.
void AudioDriver::sizeBuffers(const AudioFormat& format, std::vector<float>& buffer,
                              std::vector<float*>& channels) {
    buffer.assign(size_t{format.channels} * format.blockSize, 0.0f);
    channels.resize(format.channels);
    for (uint32_t c = 0; c < format.channels; ++c)
        channels[c] = buffer.data() + size_t{c} * format.blockSize;
}

void AudioDriver::threadMain() {
    AudioFormat output;
    AudioFormat input;
    if (getInputFormat(input)) {
        sizeBuffers(input, inputBuffer_, inputChannels_);
    } else {
        inputBuffer_.clear();
        inputChannels_.clear();
    }
    if (getOutputFormat(output)) {
        sizeBuffers(output, outputBuffer_, outputChannels_);
    } else {
        outputBuffer_.clear();
        outputChannels_.clear();
    }
    // With no sample rate in either direction there is nothing to run, and roundsRunning_ stays
    // false, so removals do not wait.
    if (input.sampleRate == 0 && output.sampleRate == 0)
        return;

    {
        // From here on a removal made on another thread waits for this one. The thread id lets
        // queueChange recognise a call that comes from inside a callback.
        std::lock_guard guard(callbackMutex_);
        roundsRunning_ = true;
        roundsThread_ = std::this_thread::get_id();
    }
    // Changes made while no thread ran (removals among them) apply before the first round.
    checkCallbacksModified();
    const Thread* self = Thread::current();
    while (self && !self->isStopRequested()) {
        // The steps are joined with |= rather than ||, so each of them runs in every round even
        // when an earlier one has moved something.
        bool moved = processOutput(output);
        moved |= processInput(input);
        moved |= checkCallbacksModified();
        if (!moved)
            ustclock_wait(IdleRoundNs);
    }
    {
        // Frees removals still waiting: their change may remain queued, but no callback runs until
        // the next threadMain, which applies it first.
        std::lock_guard guard(callbackMutex_);
        roundsRunning_ = false;
        roundsThread_ = {};
    }
    changesApplied_.notify_all();
}

bool AudioDriver::processOutput(const AudioFormat& format) {
    if (outputBuffer_.empty())
        return false;
    if (!isBlocking() && getPlaybackAvailableWriteSpace() < format.blockSize)
        return false;
    // Without this the previous block would be heard again wherever no callback writes. With no
    // callbacks at all, silence is sent.
    std::fill(outputBuffer_.begin(), outputBuffer_.end(), 0.0f);
    const AudioData data{format.sampleRate, format.channels, outputChannels_.data(),
                         outputPosition_, format.blockSize};
    for (const CallbackEntry& entry : outputCallbacks_)
        entry.callback(data, entry.owner);
    const int64_t written = writeSamples(outputChannels_.data(), format.blockSize);
    if (written < 0)
        TLOG_WARNING("Could not write samples to driver");
    outputPosition_ += format.blockSize;
    // A count of zero makes the round idle, which leads to the pause in threadMain if nothing else
    // moved.
    return written != 0;
}

bool AudioDriver::processInput(const AudioFormat& format) {
    if (inputBuffer_.empty())
        return false;
    if (!isBlocking() && getCaptureAvailableSamples() == 0)
        return false;
    // Callbacks are handed a full block whatever the read returned, so samples it did not fill are
    // silence instead of the last round's sound.
    std::fill(inputBuffer_.begin(), inputBuffer_.end(), 0.0f);
    const int64_t read = readSamples(inputChannels_.data(), format.blockSize);
    if (read < 0)
        TLOG_WARNING("Could not read samples from driver");
    const AudioData data{format.sampleRate, format.channels, inputChannels_.data(),
                         inputPosition_, format.blockSize};
    for (const CallbackEntry& entry : inputCallbacks_)
        entry.callback(data, entry.owner);
    inputPosition_ += format.blockSize;
    return read != 0;
}

// Shared path of the four public add and remove calls. The address of the list tells which owner
// set belongs to it, so pending has to be one of the two member lists.
void AudioDriver::queueChange(ChangeList& pending, bool add, Callback callback, Object* owner) {
    std::unique_lock lock(callbackMutex_);
    std::unordered_set<const Object*>& owners =
        &pending == &pendingOutput_ ? outputOwners_ : inputOwners_;
    // An owner with no callback listed or pending: none of its callbacks can run.
    const bool mayBeCalled = add || owners.count(owner) != 0;
    if (add)
        owners.insert(owner);
    modifyCallback(pending, add, std::move(callback), owner);
    const uint64_t change = ++changesQueued_;
    // Set after the change is queued: the driver thread reads the flag without the lock.
    callbacksModified_.store(true, std::memory_order_release);
    // On the driver thread itself waiting would never end, since that thread applies the changes.
    // A callback that removes its owner therefore returns at once, and the removal takes effect
    // after the round.
    if (add || !mayBeCalled || !roundsRunning_ || roundsThread_ == std::this_thread::get_id())
        return;
    // A removal waits until the driver thread has applied it (or ended its rounds): until
    // then it may still call the owner's callbacks.
    changesApplied_.wait(lock, [&] { return changesDone_ >= change || !roundsRunning_; });
}

void AudioDriver::addOutputCallback(Callback callback, Object* owner) {
    queueChange(pendingOutput_, true, std::move(callback), owner);
}

void AudioDriver::addInputCallback(Callback callback, Object* owner) {
    queueChange(pendingInput_, true, std::move(callback), owner);
}

void AudioDriver::removeOutputCallback(Object* owner) {
    queueChange(pendingOutput_, false, Callback(), owner);
}

void AudioDriver::removeInputCallback(Object* owner) {
    queueChange(pendingInput_, false, Callback(), owner);
}

void AudioDriver::modifyCallback(ChangeList& pending, bool add, Callback callback,
                                 Object* owner) {
    pending.push_back({add, std::move(callback), owner});
}

void AudioDriver::addCallback(ChangeList& pending, Callback callback, Object* owner) {
    modifyCallback(pending, true, std::move(callback), owner);
}

void AudioDriver::removeCallback(ChangeList& pending, Object* owner) {
    modifyCallback(pending, false, Callback(), owner);
}

// The flag keeps rounds without changes free of the lock. Waiting removals are notified after the
// lock is released, so they can take it immediately.
bool AudioDriver::checkCallbacksModified() {
    if (!callbacksModified_.load(std::memory_order_acquire))
        return false;
    {
        std::lock_guard guard(callbackMutex_);
        applyPendingLocked();
    }
    changesApplied_.notify_all();
    return true;
}

// Replaying additions here matters as well: for a queued removal followed by an addition of the
// same owner, the erase would otherwise drop an owner that still has a callback. The caller holds
// callbackMutex_.
void AudioDriver::applyPendingLocked() {
    // In the order made: an owner removed and not added again since has no callback left.
    for (auto [pending, owners] :
         {std::pair{&pendingInput_, &inputOwners_}, std::pair{&pendingOutput_, &outputOwners_}})
        for (const CallbackChange& change : *pending)
            if (change.add)
                owners->insert(change.owner);
            else
                owners->erase(change.owner);
    applyCallbackModifications(inputCallbacks_, pendingInput_);
    applyCallbackModifications(outputCallbacks_, pendingOutput_);
    pendingInput_.clear();
    pendingOutput_.clear();
    // Cleared under the lock, so a change queued later sets it again and is not lost. The counter
    // then covers every change numbered so far and releases its waiters.
    callbacksModified_.store(false, std::memory_order_relaxed);
    changesDone_ = changesQueued_;
}

// Applies the changes strictly in order. For a list holding A, a removal of A followed by a new
// addition leaves just the new callback, while the reverse order leaves none for A. A removal
// takes out all entries of its owner.
void AudioDriver::applyCallbackModifications(CallbackList& callbacks, ChangeList& pending) {
    const auto additions = std::count_if(pending.begin(), pending.end(),
                                         [](const CallbackChange& change) { return change.add; });
    callbacks.reserve(callbacks.size() + size_t(additions));
    for (CallbackChange& change : pending) {
        if (change.add) {
            callbacks.push_back({std::move(change.callback), change.owner});
        } else {
            std::erase_if(callbacks, [&](const CallbackEntry& entry) {
                return entry.owner == change.owner;
            });
        }
    }
}

} // namespace tessarine
