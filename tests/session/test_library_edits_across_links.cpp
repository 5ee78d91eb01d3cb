// Library edits of the session's undo stack while the link to the server stalls, ends and comes
// back: an edit whose request could not be answered is told to the operator, and the edits made
// after it, on the next link, reach the server. Checked on the server's record of what it
// received and on its library over HTTP, not on the program's word.
#include "session_fixture.h"

#include "support/own_notifications.h"
#include "support/record_text.h"

#include "common/commands/playlistcommands.h"
#include "common/medialibrary/medialibraryapi.h"
#include "common/notifications/notification.h"
#include "common/notifications/notificationmanagerimpl.h"

#include "glimvane/media/media_library.h"

#include <QtGui/QUndoStack>

#include <functional>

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
    // The server's playlist as it answers over HTTP now.
    std::string serverPlaylistName(int number) const {
        const HttpAnswer answer = rawRequest(80, "GET", "/api/core/v1/medialibrary");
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
// on which the next edits must reach the server.
TEST_F(LibraryEditsAcrossLinksTest, AnEditCutOffByTheEndOfTheLinkIsToldAndTheNextEditsArrive) {
    struct Case {
        const char* name;
        // Ends the link while the server stands still with the edit's request unanswered.
        std::function<void()> end;
        // Brings the server back.
        std::function<void()> back;
    };
    const std::vector<Case> cases = {
        {"silent for too long",
         [&] { ASSERT_TRUE(waitFor([&] { return isStatus(ConnectionStatus::Disconnected); })); },
         [&] {
             resumeServer();
         }},
        {"disconnected by the operator", [&] { provider->disconnectServer(); },
         [&] {
             resumeServer();
         }},
        {"server killed and started again",
         [&] {
             server->kill();
             server.reset();
             ASSERT_TRUE(waitFor([&] { return isStatus(ConnectionStatus::Disconnected); }));
         },
         [&] {
             ASSERT_NO_FATAL_FAILURE(startServer());
         }},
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

        pauseServer();
        ASSERT_NO_FATAL_FAILURE(rename(1, stalled));
        ASSERT_NO_FATAL_FAILURE(c.end());
        EXPECT_TRUE(waitFor([&] { return toldEdits().size() > told; }))
            << "the edit that got no answer was not told";
        EXPECT_EQ(toldEdits().at(told), "<b>Could not redo \"Rename playlist 1\"</b>");
        ASSERT_NO_FATAL_FAILURE(c.back());

        ASSERT_NO_FATAL_FAILURE(connectWithLibrary());
        ASSERT_NO_FATAL_FAILURE(rename(2, after));
        ASSERT_TRUE(waitFor([&] { return serverPlaylistName(2) == after.toStdString(); }))
            << "the rename made on the new link never reached the server";
        ASSERT_NO_FATAL_FAILURE(add(40 + round, added));
        ASSERT_TRUE(waitFor([&] { return serverPlaylistName(40 + round) == added.toStdString(); }))
            << "the playlist added on the new link never reached the server";
        EXPECT_TRUE(serverReceived("\"" + after.toStdString() + "\""));
        ASSERT_TRUE(waitFor([&] { return playlistName(40 + round) == added.toStdString(); }));
        EXPECT_EQ(toldEdits().size(), told + 1) << toldEdits().join('\n').toStdString();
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
