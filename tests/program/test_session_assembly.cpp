// The session's assembly: what exists from the start, who hears of a connection and of its end
// first and what the session has made or released by then, library edits of the provider on
// the undo stack, and the heartbeat listener on the configured port.
#include "session_server_fixture.h"

#include "common/commands/abstractsessioncommand.h"
#include "common/config/configuration.h"
#include "common/config/serverconfigurationmodel.h"
#include "common/media/cuegroupprovider.h"
#include "common/media/cuegrouprequester.h"
#include "common/media/medialibraryprovider.h"
#include "common/media/metadataeventclient.h"
#include "common/media/timecodeeventclient.h"
#include "common/medialibrary/medialibraryapi.h"
#include "common/models/medialibrarymodel.h"
#include "common/session/eventclient.h"
#include "common/session/previewthread.h"
#include "common/session/signalrelay.h"
#include "common/session/systemproxy.h"
#include "common/shell/discoveryheartbeatlistener.h"
#include "common/shell/serverlistmodel.h"

// The SDK's media collection has a member named "slots", which Qt's keyword macro would eat.
#undef slots
#include "glimvane/media/media_library.h"
#include "support/patience.h"

#include <QtGui/QUndoStack>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>
#include <QtGui/QFileSystemModel>

namespace tessarine::test {
namespace {

// What the session has made for the current connection.
struct PerConnection {
    // findChildren() searches the whole tree below the session, so a set left over from an earlier
    // connection would raise these counts to 2.
    qsizetype eventClients = 0;
    qsizetype metadataClients = 0;
    qsizetype timecodeClients = 0;
    bool providerHasTimecodeClient = false;

