// The multicast socket wrappers on the loopback interface of a network namespace of the
// test's own: nothing is sent to, and no group is joined on, the host's interfaces.
#include "glimvane/network/multicast_receiving_socket_wrapper.h"
#include "glimvane/network/multicast_sending_socket_wrapper.h"

#include "support/log_capture.h"
#include "support/network_namespace.h"

#include <gtest/gtest.h>

#include <system_error>

namespace tessarine {
namespace {

using test::LogCapture;

constexpr const char* kGroup = "239.255.0.1";
constexpr uint16_t kPort = 47001;
using Received = std::pair<std::string, std::string>;

TEST(MulticastSockets, TwoReceiversOnOnePortBothHearEverySender) {
    RUN_IN_NETWORK_NAMESPACE([] {
        MulticastReceivingSocketWrapper first(kGroup, kPort);
        MulticastReceivingSocketWrapper second(kGroup, kPort);
        MulticastSendingSocketWrapper throughLoopback(kGroup, kPort, "127.0.0.1");
        MulticastSendingSocketWrapper throughDefault(kGroup, kPort, "");
        EXPECT_EQ(throughLoopback.sendData("one"), 3u);
        EXPECT_EQ(throughDefault.sendData("two!"), 4u);
        for (MulticastReceivingSocketWrapper* receiver : {&first, &second}) {
            EXPECT_EQ(receiver->receive(5.0), Received("127.0.0.1", "one"));
            // The system picks the source of the default route: not the point here.
            EXPECT_EQ(receiver->receive(0).second, "two!");
        }
    });
}

TEST(MulticastSockets, ALongDatagramIsCutToTheBuffer) {
    RUN_IN_NETWORK_NAMESPACE([] {
        MulticastReceivingSocketWrapper receiver(kGroup, kPort);
        MulticastSendingSocketWrapper sender(kGroup, kPort, "127.0.0.1");
        std::string datagram(2000, 'x');
        for (size_t i = 0; i < datagram.size(); ++i)
            datagram[i] = static_cast<char>('a' + i % 26);
        EXPECT_EQ(sender.sendData(datagram), 2000u);
        EXPECT_EQ(receiver.receive(5.0).second, datagram.substr(0, 1500));
    });
}

TEST(MulticastSockets, TimeOutsWarnAndGiveTheEmptyPair) {
    RUN_IN_NETWORK_NAMESPACE([] {
        MulticastReceivingSocketWrapper receiver(kGroup, kPort);
        LogCapture capture(LogLevel::WARNING);
        EXPECT_EQ(receiver.receive(0.05), Received());
        EXPECT_EQ(receiver.receive(-1.0), Received());
        EXPECT_EQ(capture.messagesAt(LogLevel::WARNING),
                  std::vector<std::string>(2, "Receiving a message timed out"));

        // A negative time-out still takes a datagram that is already waiting.
        MulticastSendingSocketWrapper sender(kGroup, kPort, "127.0.0.1");
        sender.sendData("waiting");
        EXPECT_EQ(receiver.receive(-1.0).second, "waiting");
    });
}

// A moved-from wrapper has no socket: it must not claim the bytes went out.
TEST(MulticastSockets, AMovedFromSenderReportsFailureAndSendsNothing) {
    RUN_IN_NETWORK_NAMESPACE([] {
        MulticastReceivingSocketWrapper receiver(kGroup, kPort);
        MulticastSendingSocketWrapper original(kGroup, kPort, "127.0.0.1");
        MulticastSendingSocketWrapper taken(std::move(original));
        EXPECT_THROW(original.sendData("lost"), std::system_error);
        MulticastSendingSocketWrapper assigned(kGroup, kPort, "");
        assigned = std::move(taken);
        EXPECT_THROW(taken.sendData("lost"), std::system_error);
        EXPECT_EQ(assigned.sendData("kept"), 4u);
        EXPECT_EQ(receiver.receive(0).second, "kept");
    });
}

TEST(MulticastSockets, AnInterfaceThatIsNotADottedAddressFailsWithTheParserMessage) {
    for (const char* address : {"eth0", "::1", "300.1.2.3"}) {
        try {
            MulticastSendingSocketWrapper sender(kGroup, kPort, address);
            ADD_FAILURE() << address << " was accepted";
        } catch (const std::system_error& error) {
            EXPECT_EQ(std::string(error.what()).rfind("boost error: ", 0), 0u) << error.what();
            EXPECT_TRUE(error.code()) << address;
        }
    }
}

} // namespace
} // namespace tessarine
