// The library requests of the media library commands against a test HTTP server, for the
// answers the loopback server never gives: what each status gives in the log, to the operator
// and to the stack, and that a request waits for the one before it.
#include "support/own_notifications.h"
#include "command_fixture.h"

#include <QtCore/QUrl>

#include "framework/http_test_server.h"

#include "common/commands/collectioncommands.h"
#include "common/commands/cuegroupcommands.h"
#include "common/commands/playlistcommands.h"
#include "common/medialibrary/medialibraryapi.h"
#include "common/notifications/notification.h"
#include "common/notifications/notificationmanagerimpl.h"

#include "glimvane/media/media_library.h"

#include <functional>

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

namespace tessarine::test {
namespace {

const QByteArray kLibraryPath = "/api/core/v1/medialibrary";

class LibraryRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        session = new Session();
        Session::initializeWith(session);
        MediaLibraryApi* api = session->getMediaLibraryApi();
        api->setConnection(QStringLiteral("127.0.0.1"), session->getQNetworkAccessManager());
        api->setPort(server.url("").port());
        library = new MediaLibrary();
        Playlist five;
        five.setName("Five");
        library->playlists.insert(5, five);
        notificationsBefore = NotificationManagerImpl::instance()->notifications().size();
    }
    void TearDown() override { delete session; }

    RenamePlaylistCommand* rename() {
        auto* command = new RenamePlaylistCommand();
        EXPECT_TRUE(command->init(*library, 5, "Cinq"));
        return command;
    }
    // The notifications since the test began, the commands' own: no FTP server runs beside
    // the loopback server here, and the one telling that its storage cannot be reached is not
    // theirs.
    QList<QSharedPointer<Notification>> newNotifications() const {
        return tessarine::testing::ownNotifications(notificationsBefore);
    }

    Session* session = nullptr;
    Ref<MediaLibrary> library;
    HttpTestServer server;
    QtWarnings warnings;
    qsizetype notificationsBefore = 0;
};

TEST_F(LibraryRequestTest, EachAnswerGivesItsLogLineNotificationAndStack) {
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        QString warning; // the start of the one warning logged; empty: none
        QString details; // the refusal told to the operator; empty: none
    };
    const std::vector<Case> cases = {
        {"ok", 200, R"({"error":"ignored"})", {}, {}},
        {"no content", 204, "", {}, {}},
        {"created", 201, R"({"error":"made anew"})", "Redo failed!  \"made anew\"", "made anew"},
        {"created without reason", 201, "", "Redo failed!  \"\"", "The server answered with status 201."},
        {"refused", 400, R"({"error":"Patch operation(s) failed."})", "Failed due network error:  \"",
         "Patch operation(s) failed."},
        {"server failure", 503, R"({"error":"busy"})", "Failed due network error:  \"", "busy"},
        // The server's reason is text: the popup renders details as rich text.
        {"markup", 409, R"({"error":"<b>held</b><img src=\"http://127.0.0.1:9/x.png\">"})",
         "Failed due network error:  \"",
         "&lt;b&gt;held&lt;/b&gt;&lt;img src=&quot;http://127.0.0.1:9/x.png&quot;&gt;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.on(kLibraryPath, [c](int) { return HttpTestServer::Response{c.status, c.body}; });
        const int sent = server.count(kLibraryPath);
        const qsizetype told = newNotifications().size();
        warnings.lines.clear();
        QUndoStack* stack = session->getQUndoStack();
        stack->clear();
        session->executeCommand(rename());
        ASSERT_TRUE(waitFor([&] { return server.count(kLibraryPath) == sent + 1; }));
        if (c.details.isEmpty()) {
            // A second command's request goes out only once the first has been answered.
            session->executeCommand(rename());
            ASSERT_TRUE(waitFor([&] { return server.count(kLibraryPath) == sent + 2; }));
            EXPECT_TRUE(warnings.lines.isEmpty()) << warnings.lines.join("\n").toStdString();
            EXPECT_EQ(newNotifications().size(), told);
            EXPECT_EQ(stack->index(), 2);
            continue;
        }
        ASSERT_TRUE(waitFor([&] { return newNotifications().size() == told + 1; }));
        const QSharedPointer<Notification> notification = newNotifications().back();
        EXPECT_EQ(notification->type(), Notification::MessageType::ErrorMessage);
        EXPECT_EQ(notification->title(), "<b>The server refused to redo \"Rename playlist 5\"</b>");
        EXPECT_EQ(notification->details(), c.details);
        ASSERT_EQ(warnings.lines.size(), 1) << warnings.lines.join("\n").toStdString();
        EXPECT_TRUE(warnings.lines.front().startsWith(c.warning)) << warnings.lines.front().toStdString();
        // The server did not take the step: the stack does not claim it.
        EXPECT_EQ(stack->count(), 1);
        EXPECT_EQ(stack->index(), 0);
    }
}