    // Returns a snapshot by value, so a signal handler can keep what held at that moment while the
    // session goes on changing.
    static PerConnection of(Session* session) {
        PerConnection made;
        made.eventClients = session->findChildren<EventClient*>().size();
        made.metadataClients = session->findChildren<MetadataEventClient*>().size();
        made.timecodeClients = session->findChildren<TimecodeEventClient*>().size();
        // A null pointer makes the flag false, and so does a client that isn't among the session's
        // own descendants. The pointer is merely compared with theirs.
        TimecodeEventClient* const held = session->timecodeCueGroupProvider()->eventClient();
        made.providerHasTimecodeClient =
            held && session->findChildren<TimecodeEventClient*>().contains(held);
        return made;
    }
    // Not the opposite of oneSet(): a half-made set, say counts 1, 1 and 0, fails both, so a test
    // of either one catches it.
    bool none() const {
        return eventClients == 0 && metadataClients == 0 && timecodeClients == 0 &&
               !providerHasTimecodeClient;
    }
    bool oneSet() const {
        return eventClients == 1 && metadataClients == 1 && timecodeClients == 1 &&
               providerHasTimecodeClient;
    }
};

bool libraryIsEmpty(Session* session) {
    MediaLibrary* library = session->getMediaLibrary();
    // The lock is held until the return, so collections and playlists are read from one and the
    // same state of the library.
    std::lock_guard lock(library->getMutex());
    return library->collections.getCollections().empty() &&
           library->playlists.getPlaylists().empty();
}

// Counts what the undo stack does with it.
class CountingCommand : public AbstractSessionCommand {
public:
    // The counters are borrowed. They must be alive whenever redo() or undo() runs, but not when
    // the stack deletes the command, as that leaves them untouched.
    CountingCommand(int* redone, int* undone) : redone_(redone), undone_(undone) {}
    void redo() override { ++*redone_; }
    void undo() override { ++*undone_; }

private:
    int* redone_;
    int* undone_;
};

using SessionAssembly = SessionServerTest;

TEST(SessionAssemblyUnconnected, EveryPerProcessObjectExistsAndNoPerConnectionOne) {
    Session* session = Session::instance();
    // ASSERT rather than EXPECT, because the next line calls through the pointer; a failed ASSERT
    // leaves the test before that.
    ASSERT_TRUE(session->localFileSystemModel());
    EXPECT_EQ(session->localFileSystemModel()->rootPath(), QStringLiteral("/"));
    // The counterpart of the local model: with no connection there is no remote file system to
    // show, and the getter has to answer with null.
    EXPECT_EQ(session->remoteFileSystemModel(), nullptr);
    EXPECT_TRUE(session->preview());
    EXPECT_TRUE(session->signalRelay());
    EXPECT_TRUE(session->systemProxy());
    EXPECT_TRUE(session->timecodeCueGroupRequester());
    ASSERT_TRUE(session->serverConfigurationModel());
    // The same model for everyone who asks.
    EXPECT_EQ(session->serverConfigurationModel(), session->serverConfigurationModel());
    EXPECT_TRUE(PerConnection::of(session).none());
    // Unsubscribing a preview that never started is harmless.
    session->unsubscribePreview();
}

TEST_F(SessionAssembly, TheSessionHearsOfTheConnectionAndOfItsEndBeforeLaterListeners) {
    ASSERT_NO_FATAL_FAILURE(startServer());
    QStringList heard;
    PerConnection atConnected;
    PerConnection atLaterListener;
    bool libraryEmptyAtDisconnected = false;
    PerConnection atDisconnected;
    // Declared after the variables that the lambdas write to, so it is destroyed before them and
    // takes its connections along. If an ASSERT leaves the test early, a later disconnection can't
    // call into variables that are gone.
    QObject listener;
    QObject::connect(session(), &Session::connected, &listener, [&](const QString& host) {
        heard << QStringLiteral("session connected ") + host;
        // Counted inside the handler: after connectServer() returns, one could no longer tell
        // whether the set was there when the signal came.
        atConnected = PerConnection::of(session());
    });
    // Qt calls directly connected receivers in the order in which they were connected, so this
    // late lambda stands for a listener that comes after the session.
    QObject::connect(provider(), &ConnectionProvider::serverConnected, &listener,
                     [&](const QString& host) {
                         heard << QStringLiteral("provider connected ") + host;
                         atLaterListener = PerConnection::of(session());
                     });
    QObject::connect(session(), &Session::disconnected, &listener, [&](const QString& host) {
        heard << QStringLiteral("session disconnected ") + host;
        atDisconnected = PerConnection::of(session());
        // Read while the signal is being delivered, which shows that the library is emptied before
        // listeners learn of the end, not some time later.
        libraryEmptyAtDisconnected = libraryIsEmpty(session());
    });
    QObject::connect(
        provider(), &ConnectionProvider::serverDisconnected, &listener,
        [&](const QString& host) { heard << QStringLiteral("provider disconnected ") + host; });
    // The spy has to exist before the connection, since the library may arrive while
    // connectServer() is still waiting; a spy made afterwards could miss the signal and wait in
    // vain.
    QSignalSpy replaced(session()->getMediaLibraryApi(), &MediaLibraryApi::mediaLibraryReplaced);

    // A fatal failure inside a helper leaves just the helper. The macro makes it end the test as
    // well, so nothing below runs without a connection.
    ASSERT_NO_FATAL_FAILURE(connectServer());
    EXPECT_TRUE(atConnected.oneSet());
    EXPECT_TRUE(atLaterListener.oneSet());
    // The session asks for the library and follows its changes without anyone's help.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !replaced.isEmpty(); },
                                tessarine::testing::patienceMs(20000)));
    EXPECT_TRUE(session()->getMediaLibraryApi()->isListening());
    // Gives the later check its meaning: had the library been empty all along, finding it empty at
    // the disconnection would prove nothing.
    ASSERT_FALSE(libraryIsEmpty(session())) << "the loopback server's library has demo media";

    ASSERT_NO_FATAL_FAILURE(disconnectServer());
    const QStringList expected = {
        QStringLiteral("session connected 127.0.0.1"),
        QStringLiteral("provider connected 127.0.0.1"),
        QStringLiteral("session disconnected 127.0.0.1"),
        QStringLiteral("provider disconnected 127.0.0.1"),
    };
    // Comparing the whole list checks the order, the host and the number of signals at once; a
    // signal sent twice would make it too long.
    EXPECT_EQ(heard, expected);
    EXPECT_TRUE(atDisconnected.none());
    EXPECT_TRUE(libraryEmptyAtDisconnected);
    EXPECT_FALSE(session()->getMediaLibraryApi()->isListening());
}

TEST_F(SessionAssembly, EachConnectionHasOneSetOfEventClients) {
    ASSERT_NO_FATAL_FAILURE(startServer());
    // A client that outlived its connection shows up twice: none() fails in the same round, and
    // oneSet() fails in the next one with a count of 2.
    for (int round = 0; round < 3; ++round) {
        ASSERT_NO_FATAL_FAILURE(connectServer());
        EXPECT_TRUE(PerConnection::of(session()).oneSet()) << "round " << round;
        ASSERT_NO_FATAL_FAILURE(disconnectServer());
        EXPECT_TRUE(PerConnection::of(session()).none()) << "round " << round;
    }
}

