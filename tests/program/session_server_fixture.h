#pragma once
// The loopback server on the program's fixed ports of 127.0.0.1 (the test program's own network
// namespace) and the one session's connection to it; each test leaves the session disconnected.
#include "common/session/connectionprovider.h"
#include "common/session/session.h"
#include "support/loopback_server_process.h"
#include "support/network_namespace.h"
#include "support/temp_dir.h"
#include "support/patience.h"

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <memory>

namespace tessarine::test {

class SessionServerTest : public ::testing::Test {
protected:
    using Status = sessionConnection::ConnectionStatus;

    void SetUp() override { REQUIRE_PROCESS_NETWORK_NAMESPACE(); }
    void TearDown() override {
        if (provider()->connectionStatus() != Status::Disconnected)
            provider()->disconnectServer();
        EXPECT_TRUE(QTest::qWaitFor([] { return isStatus(Status::Disconnected); },
                                    tessarine::testing::patienceMs(20000)));
        server.reset();
    }

    void startServer(std::vector<std::string> arguments = {}) {
        server = std::make_unique<testing::LoopbackServerProcess>(folder.file("server"),
                                                                  std::move(arguments));
        ASSERT_TRUE(server->ready()) << "the loopback server did not start";
    }

    static Session* session() { return Session::instance(); }
    static ConnectionProvider* provider() { return session()->connectionProvider(); }
    static bool isStatus(Status status) { return provider()->connectionStatus() == status; }

    // Waits until the link is up and its scene is in (which goes in over several turns of the
    // event loop).
    void connectServer() {
        QSignalSpy loaded(provider(), &ConnectionProvider::sceneLoadingFinished);
        provider()->connectServer({QStringLiteral("127.0.0.1")});
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return isStatus(Status::Connected) && !loaded.isEmpty(); },
                            tessarine::testing::patienceMs(20000)));
    }
    void disconnectServer() {
        provider()->disconnectServer();
        ASSERT_TRUE(QTest::qWaitFor([] { return isStatus(Status::Disconnected); },
                                    tessarine::testing::patienceMs(20000)));
    }

    testing::TempDir folder;
    std::unique_ptr<testing::LoopbackServerProcess> server;
};

} // namespace tessarine::test
