#pragma once
// The engine's side of an audio device. Concrete drivers in modules do the device access; the
// base runs the driver thread, which moves one block per round between the device and the
// registered callbacks: output callbacks mix into the block that goes to the device, input
// callbacks receive each captured block. Callbacks are added and removed from any thread; the
// driver thread applies the changes between rounds, so that its rounds take no lock.
#include "glimvane/audio/sample_format.h"
#include "glimvane/core/object.h"
#include "glimvane/util/export.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

namespace tessarine {

class ThreadFunc;

struct GLIM_EXPORT AudioFormat {
    SampleFormat sampleFormat = SampleFormat::float_le;
    SampleLayout layout = SampleLayout::planar;
    // 0: the device has no such direction.
    uint32_t sampleRate = 0;
    uint32_t channels = 0;
    // Samples per channel moved in one round of the driver thread.
    uint32_t blockSize = 0;
};

// What callbacks receive: one block of planar float samples.
struct GLIM_EXPORT AudioData {
    uint32_t sampleRate = 0;
    uint32_t channels = 0;
    // One buffer of samples per channel.
    float** data = nullptr;
    // Samples of this direction that passed before this block.
    uint64_t position = 0;
    // Samples per channel in this block.
    uint64_t samples = 0;
};

class GLIM_EXPORT AudioDriver : public Object {
public:
    using Callback = std::function<void(const AudioData&, Object*)>;
    struct CallbackEntry {
        Callback callback;
        // Identity only: no reference is held.
        Object* owner = nullptr;
    };
    struct CallbackChange {
        bool add = false;
        Callback callback;
        Object* owner = nullptr;
    };
    using CallbackList = std::vector<CallbackEntry>;
    using ChangeList = std::vector<CallbackChange>;

    AudioDriver();
    // Stops the thread. Drivers stop it in their own destructor already, since its rounds
    // call their operations.
    ~AudioDriver() override;

    // Device operations of the concrete drivers.
    virtual bool open() = 0;
    virtual void close() = 0;
    // False: no capture.
    virtual bool getInputFormat(AudioFormat& format) const;
    // False: no playback.
    virtual bool getOutputFormat(AudioFormat& format) const;
    // In samples.
    virtual int64_t getInputLatency() const;
    virtual int64_t getOutputLatency() const;
    // Called when the application ends, right after threadStop.
    virtual void shutdown() = 0;
    virtual bool start() = 0;
    virtual bool stop() = 0;
    virtual uint64_t getCaptureAvailableSamples() const;
    virtual uint64_t getPlaybackAvailableWriteSpace() const;
    // count samples per channel; negative on failure.
    virtual int64_t readSamples(float* const* channels, unsigned int count) = 0;
    virtual int64_t writeSamples(float* const* channels, unsigned int count) = 0;
    // True: reads and writes wait for the device themselves, so the thread asks for no
    // available samples or space first.
    virtual bool isBlocking() const;

    static void registerType();

    // A thread named "audio-driver" running threadMain; nothing when one exists (also one
    // that has ended by itself).
    void threadStart();
    // Stops and joins the thread; nothing without one.
    void threadStop();
    void threadMain();
    // One round of each direction; true when the device took or gave samples.
    bool processOutput(const AudioFormat& format);
    bool processInput(const AudioFormat& format);

    void addOutputCallback(Callback callback, Object* owner);
    void addInputCallback(Callback callback, Object* owner);
    // Removes every callback of owner. Returns once the driver thread can no longer call
    // them, so that the owner may go right after (at once for an owner that has none); from a
    // callback (on the driver thread) the removal applies at the end of the round instead.
    void removeOutputCallback(Object* owner);
    void removeInputCallback(Object* owner);

    static void modifyCallback(ChangeList& pending, bool add, Callback callback, Object* owner);
    static void addCallback(ChangeList& pending, Callback callback, Object* owner);
    static void removeCallback(ChangeList& pending, Object* owner);
    // Applies the pending changes, if any; true when it did. Driver thread only.
    bool checkCallbacksModified();
    static void applyCallbackModifications(CallbackList& callbacks, ChangeList& pending);

    const std::string& getDeviceName() const { return deviceName_; }
    void setDeviceName(std::string_view name) { deviceName_ = name; }

private:
    void queueChange(ChangeList& pending, bool add, Callback callback, Object* owner);
    // Under callbackMutex_.
    void applyPendingLocked();
    static void sizeBuffers(const AudioFormat& format, std::vector<float>& buffer,
                            std::vector<float*>& channels);

    std::mutex callbackMutex_;
    // Signalled when pending changes have been applied or the rounds have ended.
    std::condition_variable changesApplied_;
    std::mutex threadMutex_;
    std::unique_ptr<ThreadFunc> thread_;
    std::vector<float> inputBuffer_;
    std::vector<float> outputBuffer_;
    std::vector<float*> inputChannels_;
    std::vector<float*> outputChannels_;
    CallbackList inputCallbacks_;
    CallbackList outputCallbacks_;
    ChangeList pendingInput_;
    ChangeList pendingOutput_;
    std::atomic<bool> callbacksModified_{false};
    // Under callbackMutex_: numbers of the changes queued and applied so far, and whether the
    // driver thread is in its rounds (then it alone touches the callback lists).
    uint64_t changesQueued_ = 0;
    uint64_t changesDone_ = 0;
    bool roundsRunning_ = false;
    std::thread::id roundsThread_;
    // Under callbackMutex_: the owners of each direction that have callbacks in its list or
    // on their way to it. Removing an owner not among them waits for no round: a scene of
    // thousands of players, each removing callbacks it never added, took a round each.
    std::unordered_set<const Object*> outputOwners_;
    std::unordered_set<const Object*> inputOwners_;
    uint64_t outputPosition_ = 0;
    uint64_t inputPosition_ = 0;
    std::string deviceName_;
};

} // namespace tessarine
