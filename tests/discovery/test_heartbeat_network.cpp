// Heartbeats between a sender and a listener on the loopback interface of a network namespace
// of the test's own: nothing reaches the host's interfaces.
#include "glimvane/discovery/heartbeat_receiver.h"
#include "glimvane/discovery/heartbeat_sender.h"
#include "glimvane/network/multicast_receiving_socket_wrapper.h"
#include "glimvane/network/multicast_sending_socket_wrapper.h"
#include "glimvane/time/ustclock.h"

#include "discovery/utf8_stubs.h"
#include "support/log_capture.h"
#include "support/network_namespace.h"
#include "support/patience.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace tessarine::test {
namespace {

constexpr const char* kGroup = "239.255.0.1";
constexpr uint16_t kPort = 47002;
using Addresses = std::vector<std::string>;

std::unique_ptr<HeartbeatSender> makeSender(uint16_t port, int32_t interval = 5,
                                            std::unique_ptr<UTF8> utf8 = std::make_unique<KeepText>()) {
    return std::make_unique<HeartbeatSender>(std::move(utf8), interval, port, "id-7", "Rack|3",
                                             "P1", "2.1");
}

TEST(HeartbeatNetwork, ASentHeartbeatIsHeardAndDecoded) {
    RUN_IN_NETWORK_NAMESPACE([] {
        HeartbeatReceiver receiver(kPort);
        auto sender = makeSender(kPort);
        // Inside the namespace lo is the one multicast interface.
        ASSERT_EQ(sender->getInterfaceAddresses(), Addresses{"127.0.0.1"});
        sender->sendHeartbeat();
        const auto heard = receiver.receiveMessage(5.0);
        ASSERT_TRUE(heard.has_value());
        EXPECT_EQ(heard->first, "127.0.0.1");
        EXPECT_EQ(heard->second.instanceId(), "id-7");
        EXPECT_EQ(heard->second.instanceName(), "Rack|3");
        EXPECT_EQ(heard->second.productCode(), "P1");
        EXPECT_EQ(heard->second.firmwareVersion(), "2.1");
        EXPECT_EQ(heard->second.addresses(), Addresses{"127.0.0.1"});
    });
}

TEST(HeartbeatNetwork, AnInterfaceWithoutMulticastIsNotListed) {
    RUN_IN_NETWORK_NAMESPACE([] {
        // The namespace's own lo, never the host's (the helper checked the namespace).
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ifreq request{};
        std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
        ASSERT_EQ(ioctl(fd, SIOCGIFFLAGS, &request), 0);
        request.ifr_flags &= ~IFF_MULTICAST;
        ASSERT_EQ(ioctl(fd, SIOCSIFFLAGS, &request), 0);
        ::close(fd);
        EXPECT_TRUE(makeSender(kPort)->getInterfaceAddresses().empty());
    });
}

TEST(HeartbeatNetwork, NamedInterfacesLimitWhereHeartbeatsGo) {
    RUN_IN_NETWORK_NAMESPACE([] {
        auto sender = makeSender(kPort);
        sender->setInterfaceNames({"eth9", "lo"});
        EXPECT_EQ(sender->getInterfaceAddresses(), Addresses{"127.0.0.1"});
        sender->setInterfaceNames({"eth9"});
        EXPECT_TRUE(sender->getInterfaceAddresses().empty());
        // The next heartbeat goes nowhere: no socket is left for lo.
        MulticastReceivingSocketWrapper receiver(kGroup, kPort);
        sender->sendHeartbeat();
        MulticastSendingSocketWrapper("239.255.0.1", kPort, "127.0.0.1").sendData("marker");
        EXPECT_EQ(receiver.receive(0).second, "marker");
        sender->setInterfaceNames({});
        EXPECT_EQ(sender->getInterfaceAddresses(), Addresses{"127.0.0.1"});
    });
}

TEST(HeartbeatNetwork, AChangedPortMakesNewSocketsAtTheNextHeartbeat) {
    RUN_IN_NETWORK_NAMESPACE([] {
        HeartbeatReceiver receiver(kPort + 1);
        auto sender = makeSender(kPort);
        sender->sendHeartbeat();
        sender->setPortNumber(kPort + 1);
        sender->sendHeartbeat();
        const auto heard = receiver.receiveMessage(5.0);
        ASSERT_TRUE(heard.has_value());
        EXPECT_EQ(heard->second.instanceId(), "id-7");
    });
}

// A payload that cannot be made is not sent as an empty datagram.
TEST(HeartbeatNetwork, AnEncodingFailureSendsNothing) {
    RUN_IN_NETWORK_NAMESPACE([] {
        MulticastReceivingSocketWrapper receiver(kGroup, kPort);
        auto sender = makeSender(kPort, 5, std::make_unique<ThrowingText>());
        LogCapture capture(LogLevel::ERROR);
        sender->sendHeartbeat();
        ASSERT_EQ(capture.messagesAt(LogLevel::ERROR).size(), 1u);
        EXPECT_EQ(capture.messagesAt(LogLevel::ERROR)[0].rfind("Failed to create heartbeat payload: Truncation failure", 0), 0u);
        MulticastSendingSocketWrapper("239.255.0.1", kPort, "127.0.0.1").sendData("marker");
        // The blocking receive takes whatever came first.
        EXPECT_EQ(receiver.receive(0).second, "marker");
    });
}

TEST(HeartbeatNetwork, HandMadeDatagramsWithEscapesDecodeRight) {
    RUN_IN_NETWORK_NAMESPACE([] {
        HeartbeatReceiver receiver(kPort);
        MulticastSendingSocketWrapper raw(kGroup, kPort, "127.0.0.1");
        raw.sendData("HEARTBEAT|1|a\\|b\\\\c|Stage \\|L|X9|10.1.1.1,10.1.1.2|v\\\\2|");
        const auto heard = receiver.receiveMessage(5.0);
        ASSERT_TRUE(heard.has_value());
        EXPECT_EQ(heard->second.instanceId(), "a|b\\c");
        EXPECT_EQ(heard->second.instanceName(), "Stage |L");
        EXPECT_EQ(heard->second.productCode(), "X9");
        EXPECT_EQ(heard->second.addresses(), (Addresses{"10.1.1.1", "10.1.1.2"}));
        EXPECT_EQ(heard->second.firmwareVersion(), "v\\2");
    });
}

// Anyone can send to the group: no datagram may end the listener.
TEST(HeartbeatNetwork, RandomAndTruncatedDatagramsNeverStopTheListener) {
    RUN_IN_NETWORK_NAMESPACE([] {
        HeartbeatReceiver receiver(kPort);
        MulticastSendingSocketWrapper raw(kGroup, kPort, "127.0.0.1");
        const std::string valid = "HEARTBEAT|1|i\\|d|n\\\\|p|1.2.3.4,5.6.7.8\\\\|f\\\\|";
        std::mt19937 random(20261214);
        LogCapture capture(LogLevel::WARNING);
        int heard = 0;
        for (int i = 0; i < 10000; ++i) {
            std::string datagram;
            if (i % 2 == 0) {
                datagram = valid.substr(0, 1 + random() % valid.size());
            } else {
                datagram.resize(1 + random() % 64);
                for (char& c : datagram)
                    c = "HEARTBEAT|1\\,x\0"[random() % 15];
            }
            ASSERT_EQ(raw.sendData(datagram), datagram.size());
            if (receiver.receiveMessage(5.0))
                ++heard;
        }
        raw.sendData("HEARTBEAT|1|last|n|p||f|");
        const auto last = receiver.receiveMessage(5.0);
        ASSERT_TRUE(last.has_value());
        EXPECT_EQ(last->second.instanceId(), "last");
        // Cut copies that end in a lone backslash were dropped with a warning.
        EXPECT_FALSE(capture.messagesAt(LogLevel::WARNING).empty());
        EXPECT_LT(heard, 10000);
    });
}

// The sender's wait, taken over step by step: each step is written down beside each heartbeat
// ("s" and "b", both on the sender's thread; a heartbeat shows as the shortening of its name),
// so the rate is counted against the sender's own ticks, not a clock. The sender is held at the
// step after the allowed ones, or seen as held once it sent more heartbeats than allowed.
class SenderTimeline {
public:
    SenderTimeline(int allowedSteps, int allowedHeartbeats)
        : allowedSteps_(allowedSteps), allowedHeartbeats_(allowedHeartbeats) {}

