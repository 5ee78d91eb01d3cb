#pragma once
// The loopback server on the program's fixed ports of 127.0.0.1 (the test program's own network
// namespace) with the session linked to it, its outputs showing the displays of testdata/edid
// through the virtual video driver; and a second client on the patch link that reads the
// server's own scene, by which the tests check what a command did. Each test leaves the session
// disconnected.
#include "session/link_fixture.h"

#include "common/session/connectionprovider.h"
#include "common/session/guimapping.h"
#include "common/session/guioutput.h"
#include "common/session/guiplayer.h"
#include "common/session/sceneobjectprovider.h"
#include "common/session/session.h"

#include "glimvane/core/path.h"
#include "glimvane/object/scene.h"
#include "support/patience.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <functional>

namespace tessarine::test {

class OutputsServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_PROCESS_NETWORK_NAMESPACE();
        server = std::make_unique<testing::LoopbackServerProcess>(folder.file("server"),
                                                                  std::vector<std::string>{});
        ASSERT_TRUE(server->ready()) << "the loopback server did not start";
        // The wrappers may still hold the last server's objects: wait for this server's scene.
        QSignalSpy loaded(provider(), &ConnectionProvider::sceneLoadingFinished);
        provider()->connectServer({QStringLiteral("127.0.0.1")});
        ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() > 0 && outputsBound(); },
                                    tessarine::testing::patienceMs(20000)))
            << "the session never bound the server's outputs, mappings and display";
        ASSERT_TRUE(peer.connect(kLinkPort));
    }
    void TearDown() override {
        peer.disconnect();
        if (provider()->connectionStatus() != sessionConnection::ConnectionStatus::Disconnected)
            provider()->disconnectServer();
        EXPECT_TRUE(QTest::qWaitFor(
            [] {
                return provider()->connectionStatus() ==
                       sessionConnection::ConnectionStatus::Disconnected;
            },
            tessarine::testing::patienceMs(20000)));
        server.reset();
    }

    static Session* session() { return Session::instance(); }
    static ConnectionProvider* provider() { return session()->connectionProvider(); }
    static SceneObjectProvider* objects() { return session()->sceneObjectProvider(); }
    static bool outputsBound() {
        return objects()->output1()->isBound() && objects()->output2()->isBound() &&
               objects()->previewMapping()->isBound() && objects()->programMapping()->isBound() &&
               objects()->player()->isBound() && objects()->output1()->connected() &&
               !objects()->output1()->edid().isEmpty();
    }

    // The scene path of a wrapper's object in the session's replica (the server's path too).
    static std::string pathOf(const SceneObjectWrapper& wrapper) {
        Path path;
        if (!session()->getScene()->pathOf(wrapper.object(), path))
            return {};
        return path.toString();
    }
    // The server's value of an object's property, as the second client reads it now.
    Variant serverValue(const std::string& objectPath, const std::string& property) {
        peer.sync();
        Variant value;
        std::lock_guard lock(*peer.scene().getMutex());
        peer.scene().getProperty(objectPath + "/properties/" + property, value);
        return value;
    }
    // Waits, while the program runs, until the server's value satisfies the test.
    bool serverReaches(const std::string& objectPath, const std::string& property,
                       const std::function<bool(const Variant&)>& test, int timeoutMs = 15000) {
        return QTest::qWaitFor([&] { return test(serverValue(objectPath, property)); },
                               tessarine::testing::patienceMs(timeoutMs));
    }
    bool serverReaches(const std::string& objectPath, const std::string& property,
                       const std::string& text, int timeoutMs = 15000) {
        return serverReaches(
            objectPath, property, [&](const Variant& v) { return v.asString() == text; },
            timeoutMs);
    }

    testing::TempDir folder;
    std::unique_ptr<testing::LoopbackServerProcess> server;
    SceneReplica peer;
};

} // namespace tessarine::test
