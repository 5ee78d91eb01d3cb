#pragma once
// A session whose media library client follows the loopback server's library, a library of a
// few playlists and cue groups to start each case from, and the two appliers that check a
// command's patches without our own code: nlohmann::json::patch and Python's jsonpatch.
#include "support/own_notifications.h"
#include "command_fixture.h"

#include "support/change_stream.h"
#include "support/json_text.h"
#include "support/peer_process.h"

#include "common/commands/abstractdiffapicommand.h"
#include "common/medialibrary/medialibraryapi.h"
#include "common/notifications/notification.h"
#include "common/notifications/notificationmanagerimpl.h"

#include "glimvane/media/media_library.h"

#include <nlohmann/json.hpp>

#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <functional>

namespace tessarine::test {

inline const char* const kSlotOne = "core://collections/1/slots/1";
inline const char* const kSlotTwo = "core://collections/1/slots/2";
inline const char* const kSlotThree = "core://collections/1/slots/3";

// Playlist 1 holds 1.0 and 2.0, playlist 2 1.0, 2.0 and 3.0, playlist 10 nothing, playlist 20
// one entry at the top of the minors; cue group 1 one cue.
inline std::string startLibraryText() {
    return R"({"collections": {"1": {"name": "Clips", "slots": {
        "1": {"name": "One", "contentUrl": "file:///one.y4m"},
        "2": {"name": "Two", "contentUrl": "file:///two.y4m"},
        "3": {"name": "Three", "contentUrl": "file:///three.y4m"}}}},
      "playlists": {
        "1": {"name": "One", "entries": {
            "1.0": {"mediaUrl": "core://collections/1/slots/1"},
            "2.0": {"mediaUrl": "core://collections/1/slots/2"}}},
        "2": {"name": "Two", "entries": {
            "1.0": {"mediaUrl": "core://collections/1/slots/1"},
            "2.0": {"mediaUrl": "core://collections/1/slots/2"},
            "3.0": {"mediaUrl": "core://collections/1/slots/3"}}},
        "10": {"name": "Ten", "entries": {}},
        "20": {"name": "Twenty", "entries": {
            "1.2147483646": {"mediaUrl": "core://collections/1/slots/1"}}}},
      "cuegroups": {"1": {"name": "Show", "active": true, "cues": {
        "1": {"timecode": 10.0, "label": "Go", "action": "play",
              "mediaUrl": "core://collections/1/slots/1"}}}}})";
}

// A short text of a library section that names what a case is about: for playlists
// "number:name[address=slot ...]", for cue groups "number:name:active[cue=label ...]".
inline std::string digest(const nlohmann::json& library, const std::string& section) {
    std::string text;
    const nlohmann::json& items = library.at(section);
    for (auto item = items.begin(); item != items.end(); ++item) {
        if (!text.empty())
            text += " ";
        text += item.key() + ":" + item->value("name", "");
        if (section == "cuegroups") {
            text += item->value("active", false) ? ":on[" : ":off[";
            bool first = true;
            for (auto cue = item->at("cues").begin(); cue != item->at("cues").end(); ++cue) {
                text += (first ? "" : " ") + cue.key() + "=" + cue->value("label", "");
                first = false;
            }
        } else {
            text += "[";
            bool first = true;
            for (auto entry = item->at("entries").begin(); entry != item->at("entries").end();
                 ++entry) {
                const std::string url = entry->value("mediaUrl", "");
                text += (first ? "" : " ") + entry.key() + "=" +
                        (url.rfind("core://collections/1/slots/", 0) == 0 ? url.substr(27) : url);
                first = false;
            }
        }
        text += "]";
    }
    return text;
}

// The document patched by Python's jsonpatch; "error: ..." when it refuses.
inline std::string pythonApplied(const nlohmann::json& document, const std::string& patch) {
    testing::PeerProcess python({"python3", JSONPATCH_APPLY_SCRIPT});
    python.write(nlohmann::json{{"doc", document}, {"patch", nlohmann::json::parse(patch)}}.dump());
    python.closeInput();
    std::string output = python.readAll();
    python.wait();
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

class LibraryCommandTest : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        api = session->getMediaLibraryApi();
        api->setConnection(QStringLiteral("127.0.0.1"), session->getQNetworkAccessManager());
        api->setPort(server->httpPort());
        api->listenChanges();
        ASSERT_TRUE(waitFor([&] { return changeStreamAnswered(); })) << "no change stream";
        notificationsBefore = NotificationManagerImpl::instance()->notifications().size();
    }

    bool changeStreamAnswered() const {
        return testing::changeStreamAnswered(*session->getQNetworkAccessManager());
    }

