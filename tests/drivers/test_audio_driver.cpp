// The audio driver base: its thread, rounds and deferred callback changes, and the null audio
// driver module through it.
#include "driver_modules.h"

#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "support/patience.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace tessarine::testing {
namespace {

using test::LogCapture;

// Polls until the condition holds; fails the test after a long while instead of hanging.
template <typename Condition>
bool eventually(Condition condition) {
    // The deadline is taken from the steady clock, so a change of the system time can neither cut
    // the wait short nor stretch it.
    const auto giveUp = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(tessarine::testing::patienceMs(60000));
    // The condition is tested before the deadline, so one that already holds returns without
    // sleeping. It runs on the calling thread while the driver thread works, so what it reads must
    // be atomic or locked.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// A device scripted by the test: its formats, whether it blocks, how much it takes or has,
// and what its reads and writes report. Configure it before the thread starts.
class ScriptedDriver : public AudioDriver {
public:
    // The thread calls this class's overrides and uses its members, so it has to end here. The
    // base destructor runs only after both are gone.
    ~ScriptedDriver() override { threadStop(); }

    bool open() override { return true; }
    void close() override {}
    void shutdown() override {}
    bool start() override { return true; }
    bool stop() override { return true; }

    // An empty optional means the device lacks this direction. The query is counted even when
    // refused: a starting thread asks once for input and once for output, so tests read two
    // queries as one thread start.
    bool getInputFormat(AudioFormat& format) const override {
        ++formatQueries;
        if (!input)
            return false;
        format = *input;
        return true;
    }
    bool getOutputFormat(AudioFormat& format) const override {
        ++formatQueries;
        if (!output)
            return false;
        format = *output;
        return true;
    }
    bool isBlocking() const override { return blocking; }
    // Counting the queries lets a test wait until the thread has looked at the device many times
    // before it asserts that nothing was played.
    uint64_t getPlaybackAvailableWriteSpace() const override {
        ++spaceQueries;
        return space.load();
    }
    uint64_t getCaptureAvailableSamples() const override {
        ++captureQueries;
        return captured.load();
    }
    // Needs an output format and a count of at least 1, as it picks the last sample of the last
    // channel. The return value is whatever the test scripted, not the count, so 1 stands for
    // success however large the block is.
    int64_t writeSamples(float* const* channels, unsigned int count) override {
        std::lock_guard guard(mutex);
        // Writes return at once and rounds follow each other quickly, so the record is capped
        // instead of growing for as long as the thread runs.
        if (written.size() < 64)
            written.push_back(channels[output->channels - 1][count - 1]);
        // Raised after the sample is stored, so a test that sees n writes also finds their
        // records, up to the cap.
        ++writes;
        return writeResult;
    }
    int64_t readSamples(float* const* channels, unsigned int count) override {
        // Each channel gets its own constant, its index plus one, so a swapped or missing channel
        // shows: channel 1 must read 2.0.
        for (uint32_t c = 0; c < input->channels; ++c)
            for (unsigned int s = 0; s < count; ++s)
                channels[c][s] = float(c + 1);
        ++reads;
        return readResult;
    }

    static AudioFormat format(uint32_t channels, uint32_t blockSize) {
        AudioFormat f;
        f.sampleRate = 48000;
        f.channels = channels;
        f.blockSize = blockSize;
        return f;
    }

    std::optional<AudioFormat> input;
    std::optional<AudioFormat> output;
    // Read by the driver thread without a lock, like the formats and results, so tests set it
    // before threadStart. The limits below are atomic because tests change them while the thread
    // runs.
    bool blocking = true;
    int64_t writeResult = 1;
    int64_t readResult = 1;
    // The largest value means the device never runs short, so only tests that lower it see refused
    // rounds.
    std::atomic<uint64_t> space{UINT64_MAX};
    std::atomic<uint64_t> captured{UINT64_MAX};
    mutable std::atomic<int> formatQueries{0};
    mutable std::atomic<int> spaceQueries{0};
    mutable std::atomic<int> captureQueries{0};
    std::atomic<int> writes{0};
    std::atomic<int> reads{0};
    std::mutex mutex;
    // The last sample of the last channel of the first writes.
    std::vector<float> written;
};

// What output callbacks saw, from the driver thread.
struct Seen {
    // Guards both vectors, which grow together: entry i of each describes the same call.
    std::mutex mutex;
    std::vector<uint64_t> positions;
    std::vector<bool> zeroed;
    std::atomic<int> calls{0};
};

// The returned callback keeps a reference to seen, so seen must outlive the driver's last call of
// it. It adds to the block instead of overwriting it, which lets several recorders mix: 0.25 and
// then 0.5 leave 0.75.
AudioDriver::Callback recorder(Seen& seen, float add) {
    return [&seen, add](const AudioData& data, Object*) {
        bool zero = true;
        for (uint32_t c = 0; c < data.channels; ++c)
            for (uint64_t s = 0; s < data.samples; ++s) {
                // Tested before the addition on the next line; the other way round, a recorder
                // would see its own output and never report a zeroed block.
                zero = zero && data.data[c][s] == 0.0f;
                data.data[c][s] += add;
            }
        std::lock_guard guard(seen.mutex);
        if (seen.positions.size() < 1000) {
            seen.positions.push_back(data.position);
            seen.zeroed.push_back(zero);
        }
        // Raised last, so a reader that sees n calls can count on n stored entries, up to the cap
        // of 1000.
        ++seen.calls;
    };
}

// Callbacks are told apart by the owner's address, so an empty object is enough.
class Owner : public Object {};

TEST(AudioDriverBase, WithoutFormatsTheThreadEndsAtOnceAndStaysOwned) {
    ScriptedDriver driver;
    driver.threadStart();
    ASSERT_TRUE(eventually([&] { return driver.formatQueries == 2; }));
    driver.threadStart(); // the ended thread is still held: nothing starts
    driver.threadStop();
    // Still one pair of queries: a second thread would have asked for both formats again and made
    // it 4.
    EXPECT_EQ(driver.formatQueries, 2);
    driver.threadStart();
    // After threadStop a new start works again, and its two queries bring the total from 2 to 4.
    ASSERT_TRUE(eventually([&] { return driver.formatQueries == 4; }));
    driver.threadStop();
    driver.threadStop(); // without a thread: nothing
    EXPECT_EQ(driver.writes, 0);
}

TEST(AudioDriverBase, StartingTwiceRunsOneThread) {
    ScriptedDriver driver;
    driver.output = ScriptedDriver::format(2, 64);
    driver.threadStart();
    driver.threadStart();
    ASSERT_TRUE(eventually([&] { return driver.writes > 10; }));
    driver.threadStop();
    // Two starts with one thread give one pair of format queries; the second thread would have
    // raised this to 4.
    EXPECT_EQ(driver.formatQueries, 2);
}

TEST(AudioDriverBase, OutputCallbacksMixIntoAZeroedBlockAtConsecutivePositions) {
    ScriptedDriver driver;
    driver.output = ScriptedDriver::format(2, 64);
    Owner a, b;
    Seen first, second;
    driver.addOutputCallback(recorder(first, 0.25f), &a);
    driver.addOutputCallback(recorder(second, 0.5f), &b);
    driver.threadStart();
    // The second recorder runs after the first in a round, so once it has 20 calls the first has
    // at least as many.
    ASSERT_TRUE(eventually([&] { return second.calls >= 20; }));
    driver.threadStop();

    std::lock_guard guard(first.mutex);
    ASSERT_GE(first.positions.size(), 20u);
    for (size_t i = 0; i < first.positions.size(); ++i) {
        // Blocks follow without gaps or overlap: 0, 64, 128 and so on.
        EXPECT_EQ(first.positions[i], i * 64);
        EXPECT_TRUE(first.zeroed[i]) << "round " << i;
        EXPECT_FALSE(second.zeroed[i]) << "the second callback sees what the first mixed";
    }
    std::lock_guard written(driver.mutex);
    ASSERT_FALSE(driver.written.empty());
    // The device gets the sum of both callbacks, 0.25 + 0.5. These values are exact in binary, so
    // plain equality works.
    EXPECT_EQ(driver.written[0], 0.75f);
}

TEST(AudioDriverBase, NonBlockingDeviceWithoutSpaceGetsNoRounds) {
    ScriptedDriver driver;
    driver.output = ScriptedDriver::format(1, 256);
    driver.blocking = false;
    // One sample short of the block of 256, the tightest case that must still be refused.
    driver.space = 255;
    Owner owner;
    Seen seen;
    driver.addOutputCallback(recorder(seen, 1.0f), &owner);
    driver.threadStart();
    // Fifty queries show that the thread is running and keeps asking, so the zero counts below
    // mean refusal and not a late start.
    ASSERT_TRUE(eventually([&] { return driver.spaceQueries >= 50; }));
    EXPECT_EQ(seen.calls, 0);
    EXPECT_EQ(driver.writes, 0);
    // Exactly one block fits, so rounds must begin; the comparison with the block size has to
    // include equality.
    driver.space = 256;
    ASSERT_TRUE(eventually([&] { return seen.calls >= 3; }));
    driver.threadStop();
    std::lock_guard guard(seen.mutex);
    EXPECT_EQ(seen.positions[0], 0u) << "refused rounds did not move the position";
    EXPECT_EQ(seen.positions[1], 256u);
}

TEST(AudioDriverBase, InputCallbacksGetTheCapturedBlocks) {
    ScriptedDriver driver;
    driver.input = ScriptedDriver::format(2, 32);
    driver.blocking = false;
    driver.captured = 0;
    Owner owner;
    std::atomic<int> calls{0};
    // Plain vectors, filled on the driver thread; the test reads them only after threadStop has
    // ended it.
    std::vector<uint64_t> positions;
    std::vector<float> lastChannel;
    driver.addInputCallback(
        [&](const AudioData& data, Object* who) {
            EXPECT_EQ(who, &owner);
            EXPECT_EQ(data.sampleRate, 48000u);
            if (positions.size() < 10) {
                positions.push_back(data.position);
                // The last sample of the second channel, which readSamples fills with 2.0, so a
                // block that is too short or lacks a channel shows up.
                lastChannel.push_back(data.data[1][31]);
            }
            ++calls;
        },
        &owner);
    driver.threadStart();
    ASSERT_TRUE(eventually([&] { return driver.captureQueries >= 50; }));
    EXPECT_EQ(calls, 0) << "nothing captured, nothing read";
    EXPECT_EQ(driver.reads, 0);
    driver.captured = 1; // any count lets a full block be read
    ASSERT_TRUE(eventually([&] { return calls >= 10; }));
    driver.threadStop();
    for (size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(positions[i], i * 32);
        EXPECT_EQ(lastChannel[i], 2.0f);
    }
}

TEST(AudioDriverBase, DeviceFailuresAreLoggedAndRoundsGoOn) {
    ScriptedDriver driver;
    driver.output = ScriptedDriver::format(1, 16);
    driver.input = ScriptedDriver::format(1, 16);
    // Any negative result counts as a failure here; the two directions use different values, and
    // neither may end the thread.
    driver.writeResult = -1;
    driver.readResult = -5;
    Owner owner;
    Seen out;
    std::atomic<int> inputCalls{0};
    driver.addOutputCallback(recorder(out, 0.0f), &owner);
    driver.addInputCallback([&](const AudioData&, Object*) { ++inputCalls; }, &owner);
    // Capture starts before the thread, so the messages of the very first round are caught too.
    LogCapture log(LogLevel::WARNING);
    driver.threadStart();
    ASSERT_TRUE(eventually([&] { return out.calls >= 3 && inputCalls >= 3; }));
    driver.threadStop();
    EXPECT_TRUE(log.contains("Could not write samples to driver"));
    EXPECT_TRUE(log.contains("Could not read samples from driver"));
    std::lock_guard guard(out.mutex);
    // The third round starts at 2 * 16 even though both writes before it failed.
    EXPECT_EQ(out.positions[2], 32u) << "positions advance after failed writes";
}

// Works on the two lists directly, with no driver or thread, so the outcome depends on the order
// of changes alone.
TEST(AudioDriverBase, PendingChangesApplyInOrder) {
    using Entry = AudioDriver::CallbackEntry;
    Owner a, b, nobody;
    std::vector<std::string> calls;
    auto named = [&calls](std::string name) {
        return [&calls, name](const AudioData&, Object*) { calls.push_back(name); };
    };
    AudioDriver::CallbackList list;
    AudioDriver::ChangeList pending;
    AudioDriver::addCallback(pending, named("f"), &a);
    AudioDriver::addCallback(pending, named("x"), &b);
    AudioDriver::addCallback(pending, named("g"), &a);
    // One removal drops every earlier entry of its owner, here f and g, and leaves x between them
    // in place.
    AudioDriver::removeCallback(pending, &a);
    AudioDriver::applyCallbackModifications(list, pending);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].owner, &b);

