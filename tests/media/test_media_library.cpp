#include "glimvane/core/json.h"
#include "glimvane/core/patch.h"
#include "glimvane/media/media_library.h"
#include "support/json_text.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tessarine {
namespace {

using test::parsed;
using test::patchOf;

// A library with one of each kind of item, as the server sends it.
const char* const fullLibrary =
    R"({"collections":{"1":{"name":"Act 1","slots":{"3":{"contentUrl":"file://intro.mov","name":"Intro"}}}},)"
    R"("cuegroups":{"2":{"active":true,"cues":{"1":{"action":"play","mediaUrl":"core://collections/1/slots/3",)"
    R"("timecode":36000}},"name":"Opening"}},)"
    R"("playlists":{"5":{"entries":{"1.0":{"mediaUrl":"core://collections/1/slots/3"}},"name":"Show"}}})";

TEST(MediaLibrary, LoadsCopiesAndSavesByteExact) {
    Ref<MediaLibrary> library(new MediaLibrary);
    EXPECT_EQ(library->toJson().toString(), R"({"collections":{},"cuegroups":{},"playlists":{}})");
    ASSERT_TRUE(library->parseJson(parsed(fullLibrary)));
    const std::string saved = library->toJson().toString();
    Ref<MediaLibrary> reloaded(new MediaLibrary);
    ASSERT_TRUE(reloaded->parseJson(parsed(saved)));
    EXPECT_EQ(reloaded->toJson().toString(), saved);

    int calls = 0;
    int owner = 0;
    library->addListener(&owner, [&](const Patch&) { ++calls; });
    Ref<MediaLibrary> copied = library->copy();
    EXPECT_EQ(copied->toJson().toString(), saved);
    copied->collections.find(1)->setName("Changed");
    EXPECT_EQ(library->toJson().toString(), saved);
    copied->notifyListeners(Patch());
    EXPECT_EQ(calls, 0);

    library->clear();
    EXPECT_EQ(library->toJson().toString(), R"({"collections":{},"cuegroups":{},"playlists":{}})");
    library->notifyListeners(Patch());
    EXPECT_EQ(calls, 1);
}

TEST(MediaLibrary, PartialJson) {
    Ref<MediaLibrary> library(new MediaLibrary);
    ASSERT_TRUE(library->parseJson(parsed(fullLibrary)));
    const std::string before = library->toJson().toString();
    ASSERT_TRUE(library->parseJson(parsed("{}")));
    EXPECT_EQ(library->toJson().toString(), before);
    ASSERT_TRUE(library->parseJson(parsed(R"({"collections":{}})")));
    EXPECT_TRUE(library->collections.getCollections().empty());
    EXPECT_EQ(library->playlists.getPlaylists().size(), 1u);
    EXPECT_EQ(library->cueGroups.getCueGroups().size(), 1u);
}

// A failed load leaves every library as it was; it used to keep the libraries of the steps
// before the failing one already replaced.
TEST(MediaLibrary, FailedLoadChangesNothing) {
    const struct {
        const char* json;
        const char* error;
    } cases[] = {
        {R"({"collections":{"300":{}},"cuegroups":{},"playlists":{}})", "Failed to parse Collection library from JSON"},
        {R"({"collections":{},"cuegroups":{"0":{}},"playlists":{}})", "Failed to parse Cue library from JSON"},
        {R"({"collections":{},"cuegroups":{},"playlists":{"x":{}}})", "Failed to parse Playlist library from JSON"},
    };
    for (const auto& c : cases) {
        test::LogCapture capture;
        Ref<MediaLibrary> library(new MediaLibrary);
        ASSERT_TRUE(library->parseJson(parsed(fullLibrary)));
        const std::string before = library->toJson().toString();
        EXPECT_FALSE(library->parseJson(parsed(c.json)));
        EXPECT_EQ(library->toJson().toString(), before) << c.json;
        EXPECT_TRUE(capture.contains(LogLevel::ERROR, c.error)) << c.json;
    }
    test::LogCapture capture;
    Ref<MediaLibrary> library(new MediaLibrary);
    EXPECT_FALSE(library->parseJson(parsed("[]")));
    EXPECT_EQ(capture.messagesAt(LogLevel::WARNING),
              std::vector<std::string>{"Invalid source JSON type, must be an object"});
}

TEST(MediaLibrary, ListenersAreCalledInKeyOrder) {
    Ref<MediaLibrary> library(new MediaLibrary);
    char keys[3];
    std::vector<int> order;
    const Patch* seen = nullptr;
    const auto record = [&](int who) {
        return [&, who](const Patch& patch) {
            order.push_back(who);
            seen = &patch;
        };
    };
    test::LogCapture capture;
    EXPECT_TRUE(library->addListener(&keys[2], record(2)));
    EXPECT_TRUE(library->addListener(&keys[0], record(0)));
    EXPECT_TRUE(library->addListener(&keys[1], record(1)));
    EXPECT_FALSE(library->addListener(&keys[1], record(9)));
    EXPECT_FALSE(library->addListener(nullptr, record(9)));
    EXPECT_EQ(capture.messagesAt(LogLevel::WARNING), std::vector<std::string>{"Listener already exists"});
    const Patch patch = patchOf(R"([{"op":"replace","path":"/playlists/1/name","value":"x"}])");
    library->notifyListeners(patch);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(seen, &patch);
    EXPECT_TRUE(library->removeListener(&keys[1]));
    EXPECT_FALSE(library->removeListener(&keys[1]));
    EXPECT_FALSE(library->removeListener(nullptr));
    order.clear();
    library->notifyListeners(patch);
    EXPECT_EQ(order, (std::vector<int>{0, 2}));
    // A callback may remove a listener that comes after it; that one is then skipped.
    library->addListener(&keys[1], [&](const Patch&) {
        order.push_back(1);
        library->removeListener(&keys[2]);
    });
    order.clear();
    library->notifyListeners(patch);
    EXPECT_EQ(order, (std::vector<int>{0, 1}));
}

// A listener that publishes what followed from a patch: every listener, also those after it,
// receives the causing patch first, and the outer call returns once the follow-ups are out.
TEST(MediaLibrary, PatchesPublishedByListenersFollowTheirCause) {
    Ref<MediaLibrary> library(new MediaLibrary);
    char keys[3];
    std::vector<std::string> seen[3];
    const Patch cause = patchOf(R"([{"op":"replace","path":"/playlists/1/name","value":"a"}])");
    const Patch effect = patchOf(R"([{"op":"replace","path":"/playlists/1/name","value":"b"}])");
    const Patch last = patchOf(R"([{"op":"replace","path":"/playlists/1/name","value":"c"}])");
    for (int i : {0, 2})
        library->addListener(&keys[i], [&, i](const Patch& patch) {
            seen[i].push_back(patch.ops[0].value.asString());
        });
    library->addListener(&keys[1], [&](const Patch& patch) {
        const std::string value = patch.ops[0].value.asString();
        seen[1].push_back(value);
        if (value == "a") {
            library->notifyListeners(effect);
            library->notifyListeners(last);
            EXPECT_EQ(seen[2], std::vector<std::string>{}) << "nothing overtakes the cause";
        }
    });
    library->notifyListeners(cause);
    for (const auto& order : seen)
        EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));

    // The queue belongs to the delivering thread: a failed callback does not leave it behind.
    library->addListener(&keys[0], [](const Patch&) {});
    library->removeListener(&keys[0]);
    library->addListener(&keys[0], [](const Patch&) { throw std::runtime_error("listener failed"); });
    EXPECT_THROW(library->notifyListeners(cause), std::runtime_error);
    library->removeListener(&keys[0]);
    seen[2].clear();
    library->notifyListeners(last);
    EXPECT_EQ(seen[2], std::vector<std::string>{"c"});
}

