#pragma once
// A session linked to the loopback server with the server's demo library read into its
// replica: collection 1 "Demo clips" (1 countdown.y4m, 2 bars.y4m, 3 tone.wav, 4 loop.y4m),
// collection 2 "Stills" (1 logo.png, 2 black.png), playlist 1 "Show" (1.0 slot 1/1 next,
// 2.0 slot 1/2 pause, 3.0 slot 1/4 repeat) and playlist 2 "Stills" (1.0 slot 2/1 stop). Media
// is played on the feeds of player 0 through the session's undo stack, as the views do.
#include "commands/library_command_fixture.h"
#include "framework/qt_printers.h"

#include "common/commands/invokecommands.h"
#include "common/media/guimediaslot.h"
#include "common/media/medialibraryprovider.h"
#include "common/media/medialibraryproxy.h"
#include "common/media/playlistprovider.h"
#include "common/models/feedmodel.h"
#include "common/session/guifeed.h"

#include "glimvane/media/entry_address.h"
#include "glimvane/playback/playbackenums.h"

#include <QtTest/QAbstractItemModelTester>

#include <memory>

QT_BEGIN_NAMESPACE
// GoogleTest prints a cell as its type and text.
inline void PrintTo(const QVariant& value, std::ostream* out) {
    *out << (value.isValid() ? value.typeName() : "invalid") << " \""
         << value.toString().toStdString() << '"';
}
QT_END_NAMESPACE

namespace tessarine::test {

inline const char* const kBarsEntry = "core://playlists/1/entries/2.0";
inline const char* const kLoopSlot = "core://collections/1/slots/4";
constexpr int kMedia = static_cast<int>(SourceMode::media);
constexpr int kPlaylist = static_cast<int>(SourceMode::playlist);

class FeedModelsTest : public LibraryCommandTest {
protected:
    void SetUp() override {
        LibraryCommandTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        preview = session->previewFeedModel();
        program = session->programFeedModel();
        ASSERT_TRUE(preview && program);
        previewTester = std::make_unique<QAbstractItemModelTester>(
            preview, QAbstractItemModelTester::FailureReportingMode::Fatal);
        programTester = std::make_unique<QAbstractItemModelTester>(
            program, QAbstractItemModelTester::FailureReportingMode::Fatal);
        api->requestMediaLibrary();
        // The server has probed its demo media: the slots carry their durations.
        ASSERT_TRUE(waitFor([&] {
            const auto bars = libraryProvider()->slot(SlotIdentifier{1, 2});
            const auto loop = libraryProvider()->slot(SlotIdentifier{1, 4});
            return playlists()->entry(1, EntryAddress(2, 0)) && bars && bars->getDuration() > 0 &&
                   loop && loop->getDuration() > 0;
        })) << "the demo library did not arrive";
    }
    void TearDown() override {
        previewTester.reset();
        programTester.reset();
        LibraryCommandTest::TearDown();
    }

    MediaLibraryProvider* libraryProvider() const {
        return session->mediaLibraryProxy()->mediaLibraryProvider();
    }
    PlaylistProvider* playlists() const { return session->mediaLibraryProxy()->playlistProvider(); }

    // A library edit of another client of the server.
    void serverEdit(const std::string& patch) {
        const HttpAnswer answer =
            rawRequest(server->httpPort(), "PATCH", "/api/core/v1/medialibrary", patch);
        ASSERT_EQ(answer.status, 204) << answer.body << " for " << patch;
    }

    // Asks the server to play, as the feed's play controls do.
    void playEntry(bool onPreview, int playlist, EntryAddress address) {
        auto* command = new PlayMediaCommand();
        ASSERT_TRUE(command->initialize(onPreview, 0, playlist, address));
        session->executeCommand(command);
    }
    void playSlot(bool onPreview, int collection, int slot) {
        auto* command = new PlayMediaCommand();
        ASSERT_TRUE(command->initialize(onPreview, 0, collection, slot));
        session->executeCommand(command);
    }
    // Waits until the feed model plays media (column 5) in the source mode (column 6).
    static bool waitForMedia(FeedModel* model, const QString& media, int sourceMode) {
        return waitFor([&] {
            return cell(model, FeedModel::MediaColumn).toString() == media &&
                   cell(model, FeedModel::SourceModeColumn).toInt() == sourceMode;
        });
    }

    static QVariant cell(QAbstractItemModel* model, int column, int role = Qt::DisplayRole) {
        return model->data(model->index(0, column), role);
    }

    FeedModel* preview = nullptr;
    FeedModel* program = nullptr;
    std::unique_ptr<QAbstractItemModelTester> previewTester;
    std::unique_ptr<QAbstractItemModelTester> programTester;
};

} // namespace tessarine::test
