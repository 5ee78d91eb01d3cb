// The patch link against the loopback server and against peers that refuse, are unreachable
// or never answer: the order of its reports, the whole scene as the first delivery of every
// connection, and a GUI thread that never waits for a connection attempt.
#include "framework/qt_message_capture.h"
#include "link_events.h"
#include "link_fixture.h"

#include "common/session/patchconnection.h"

#include "glimvane/network/tcp_client.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>

#include <algorithm>
#include <atomic>

namespace tessarine::test {
namespace {

using Log = std::vector<std::string>;
using PatchLinkTest = LinkTest;

bool isWholeScene(const Patch& patch) {
    return !patch.empty() && patch.ops.front().op == PatchOpType::add &&
           patch.ops.front().path == Path();
}

// The link's own TCP transport, telling the test how far the link's worker has got: how many
// connections it made, and how many lines it has read whole and handed on (a line read is
// handed on once the worker asks for more).
class WatchedTransport : public AbstractTcpClient {
public:
    bool connect(const std::string& host, uint16_t port, uint32_t timeoutMs, int* error) override {
        const bool made = socket_->connect(host, port, timeoutMs, error);
        if (made) {
            linesAtConnection = linesRead.load();
            ++connections;
        }
        return made;
    }
    int64_t read(void* buffer, uint64_t capacity, uint32_t timeoutMs) override {
        linesHandedOn = linesRead.load();
        const int64_t received = socket_->read(buffer, capacity, timeoutMs);
        if (received > 0) {
            const char* bytes = static_cast<const char*>(buffer);
            linesRead += static_cast<int>(std::count(bytes, bytes + received, '\n'));
        }
        return received;
    }
    void disconnect() override { socket_->disconnect(); }
    bool isConnected() const override { return socket_->isConnected(); }
    void setNoDelay(bool on) override { socket_->setNoDelay(on); }
    std::string getLocalAddressString() const override { return socket_->getLocalAddressString(); }
    std::string getRemoteAddressString() const override {
        return socket_->getRemoteAddressString();
    }
    void writeAsync(const void* data, uint64_t length, Callback callback) override {
        socket_->writeAsync(data, length, std::move(callback));
    }
    void readAsync(void* buffer, uint64_t capacity, Callback callback) override {
        socket_->readAsync(buffer, capacity, std::move(callback));
    }
    int64_t write(const void* data, uint64_t length, uint32_t timeoutMs) override {
        return socket_->write(data, length, timeoutMs);
    }
    bool resolve(const std::string& host, std::string& address) override {
        return socket_->resolve(host, address);
    }
    void setVerbose(bool on) override { socket_->setVerbose(on); }