// Two writers on two threads: the second change waits behind the first one's delivery, in the
// order the two were queued, and its writer does not wait for the first one's listeners (they
// may wait for a lock that writer holds).
TEST(MediaLibrary, ChangesOfTwoThreadsReachEveryListenerInTheOrderTheyWereQueued) {
    Ref<MediaLibrary> library(new MediaLibrary);
    std::mutex mutex;
    std::condition_variable changed;
    bool firstInDelivery = false;
    bool releaseFirst = false;
    std::vector<std::string> seen[2];
    char keys[2];
    library->addListener(&keys[0], [&](const Patch& patch) {
        std::unique_lock lock(mutex);
        seen[0].push_back(patch.ops[0].value.asString());
        if (seen[0].back() == "first") {
            firstInDelivery = true;
            changed.notify_all();
            changed.wait(lock, [&] { return releaseFirst; });
        }
    });
    library->addListener(&keys[1], [&](const Patch& patch) {
        std::lock_guard lock(mutex);
        seen[1].push_back(patch.ops[0].value.asString());
    });
    const auto change = [](const char* name) {
        return patchOf(std::string(R"([{"op":"replace","path":"/playlists/1/name","value":")") + name +
                       "\"}]");
    };
    std::thread firstWriter([&] { library->notifyListeners(change("first")); });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return firstInDelivery; });
    }
    library->notifyListeners(change("second"));
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(seen[0], std::vector<std::string>{"first"});
        EXPECT_EQ(seen[1], std::vector<std::string>{}) << "the second change overtook the first";
        releaseFirst = true;
    }
    changed.notify_all();
    firstWriter.join();
    for (const auto& order : seen)
        EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
}

