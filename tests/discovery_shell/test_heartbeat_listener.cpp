// The heartbeat listener on real sockets inside the program's network namespace: datagrams to
// the multicast group from the Python sender (good, odd, spoofed and flooding ones) and from the
// loopback server's heartbeat sender, port changes carried out on the listener's thread, ports
// that cannot be opened, and the threads of the rows' player lists coming back.
#include "discovery_test_support.h"
#include "framework/qt_message_capture.h"

#include "support/loopback_server_process.h"
#include "support/network_namespace.h"
#include "support/temp_dir.h"

#include "common/shell/discoveryheartbeatlistener.h"
#include "common/shell/playerlistmodel.h"
#include "common/shell/serverlistmodel.h"

#include <gtest/gtest.h>

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

namespace tessarine::test {
namespace {

constexpr quint16 kPort = 21050;
constexpr quint16 kOtherPort = 21051;
constexpr quint16 kBlockedPort = 21052;

std::string request(quint16 port, const std::string& rest) {
    return "{\"port\": " + std::to_string(port) + (rest.empty() ? "" : ", " + rest) + "}";
}

class Listening : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_PROCESS_NETWORK_NAMESPACE();
        model.setClock(clock.clock());
        tester = std::make_unique<QAbstractItemModelTester>(
            &model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    void listen(quint16 port) {
        listener = std::make_unique<DiscoveryHeartbeatListener>(port);
        QObject::connect(listener.get(), &DiscoveryHeartbeatListener::heartbeatReceived, &model,
                         &ServerListModel::onHeartbeatReceived);
        listener->start(QThread::InheritPriority);
    }
    // Sends a heartbeat of a known id with a new name and waits for it: every datagram sent
    // before it to the same port has been handled by then. It is sent again while it does not
    // arrive, for a receiver that is still moving to the port.
    bool drain(quint16 port) {
        const std::string name = "Marker " + std::to_string(++markers_);
        const auto arrived = [&] {
            const int row = model.indexOfId("marker");
            return row >= 0 &&
                   model.getServerInfoByIndex(row)->name == QString::fromStdString(name);
        };
        for (int attempt = 0; attempt < 30; ++attempt) {
            if (!sender.send(request(port, "\"id\": \"marker\", \"name\": \"" + name + "\"")))
                return false;
            if (waitUntil(arrived, 1000))
                return true;
        }
        return false;
    }

    ManualClock clock;
    ServerListModel model;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::unique_ptr<DiscoveryHeartbeatListener> listener;
    DatagramSender sender;
    int markers_ = 0;
};

TEST_F(Listening, HeartbeatsBecomeRowsAndOtherDatagramsNothing) {
    listen(kPort);
    const char* odd[] = {
        "\"raw\": \"\"",
        "\"raw\": \"HEARTBEAT|2|v2|Version two|P||1.0|\"",
        "\"raw\": \"HEARTBEAT|1|short|Short\"",
        "\"raw\": \"heartbeat|1|lower|Lower|P||1.0|\"",
        "\"raw\": \"HEARTBEAT|1|escape|Escape|P||1.0|\\\\\"",
        "\"raw\": \"WAKE\"",
    };
    for (const char* rest : odd)
        ASSERT_TRUE(sender.send(request(kPort, rest))) << rest;
    // A datagram larger than the receiver's buffer, and one of bytes that are not text.
    ASSERT_TRUE(sender.send(request(kPort, "\"raw\": \"" + std::string(3000, 'x') + "\"")));
    ASSERT_TRUE(sender.send(request(kPort, "\"raw\": \"\\u00ff\\u0000\\u0001|HEARTBEAT\"")));
    ASSERT_TRUE(sender.send(request(
        kPort, "\"source\": \"127.0.0.7\", \"id\": \"good\", \"name\": \"Good \\\\| <b>one</b>\", "
               "\"firmware\": \" 2.0.1 \"")));
    ASSERT_TRUE(waitUntil([&] { return model.indexOfId("good") >= 0; }));
    ASSERT_TRUE(drain(kPort));
    EXPECT_EQ(model.serverCount(), 2);
    const ServerListModel::ServerInfo* good = model.getServerInfoByIndex(model.indexOfId("good"));
    EXPECT_EQ(good->name, "Good \\| <b>one</b>");
    EXPECT_EQ(good->firmwareVersion, "2.0.1");
    EXPECT_EQ(good->hostname, "127.0.0.7");

    // Another host that claims the same instance: one row, which now names both addresses.
    ASSERT_TRUE(sender.send(
        request(kPort, "\"source\": \"127.0.0.8\", \"id\": \"good\", \"name\": \"Claimed\"")));
    ASSERT_TRUE(waitUntil(
        [&] { return model.getServerInfoByIndex(model.indexOfId("good"))->name == "Claimed"; }));
    EXPECT_EQ(model.getServerInfoByIndex(model.indexOfId("good"))->addresses,
              (QStringList{"127.0.0.8", "127.0.0.7"}));
    EXPECT_EQ(model.serverCount(), 2);
}

TEST_F(Listening, AFloodStaysWithinTheBoundAndItsThreadsEndWithItsRows) {
    listen(kPort);
    // The first row's link starts what stays for the process (the SDK's I/O pool); one that
    // has come and gone shows the count to come back to.
    ASSERT_TRUE(drain(kPort));
    clock.advanceSeconds(27);
    ASSERT_TRUE(QMetaObject::invokeMethod(&model, "updateDiscoveryStatuses"));
    ASSERT_EQ(model.serverCount(), 0);
    ASSERT_TRUE(waitUntil([&] { return model.findChildren<PlayerListModel*>().isEmpty(); }));
    const int threadsBefore = threadCount();

    int most = 0;
    QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                     [&] { most = std::max(most, model.serverCount()); });
    ASSERT_TRUE(
        sender.send(request(kPort, "\"count\": 1000, \"rate\": 1000, \"id\": \"flood-{i}\"")));
    ASSERT_TRUE(
        waitUntil([&] { return model.serverCount() == ServerListModel::kMaximumServerCount; }));
    // Known ids are still heard beyond the bound.
    ASSERT_TRUE(sender.send(request(kPort, "\"id\": \"flood-0\", \"name\": \"Marker 1\"")));
    ASSERT_TRUE(waitUntil([&] {
        return model.getServerInfoByIndex(model.indexOfId("flood-0"))->name == "Marker 1";
    }));
    EXPECT_EQ(most, ServerListModel::kMaximumServerCount);
    EXPECT_GT(threadCount(), threadsBefore);

