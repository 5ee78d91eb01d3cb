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

#include <gtest/gtest.h>

#include <random>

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
        // A lower bound only: two heartbeats can come no sooner than two waits of a second.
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