    // Emptied so that the second batch holds only its own changes and the first is not applied
    // twice.
    pending.clear();
    AudioDriver::addCallback(pending, named("h"), &a);
    // A removal reaches only what was added before it: h goes, while h2, added next for the same
    // owner, stays.
    AudioDriver::removeCallback(pending, &a);
    AudioDriver::addCallback(pending, named("h2"), &a);
    AudioDriver::addCallback(pending, named("y"), &b);
    AudioDriver::removeCallback(pending, &nobody); // an owner without callbacks
    AudioDriver::applyCallbackModifications(list, pending);
    AudioData data;
    for (const Entry& entry : list)
        entry.callback(data, entry.owner);
    EXPECT_EQ(calls, (std::vector<std::string>{"x", "h2", "y"}));
}

TEST(AudioDriverBase, RemovalWithoutCallbacksStillTakesOneLockedApplication) {
    ScriptedDriver driver;
    Owner nobody;
    EXPECT_FALSE(driver.checkCallbacksModified());
    driver.removeInputCallback(&nobody);
    EXPECT_TRUE(driver.checkCallbacksModified());
    // The call that reports a change also uses it up, so the next one finds nothing to apply.
    EXPECT_FALSE(driver.checkCallbacksModified());
}

TEST(AudioDriverBase, ChangesMadeBeforeTheThreadRunsApplyBeforeItsFirstRound) {
    ScriptedDriver driver;
    driver.output = ScriptedDriver::format(1, 8);
    Owner a;
    Seen removed, kept;
    driver.addOutputCallback(recorder(removed, 1.0f), &a);
    // The same owner is added twice on purpose: the single removal below has to take both entries.
    driver.addOutputCallback(recorder(removed, 1.0f), &a);
    driver.removeOutputCallback(&a);
    driver.threadStart();
    ASSERT_TRUE(eventually([&] { return driver.writes >= 10; }));
    // The earlier removal must not stick to the owner: a callback added for it later, with the
    // thread running, is called as usual.
    driver.addOutputCallback(recorder(kept, 1.0f), &a);
    ASSERT_TRUE(eventually([&] { return kept.calls >= 5; }));
    driver.threadStop();
    EXPECT_EQ(removed.calls, 0);
}