    void step(long long ns) {
        std::unique_lock lock(mutex_);
        if (released_) {
            // Gently, until the stop request ends the wait.
            lock.unlock();
            ustclock_wait(1'000'000);
            return;
        }
        events_ += 's';
        lengths_.push_back(ns);
        if (onStep_)
            onStep_(int(lengths_.size()));
        if (int(lengths_.size()) <= allowedSteps_)
            return;
        held_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return released_; });
    }
    // Never blocks: the sender holds its own lock here.
    void heartbeat() {
        std::lock_guard lock(mutex_);
        if (released_)
            return;
        events_ += 'b';
        if (++heartbeats_ > allowedHeartbeats_) {
            held_ = true;
            changed_.notify_all();
        }
    }
    // Called at each step with its number, before the step is taken.
    void onStep(std::function<void(int)> action) { onStep_ = std::move(action); }
    // Waits for a state; the bound only keeps a broken sender from hanging the test.
    bool waitUntilHeld() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock,
                                 std::chrono::milliseconds(tessarine::testing::patienceMs(60000)),
                                 [this] { return held_; });
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    std::string events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    std::vector<long long> lengths() const {
        std::lock_guard lock(mutex_);
        return lengths_;
    }

private:
    const int allowedSteps_;
    const int allowedHeartbeats_;
    int heartbeats_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::string events_;
    std::vector<long long> lengths_;
    std::function<void(int)> onStep_;
    bool held_ = false;
    bool released_ = false;
};

