// Library edits of the session's undo stack while the link to the server stalls, ends and comes
// back: an edit whose request got no answer is told to the operator only when the server's
// library, read on the next link, does not hold it, and the edits made after it, on the next
// link, reach the server. Checked on the server's record of what it received and on its library
// over HTTP, not on the program's word.
#include "session_fixture.h"

#include "support/own_notifications.h"
#include "support/record_text.h"

#include "common/commands/playlistcommands.h"
#include "common/medialibrary/medialibraryapi.h"
#include "common/notifications/notification.h"
#include "common/notifications/notificationmanagerimpl.h"

#include "glimvane/media/media_library.h"

#include <QtGui/QUndoStack>
#include <QtTest/QSignalSpy>

#include <functional>
#include <future>

namespace tessarine::test {
namespace {

using sessionConnection::ConnectionStatus;

class LibraryEditsAcrossLinksTest : public SessionLinkTest {
protected:
    void SetUp() override {
        SessionLinkTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        notificationsBefore_ = NotificationManagerImpl::instance()->notifications().size();
    }

    // Connects and waits for the server's library in the replica.
    void connectWithLibrary() {
        ASSERT_NO_FATAL_FAILURE(connectAndLoad());
        ASSERT_TRUE(waitFor([&] { return playlistName(1) != ""; })) << "no library came";
    }
    std::string playlistName(int number) const {
        const Playlist* playlist = session->getMediaLibrary()->playlists.find(number);
        return playlist ? playlist->getName() : std::string();
    }
    void rename(int number, const QString& name) {
        auto* command = new RenamePlaylistCommand();
        ASSERT_TRUE(command->init(*session->getMediaLibrary(), number, name));
        session->executeCommand(command);
    }
    void add(int number, const QString& name) {
        auto* command = new AddPlaylistCommand();
        ASSERT_TRUE(command->init(*session->getMediaLibrary(), number, name));
        session->executeCommand(command);
    }
    // The library edits the server received, as the bodies of its PATCH requests.
    std::vector<std::string> patchesReceived() const {
        return testing::recordedAfter(recordFile(), "http PATCH /api/core/v1/medialibrary ");
    }
    bool serverReceived(const std::string& text) const {
        for (const std::string& body : patchesReceived())
            if (body.find(text) != std::string::npos)
                return true;
        return false;
    }
    // The server's playlist as it answers over HTTP now, asked of its own port.
    std::string serverPlaylistName(int number) const {
        const HttpAnswer answer = rawRequest(server->httpPort(), "GET", "/api/core/v1/medialibrary");
        if (answer.status != 200)
            return "no library";
        Ref<MediaLibrary> library(new MediaLibrary());
        if (!library->parseJsonText(answer.body))
            return "no library";
        const Playlist* playlist = library->playlists.find(number);
        return playlist ? playlist->getName() : std::string();
    }
    // The errors told about library edits (not the end of the link, which is told apart).
    QStringList toldEdits() const {
        QStringList titles;
        for (const QSharedPointer<Notification>& told :
             testing::ownNotifications(notificationsBefore_))
            if (told->type() == Notification::MessageType::ErrorMessage &&
                told->title().contains(QStringLiteral("playlist")))
                titles << told->title();
        return titles;
    }
    bool isStatus(ConnectionStatus status) const { return provider->connectionStatus() == status; }

private:
    qsizetype notificationsBefore_ = 0;
};

// The ends of a link that leave an edit's request without an answer, each followed by a new link
// on which the next edits must reach the server. An edit the server applied all the same is not
// a failure: the library read on the new link settles it, and only an edit the server does not
// hold is told (and taken out of the history).
TEST_F(LibraryEditsAcrossLinksTest, AnEditCutOffByTheEndOfTheLinkIsSettledByTheServersLibrary) {
    struct Case {
        const char* name;
        // Ends the link while the server stands still with the edit's request unanswered.
        std::function<void()> end;
        // Brings the server back.
        std::function<void()> back;
        // Whether the server applies the request it was sent.
        bool applied;
    };
    const std::vector<Case> cases = {
        {"silent for too long",
         [&] { ASSERT_TRUE(waitFor([&] { return isStatus(ConnectionStatus::Disconnected); })); },
         [&] { resumeServer(); }, true},
        {"disconnected by the operator", [&] { provider->disconnectServer(); },
         [&] { resumeServer(); }, true},
        {"server killed and started again",
         [&] {
             server->kill();
             server.reset();
             ASSERT_TRUE(waitFor([&] { return isStatus(ConnectionStatus::Disconnected); }));
         },
         [&] { ASSERT_NO_FATAL_FAILURE(startServer()); }, false},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++round;
        const QString stalled = QStringLiteral("Stalled %1").arg(round);
        const QString after = QStringLiteral("After %1").arg(round);
        const QString added = QStringLiteral("Added %1").arg(round);
        ASSERT_NO_FATAL_FAILURE(connectWithLibrary());
        const qsizetype told = toldEdits().size();
        QUndoStack* stack = session->getQUndoStack();
        stack->clear();

        pauseServer();
        ASSERT_NO_FATAL_FAILURE(rename(1, stalled));
        // The request has reached the server, which has not read it.
        ASSERT_TRUE(waitFor([] { return bytesWaitAtServer(80); }));
        ASSERT_NO_FATAL_FAILURE(c.end());
        ASSERT_NO_FATAL_FAILURE(c.back());
        if (c.applied)
            ASSERT_TRUE(waitFor([&] { return serverPlaylistName(1) == stalled.toStdString(); }))
                << "the server never applied the request it had received";
        // Nothing is told before the server's library says what became of the edit.
        EXPECT_EQ(toldEdits().size(), told) << toldEdits().join('\n').toStdString();

        ASSERT_NO_FATAL_FAILURE(connectWithLibrary());
        if (c.applied) {
            ASSERT_TRUE(waitFor([&] { return playlistName(1) == stalled.toStdString(); }));
            EXPECT_EQ(stack->index(), 1) << "the history dropped an edit the server holds";
            EXPECT_EQ(stack->undoText(), "Rename playlist 1");
        } else {
            EXPECT_TRUE(waitFor([&] { return toldEdits().size() > told; }))
                << "the edit the server does not hold was not told";
            EXPECT_EQ(toldEdits().value(told), "<b>Could not redo \"Rename playlist 1\"</b>");
            EXPECT_EQ(stack->index(), 0) << "the history claims an edit the server does not hold";
            EXPECT_NE(serverPlaylistName(1), stalled.toStdString());
        }

        ASSERT_NO_FATAL_FAILURE(rename(2, after));
        ASSERT_TRUE(waitFor([&] { return serverPlaylistName(2) == after.toStdString(); }))
            << "the rename made on the new link never reached the server";
        ASSERT_NO_FATAL_FAILURE(add(40 + round, added));
        ASSERT_TRUE(waitFor([&] { return serverPlaylistName(40 + round) == added.toStdString(); }))
            << "the playlist added on the new link never reached the server";
        EXPECT_TRUE(serverReceived("\"" + after.toStdString() + "\""));
        ASSERT_TRUE(waitFor([&] { return playlistName(40 + round) == added.toStdString(); }));
        EXPECT_EQ(toldEdits().size(), told + (c.applied ? 0 : 1))
            << toldEdits().join('\n').toStdString();
    }
}

// The HTTP connection that carried an edit's request ends with no answer while the link stays up,
// and the server's port refuses the connection Qt then makes to send the request again. The
// refusal says nothing of the first request, which reached the server: whether the edit holds is
// settled by the server's library, read on the next connection. Before, the refusal was taken for
// a request that never left, and an edit the server had applied was told as failed and taken
// out of the history.
class LibraryEditCutOffTest : public LibraryEditsAcrossLinksTest {
protected:
    void SetUp() override {
        // The server's HTTP port is behind a peer that can cut a request off.
        serverArguments = {"--http-port", std::to_string(kServersOwnHttpPort)};
        LibraryEditsAcrossLinksTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        peer = std::make_unique<testing::PeerProcess>(std::vector<std::string>{
            "python3", std::string(HOSTILE_PEERS) + "/http_cut_peer.py",
            std::to_string(kServersOwnHttpPort)});
        ASSERT_TRUE(peerSays("listening"));
    }
    void TearDown() override {
        peer.reset();
        LibraryEditsAcrossLinksTest::TearDown();
    }
    // Waits in the event loop for the peer's next line, which must be word (its lines are
    // numbered).
    bool peerSays(const std::string& word) {
        const std::string line = word + " " + std::to_string(++peerLines_) + "\n";
        auto said = std::async(std::launch::async, [&] { return peer->readUntil(line); });
        if (!waitFor([&] { return said.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }))
            return false;
        return said.get().find(line) != std::string::npos;
    }