// Owners come and go on other threads while the driver runs: once removal has returned, the
// driver never calls a callback of the removed owner again, so the owner may be destroyed.
TEST(AudioDriverBase, RemovedCallbacksNeverRunAfterRemovalReturns) {
    ScriptedDriver driver;
    driver.output = ScriptedDriver::format(2, 16);
    driver.input = ScriptedDriver::format(1, 16);
    driver.threadStart();

    constexpr int Threads = 4;
    constexpr int Rounds = 1500;
    std::atomic<int> lateCalls{0};
    std::atomic<int> calls{0};
    // Records on the owner itself whether its removal has returned and whether the driver has
    // reached it.
    struct Guarded : Object {
        std::atomic<bool> removed{false};
        std::atomic<int> touched{0};
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < Rounds; ++i) {
                auto* owner = new Guarded;
                auto callback = [&](const AudioData&, Object* who) {
                    auto* guarded = static_cast<Guarded*>(who);
                    if (guarded->removed.load())
                        ++lateCalls;
                    ++guarded->touched; // freed memory, if called too late
                    ++calls;
                };
                // Mixes the directions across threads: in round 0, threads 0 and 2 use output
                // while 1 and 3 use input. The removal below has to name the same direction as the
                // addition.
                const bool output = (i + t) % 2 == 0;
                if (output)
                    driver.addOutputCallback(callback, owner);
                else
                    driver.addInputCallback(callback, owner);
                // Mostly once the driver calls it, sometimes while it is still pending.
                if (i % 4 != 0)
                    while (owner->touched.load() == 0)
                        std::this_thread::yield();
                if (output)
                    driver.removeOutputCallback(owner);
                else
                    driver.removeInputCallback(owner);
                // Set only once removal has returned, so a callback that finds it set ran too
                // late.
                owner->removed = true;
                delete owner;
            }
        });
    }
    // Joined before the driver stops: the workers spin until the driver calls them, which a
    // stopped thread would never do.
    for (auto& thread : threads)
        thread.join();
    driver.threadStop();
    EXPECT_EQ(lateCalls, 0);
    // Without this, a driver that never called anything would pass.
    EXPECT_GT(calls, 0);
}