TEST_F(SessionAssembly, TheLibraryModelStaysSoundWhenTheReplicaIsClearedOnDisconnection) {
    ASSERT_NO_FATAL_FAILURE(startServer());
    MediaLibraryModel* model = session()->mediaLibraryModel();
    // In Fatal mode the tester aborts the program at the first broken rule of the model. It is
    // attached before the connection so that it watches both the filling and the clearing.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy replaced(session()->getMediaLibraryApi(), &MediaLibraryApi::mediaLibraryReplaced);
    ASSERT_NO_FATAL_FAILURE(connectServer());
    // Without this wait the disconnection could come before any library did, and there would be
    // nothing to clear.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !replaced.isEmpty(); },
                                tessarine::testing::patienceMs(20000)));
    ASSERT_NO_FATAL_FAILURE(disconnectServer());
    // Every cell is read again over the emptied replica.
    for (int row = 0; row < model->rowCount(); ++row)
        for (int role : model->roleNames().keys())
            model->data(model->index(row, 0), role);
}

TEST(SessionAssemblyUnconnected, ALibraryEditOfTheProviderLandsOnTheUndoStack) {
    Session* session = Session::instance();
    QUndoStack* stack = session->getQUndoStack();
    // The two ways a command can reach the stack: a direct call to the session, and the provider's
    // signal, which the session has to be connected to.
    struct Path {
        const char* name;
        std::function<void(AbstractSessionCommand*)> hand;
    };
    const Path paths[] = {
        {"executeCommand",
         [&](AbstractSessionCommand* c) {
             session->executeCommand(c);
         }},
        {"libraryCommandExec",
         [&](AbstractSessionCommand* c) {
             Q_EMIT session->mediaLibraryProvider()->libraryCommandExec(c);
         }},
    };
    for (const Path& path : paths) {
        int redone = 0;
        int undone = 0;
        // The stack belongs to the session and may already hold commands, so positions count from
        // here. The first new command's index equals the old count.
        const int before = stack->count();
        // Not deleted here, because QUndoStack owns a command once it is pushed. Afterwards the
        // test uses the pointer just for comparison.
        auto* command = new CountingCommand(&redone, &undone);
        path.hand(command);
        // QUndoStack::push() calls redo() itself, so the count is 1 before the test has redone
        // anything.
        EXPECT_EQ(redone, 1) << path.name;
        ASSERT_EQ(stack->count(), before + 1) << path.name;
        EXPECT_EQ(stack->command(before), command) << path.name;
        stack->undo();
        EXPECT_EQ(undone, 1) << path.name;
        // Needed for the next round too. A push deletes the commands that are undone: with one
        // command left undone, the count would go from 1 to 1 instead of 2, and the check for
        // before + 1 would fail.
        stack->redo();
        EXPECT_EQ(redone, 2) << path.name;
    }
}

// Runs once per process: the listener starts once.
TEST_F(SessionAssembly, TheHeartbeatListenerTakesTheLow16BitsOfTheConfiguredPort) {
    constexpr int kPort = 11057;
    ASSERT_NO_FATAL_FAILURE(startServer({"--name", "Unit P", "--discovery-port",
                                         std::to_string(kPort), "--heartbeat-interval", "1"}));
    // Makes sure the server sends on the very port that the listener is about to be given;
    // otherwise the wait at the end would fail for another reason.
    ASSERT_EQ(server->port("discovery"), kPort);
    if (session()->heartbeatListener())
        GTEST_SKIP() << "the listener starts once per process (a repeated run)";
    // The value is 196608 + 11057 = 207665, too large for a port. Its low 16 bits are 11057 again,
    // which is what the listener must use. It has to be set before the listener starts.
    session()->configuration()->setValue(NETWORK_DISCOVERY_PORT, (3 << 16) + kPort);
    session()->startHeartbeatListener();
    ASSERT_TRUE(session()->heartbeatListener());
    EXPECT_EQ(session()->heartbeatListener()->port(), kPort);
    // The port number alone doesn't show that anything is received. The server's entry, whose id
    // ends in the name given at its start, appears once a heartbeat has arrived; until then the
    // index is negative.
    ServerListModel* servers = session()->serverListModel();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return servers->indexOfId(QStringLiteral("loopback-Unit P")) >= 0; },
                        tessarine::testing::patienceMs(20000)));
}

} // namespace
} // namespace tessarine::test