    static constexpr uint16_t kServersOwnHttpPort = 8080;
    std::unique_ptr<testing::PeerProcess> peer;

private:
    int peerLines_ = 0;
};

TEST_F(LibraryEditCutOffTest, ARefusedResendIsSettledByTheServersLibrary) {
    struct Case {
        const char* cut;
        // Whether the server received and applied the edit.
        bool applied;
    };
    const std::vector<Case> cases = {{"swallow", false}, {"drop", true}};
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cut);
        ++round;
        const std::string name = "Cut " + std::to_string(round);
        ASSERT_NO_FATAL_FAILURE(connectWithLibrary());
        const qsizetype told = toldEdits().size();
        QUndoStack* stack = session->getQUndoStack();
        stack->clear();
        QSignalSpy reads(session->getMediaLibraryApi(), &MediaLibraryApi::mediaLibraryRead);
        QSignalSpy readsFailed(session->getMediaLibraryApi(),
                               &MediaLibraryApi::mediaLibraryRequestFailed);

        ASSERT_TRUE(peer->write(std::string(c.cut) + "\n"));
        ASSERT_TRUE(peerSays("armed"));
        ASSERT_NO_FATAL_FAILURE(rename(1, QString::fromStdString(name)));
        ASSERT_TRUE(peerSays("cut"));
        if (c.applied)
            EXPECT_TRUE(serverReceived("\"" + name + "\""));
        // The edit's verdict waits for the server's library, read at once on a connection Qt
        // still holds, or refused like the request's second connection.
        ASSERT_TRUE(waitFor([&] {
            return toldEdits().size() > told || reads.count() > 0 || readsFailed.count() > 0;
        }));
        if (toldEdits().size() > told)
            EXPECT_GT(reads.count(), 0) << "told before the server's library said";
        EXPECT_EQ(stack->index(), toldEdits().size() > told ? 0 : 1);