TEST(AudioDriverBase, CallbacksMayRemoveThemselvesOnTheDriverThread) {
    ScriptedDriver driver;
    driver.output = ScriptedDriver::format(1, 8);
    Owner owner;
    std::atomic<int> calls{0};
    driver.addOutputCallback(
        [&](const AudioData&, Object* who) {
            ++calls;
            driver.removeOutputCallback(who); // must not wait for its own thread
        },
        &owner);
    driver.threadStart();
    ASSERT_TRUE(eventually([&] { return driver.writes >= 20; }));
    driver.threadStop();
    // The thread went on for 20 writes, yet the callback ran once: its removal took effect before
    // the next round.
    EXPECT_EQ(calls, 1);
}

TEST(AudioDriverBase, RemovalReturnsWhenTheThreadStops) {
    // Held by pointer so that the driver can be destroyed while its thread is still running.
    auto driver = std::make_unique<ScriptedDriver>();
    driver->output = ScriptedDriver::format(1, 8);
    driver->threadStart();
    ASSERT_TRUE(eventually([&] { return driver->writes >= 2; }));
    Owner owner;
    driver->addOutputCallback([](const AudioData&, Object*) {}, &owner);
    driver->removeOutputCallback(&owner);
    driver->setDeviceName("scripted");
    EXPECT_EQ(driver->getDeviceName(), "scripted");
    driver.reset(); // stops the running thread
}