TEST_F(LibraryRequestTest, ARefusedUndoLeavesTheCommandDone) {
    server.on(kLibraryPath, [](int number) {
        return number == 0 ? HttpTestServer::Response{204, {}}
                           : HttpTestServer::Response{409, R"({"error":"changed meanwhile"})"};
    });
    QUndoStack* stack = session->getQUndoStack();
    session->executeCommand(rename());
    ASSERT_TRUE(waitFor([&] { return server.count(kLibraryPath) == 1; }));
    stack->undo();
    ASSERT_TRUE(waitFor([&] { return newNotifications().size() == 1; }));
    EXPECT_EQ(newNotifications().front()->title(),
              "<b>The server refused to undo \"Rename playlist 5\"</b>");
    EXPECT_EQ(newNotifications().front()->details(), "changed meanwhile");
    EXPECT_EQ(stack->index(), 1);
    EXPECT_EQ(server.requests().at(1).body.simplified(),
              R"([ { "op": "replace", "path": "/playlists/5/name", "value": "Five" } ])");
}

// An undo right after a redo waits for the redo's answer: it is not sent while the redo's
// request is still open, though a request after it on the same manager is.
TEST_F(LibraryRequestTest, AnUndoWaitsForTheRedoBeforeIt) {
    server.on(kLibraryPath, [](int) { return std::optional<HttpTestServer::Response>(); });
    server.on("/fence", [](int) { return HttpTestServer::Response{200, "{}"}; });
    session->executeCommand(rename());
    ASSERT_TRUE(waitFor([&] { return server.count(kLibraryPath) == 1; }));
    session->getQUndoStack()->undo();
    QNetworkReply* fence = session->getQNetworkAccessManager()->get(QNetworkRequest(server.url("/fence")));
    ASSERT_TRUE(waitFor([&] { return fence->isFinished(); }));
    fence->deleteLater();
    EXPECT_EQ(server.count(kLibraryPath), 1);
    EXPECT_EQ(server.requests().size(), 2);
}

} // namespace
} // namespace tessarine::test

namespace tessarine::test {
namespace {

// An edit that changes nothing, of any section, sends nothing and leaves no step behind; the
// edit after it is sent as usual.
TEST_F(LibraryRequestTest, AnEditThatChangesNothingSendsNothingAndLeavesNoStep) {
    server.on(kLibraryPath, [](int) { return HttpTestServer::Response{204, {}}; });
    Playlist empty;
    empty.setName("Empty");
    library->playlists.insert(6, empty);
    MediaCollection collection;
    collection.setName("Clips");
    library->collections.insert(3, collection);
    CueGroup group;
    group.setName("Cues");
    library->cueGroups.insert(4, group);

    struct Case {
        const char* name;
        std::function<AbstractDiffApiCommand*()> make;
    };
    const std::vector<Case> cases = {
        {"playlist renamed to its name",
         [&]() -> AbstractDiffApiCommand* {
             auto* c = new RenamePlaylistCommand();
             return c->init(*library, 5, "Five") ? c : nullptr;
         }},
        {"empty playlist cleared",
         [&]() -> AbstractDiffApiCommand* {
             auto* c = new ClearPlaylistCommand();
             return c->init(*library, 6) ? c : nullptr;
         }},
        {"collection renamed to its name",
         [&]() -> AbstractDiffApiCommand* {
             auto* c = new RenameCollectionCommand();
             return c->init(*library, 3, "Clips") ? c : nullptr;
         }},
        {"cue group changed to itself",
         [&]() -> AbstractDiffApiCommand* {
             auto* c = new ModifyCueGroupCommand();
             return c->init(*library, 4, group) ? c : nullptr;
         }},
    };
    QUndoStack* stack = session->getQUndoStack();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AbstractDiffApiCommand* command = c.make();
        ASSERT_NE(command, nullptr);
        EXPECT_TRUE(command->redoPatch().empty() && command->undoPatch().empty());
        session->executeCommand(command);
        EXPECT_EQ(stack->count(), 0);
    }
    // Sent in order behind them: the rename is the first request the server sees.
    session->executeCommand(rename());
    ASSERT_TRUE(waitFor([&] { return server.count(kLibraryPath) == 1; }));
    EXPECT_EQ(server.requests().front().body.simplified(),
              R"([ { "op": "replace", "path": "/playlists/5/name", "value": "Cinq" } ])");
    EXPECT_EQ(stack->count(), 1);
    EXPECT_TRUE(newNotifications().isEmpty());
}

} // namespace
} // namespace tessarine::test
