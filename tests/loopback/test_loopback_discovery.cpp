// What the loopback server announces about itself: the heartbeat, which follows the scene's
// discovery settings as clients change them and goes only to the interfaces it is given, and
// the firmware version and release kind that the desktop program checks, wherever it reads
// them. Heartbeats are multicast: those tests run in a network namespace of their own.
#include "loopback_fixture.h"

#include "glimvane/discovery/heartbeat_message.h"

#include "support/network_namespace.h"
#include "support/veth_pair.h"

#include <optional>
#include <poll.h>

namespace tessarine::test {
namespace {

using Addresses = std::vector<std::string>;

constexpr uint16_t kDiscoveryPort = 11050;

// A heartbeat as it arrived, with the kernel's time of arrival (which no delay of the reading
// thread moves).
struct Heard {
    HeartbeatMessage message{"", "", "", ""};
    double seconds = 0.0;
};

// Listens for heartbeats on the namespace's lo.
class HeartbeatListener {
public:
    explicit HeartbeatListener(uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        setsockopt(fd_, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        ip_mreq group{};
        group.imr_multiaddr.s_addr = inet_addr("239.255.0.1");
        group.imr_interface.s_addr = htonl(INADDR_LOOPBACK);
        ready_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                 setsockopt(fd_, IPPROTO_IP, IP_ADD_MEMBERSHIP, &group, sizeof group) == 0;
    }
    ~HeartbeatListener() { ::close(fd_); }
    bool ready() const { return ready_; }

    // The next heartbeat, or nothing when none came within patience.
    std::optional<Heard> next(int patienceMs = 30000) {
        pollfd wait{fd_, POLLIN, 0};
        if (::poll(&wait, 1, patienceMs) != 1)
            return std::nullopt;
        char datagram[2048];
        alignas(cmsghdr) char control[256];
        iovec part{datagram, sizeof datagram};
        msghdr message{};
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        const ssize_t length = ::recvmsg(fd_, &message, 0);
        if (length < 0)
            return std::nullopt;
        Heard heard;
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c))
            if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
                timespec at{};
                std::memcpy(&at, CMSG_DATA(c), sizeof at);
                heard.seconds = double(at.tv_sec) + double(at.tv_nsec) * 1e-9;
            }
        EXPECT_TRUE(heard.message.decode(std::string_view(datagram, size_t(length))));
        return heard;
    }

private:
    int fd_ = -1;
    bool ready_ = false;
};

// The clock of the kernel's arrival times.
double realtimeSeconds() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// One link line answered: the server has acted on every line sent before.
void sendOnLink(testing::LoopbackSocket& link, const std::string& line) {
    ASSERT_TRUE(link.sendAll(line + "\n" + R"({"op":"get","path":"/device/system/properties/name"})" + "\n"));
    ASSERT_NE(link.receive("/device/system/properties/name").find("properties/name"), std::string::npos);
}

testing::LoopbackServerProcess startServer(const testing::TempDir& data, std::vector<std::string> more) {
    std::vector<std::string> arguments{"--any-ports", "--discovery-port", std::to_string(kDiscoveryPort)};
    arguments.insert(arguments.end(), more.begin(), more.end());
    return testing::LoopbackServerProcess(data.file("server"), arguments);
}

TEST(LoopbackDiscovery, TheHeartbeatFollowsAChangedIntervalAndPort) {
    registerPlaceholderTypes();
    testing::TempDir data;
    RUN_IN_NETWORK_NAMESPACE(([&] {
        HeartbeatListener heartbeats(kDiscoveryPort);
        HeartbeatListener moved(kDiscoveryPort + 1);
        ASSERT_TRUE(heartbeats.ready() && moved.ready());
        auto server = startServer(data, {"--heartbeat-interval", "1"});
        ASSERT_TRUE(server.ready());
        ASSERT_TRUE(heartbeats.next().has_value());
        auto link = testing::LoopbackSocket::connectTo(server.linkPort());

        sendOnLink(link, R"({"op":"replace","path":"/device/system/discovery/properties/heartbeatInterval","value":3})");
        // The server took the change before it answered. Heartbeats that came before are
        // passed over (with a margin, so that the sender surely read the new interval after
        // sending the first one kept); the wait under way when the change came keeps its
        // length, and every later one is 3 s long (at least: a sender may only be late).
        const double changed = realtimeSeconds() + 0.05;
        std::optional<Heard> first;
        do
            first = heartbeats.next();
        while (first && first->seconds < changed);
        const auto second = heartbeats.next();
        const auto third = heartbeats.next();
        ASSERT_TRUE(first && second && third);
        EXPECT_GE(second->seconds - first->seconds, 2.9);
        EXPECT_GE(third->seconds - second->seconds, 2.9);

        sendOnLink(link, R"({"op":"replace","path":"/device/system/discovery/properties/portNumber","value":11051})");
        const auto onNewPort = moved.next();
        ASSERT_TRUE(onNewPort.has_value());
        ASSERT_TRUE(moved.next().has_value());
        // Nothing came to the old port after the first heartbeat on the new one.
        while (const auto late = heartbeats.next(0))
            EXPECT_LT(late->seconds, onNewPort->seconds) << "a heartbeat still went to the old port";
        EXPECT_EQ(server.stop(), 0);
    }));
}