// A device whose writes wait at a gate that the test opens: its thread stays inside a round.
class GatedDriver : public ScriptedDriver {
public:
    // The gate opens first, because a thread held in writeSamples could not end and threadStop
    // would wait for it. Both steps belong here, before the gate's own members are destroyed.
    ~GatedDriver() override {
        release();
        threadStop();
    }
    // Announces its arrival, then waits for the gate. Once open, the gate stays open and later
    // writes pass straight through.
    int64_t writeSamples(float* const* channels, unsigned int count) override {
        std::unique_lock lock(gateMutex_);
        ++waiting_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
        // Released before the base records the write, so the gate's lock covers only the gate's
        // state.
        lock.unlock();
        return ScriptedDriver::writeSamples(channels, count);
    }
    // Returns at once if a write has already arrived, and false if none comes in time.
    bool waitUntilHeld() {
        std::unique_lock lock(gateMutex_);
        return changed_.wait_for(lock, std::chrono::milliseconds(patienceMs(60000)),
                                 [this] { return waiting_ > 0; });
    }
    void release() {
        {
            std::lock_guard lock(gateMutex_);
            open_ = true;
        }
        changed_.notify_all();
    }

private:
    std::mutex gateMutex_;
    // Signals both an arrival and the opening, so waiters use notify_all and test their own
    // predicate.
    std::condition_variable changed_;
    int waiting_ = 0;
    bool open_ = false;
};

