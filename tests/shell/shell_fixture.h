#pragma once
// The loopback server on the program's fixed ports of 127.0.0.1 (the test program's own
// network namespace) and the session's connection to it; each test leaves the session
// disconnected.
#include "session/link_fixture.h"

#include "common/session/connectionprovider.h"
#include "common/session/session.h"
#include "support/patience.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <functional>

namespace tessarine::test {

class ShellServerTest : public ::testing::Test {
protected:
    void SetUp() override { REQUIRE_PROCESS_NETWORK_NAMESPACE(); }
    void TearDown() override {
        if (provider()->connectionStatus() != sessionConnection::ConnectionStatus::Disconnected)
            provider()->disconnectServer();
        EXPECT_TRUE(QTest::qWaitFor(
            [this] {
                return provider()->connectionStatus() ==
                       sessionConnection::ConnectionStatus::Disconnected;
            },
            tessarine::testing::patienceMs(20000)));
        server.reset();
    }

    void startServer(std::vector<std::string> arguments = {}) {
        server.reset();
        arguments.insert(arguments.end(), {"--record", folder.file("record")});
        server = std::make_unique<testing::LoopbackServerProcess>(folder.file("server"),
                                                                  std::move(arguments));
        ASSERT_TRUE(server->ready()) << "the loopback server did not start";
        ASSERT_EQ(server->linkPort(), kLinkPort);
    }

    static Session* session() { return Session::instance(); }
    static ConnectionProvider* provider() { return session()->connectionProvider(); }
    static bool isStatus(sessionConnection::ConnectionStatus status) {
        return provider()->connectionStatus() == status;
    }

    // A link to the silent host is Connecting only until the link's connect limit, which a
    // loaded machine can spend before a test looks again. Asks for `host` and runs `read` as
    // the attempt is announced, after the widgets made before the call have heard of it;
    // false if no attempt was announced.
    static bool readWhileConnecting(const QString& host, const std::function<void()>& read) {
        bool done = false;
        const QMetaObject::Connection reading =
            QObject::connect(provider(), &ConnectionProvider::serverConnecting, provider(), [&] {
                if (done || !isStatus(sessionConnection::ConnectionStatus::Connecting))
                    return;
                done = true;
                read();
            });
        provider()->connectServer({host});
        const bool announced =
            QTest::qWaitFor([&] { return done; }, tessarine::testing::patienceMs(10000));
        QObject::disconnect(reading);
        return announced;
    }

    // Connects to the server and waits until the link is up and its scene is in (which goes in
    // over several turns of the event loop).
    void connectServer(const QString& host = QStringLiteral("127.0.0.1")) {
        QSignalSpy loaded(provider(), &ConnectionProvider::sceneLoadingFinished);
        provider()->connectServer({host});
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return isStatus(sessionConnection::ConnectionStatus::Connected) &&
                       !loaded.isEmpty();
            },
            tessarine::testing::patienceMs(20000)))
            << "no connection to " << host.toStdString();
    }
    void disconnectServer() {
        provider()->disconnectServer();
        ASSERT_TRUE(QTest::qWaitFor(
            [] { return isStatus(sessionConnection::ConnectionStatus::Disconnected); },
            tessarine::testing::patienceMs(20000)));
    }

    testing::TempDir folder;
    std::unique_ptr<testing::LoopbackServerProcess> server;
};

} // namespace tessarine::test
