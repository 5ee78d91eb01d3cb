// The Qt TCP client against socat, the echo peer, on a port of the test program's own network
// namespace: connecting with and without a time limit, reads that find bytes, wait for them or
// run out of time, a peer that goes while a read waits, asynchronous reads, writes and names.
#include "framework/qt_message_capture.h"
#include "gui_thread_watch.h"
#include "link_fixture.h"

#include "common/network/qttcpclient.h"

#include <QtCore/QTimer>

#include <cerrno>
#include <fstream>

namespace tessarine::test {
namespace {

constexpr uint16_t kEchoPort = 47000;

// True once something listens on 127.0.0.1:port (the kernel's table of this namespace).
bool listening(uint16_t port) {
    char local[32];
    std::snprintf(local, sizeof local, "0100007F:%04X", port);
    std::ifstream table("/proc/net/tcp");
    for (std::string line; std::getline(table, line);)
        if (line.find(local) != std::string::npos && line.find(" 0A ") != std::string::npos)
            return true;
    return false;
}

class QtTcpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_PROCESS_NETWORK_NAMESPACE();
        // One connection, whose bytes come back as they arrive.
        echo = std::make_unique<testing::PeerProcess>(std::vector<std::string>{
            "socat", "TCP-LISTEN:" + std::to_string(kEchoPort) + ",bind=127.0.0.1,reuseaddr",
            "PIPE"});
        ASSERT_TRUE(testing::eventually([] { return listening(kEchoPort); }))
            << "socat does not listen";
    }
    void TearDown() override {
        if (echo)
            echo->signal(SIGCONT);
    }
    void connectClient() {
        int error = -1;
        ASSERT_TRUE(client.connect("127.0.0.1", kEchoPort, 0, &error));
        EXPECT_EQ(error, 0);
        EXPECT_TRUE(client.isConnected());
    }
    std::string readText(uint64_t capacity, uint32_t timeoutMs) {
        std::string buffer(capacity, '\0');
        const int64_t got = client.read(buffer.data(), capacity, timeoutMs);
        return got < 0 ? "<" + std::to_string(got) + ">"
                       : buffer.substr(0, static_cast<size_t>(got));
    }

    std::unique_ptr<testing::PeerProcess> echo;
    QtTcpClient client;
};

TEST_F(QtTcpClientTest, ConnectsWithoutATimeLimitAndNamesBothEnds) {
    connectClient();
    EXPECT_EQ(client.getRemoteAddressString(), "127.0.0.1");
    EXPECT_EQ(client.getLocalAddressString(), "127.0.0.1");
}

