#pragma once
// The loopback server on the program's fixed ports of the test's own network namespace: its
// heartbeats reach the session's server list, its patch link the session's connection.
#include "discovery_views_support.h"

#include "support/loopback_server_process.h"
#include "support/network_namespace.h"
#include "support/patience.h"
#include "support/temp_dir.h"

#include "common/session/connectionprovider.h"
#include "common/session/session.h"
#include "common/shell/serverlistmodel.h"

namespace tessarine::test {

constexpr int kServerPatienceMs = 20000;

class LoopbackServerTest : public ::testing::Test {
protected:
    using Status = ConnectionProvider::ConnectionStatus;
    using Reason = ConnectionProvider::DisconnectReason;

protected:
    void SetUp() override {
        REQUIRE_PROCESS_NETWORK_NAMESPACE();
        startServer();
    }
    void TearDown() override {
        if (connection() && connection()->connectionStatus() != Status::Disconnected) {
            connection()->disconnectServer();
            // Best effort: a connection still open is closed again by the next test's start.
            static_cast<void>(QTest::qWaitFor(
                [&] { return connection()->connectionStatus() == Status::Disconnected; },
                tessarine::testing::patienceMs(kServerPatienceMs)));
        }
    }

    void startServer(std::vector<std::string> arguments = {}) {
        server_ = std::make_unique<testing::LoopbackServerProcess>(tempDir_.file("server"),
                                                                   std::move(arguments));
        ASSERT_TRUE(server_->ready());
    }
    void stopServer() { server_.reset(); }

    static ConnectionProvider* connection() { return Session::instance()->connectionProvider(); }
    static ServerListModel* servers() { return Session::instance()->serverListModel(); }
    static bool waitForStatus(Status status) {
        return QTest::qWaitFor([&] { return connection()->connectionStatus() == status; },
                               tessarine::testing::patienceMs(kServerPatienceMs));
    }
    // The first heartbeat of the loopback server has made its row.
    static bool waitForRow() {
        return QTest::qWaitFor([] { return servers() && servers()->rowCount() > 0; },
                               tessarine::testing::patienceMs(kServerPatienceMs));
    }

    testing::TempDir tempDir_;
    std::unique_ptr<testing::LoopbackServerProcess> server_;
};

} // namespace tessarine::test
