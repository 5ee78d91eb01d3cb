// The scene connection's inactivity limit against the loopback server, which tells its uptime
// every second: a link is dropped when the server falls silent, and only then, also when the
// GUI thread, where the limit is kept, was held up for longer than the limit meanwhile.
#include "link_fixture.h"

#include "common/session/connectionfactory.h"
#include "common/session/sceneconnection.h"

#include "glimvane/object/scene.h"

#include <QtTest/QSignalSpy>

#include <thread>
#include <utility>

namespace tessarine::test {
namespace {

// Long enough that the server, starved on a loaded machine, does not fall silent for it between
// two uptime ticks: only the held GUI thread may outlast it.
constexpr size_t kLimitMs = 5000;

class LinkInactivityTest : public LinkTest {
protected:
    void SetUp() override {
        LinkTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        scene = new Scene;
        connection = std::make_unique<SceneConnection>(scene.get(), &factory);
        connection->setInactiveTimeoutMs(kLimitMs);
        QSignalSpy loaded(connection.get(), &SceneConnection::sceneLoaded);
        connection->connectServer({QStringLiteral("127.0.0.1")});
        ASSERT_TRUE(waitFor([&] { return !loaded.isEmpty(); })) << "no scene came";
        scene->addChangeCallback(
            [this](Scene*, int, const SceneChange*, void*) {
                ++changes;
                // A receiver of the server's change that holds the GUI thread, as a long piece
                // of work does on a loaded machine.
                if (std::exchange(holdNextChange, false))
                    std::this_thread::sleep_for(std::chrono::milliseconds(3 * kLimitMs));
            },
            this);
    }
    void TearDown() override {
        if (scene)
            scene->removeChangeCallback(this);
        connection.reset();
        LinkTest::TearDown();
    }
    // Waits until the server's next change has been applied here.
    bool nextChangeApplied() {
        const int seen = changes;
        return waitFor([&] { return changes > seen; });
    }

    ConnectionFactory factory;
    Ref<Scene> scene;
    std::unique_ptr<SceneConnection> connection;
    int changes = 0;
    bool holdNextChange = false;
};

// The GUI thread held up three times the limit, while it applies one of the server's changes,
// as the server goes on telling its uptime: the changes that came meanwhile wait in the
// thread's queue behind the overdue limit, which must not take the link for a dead one.
// Preview chosen at that moment would otherwise be sent on a link being closed.
TEST_F(LinkInactivityTest, AGuiThreadHeldUpWhileTheServerSendsKeepsTheLink) {
    QSignalSpy timedOut(connection.get(), &SceneConnection::inactivityTimeout);
    QSignalSpy ended(connection.get(), &SceneConnection::serverDisconnected);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(nextChangeApplied());
        holdNextChange = true;
        ASSERT_TRUE(waitFor([&] { return !holdNextChange; }));
        // The overdue limit has its turn before the changes that came meanwhile: once two
        // more are applied (or the link has ended) it has had it.
        const int seen = changes;
        ASSERT_TRUE(waitFor([&] { return changes >= seen + 2 || !ended.isEmpty(); }));
        EXPECT_EQ(timedOut.count(), 0);
        ASSERT_EQ(ended.count(), 0);
        EXPECT_TRUE(connection->isConnected());
    }
}

// A server that stops sending is still a dead link once the limit has passed.
TEST_F(LinkInactivityTest, ASilentServerEndsTheLinkAfterTheLimit) {
    QSignalSpy timedOut(connection.get(), &SceneConnection::inactivityTimeout);
    QSignalSpy ended(connection.get(), &SceneConnection::serverDisconnected);
    ASSERT_TRUE(nextChangeApplied());
    pauseServer();
    ASSERT_TRUE(waitFor([&] { return !ended.isEmpty(); }));
    EXPECT_EQ(timedOut.count(), 1);
    EXPECT_FALSE(connection->isConnected());
}

} // namespace
} // namespace tessarine::test