// Removing owners that have no callback (a player removes callbacks it never added) needs no
// round of the driver: none of theirs can run. An owner with a callback still waits for one.
TEST(AudioDriverBase, RemovingAnOwnerWithoutCallbacksWaitsForNoRound) {
    GatedDriver driver;
    driver.output = ScriptedDriver::format(1, 8);
    Owner listed;
    Owner removedBefore;
    Owner nobody;
    Seen seen;
    driver.addOutputCallback(recorder(seen, 1.0f), &listed);
    driver.addOutputCallback(recorder(seen, 1.0f), &removedBefore);
    driver.removeOutputCallback(&removedBefore);
    driver.threadStart();
    // From here the thread sits inside its first round: the pending changes have been applied, so
    // listed has a callback and removedBefore has none.
    ASSERT_TRUE(driver.waitUntilHeld());

    // Three ways to have no callback: never added, added only to the other direction, and already
    // removed.
    auto quick = std::async(std::launch::async, [&] {
        driver.removeOutputCallback(&nobody);
        driver.removeInputCallback(&listed);
        driver.removeOutputCallback(&removedBefore);
    });
    // A guard against a removal that waits for the held round, not a speed goal.
    const bool returned =
        quick.wait_for(std::chrono::milliseconds(patienceMs(10000))) == std::future_status::ready;
    // This owner's callback belongs to the held round, so its removal must block until the gate
    // opens.
    auto waiting = std::async(std::launch::async, [&] { driver.removeOutputCallback(&listed); });
    const bool listedReturnedEarly =
        waiting.wait_for(std::chrono::milliseconds(50)) == std::future_status::ready;
    // Opened before anything is checked. The futures of std::async wait for their tasks when
    // destroyed, so leaving the test with the gate shut would hang it.
    driver.release();
    quick.wait();
    waiting.wait();
    EXPECT_TRUE(returned) << "a removal of an owner without callbacks waited for the round";
    EXPECT_FALSE(listedReturnedEarly) << "a listed owner's removal returned inside the round";
    // Taken after the removal has returned. The held round was the first write, so reaching 3
    // means two more rounds that must not raise this count.
    const int calls = seen.calls;
    ASSERT_TRUE(eventually([&] { return driver.writes >= 3; }));
    driver.threadStop();
    EXPECT_EQ(seen.calls, calls);
}

// The null audio driver, loaded by name like any module.
class NullAudioTest : public DriverModuleTest {
protected:
    // The base comes first: make needs the registered types and the module search path.
    void SetUp() override {
        DriverModuleTest::SetUp();
        driver = make<AudioDriver>("null_audio", "NullAudioDriver");
        ASSERT_TRUE(driver);
    }
    // The order matters: end the thread, drop the last reference, then let the base unload the
    // module whose code the driver runs. The driver may be null if SetUp failed.
    void TearDown() override {
        if (driver)
            driver->threadStop();
        driver.reset();
        DriverModuleTest::TearDown();
    }
    // A failed assertion here leaves only this helper; the test itself goes on.
    void set(const char* property, const Variant& value) {
        ASSERT_TRUE(driver->setProperty(property, value)) << property;
    }
    int64_t samplesWritten() {
        Variant value;
        driver->getProperty("samplesWritten", value);
        return value.as<int64_t>();
    }

    Ref<AudioDriver> driver;
    TempDir dir;
};

TEST_F(NullAudioTest, FormatsFollowItsProperties) {
    EXPECT_EQ(driver->getDeviceName(), "null");
    AudioFormat output;
    ASSERT_TRUE(driver->getOutputFormat(output));
    EXPECT_EQ(output.sampleRate, 48000u);
    EXPECT_EQ(output.channels, 2u);
    EXPECT_EQ(output.blockSize, 256u);
    EXPECT_EQ(output.sampleFormat, SampleFormat::float_le);
    EXPECT_EQ(output.layout, SampleLayout::planar);
    Variant realtime;
    ASSERT_TRUE(driver->getProperty("realtime", realtime));
    EXPECT_TRUE(realtime.asBool());

    set("channels", Variant(0));
    set("inputChannels", Variant(6));
    set("sampleRate", Variant(96000));
    AudioFormat input;
    // Zero channels switch a direction off, so the output format is refused while input, now with
    // 6 channels, appears at the shared sample rate.
    EXPECT_FALSE(driver->getOutputFormat(output));
    ASSERT_TRUE(driver->getInputFormat(input));
    EXPECT_EQ(input.channels, 6u);
    EXPECT_EQ(input.sampleRate, 96000u);
}

