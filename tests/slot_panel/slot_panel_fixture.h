#pragma once
// The session linked to the loopback server in the program's own network namespace, with the
// server's demo library read: collection 1 "Demo clips" (1 Countdown, 2 Colour bars, 3 Tone
// 1 kHz, 4 Loop), collection 2 "Stills" (1 Logo, 2 Black), playlists 1 "Show" (three entries)
// and 2 "Stills" (one). The server records every request, so that a test reads what the
// program sent and what the server's library holds afterwards.
#include "support/patience.h"
#include "loopback/loopback_clients.h"

#include "support/namespaced_servers.h"
#include "support/temp_dir.h"

#include "common/commands/invokecommands.h"
#include "common/media/guimediaslot.h"
#include "common/media/medialibraryprovider.h"
#include "common/media/medialibraryproxy.h"
#include "common/models/feedmodel.h"
#include "common/session/connectionprovider.h"
#include "common/session/guifeed.h"
#include "common/session/sceneobjectprovider.h"
#include "common/session/session.h"

#include "glimvane/media/entry_address.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tessarine::test {

inline const int kPatienceMs = tessarine::testing::patienceMs(30000);

inline bool waitFor(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, kPatienceMs);
}

class SlotPanelServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_PROCESS_NETWORK_NAMESPACE();
        servers_ = std::make_unique<testing::NamespacedServers>(
            folder_.file("side"), std::vector<std::string>{"--record", folder_.file("record")});
        ASSERT_TRUE(servers_->ready()) << "no loopback server and FTP server";
        QSignalSpy connected(session(), &Session::connected);
        session()->connectionProvider()->connectServer({QStringLiteral("127.0.0.1")});
        ASSERT_TRUE(waitFor([&] { return !connected.isEmpty(); })) << "never connected";
        // The server has probed its demo media and the replica holds it.
        ASSERT_TRUE(waitFor([&] {
            const auto bars = slot(1, 2);
            return bars && bars->getDuration() > 0 && slot(2, 1);
        })) << "the demo library did not arrive";
        // Media is played on the player's feeds, which come with the server's scene.
        ASSERT_TRUE(waitFor([&] {
            SceneObjectProvider* objects = session()->sceneObjectProvider();
            return objects->previewFeed() && objects->previewFeed()->isBound() &&
                   objects->programFeed() && objects->programFeed()->isBound();
        })) << "the server's scene did not arrive";
    }
    void TearDown() override {
        if (!session()->isConnected())
            return;
        QSignalSpy gone(session(), &Session::disconnected);
        session()->connectionProvider()->disconnectServer();
        EXPECT_TRUE(waitFor([&] { return !gone.isEmpty(); }));
    }

    static Session* session() { return Session::instance(); }
    static std::shared_ptr<GuiMediaSlot> slot(int collection, int slot) {
        return session()->mediaLibraryProxy()->mediaLibraryProvider()->slot(
            SlotIdentifier{collection, slot});
    }

    // Asks the server to play a slot on the preview of player 0, as the media panel does, and
    // waits until the preview feed model plays it.
    void playSlotOnPreview(int collection, int number) {
        auto* command = new PlayMediaCommand();
        ASSERT_TRUE(command->initialize(true, 0, collection, number));
        session()->executeCommand(command);
        const QString url =
            QStringLiteral("core://collections/%1/slots/%2").arg(collection).arg(number);
        ASSERT_TRUE(waitFor([&] { return previewMedia() == url; })) << previewMedia().toStdString();
    }
    void playEntryOnPreview(int playlist, EntryAddress address) {
        auto* command = new PlayMediaCommand();
        ASSERT_TRUE(command->initialize(true, 0, playlist, address));
        session()->executeCommand(command);
        ASSERT_TRUE(waitFor([&] {
            return previewCell(FeedModel::SourceModeColumn).toInt() == 2 &&
                   previewCell(FeedModel::PlaylistColumn).toInt() == playlist;
        }));
    }
    static QVariant previewCell(int column) {
        FeedModel* model = session()->previewFeedModel();
        return model->data(model->index(0, column));
    }
    static QString previewMedia() { return previewCell(FeedModel::MediaColumn).toString(); }

    // A library edit of another client of the server.
    void serverPatch(const nlohmann::json& patch) {
        const HttpAnswer answer = rawRequest(servers_->server().httpPort(), "PATCH",
                                             "/api/core/v1/medialibrary", patch.dump());
        ASSERT_EQ(answer.status, 204) << answer.body << " for " << patch.dump();
    }
    // Another client sets one value of a slot's modifier, found by its type.
    void serverSetModifier(int collection, int number, const std::string& type,
                           const std::string& key, const nlohmann::json& value) {
        const nlohmann::json modifiers =
            serverLibrary()["collections"][std::to_string(collection)]["slots"]
                           [std::to_string(number)]["modifiers"];
        ASSERT_TRUE(modifiers.is_array()) << "the slot has no modifiers";
        for (size_t i = 0; i < modifiers.size(); ++i) {
            if (modifiers[i].value("type", "") != type)
                continue;
            const std::string path = "/collections/" + std::to_string(collection) + "/slots/" +
                                     std::to_string(number) + "/modifiers/" + std::to_string(i) +
                                     "/" + key;
            ASSERT_NO_FATAL_FAILURE(serverPatch(
                nlohmann::json::array({{{"op", "replace"}, {"path", path}, {"value", value}}})));
            return;
        }
        FAIL() << "no modifier " << type;
    }

    // The server's library as it serves it now.
    nlohmann::json serverLibrary() const {
        const HttpAnswer answer =
            rawRequest(servers_->server().httpPort(), "GET", "/api/core/v1/medialibrary");
        return answer.status == 200 ? nlohmann::json::parse(answer.body, nullptr, false)
                                    : nlohmann::json();
    }
    // One value of a modifier of a slot on the server ("toneModifier", "contrast"); null when
    // the slot or the modifier is missing.
    nlohmann::json serverModifier(int collection, int number, const std::string& type,
                                  const std::string& key) const {
        const nlohmann::json library = serverLibrary();
        const nlohmann::json* found = nullptr;
        try {
            const nlohmann::json& modifiers = library.at("collections")
                                                  .at(std::to_string(collection))
                                                  .at("slots")
                                                  .at(std::to_string(number))
                                                  .at("modifiers");
            for (const nlohmann::json& modifier : modifiers)
                if (modifier.value("type", "") == type && modifier.contains(key))
                    found = &modifier.at(key);
        } catch (const nlohmann::json::exception&) {
            return nullptr;
        }
        return found ? *found : nlohmann::json();
    }
    // The media library PATCH requests the server received, in order.
    std::vector<std::string> libraryPatches() const {
        std::ifstream in(folder_.file("record"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            if (line.rfind("http PATCH /api/core/v1/medialibrary", 0) == 0)
                lines.push_back(line);
        return lines;
    }
    // Waits until the server has received at least count library patches in all; the record
    // as it then reads.
    std::vector<std::string> awaitPatches(size_t count) {
        waitFor([&] { return libraryPatches().size() >= count; });
        return libraryPatches();
    }

    testing::TempDir folder_;
    std::unique_ptr<testing::NamespacedServers> servers_;
};

} // namespace tessarine::test