// The name is shortened once per heartbeat, on the sender's thread, just before it is sent.
struct MarkHeartbeats : UTF8 {
    explicit MarkHeartbeats(SenderTimeline& timeline) : timeline(timeline) {}
    std::string truncate(const std::string& text, unsigned first, unsigned) const override {
        if (first == 32)
            timeline.heartbeat();
        return text;
    }
    SenderTimeline& timeline;
};

// Three heartbeats' worth of steps and one more: every heartbeat leaves after its interval's
// steps of one second, none sooner and none later. A change of interval during a wait leaves
// that wait as it was and sets the next ones.
TEST(HeartbeatNetwork, HeartbeatsLeaveEveryIntervalOfOneSecondSteps) {
    struct Case {
        int32_t interval;
        std::optional<std::pair<int, int32_t>> changeAtStep; // step number, new interval
        std::string events;
    };
    const Case cases[] = {
        {1, std::nullopt, "sbsbsbs"},
        {3, std::nullopt, "sssbsssbsssbs"},
        {5, std::nullopt, "sssssbsssssbsssssbs"},
        // Never more often than once a second.
        {0, std::nullopt, "sbsbsbs"},
        {-4, std::nullopt, "sbsbsbs"},
        {3, std::pair{2, 1}, "sssbsbsbs"},
        {1, std::pair{2, 2}, "sbsbssbs"},
    };
    RUN_IN_NETWORK_NAMESPACE([&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.events);
            const int steps = int(std::count(c.events.begin(), c.events.end(), 's')) - 1;
            SenderTimeline timeline(steps, 3);
            HeartbeatReceiver receiver(kPort);
            auto sender = makeSender(kPort, c.interval, std::make_unique<MarkHeartbeats>(timeline));
            // Released before the sender is destroyed, also when an assertion ends the case.
            struct Release {
                SenderTimeline& timeline;
                ~Release() { timeline.release(); }
            } release{timeline};
            sender->setWaitStep([&timeline](long long ns) { timeline.step(ns); });
            if (c.changeAtStep)
                timeline.onStep([&sender, change = *c.changeAtStep](int step) {
                    if (step == change.first)
                        sender->setInterval(change.second);
                });
            sender->threadStart();
            ASSERT_TRUE(timeline.waitUntilHeld());
            const std::string events = timeline.events();
            EXPECT_EQ(events, c.events);
            EXPECT_EQ(timeline.lengths(), std::vector<long long>(steps + 1, 1'000'000'000));
            // Each heartbeat made went out.
            for (auto i = std::count(events.begin(), events.end(), 'b'); i > 0; --i) {
                const auto heard = receiver.receiveMessage(10.0);
                ASSERT_TRUE(heard.has_value());
                EXPECT_EQ(heard->second.instanceId(), "id-7");
            }
        }
    });
}

// Uncounted, the steps are real seconds: two heartbeats take at least two of them.
TEST(HeartbeatNetwork, AZeroIntervalStillWaitsASecondBetweenHeartbeats) {
    RUN_IN_NETWORK_NAMESPACE([] {
        HeartbeatReceiver receiver(kPort);
        auto sender = makeSender(kPort, 0);
        const int64_t start = ustclock_get();
        sender->threadStart();
        ASSERT_TRUE(receiver.receiveMessage(10.0).has_value());
        ASSERT_TRUE(receiver.receiveMessage(10.0).has_value());
        const int64_t elapsed = ustclock_get() - start;
        sender->threadStop();
        // A lower bound only, which load cannot break: the rate itself is counted above.
        EXPECT_GE(elapsed, 1'900'000'000);
    });
}

// The wait goes in steps of a second, so a stop does not wait out an hour's interval.
TEST(HeartbeatNetwork, AStopEndsALongWait) {
    RUN_IN_NETWORK_NAMESPACE([] {
        auto sender = makeSender(kPort, 3600);
        sender->threadStart();
        sender->threadStart(); // one thread only
        sender->threadStop();
        sender->threadStop(); // a second stop does nothing
    });
}

TEST(HeartbeatNetwork, AReceiverOnANewPortHearsThatPort) {
    RUN_IN_NETWORK_NAMESPACE([] {
        HeartbeatReceiver receiver(kPort);
        receiver.changePort(kPort + 2);
        makeSender(kPort + 2)->sendHeartbeat();
        EXPECT_TRUE(receiver.receiveMessage(5.0).has_value());
    });
}

} // namespace
} // namespace tessarine::test