TEST_F(NullAudioTest, PlayedSamplesGoToAWavFileAndCaptureIsSilent) {
    const std::string wav = dir.file("played.wav");
    set("realtime", Variant(false));
    set("sampleRate", Variant(8000));
    set("blockSize", Variant(64));
    set("inputChannels", Variant(1));
    set("wavFile", Variant(wav));
    Owner owner;
    std::atomic<int> silentBlocks{0};
    std::atomic<int> inputBlocks{0};
    // Writes a ramp that names each sample's position, negated on the right channel, so a lost,
    // repeated or swapped sample can be found in the file.
    driver->addOutputCallback(
        [](const AudioData& data, Object*) {
            for (uint32_t c = 0; c < data.channels; ++c)
                for (uint64_t s = 0; s < data.samples; ++s)
                    data.data[c][s] = float(data.position + s) * (c == 0 ? 1.0f : -1.0f);
        },
        &owner);
    driver->addInputCallback(
        [&](const AudioData& data, Object*) {
            bool silent = true;
            for (uint64_t s = 0; s < data.samples; ++s)
                silent = silent && data.data[0][s] == 0.0f;
            silentBlocks += silent;
            ++inputBlocks;
        },
        &owner);
    driver->threadStart();
    ASSERT_TRUE(eventually([&] { return samplesWritten() >= 64 * 40; }));
    // Must come before the file is read: the sizes in the header are compared with the file's
    // final length.
    driver->shutdown();
    EXPECT_EQ(silentBlocks.load(), inputBlocks.load());
    EXPECT_GT(inputBlocks, 0);

    const std::string bytes = readFile(wav);
    // The checks below rely on a 58-byte header: the data tag at 50, its size at 54 and the
    // samples from 58 on.
    ASSERT_GE(bytes.size(), 58u);
    // Copied with memcpy because the offsets need not be aligned for the type. The bytes are taken
    // in host order, which matches WAV on little-endian machines.
    auto u16 = [&](size_t at) { uint16_t v; std::memcpy(&v, bytes.data() + at, 2); return v; };
    auto u32 = [&](size_t at) { uint32_t v; std::memcpy(&v, bytes.data() + at, 4); return v; };
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    // The RIFF size leaves out the tag and the size field itself, 8 bytes together.
    EXPECT_EQ(u32(4), bytes.size() - 8);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(u16(20), 3);    // float
    EXPECT_EQ(u16(22), 2);    // channels
    EXPECT_EQ(u32(24), 8000u);
    EXPECT_EQ(u16(34), 32);
    EXPECT_EQ(bytes.substr(50, 4), "data");
    const uint32_t dataBytes = u32(54);
    EXPECT_EQ(dataBytes, bytes.size() - 58);
    // samplesWritten counts per channel, so 2 channels of 4 bytes each give 8 bytes a sample: 2560
    // samples make 20480 bytes.
    EXPECT_EQ(dataBytes, uint64_t(samplesWritten()) * 2 * 4);
    const size_t frames = dataBytes / 8;
    ASSERT_GE(frames, 64u * 40);
    for (size_t f = 0; f < frames; ++f) {
        float left, right;
        std::memcpy(&left, bytes.data() + 58 + f * 8, 4);
        std::memcpy(&right, bytes.data() + 58 + f * 8 + 4, 4);
        // The expected value is converted to float just as the callback did it, so exact
        // comparison holds. Asserting stops at the first wrong frame instead of reporting
        // thousands.
        ASSERT_EQ(left, float(f)) << f;
        ASSERT_EQ(right, -float(f)) << f;
    }
}

TEST_F(NullAudioTest, AFileThatCannotBeWrittenFailsTheWrites) {
    set("realtime", Variant(false));
    set("wavFile", Variant(dir.file("missing-folder/played.wav")));
    LogCapture log(LogLevel::WARNING);
    driver->threadStart();
    // Setting the path succeeded; the failure appears only once the thread writes, first through
    // the base's general message.
    ASSERT_TRUE(eventually([&] { return log.contains("Could not write samples to driver"); }));
    driver->threadStop();
    EXPECT_TRUE(log.contains("Null audio: cannot write " + dir.file("missing-folder/played.wav")));
    // Failed writes are not counted as played.
    EXPECT_EQ(samplesWritten(), 0);
}

TEST_F(NullAudioTest, RealTimePacingStillMovesBlocks) {
    set("sampleRate", Variant(192000));
    set("blockSize", Variant(32));
    driver->threadStart();
    // 640 samples last about 3.3 ms at 192000 Hz. Only progress is checked, not the pace, so a
    // slow machine does not fail the test.
    ASSERT_TRUE(eventually([&] { return samplesWritten() >= 32 * 20; }));
    driver->threadStop();
}

} // namespace
} // namespace tessarine::testing
