#pragma once
// A session following the loopback server's library and scene, a library of the demo clips to
// start from, playlist models over the session's providers (each watched by Qt's model tester
// in fatal mode, beside a sort proxy that is watched too), and a way to play media on player 0
// as another client does.
#include "commands/library_command_fixture.h"

#include "support/record_text.h"

#include "common/media/compositeproxy.h"
#include "common/media/medialibraryproxy.h"
#include "common/media/playlistprovider.h"
#include "common/models/playlisteditormodel.h"
#include "common/models/playlistmodel.h"
#include "common/models/playlistselectionmodel.h"
#include "common/session/guifeed.h"
#include "common/session/sceneobjectprovider.h"
#include "common/session/sceneproxy.h"

#include <QtCore/QSortFilterProxyModel>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include <memory>
#include <vector>

namespace tessarine::test {

inline const char* const kCountdownSlot = "core://collections/1/slots/1";
inline const char* const kBarsSlot = "core://collections/1/slots/2";
inline const char* const kToneSlot = "core://collections/1/slots/3";
inline const char* const kLoopSlot = "core://collections/1/slots/4";

// Playlist 1 plays the demo clips with every end action and transition; playlist 2 two of
// them; playlist 9 is empty; playlist 20 has no minor number left
// after its only entry; playlist 21 no room between its entries; playlist 22 no number after
// its last entry.
inline std::string playlistLibraryText() {
    return R"({"collections": {"1": {"name": "Demo clips", "slots": {
        "1": {"name": "Countdown", "contentUrl": "file:///countdown.y4m"},
        "2": {"name": "Colour bars", "contentUrl": "file:///bars.y4m"},
        "3": {"name": "Tone 1 kHz", "contentUrl": "file:///tone.wav"},
        "4": {"name": "Loop", "contentUrl": "file:///loop.y4m"}}}},
      "playlists": {
        "1": {"name": "Show", "entries": {
            "1.0": {"mediaUrl": "core://collections/1/slots/1", "endAction": "next",
                    "transitionType": "crossfade", "transitionDuration": 1.0},
            "2.0": {"mediaUrl": "core://collections/1/slots/2", "endAction": "pause",
                    "transitionType": "directCut", "transitionDuration": 0.0},
            "3.0": {"mediaUrl": "core://collections/1/slots/4", "endAction": "repeat",
                    "transitionType": "dipToColor", "transitionDuration": 0.5},
            "4.0": {"mediaUrl": "core://collections/1/slots/3", "endAction": "stop",
                    "transitionType": "crossfade", "transitionDuration": 2.0}}},
        "2": {"name": "Other", "entries": {
            "1.0": {"mediaUrl": "core://collections/1/slots/2"},
            "2.0": {"mediaUrl": "core://collections/1/slots/1"}}},
        "9": {"name": "Probe", "entries": {}},
        "20": {"name": "Full", "entries": {
            "1.2147483646": {"mediaUrl": "core://collections/1/slots/1"}}},
        "21": {"name": "Tight", "entries": {
            "1.0": {"mediaUrl": "core://collections/1/slots/1"},
            "1.1": {"mediaUrl": "core://collections/1/slots/2"},
            "1.2": {"mediaUrl": "core://collections/1/slots/3"}}},
        "22": {"name": "Last", "entries": {
            "2147483647.2147483646": {"mediaUrl": "core://collections/1/slots/1"},
            "2147483647.2147483647": {"mediaUrl": "core://collections/1/slots/2"}}}},
      "cuegroups": {}})";
}

// A model over the session's providers and feeds with its testers, and a sort proxy over it
// with its own tester.
struct WatchedModel {
    std::unique_ptr<PlaylistModel> model;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::unique_ptr<QSortFilterProxyModel> proxy;
    std::unique_ptr<QAbstractItemModelTester> proxyTester;
};