public:
    // The server's library over HTTP, as nlohmann reads it.
    nlohmann::json serverLibrary() {
        const HttpAnswer answer = rawRequest(server->httpPort(), "GET", "/api/core/v1/medialibrary");
        return answer.status == 200 ? nlohmann::json::parse(answer.body, nullptr, false)
                                    : nlohmann::json();
    }
    nlohmann::json replicaLibrary() {
        return nlohmann::json::parse(session->getMediaLibrary()->toJson().toString(false));
    }
    // Replaces the server's library and waits until the replica reads as it.
    void startFrom(const std::string& text) {
        const HttpAnswer answer = rawRequest(server->httpPort(), "POST",
                                             "/api/core/v1/medialibrary",
                                             nlohmann::json::parse(text).dump());
        ASSERT_EQ(answer.status, 204) << answer.body;
        // Read whole: the change stream may have been opened after the replacement was told.
        api->requestMediaLibrary();
        ASSERT_TRUE(waitFor([&] { return replicaLibrary() == serverLibrary(); }));
    }
    // Waits until the server's and the replica's section read as digest; "" once they do.
    std::string awaitSection(const std::string& section, const std::string& expected) {
        std::string seen;
        waitFor([&] {
            const nlohmann::json theirs = serverLibrary();
            seen = theirs.is_object() ? digest(theirs, section) : "no library";
            return seen == expected && replicaLibrary() == theirs;
        });
        if (seen != expected)
            return "server: " + seen;
        if (replicaLibrary() != serverLibrary())
            return "the replica differs from the server";
        return {};
    }
    // The notifications since the test began, the commands' own: no FTP server runs beside
    // the loopback server here, and the one telling that its storage cannot be reached is not
    // theirs.
    QList<QSharedPointer<Notification>> newNotifications() const {
        return tessarine::testing::ownNotifications(notificationsBefore);
    }

    MediaLibraryApi* api = nullptr;
    qsizetype notificationsBefore = 0;
};

// One case of a command family: the command made and initialised on the replica, and the
// section as it must read after redo.
struct LibraryCase {
    const char* name;
    std::function<AbstractDiffApiCommand*(const MediaLibrary&)> make;
    std::string after;
};

// Both appliers turn the start into the expected section with the redo patch and back with the
// undo patch; the server and the replica follow redo, undo and redo again.
inline void runLibraryCases(LibraryCommandTest& test, const std::string& section,
                            const std::vector<LibraryCase>& cases) {
    const nlohmann::json start = nlohmann::json::parse(startLibraryText());
    const std::string before = digest(start, section);
    for (const LibraryCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(test.startFrom(startLibraryText()));
        const nlohmann::json served = test.serverLibrary();
        AbstractDiffApiCommand* command = c.make(*Session::instance()->getMediaLibrary());
        ASSERT_NE(command, nullptr) << "init failed";
        const std::string redo = command->redoPatch().toString();
        const std::string undo = command->undoPatch().toString();

        const nlohmann::json patched = served.patch(nlohmann::json::parse(redo));
        EXPECT_EQ(digest(patched, section), c.after) << redo;
        EXPECT_EQ(patched.patch(nlohmann::json::parse(undo)), served) << undo;
        const std::string pythonAfter = pythonApplied(served, redo);
        EXPECT_EQ(nlohmann::json::parse(pythonAfter, nullptr, false), patched) << pythonAfter;
        const std::string pythonBefore = pythonApplied(patched, undo);
        EXPECT_EQ(nlohmann::json::parse(pythonBefore, nullptr, false), served) << pythonBefore;

        QUndoStack* stack = Session::instance()->getQUndoStack();
        Session::instance()->executeCommand(command);
        EXPECT_EQ(test.awaitSection(section, c.after), "");
        EXPECT_EQ(test.serverLibrary(), patched);
        stack->undo();
        EXPECT_EQ(test.awaitSection(section, before), "");
        EXPECT_EQ(test.serverLibrary(), served);
        stack->redo();
        EXPECT_EQ(test.awaitSection(section, c.after), "");
        EXPECT_TRUE(test.newNotifications().isEmpty());
        stack->clear();
    }
}

} // namespace tessarine::test