    std::atomic<int> connections{0};
    std::atomic<int> linesRead{0};
    std::atomic<int> linesAtConnection{0};
    std::atomic<int> linesHandedOn{0};

private:
    std::shared_ptr<TcpClient> socket_ = std::make_shared<TcpClient>();
};

TEST_F(PatchLinkTest, StartsOnTheNextEventLoopTurnAsksForTheWholeSceneAndDeliversItFirst) {
    PatchConnection link;
    LinkEvents events(&link);
    link.connectToServer({"127.0.0.1"});
    EXPECT_EQ(link.state(), int(PatchConnectionState::Disconnected))
        << "the worker runs before the event loop";
    ASSERT_TRUE(waitFor([&] { return !events.deliveries.empty(); }));
    EXPECT_EQ(events.log, (Log{"connecting 127.0.0.1", "connected", "first patch"}));
    EXPECT_TRUE(isWholeScene(events.deliveries.front().second));
    EXPECT_EQ(link.state(), int(PatchConnectionState::Connected));
    EXPECT_EQ(link.getConnectedAddress(), QStringLiteral("127.0.0.1"));
    // The first line asks for the root: the whole scene.
    EXPECT_EQ(linkLines(), Log{R"({"op":"get","path":"/"})"});
}

TEST_F(PatchLinkTest, EveryConnectionDeliversTheWholeSceneFirstAlsoToTheSameAddressAgain) {
    PatchConnection link;
    LinkEvents events(&link);
    const struct {
        const char* what;
        QStringList hosts;
        const char* address;
    } connections[] = {
        {"first connection", {"127.0.0.1"}, "127.0.0.1"},
        {"the same address again", {"127.0.0.1"}, "127.0.0.1"},
        {"the same address by name", {"localhost"}, "127.0.0.1"},
    };
    for (const auto& connection : connections) {
        SCOPED_TRACE(connection.what);
        events.clear();
        link.connectToServer(connection.hosts);
        ASSERT_TRUE(waitFor([&] { return !events.deliveries.empty(); }));
        EXPECT_TRUE(events.deliveries.front().first);
        EXPECT_TRUE(isWholeScene(events.deliveries.front().second));
        EXPECT_EQ(link.getConnectedAddress(), QString::fromLatin1(connection.address));
        link.disconnectFromServer();
        const std::string end = "disconnected " + connection.hosts.first().toStdString();
        ASSERT_TRUE(waitFor([&] { return events.has(end); }));
    }
    // Only the first delivery of a connection carries the flag.
    PatchConnection other;
    LinkEvents more(&other);
    other.connectToServer({"127.0.0.1"});
    ASSERT_TRUE(waitFor([&] { return more.has("first patch"); }));
    SceneReplica changer;
    ASSERT_TRUE(changer.connect(kLinkPort));
    ASSERT_TRUE(changer.send(
        R"({"op":"replace","path":"/device/players/0/properties/name","value":"Later"})"));
    ASSERT_TRUE(waitFor([&] { return more.deliveries.size() > 1; }));
    for (size_t i = 1; i < more.deliveries.size(); ++i)
        EXPECT_FALSE(more.deliveries[i].first);
    EXPECT_EQ(more.count("first patch"), 1u);
}

TEST_F(PatchLinkTest, TriesTheHostsInOrderUntilOneAnswers) {
    QtMessageCapture messages;
    PatchConnection link;
    LinkEvents events(&link);
    link.connectToServer({"no-such-host.invalid", kClosedHost, "127.0.0.1"});
    ASSERT_TRUE(waitFor([&] { return events.has("first patch"); }));
    EXPECT_EQ(events.log,
              (Log{"connecting no-such-host.invalid", std::string("connecting ") + kClosedHost,
                   "connecting 127.0.0.1", "connected", "first patch"}));
    EXPECT_EQ(messages.count(
                  QtWarningMsg,
                  QStringLiteral(
                      "Failed to resolve host address \"no-such-host.invalid\" -> Disconnecting")),
              1);
}

TEST_F(PatchLinkTest, HostsThatDoNotAnswerEndTheAttemptWithTheLastOne) {
    ASSERT_TRUE(routeUnreachableHost()) << "ip could not route the unreachable host";
    SilentHost silent;
    ASSERT_TRUE(silent.ready());
    const struct {
        const char* what;
        QStringList hosts;
        const char* warning;
    } cases[] = {
        {"nothing listens", {kClosedHost}, "Connection to ' \"127.0.0.3\" ' refused with [ 111 ]."},
        {"no route to the host",
         {kUnreachableHost},
         "Connection to ' \"127.0.0.5\" ' refused with [ 113 ]."},
        // The 2000 ms limit passes.
        {"the host never answers", {kSilentHost}, "Connection to ' \"127.0.0.2\" ' failed with ["},
        {"two hosts", {kClosedHost, kUnreachableHost}, "refused with [ 113 ]."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QtMessageCapture messages;
        PatchConnection link;
        LinkEvents events(&link);
        link.connectToServer(c.hosts);
        const std::string end = "disconnected " + c.hosts.last().toStdString();
        ASSERT_TRUE(waitFor([&] { return events.has(end); }));
        Log expected;
        for (const QString& host : c.hosts)
            expected.push_back("connecting " + host.toStdString());
        expected.push_back(end);
        EXPECT_EQ(events.log, expected);
        EXPECT_EQ(link.state(), int(PatchConnectionState::Disconnected));
        EXPECT_EQ(link.getConnectedAddress(), QString());
        EXPECT_EQ(messages.count(QtWarningMsg, QString::fromLatin1(c.warning)), 1);
    }
}

TEST_F(PatchLinkTest, DisconnectingEndsALiveLinkOnceAndAnIdleOneSilently) {
    PatchConnection link;
    LinkEvents events(&link);
    link.disconnectFromServer();
    link.connectToServer({"127.0.0.1"});
    ASSERT_TRUE(waitFor([&] { return events.has("first patch"); }));
    // The idle link said nothing about the disconnection before the connection.
    EXPECT_EQ(events.log.front(), "connecting 127.0.0.1");
    link.disconnectFromServer();
    EXPECT_EQ(link.state(), int(PatchConnectionState::Disconnected));
    EXPECT_EQ(link.getConnectedAddress(), QString());
    ASSERT_TRUE(waitFor([&] { return events.has("disconnected 127.0.0.1"); }));
    link.disconnectFromServer();
    // Whatever the link says next comes after every report of the disconnections above.
    link.connectToServer({"127.0.0.1"});
    ASSERT_TRUE(waitFor([&] { return events.count("first patch") == 2; }));
    EXPECT_EQ(events.count("disconnected 127.0.0.1"), 1u);
}

TEST_F(PatchLinkTest, ConnectingElsewhereEndsTheLiveLinkFirst) {
    PatchConnection link;
    LinkEvents events(&link);
    link.connectToServer({"127.0.0.1"});
    ASSERT_TRUE(waitFor([&] { return events.has("first patch"); }));
    events.clear();
    link.connectToServer({"localhost"});
    ASSERT_TRUE(waitFor([&] { return events.has("first patch"); }));
    EXPECT_EQ(events.log,
              (Log{"disconnected 127.0.0.1", "connecting localhost", "connected", "first patch"}));
    EXPECT_EQ(link.getConnectedAddress(), QStringLiteral("127.0.0.1"));
}

// The GUI thread busy while the link is dropped and made again: a change of the old connection
// waits there to be handed over when the new connection's scene comes. The new scene still
// comes after the news of the new connection: the program takes a link to be up only with its
// scene, and a scene seen before the news was taken for the old connection's.
TEST_F(PatchLinkTest, ANewConnectionsSceneComesAfterItsNewsWhileTheOldOnesChangesWait) {
    auto transport = std::make_shared<WatchedTransport>();
    PatchConnection link(transport);
    LinkEvents events(&link);
    link.connectToServer({"127.0.0.1"});
    ASSERT_TRUE(waitFor([&] { return events.has("first patch"); }));
    events.clear();
    const int read = transport->linesRead;
    SceneReplica changer;
    ASSERT_TRUE(changer.connect(kLinkPort));
    ASSERT_TRUE(changer.send(
        R"({"op":"replace","path":"/device/players/0/properties/name","value":"Later"})"));
    // From here the GUI thread takes nothing from its event queue until the new scene is read.
    ASSERT_TRUE(testing::eventually([&] { return transport->linesHandedOn > read; }))
        << "the change never reached the link";
    link.disconnectFromServer();
    link.connectToServer({"127.0.0.1"});
    ASSERT_TRUE(testing::eventually([&] {
        return transport->connections == 2 &&
               transport->linesHandedOn > transport->linesAtConnection;
    })) << "the new connection's scene was never read";
    ASSERT_TRUE(waitFor([&] { return events.has("first patch"); }));
    EXPECT_EQ(events.log,
              (Log{"disconnected 127.0.0.1", "connecting 127.0.0.1", "connected", "first patch"}));
    ASSERT_FALSE(events.deliveries.empty());
    EXPECT_TRUE(isWholeScene(events.deliveries.front().second));
}

// While the worker waits for a host that never answers (2 s a try), the GUI thread's calls
// return at once.
TEST_F(PatchLinkTest, TheGuiThreadNeverWaitsForAConnectionAttempt) {
    SilentHost silent;
    ASSERT_TRUE(silent.ready());
    PatchConnection link;
    LinkEvents events(&link);
    link.connectToServer({kSilentHost});
    ASSERT_TRUE(waitFor([&] { return events.has(std::string("connecting ") + kSilentHost); }));

    GuiThreadWatch watch;
    // Asks as a status bar would, on every frame.
    QTimer asking;
    QObject::connect(&asking, &QTimer::timeout, [&] {
        link.getConnectedAddress();
        link.state();
    });
    asking.start(GuiThreadWatch::kPeriodMs);
    EXPECT_EQ(link.getConnectedAddress(), QString());
    link.disconnectFromServer();
    link.connectToServer({kSilentHost, "127.0.0.1"});
    ASSERT_TRUE(waitFor([&] { return events.has("first patch"); }));
    EXPECT_TRUE(watch.neverStalled())
        << "the GUI thread waited " << watch.longestWaitMs() << " ms between two ticks";
    EXPECT_GT(watch.ticks(), 0);
    // The attempt given up ends first; the new hosts are tried after it.
    EXPECT_EQ(events.log, (Log{std::string("connecting ") + kSilentHost,
                               std::string("disconnected ") + kSilentHost,
                               std::string("connecting ") + kSilentHost, "connecting 127.0.0.1",
                               "connected", "first patch"}));
}

// The worker uses the JSON client and the link until it returns; destruction waits for it
// whatever it is doing (checked by the sanitizer build).
TEST_F(PatchLinkTest, DestructionEndsTheWorkerWhateverItDoes) {
    SilentHost silent;
    ASSERT_TRUE(silent.ready());
    const struct {
        const char* what;
        QStringList hosts;
        std::string reached; // the report to wait for first; "idle": one turn of the event loop
    } cases[] = {
        {"never started", {}, ""},
        {"idle", {}, "idle"},
        {"in a connection attempt", {kSilentHost}, std::string("connecting ") + kSilentHost},
        {"connected", {"127.0.0.1"}, "first patch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto link = std::make_unique<PatchConnection>();
        LinkEvents events(link.get());
        if (c.reached == "idle")
            QCoreApplication::processEvents();
        else if (!c.reached.empty()) {
            link->connectToServer(c.hosts);
            ASSERT_TRUE(waitFor([&] { return events.has(c.reached); }));
        }
        link.reset();
    }
}

} // namespace
} // namespace tessarine::test