TEST(LoopbackDiscovery, HeartbeatsGoOnlyToTheInterfacesGiven) {
    registerPlaceholderTypes();
    RUN_IN_NETWORK_NAMESPACE(([&] {
        // A second multicast interface beside lo. Its address is one of the loopback range:
        // nothing sent from it can leave the namespace.
        const std::string veth = testing::makeVethPair("hb0", "hb1", "127.0.0.2");
        if (!veth.empty())
            GTEST_SKIP() << "no second interface: " << veth;
        struct Case {
            std::vector<std::string> arguments;
            Addresses addresses;
        };
        const Case cases[] = {
            {{}, {"127.0.0.1", "127.0.0.2"}},
            {{"--heartbeat-interface", "lo"}, {"127.0.0.1"}},
            {{"--heartbeat-interface", "lo,hb0"}, {"127.0.0.1", "127.0.0.2"}},
            {{"--heartbeat-interface", "hb0", "--heartbeat-interface", "lo"}, {"127.0.0.1", "127.0.0.2"}},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::PrintToString(c.arguments));
            testing::TempDir data;
            HeartbeatListener heartbeats(kDiscoveryPort);
            ASSERT_TRUE(heartbeats.ready());
            std::vector<std::string> arguments{"--heartbeat-interval", "1"};
            arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
            auto server = startServer(data, arguments);
            ASSERT_TRUE(server.ready());
            // A heartbeat lists the addresses it is sent from, one per interface.
            const auto heard = heartbeats.next();
            ASSERT_TRUE(heard.has_value());
            EXPECT_EQ(heard->message.addresses(), c.addresses);
            EXPECT_EQ(server.stop(), 0);
        }
    }));
}

TEST(LoopbackDiscovery, SettingsTheSceneCannotTakeAreRefusedAtTheStart) {
    testing::TempDir data;
    const std::vector<std::string> refused[] = {
        {"--heartbeat-interface", ""},      {"--heartbeat-interface", "lo,"}, {"--heartbeat-interface", ",lo"},
        {"--heartbeat-interface", "lo,,hb0"}, {"--discovery-port", "80"},     {"--discovery-port", "49152"},
    };
    for (const auto& arguments : refused) {
        SCOPED_TRACE(::testing::PrintToString(arguments));
        std::vector<std::string> all{"--any-ports"};
        all.insert(all.end(), arguments.begin(), arguments.end());
        testing::LoopbackServerProcess server(data.file("server"), all);
        EXPECT_FALSE(server.ready());
    }
}

struct FirmwareCase {
    std::vector<std::string> arguments;
    std::string version;
    std::string systemFirmware;
};

TEST(LoopbackFirmware, TheVersionAndReleaseKindAreReportedWhereTheProgramReadsThem) {
    registerPlaceholderTypes();
    const FirmwareCase cases[] = {
        {{}, "0.1.0-loopback", R"({"isPublicRelease":false,"major":0,"minor":1,"patch":0,"tag":"-loopback"})"},
        {{"--firmware", "4.5.6", "--public-release"}, "4.5.6",
         R"({"isPublicRelease":true,"major":4,"minor":5,"patch":6,"tag":""})"},
        {{"--firmware", "2.0.1-rc1"}, "2.0.1-rc1",
         R"({"isPublicRelease":false,"major":2,"minor":0,"patch":1,"tag":"-rc1"})"},
        // Not a version: the program shows the tag alone.
        {{"--firmware", "develop", "--public-release"}, "develop",
         R"({"isPublicRelease":true,"major":0,"minor":0,"patch":0,"tag":"develop"})"},
    };
    for (const FirmwareCase& c : cases) {
        SCOPED_TRACE(c.version);
        testing::TempDir data;
        RUN_IN_NETWORK_NAMESPACE(([&] {
            HeartbeatListener heartbeats(kDiscoveryPort);
            ASSERT_TRUE(heartbeats.ready());
            std::vector<std::string> arguments{"--heartbeat-interval", "1"};
            arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
            auto server = startServer(data, arguments);
            ASSERT_TRUE(server.ready());

            const HttpAnswer system = curlRequest(server.url("/api/core/v1/system"));
            ASSERT_EQ(system.status, 200);
            Json answer;
            ASSERT_TRUE(Json::parseString(system.body, answer));
            EXPECT_EQ(answer["firmwareVersion"].toString(false), c.systemFirmware);

            // A plain socket: the SDK's link client connects from the I/O pool's threads,
            // which stay outside the namespace.
            const std::string property = "/device/system/properties/firmwareVersion";
            auto link = testing::LoopbackSocket::connectTo(server.linkPort());
            ASSERT_TRUE(link.sendAll(R"({"op":"get","path":")" + property + "\"}\n"));
            const std::string line = link.receive("\n");
            Patch patch;
            ASSERT_TRUE(patch.parseString(line.substr(0, line.find('\n')))) << line;
            const auto told = std::find_if(patch.ops.begin(), patch.ops.end(),
                                           [&](const PatchOp& op) { return op.path.toString() == property; });
            ASSERT_NE(told, patch.ops.end()) << line;
            EXPECT_EQ(told->value.asString(), c.version);

            const auto heard = heartbeats.next();
            ASSERT_TRUE(heard.has_value());
            EXPECT_EQ(heard->message.firmwareVersion(), c.version);
            EXPECT_EQ(server.stop(), 0);
        }));
    }
}

} // namespace
} // namespace tessarine::test