    clock.advanceSeconds(27);
    ASSERT_TRUE(QMetaObject::invokeMethod(&model, "updateDiscoveryStatuses"));
    EXPECT_EQ(model.serverCount(), 0);
    // Threads of passing work (Qt's pool) may end meanwhile; none of the rows' may stay.
    EXPECT_TRUE(waitUntil([&] { return threadCount() <= threadsBefore; }))
        << threadCount() << " threads, " << threadsBefore << " before the flood";
}

TEST_F(Listening, APortChangeMovesTheReceiverOnItsOwnThread) {
    listen(kPort);
    ASSERT_TRUE(drain(kPort));
    QSignalSpy changed(listener.get(), &DiscoveryHeartbeatListener::portChanged);
    listener->changePort(kPort);
    EXPECT_EQ(changed.count(), 0);

    // The receive is blocked when the change comes; the listener wakes and moves on its own.
    listener->changePort(kOtherPort);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(listener->port(), kOtherPort);
    ASSERT_TRUE(waitUntil([&] { return listener->listeningPort() == kOtherPort; }));
    ASSERT_TRUE(sender.send(request(kPort, "\"id\": \"old-port\"")));
    ASSERT_TRUE(drain(kOtherPort));
    EXPECT_EQ(model.indexOfId("old-port"), -1);

    // And back, several times in a row.
    for (quint16 port : {kPort, kOtherPort, kPort})
        listener->changePort(port);
    ASSERT_TRUE(waitUntil([&] { return listener->listeningPort() == kPort; }));
    ASSERT_TRUE(drain(kPort));
}

// A port held by a socket that does not share it cannot be opened by the receiver.
class PortBlocker {
public:
    explicit PortBlocker(quint16 port) : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        bound_ =
            fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~PortBlocker() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    bool bound() const { return bound_; }

private:
    int fd_;
    bool bound_ = false;
};

TEST_F(Listening, APortThatCannotBeOpenedIsLoggedAndTheListenerGoesOn) {
    PortBlocker blocker(kBlockedPort);
    ASSERT_TRUE(blocker.bound());
    QtMessageCapture log;
    listen(kBlockedPort);
    EXPECT_EQ(listener->listeningPort(), 0);
    EXPECT_EQ(
        log.count(QtWarningMsg, QStringLiteral("Could not listen for heartbeats on port 21052")),
        1);

    // Idle, it opens the next port asked for.
    listener->changePort(kPort);
    ASSERT_TRUE(waitUntil([&] { return listener->listeningPort() == kPort; }));
    ASSERT_TRUE(drain(kPort));

    // A failed move keeps the port it had.
    listener->changePort(kBlockedPort);
    ASSERT_TRUE(waitUntil([&] {
        return log.count(QtWarningMsg,
                         QStringLiteral("Could not move the heartbeat receiver to port 21052")) ==
               1;
    }));
    EXPECT_EQ(listener->listeningPort(), kPort);
    ASSERT_TRUE(drain(kPort));
}

TEST_F(Listening, TheLoopbackServersHeartbeatsListItWithItsPlayers) {
    testing::TempDir folder;
    testing::LoopbackServerProcess server(folder.file("server"),
                                          {"--name", "Unit B", "--heartbeat-interval", "1"});
    ASSERT_TRUE(server.ready()) << "the loopback server did not start";
    ASSERT_EQ(server.port("discovery"), 11050);
    listen(11050);
    ASSERT_TRUE(waitUntil([&] { return model.indexOfId("loopback-Unit B") >= 0; }));
    const int row = model.indexOfId("loopback-Unit B");
    EXPECT_EQ(model.data(row, ServerListModel::NameRole).toString(), "Unit B");
    EXPECT_EQ(model.data(row, ServerListModel::FirmwareVersionRole).toString(), "0.1.0-loopback");
    EXPECT_EQ(model.data(row, ServerListModel::DiscoveryStatusRole).value<DiscoveryStatus>(),
              DiscoveryStatus::Available);
    auto* players = model.data(row, ServerListModel::PlayersRole).value<PlayerListModel*>();
    ASSERT_TRUE(players);
    QAbstractItemModelTester playerTester(players,
                                          QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_TRUE(waitUntil([&] { return players->playerCount() == 2; }));
    EXPECT_EQ(players->data(1, PlayerListModel::PlayerIdRole).toInt(), 2);
    EXPECT_EQ(players->data(0, PlayerListModel::PlayerIdRole).toInt(), 1);
    EXPECT_FALSE(players->data(0, PlayerListModel::PlaybackStatusRole).toString().isEmpty());
}

} // namespace
} // namespace tessarine::test