class PlaylistModelsTest : public LibraryCommandTest {
protected:
    // The library goes to the server before the session reads it and follows its changes: a
    // replacement while it follows them races the whole read against the change.
    void SetUp() override {
        CommandTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        api = session->getMediaLibraryApi();
        api->setConnection(QStringLiteral("127.0.0.1"), session->getQNetworkAccessManager());
        api->setPort(server->httpPort());
        notificationsBefore = NotificationManagerImpl::instance()->notifications().size();
        const HttpAnswer answer =
            rawRequest(server->httpPort(), "POST", "/api/core/v1/medialibrary",
                       nlohmann::json::parse(playlistLibraryText()).dump());
        ASSERT_EQ(answer.status, 204) << answer.body;
        api->requestMediaLibrary();
        ASSERT_TRUE(waitFor([&] { return replicaLibrary() == serverLibrary(); }))
            << nlohmann::json::diff(replicaLibrary(), serverLibrary()).dump();
        api->listenChanges();
        ASSERT_TRUE(waitFor([&] { return changeStreamAnswered(); })) << "no change stream";
        ASSERT_TRUE(waitFor([&] { return replicaLibrary() == serverLibrary(); }));
        SceneObjectProvider* objects = session->sceneObjectProvider();
        previewFeed = objects->previewFeed();
        programFeed = objects->programFeed();
        ASSERT_TRUE(waitFor([&] { return previewFeed->isBound() && programFeed->isBound(); }));
        for (PlaylistEditorModel* editor :
             {session->previewPlaylistEditorModel(), session->programPlaylistEditorModel()}) {
            editorTesters.push_back(std::make_unique<QAbstractItemModelTester>(
                editor, QAbstractItemModelTester::FailureReportingMode::Fatal));
        }
    }
    void TearDown() override {
        watched.clear();
        editorTesters.clear();
        LibraryCommandTest::TearDown();
    }

    PlaylistProvider* playlistProvider() const {
        return session->mediaLibraryProxy()->playlistProvider();
    }
    PlaylistEditorModel* previewEditor() const { return session->previewPlaylistEditorModel(); }
    PlaylistEditorModel* programEditor() const { return session->programPlaylistEditorModel(); }

    template <typename Model = PlaylistModel>
    Model* makeModel(QSet<PlaybackViewMode> modes, unsigned int playlist) {
        WatchedModel w;
        auto* model =
            new Model(playlistProvider(), session->mediaDataAggregator(), previewFeed, programFeed,
                      modes, session->compositeProxy()->mediaStateProvider());
        w.model.reset(model);
        w.tester = std::make_unique<QAbstractItemModelTester>(
            model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        w.proxy = std::make_unique<QSortFilterProxyModel>();
        w.proxy->setSourceModel(model);
        w.proxy->sort(0, Qt::DescendingOrder);
        w.proxyTester = std::make_unique<QAbstractItemModelTester>(
            w.proxy.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        model->setPlaylistNumber(playlist);
        watched.push_back(std::move(w));
        return model;
    }
    QSortFilterProxyModel* proxyOf(const PlaylistModel* model) const {
        for (const WatchedModel& w : watched)
            if (w.model.get() == model)
                return w.proxy.get();
        return nullptr;
    }

    // The addresses of the model's rows, in row order: "1 2 3.5".
    static std::string rowText(const QAbstractItemModel* model) {
        std::string text;
        for (int row = 0; row < model->rowCount(); ++row)
            text += (row ? " " : "") + model->index(row, 0).data().toString().toStdString();
        return text;
    }
    static int rowOf(const QAbstractItemModel* model, const QString& address) {
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 0).data().toString() == address)
                return row;
        return -1;
    }

    // Undoes the last command and waits until the server and the replica read as before it.
    void undoBackTo(const nlohmann::json& before) {
        session->getQUndoStack()->undo();
        ASSERT_TRUE(waitFor([&] {
            return serverLibrary() == before && replicaLibrary() == before;
        })) << nlohmann::json::diff(before, serverLibrary()).dump();
        session->getQUndoStack()->clear();
    }

    // A change made on the server by another client.
    void serverPatch(const std::string& patch) {
        const HttpAnswer answer =
            rawRequest(server->httpPort(), "PATCH", "/api/core/v1/medialibrary", patch);
        ASSERT_TRUE(answer.status == 200 || answer.status == 204)
            << answer.status << " " << answer.body;
    }

    // The bodies of the library PATCH requests the server received so far, unescaped.
    std::vector<std::string> libraryPatches() const {
        return testing::recordedAfter(recordFile(), "http PATCH /api/core/v1/medialibrary ");
    }

    bool constrained(const std::string& feed) {
        Variant value;
        return !scene->getProperty("/device/players/0/" + feed + "/properties/resourceConstrained",
                                   value) ||
               value.asBool();
    }

    QPointer<GUIFeed> previewFeed;
    QPointer<GUIFeed> programFeed;
    std::vector<WatchedModel> watched;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> editorTesters;
};

} // namespace tessarine::test