TEST_F(QtTcpClientTest, ConnectionsThatFailGiveTheSystemsErrorNumber) {
    SilentHost silent;
    ASSERT_TRUE(silent.ready());
    const struct {
        const char* what;
        const char* host;
        uint16_t port;
        uint32_t timeoutMs;
        int error;
        const char* warning;
    } cases[] = {
        {"nothing listens", "127.0.0.1", static_cast<uint16_t>(kEchoPort + 1), 0, ECONNREFUSED,
         "Failed to connect to \"127.0.0.1\" and port 47001 - Timeout 0 ms is running , error:"},
        {"the host never answers", kSilentHost, kLinkPort, 300, ETIMEDOUT,
         "Failed to connect to \"127.0.0.2\" and port 11060 - Timeout 300 ms is triggered , "
         "error:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QtMessageCapture messages;
        QtTcpClient failing;
        int error = 0;
        EXPECT_FALSE(failing.connect(c.host, c.port, c.timeoutMs, &error));
        EXPECT_EQ(error, c.error);
        EXPECT_FALSE(failing.isConnected());
        EXPECT_EQ(messages.count(QtWarningMsg, QString::fromLatin1(c.warning)), 1);
    }
}

TEST_F(QtTcpClientTest, ReadsWhatArrivesWithinTheLimitAndWhatIsAlreadyThere) {
    connectClient();
    ASSERT_EQ(client.write("hello world", 11, 1000), 11);
    // Nothing is there yet: the read waits for the echo.
    EXPECT_EQ(readText(5, 30000), "hello");
    // The rest came with it; with the peer stopped, only what is buffered can be read.
    echo->signal(SIGSTOP);
    EXPECT_EQ(readText(64, 30000), " world");
    // Nothing more comes within the limit.
    EXPECT_EQ(readText(64, 100), "<-1>");
    echo->signal(SIGCONT);
    ASSERT_EQ(client.write("again", 5, 0), 5);
    EXPECT_EQ(readText(64, 0), "again");
}

TEST_F(QtTcpClientTest, AReadWaitingWhenThePeerGoesFails) {
    connectClient();
    QtMessageCapture messages;
    // The peer ends while the read waits in its event loop.
    QTimer::singleShot(0, [&] { echo->signal(SIGTERM); });
    EXPECT_EQ(readText(64, 0), "<-1>");
    EXPECT_EQ(messages.count(QtWarningMsg,
                             QStringLiteral("Failed to read data from \"127.0.0.1\" due error")),
              1);
    EXPECT_FALSE(client.isConnected());
    // A socket already closed fails at once, without that warning.
    EXPECT_EQ(readText(64, 0), "<-1>");
    EXPECT_EQ(messages.count(QtWarningMsg, QStringLiteral("Failed to read data from")), 1);
}

TEST_F(QtTcpClientTest, ReadsAsynchronouslyNowOrWhenBytesArrive) {
    connectClient();
    char buffer[64] = {};
    std::vector<int64_t> done;
    client.readAsync(buffer, sizeof buffer, [&](int64_t got) { done.push_back(got); });
    EXPECT_TRUE(done.empty()) << "nothing was there to read";
    ASSERT_EQ(client.write("ping", 4, 0), 4);
    ASSERT_TRUE(waitFor([&] { return !done.empty(); }));
    EXPECT_EQ(done, std::vector<int64_t>{4});
    EXPECT_EQ(std::string(buffer, 4), "ping");

    // Bytes already buffered complete the read before it returns.
    ASSERT_EQ(client.write("abcdef", 6, 0), 6);
    char first[3] = {};
    ASSERT_EQ(client.read(first, sizeof first, 30000), 3);
    done.clear();
    client.readAsync(buffer, sizeof buffer, [&](int64_t got) { done.push_back(got); });
    EXPECT_EQ(done, std::vector<int64_t>{3});
    EXPECT_EQ(std::string(buffer, 3), "def");

    // A read still waiting when the peer goes ends with -1, once.
    done.clear();
    client.readAsync(buffer, sizeof buffer, [&](int64_t got) { done.push_back(got); });
    echo->signal(SIGTERM);
    ASSERT_TRUE(waitFor([&] { return !done.empty(); }));
    EXPECT_EQ(done, std::vector<int64_t>{-1});
}

TEST_F(QtTcpClientTest, WritesGoOutFromTheEventLoopAndAsynchronousWritesComplete) {
    connectClient();
    std::string block(100000, 'x');
    ASSERT_EQ(client.write(block.data(), block.size(), 1000), int64_t(block.size()));
    std::vector<int64_t> written;
    client.writeAsync("yz", 2, [&](int64_t count) { written.push_back(count); });
    EXPECT_TRUE(written.empty()) << "completed before it returned";
    std::string echoed;
    while (echoed.size() < block.size() + 2) {
        const std::string part = readText(65536, 30000);
        ASSERT_NE(part, "<-1>") << "after " << echoed.size() << " bytes";
        echoed += part;
    }
    EXPECT_EQ(echoed, block + "yz");
    EXPECT_EQ(written, std::vector<int64_t>{2});
}

TEST_F(QtTcpClientTest, OnlyAVerboseClientLogsItsBytes) {
    connectClient();
    for (const bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "verbose" : "quiet");
        QtMessageCapture messages;
        client.setVerbose(verbose);
        ASSERT_EQ(client.write("data", 4, 0), 4);
        EXPECT_EQ(readText(4, 30000), "data");
        EXPECT_EQ(messages.count(QtDebugMsg, QStringLiteral("Wrote \"data\" to \"127.0.0.1\"")),
                  verbose ? 1 : 0);
        EXPECT_EQ(messages.count(QtDebugMsg, QStringLiteral("Read \"data\" from \"127.0.0.1\"")),
                  verbose ? 1 : 0);
    }
}

TEST_F(QtTcpClientTest, ResolvesLiteralsWithoutALookupAndNamesThroughOne) {
    const struct {
        const char* host;
        bool resolves;
        const char* address;
    } cases[] = {
        {"127.0.0.1", true, "127.0.0.1"},
        {"0:0:0:0:0:0:0:1", true, "::1"},
        {"localhost", true, "127.0.0.1"},
        {"no-such-host.invalid", false, "unchanged"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.host);
        QtMessageCapture messages;
        std::string address = "unchanged";
        EXPECT_EQ(client.resolve(c.host, address), c.resolves);
        EXPECT_EQ(address, c.address);
        EXPECT_EQ(
            messages.count(QtWarningMsg,
                           QStringLiteral("Failed to resolve host \"no-such-host.invalid\" -")),
            c.resolves ? 0 : 1);
    }
}

} // namespace
} // namespace tessarine::test