        ASSERT_TRUE(peer->write("open\n"));
        ASSERT_TRUE(peerSays("listening"));
        provider->disconnectServer();
        ASSERT_TRUE(waitFor([&] { return isStatus(ConnectionStatus::Disconnected); }));
        ASSERT_NO_FATAL_FAILURE(connectWithLibrary());
        if (c.applied) {
            ASSERT_TRUE(waitFor([&] { return playlistName(1) == name; }));
            EXPECT_EQ(stack->index(), 1) << "the history dropped an edit the server holds";
            EXPECT_EQ(toldEdits().size(), told) << toldEdits().join('\n').toStdString();
        } else {
            ASSERT_TRUE(waitFor([&] { return toldEdits().size() > told; }))
                << "the edit the server does not hold was not told";
            EXPECT_EQ(toldEdits().value(told), "<b>Could not redo \"Rename playlist 1\"</b>");
            EXPECT_EQ(stack->index(), 0) << "the history claims an edit the server does not hold";
            EXPECT_FALSE(serverReceived("\"" + name + "\""));
        }
        // Edits go on on the new connection.
        const std::string after = "After cut " + std::to_string(round);
        ASSERT_NO_FATAL_FAILURE(rename(2, QString::fromStdString(after)));
        ASSERT_TRUE(waitFor([&] { return serverPlaylistName(2) == after; }))
            << "the rename made on the new connection never reached the server";
    }
}

// An edit made while no link is up cannot be sent: it is told, and the next link takes edits.
TEST_F(LibraryEditsAcrossLinksTest, AnEditWithoutALinkIsToldAndTheNextLinkTakesEdits) {
    ASSERT_NO_FATAL_FAILURE(connectWithLibrary());
    auto* command = new RenamePlaylistCommand();
    ASSERT_TRUE(command->init(*session->getMediaLibrary(), 1, QStringLiteral("Unsent")));
    provider->disconnectServer();
    ASSERT_TRUE(waitFor([&] { return !session->isConnected(); }));
    session->executeCommand(command);
    ASSERT_TRUE(waitFor([&] { return toldEdits().size() == 1; }));
    EXPECT_EQ(toldEdits().front(), "<b>Could not redo \"Rename playlist 1\"</b>");
    EXPECT_EQ(session->getQUndoStack()->index(), 0) << "the stack claims an edit never sent";

    ASSERT_NO_FATAL_FAILURE(connectWithLibrary());
    ASSERT_NO_FATAL_FAILURE(rename(1, QStringLiteral("Sent")));
    ASSERT_TRUE(waitFor([&] { return serverPlaylistName(1) == "Sent"; }));
    EXPECT_FALSE(serverReceived("\"Unsent\""));
}

} // namespace
} // namespace tessarine::test