// A change queued just as another thread's turn of delivery ends is delivered by its own
// writer: none is left waiting in the queue once every writer has returned.
TEST(MediaLibrary, NoChangeIsLeftUndeliveredWhenTwoThreadsWriteAtOnce) {
    Ref<MediaLibrary> library(new MediaLibrary);
    std::atomic<int> heard{0};
    int key = 0;
    library->addListener(&key, [&](const Patch&) { heard.fetch_add(1, std::memory_order_relaxed); });
    const Patch change = patchOf(R"([{"op":"replace","path":"/playlists/1/name","value":"x"}])");
    constexpr int kRounds = 20000;
    // One partner thread for every round, met at a barrier that counts what was heard while
    // both writers stand at it: they sleep rather than spin while they wait, and meet once a
    // round (a thread made and spun for each round took over five minutes on a machine loaded
    // several times over its cores; this takes about one there).
    int roundsEnded = 0;
    int failedRound = -1;
    std::barrier meet(2, [&]() noexcept {
        if (failedRound < 0 && heard.load() != 2 * roundsEnded)
            failedRound = roundsEnded - 1;
        ++roundsEnded;
    });
    const auto writeEveryRound = [&] {
        for (int round = 0; round < kRounds; ++round) {
            meet.arrive_and_wait();
            library->queueNotification(change);
            library->deliverNotifications();
        }
        meet.arrive_and_wait();
    };
    std::thread other(writeEveryRound);
    writeEveryRound();
    other.join();
    EXPECT_EQ(roundsEnded, kRounds + 1);
    EXPECT_EQ(failedRound, -1) << "a change stayed queued in round " << failedRound;
    library->removeListener(&key);
}

// One thread registers and removes listeners while another edits the library under its mutex
// and notifies without it, as the library's writers do.
TEST(MediaLibrary, RegistrationAndNotificationOnDifferentThreads) {
    Ref<MediaLibrary> library(new MediaLibrary);
    std::atomic<int> calls{0};
    std::atomic<bool> done{false};
    int anchor = 0;
    std::thread registrar([&] {
        char keys[8];
        for (int round = 0; round < 2000; ++round) {
            void* key = &keys[round % 8];
            std::lock_guard lock(library->getMutex());
            library->addListener(key, [&](const Patch&) {
                std::lock_guard inner(library->getMutex());
                calls.fetch_add(1, std::memory_order_relaxed);
            });
            if (round % 3 == 0)
                library->removeListener(&keys[(round + 4) % 8]);
        }
        for (char& key : keys)
            library->removeListener(&key);
        done = true;
    });
    library->addListener(&anchor, [&](const Patch&) { calls.fetch_add(1, std::memory_order_relaxed); });
    int edits = 0;
    while (!done || edits < 100) {
        Patch patch;
        {
            std::lock_guard lock(library->getMutex());
            const Json before = library->toJson();
            library->playlists.insert(edits % 50, Playlist());
            Patch::diff(before, library->toJson(), patch);
        }
        library->notifyListeners(patch);
        ++edits;
    }
    registrar.join();
    EXPECT_GE(calls.load(), edits);
}

} // namespace
} // namespace tessarine
