// The strip above the playlist editors against the loopback server: new playlists take the
// next free number and open for naming, renames reach the server (and a rename the server's
// library cannot take falls back to its name), the preview header follows the playlist the
// preview feed plays, and the duration label gives way when the strip narrows.
#include "playlist_editor_fixture.h"

#include "common/models/feedmodel.h"
#include "common/models/playlistlibrarymodel.h"
#include "common/playlists/playlisteditorheader.h"
#include "common/widgets/zvdropdownmenu.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtGui/QUndoStack>

namespace tessarine::test {
namespace {

class EditorHeaderOnServer : public PlaylistWidgetTest {
protected:
    void SetUp() override {
        PlaylistWidgetTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(waitFor([&] { return session->playlistLibraryModel()->rowCount() == 6; }));
    }
    ZvDropdownMenu* dropdown(PlaylistEditorHeader& header) {
        return header.findChild<ZvDropdownMenu*>(QStringLiteral("preview-PlaylistEditor-dropdown"));
    }
    // The errors told about playlists since the test began (not the end of the link's).
    QStringList toldPlaylists() const {
        QStringList titles;
        for (const QSharedPointer<Notification>& told : newNotifications())
            if (told->type() == Notification::MessageType::ErrorMessage &&
                told->title().contains(QStringLiteral("laylist")))
                titles << told->title();
        return titles;
    }
    QString libraryName(unsigned int number) {
        PlaylistLibraryModel* library = session->playlistLibraryModel();
        for (int row = 0; row < library->rowCount(); ++row)
            if (library->index(row, 4).data().toUInt() == number)
                return library->index(row, 5).data().toString();
        return QStringLiteral("none");
    }
};

TEST_F(EditorHeaderOnServer, TheFirstPlaylistIsShownAndTheProgramHeaderOnlyNamesItself) {
    PlaylistEditorHeader preview(PlaybackViewMode::Preview, nullptr);
    ZvDropdownMenu* list = dropdown(preview);
    ASSERT_NE(list, nullptr);
    // Sorted by number, whatever order the library has.
    EXPECT_EQ(list->itemText(0), "1: Show");
    EXPECT_EQ(list->itemText(5), "22: Last");
    EXPECT_EQ(previewEditor()->playlistNumber(), 1u);
    for (const char* name :
         {"preview-PlaylistEditor-edit-button", "preview-PlaylistEditor-new-button",
          "preview-PlaylistEditor-pin-button", "preview-PlaylistEditor-context-button",
          "preview-PlaylistEditor-duration", "preview-PlaylistEditor-infiniteDurationIndicator",
          "DurationLabel"})
        EXPECT_NE(preview.findChild<QWidget*>(QLatin1String(name)), nullptr) << name;

    PlaylistEditorHeader program(PlaybackViewMode::Program, nullptr);
    EXPECT_EQ(program.findChild<ZvDropdownMenu*>(), nullptr);
    EXPECT_NE(program.findChild<QWidget*>(QStringLiteral("program-PlaylistEditor-duration")),
              nullptr);
    bool named = false;
    for (const QLabel* label : program.findChildren<QLabel*>())
        named = named || label->text() == "PGM playlist";
    EXPECT_TRUE(named);
}

// Made while the editors already show their playlists, both headers show the durations at once.
TEST_F(EditorHeaderOnServer, AHeaderMadeWhileItsPlaylistIsShownShowsItsDuration) {
    for (const PlaybackViewMode mode : {PlaybackViewMode::Preview, PlaybackViewMode::Program}) {
        const bool preview = mode == PlaybackViewMode::Preview;
        PlaylistEditorModel* editor = preview ? previewEditor() : programEditor();
        editor->setPlaylistNumber(1);
        ASSERT_EQ(editor->playlistNumber(), 1u);
        PlaylistEditorHeader header(mode, nullptr);
        const QString prefix = preview ? "preview" : "program";
        auto* value = header.findChild<QLabel*>(prefix + "-PlaylistEditor-duration");
        ASSERT_NE(value, nullptr);
        EXPECT_NE(value->text(), "--:--:--") << prefix.toStdString();
    }
}

TEST_F(EditorHeaderOnServer, AnEmptyPlaylistHasNoDuration) {
    PlaylistEditorHeader header(PlaybackViewMode::Preview, nullptr);
    auto* value = header.findChild<QLabel*>(QStringLiteral("preview-PlaylistEditor-duration"));
    auto* infinite = header.findChild<QWidget*>(
        QStringLiteral("preview-PlaylistEditor-infiniteDurationIndicator"));
    previewEditor()->setPlaylistNumber(9);
    EXPECT_TRUE(dropdown(header)->currentText().startsWith("9: "));
    EXPECT_EQ(value->text(), "--:--:--");
    EXPECT_FALSE(infinite->isVisibleTo(&header));
}

TEST_F(EditorHeaderOnServer, ANewPlaylistTakesTheNextNumberAndOpensForNaming) {
    PlaylistEditorHeader header(PlaybackViewMode::Preview, nullptr);
    header.show();
    auto* button =
        header.findChild<QAbstractButton*>(QStringLiteral("preview-PlaylistEditor-new-button"));
    ASSERT_NE(button, nullptr);
    button->click();
    // Playlists 1 to 22 exist: the next is 23.
    ASSERT_TRUE(waitFor([&] { return servedName("23") == "New playlist 23"; })) << servedName("23");
    ZvDropdownMenu* list = dropdown(header);
    // While the name is edited the drop-down reads its items' edit text: the row is read.
    auto shown = [&] {
        return list->model()->index(list->currentIndex(), 1).data().toString().toStdString();
    };
    ASSERT_TRUE(waitFor([&] { return shown() == "23: New playlist 23"; })) << shown();
    EXPECT_EQ(previewEditor()->playlistNumber(), 23u);
    ASSERT_TRUE(list->isEditable());
    EXPECT_EQ(list->lineEdit()->text(), "New playlist 23");
    EXPECT_EQ(list->lineEdit()->selectedText(), "New playlist 23");

    // Return renames at once in the library model, then on the server.
    QTest::keyClicks(list->lineEdit(), "Encore");
    QTest::keyClick(list->lineEdit(), Qt::Key_Return);
    EXPECT_FALSE(list->isEditable());
    EXPECT_EQ(libraryName(23), "Encore");
    ASSERT_TRUE(waitFor([&] { return servedName("23") == "Encore"; })) << servedName("23");
    EXPECT_EQ(servedName("1"), "Show");
}

// A new playlist asked for while the server stands still: its name opens for typing at once and
// what is typed is kept. The link ends for want of news, the server applies the request it had
// received once it runs again, and after the reconnection the playlist carries the typed name
// on the server, with no failure told and both steps in the history.
TEST_F(EditorHeaderOnServer, ANewPlaylistNamedDuringAStallGetsTheTypedNameOnceTheServerHasIt) {
    PlaylistEditorHeader header(PlaybackViewMode::Preview, nullptr);
    header.show();
    ZvDropdownMenu* list = dropdown(header);
    QUndoStack* stack = session->getQUndoStack();
    stack->clear();
    pauseServer();
    header.findChild<QAbstractButton*>(QStringLiteral("preview-PlaylistEditor-new-button"))
        ->click();
    ASSERT_TRUE(list->isEditable());
    EXPECT_EQ(list->lineEdit()->selectedText(), "New playlist 23");
    QTest::keyClicks(list->lineEdit(), "Stall new");
    QTest::keyClick(list->lineEdit(), Qt::Key_Return);
    EXPECT_FALSE(list->isEditable());
    ASSERT_TRUE(waitFor([] { return bytesWaitAtServer(80); })) << "the add never left";

    ASSERT_TRUE(waitFor([&] {
        return provider->connectionStatus() == sessionConnection::ConnectionStatus::Disconnected;
    })) << "the link never ended";
    resumeServer();
    ASSERT_TRUE(waitFor([&] { return servedName("23") == "New playlist 23"; })) << servedName("23");
    EXPECT_TRUE(toldPlaylists().isEmpty()) << toldPlaylists().join('\n').toStdString();

    ASSERT_NO_FATAL_FAILURE(connectAndLoad());
    ASSERT_TRUE(waitFor([&] { return servedName("23") == "Stall new"; })) << servedName("23");
    ASSERT_TRUE(waitFor([&] { return libraryName(23) == "Stall new"; }));
    EXPECT_EQ(list->currentText(), "23: Stall new");
    EXPECT_EQ(previewEditor()->playlistNumber(), 23u);
    EXPECT_TRUE(toldPlaylists().isEmpty()) << toldPlaylists().join('\n').toStdString();
    EXPECT_EQ(stack->count(), 2);
    EXPECT_EQ(stack->index(), 2);
    EXPECT_EQ(stack->undoText(), "Rename playlist 23");
    // The add went to the server once, the rename once.
    int adds = 0;
    int renames = 0;
    for (const std::string& patch : libraryPatches()) {
        const std::string compact = nlohmann::json::parse(patch).dump();
        adds += compact.find(R"("op":"add","path":"/playlists/23")") != std::string::npos;
        renames +=
            compact.find(R"("path":"/playlists/23/name","value":"Stall new")") != std::string::npos;
    }
    EXPECT_EQ(adds, 1);
    EXPECT_EQ(renames, 1);
}

// The same while the server is lost with the request it never read: the add is told as not
// done once the library of the restarted server shows it missing, and so is the name typed for
// it, which reaches no server.
TEST_F(EditorHeaderOnServer, ANameTypedForAPlaylistTheServerNeverAddedIsToldAsNotGiven) {
    PlaylistEditorHeader header(PlaybackViewMode::Preview, nullptr);
    header.show();
    ZvDropdownMenu* list = dropdown(header);
    pauseServer();
    header.findChild<QAbstractButton*>(QStringLiteral("preview-PlaylistEditor-new-button"))
        ->click();
    ASSERT_TRUE(list->isEditable());
    QTest::keyClicks(list->lineEdit(), "Never named");
    QTest::keyClick(list->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(waitFor([] { return bytesWaitAtServer(80); })) << "the add never left";
    server->kill();
    server.reset();
    ASSERT_TRUE(waitFor([&] {
        return provider->connectionStatus() == sessionConnection::ConnectionStatus::Disconnected;
    }));
    ASSERT_NO_FATAL_FAILURE(startServer());
    ASSERT_NO_FATAL_FAILURE(connectAndLoad());
    ASSERT_TRUE(waitFor([&] { return toldPlaylists().size() == 2; }))
        << toldPlaylists().join('\n').toStdString();
    EXPECT_EQ(toldPlaylists().at(0), "<b>Could not redo \"Add new playlist 23\"</b>");
    EXPECT_EQ(toldPlaylists().at(1), "<b>Playlist 23 was not named</b>");
    EXPECT_EQ(servedName("23"), "none");
    EXPECT_EQ(serverLibrary().dump().find("Never named"), std::string::npos);
    EXPECT_FALSE(list->isEditable());
    EXPECT_EQ(session->getQUndoStack()->index(), 0);
}

TEST_F(EditorHeaderOnServer, WithoutPlaylistsTheFirstNewOneIsNumberOne) {
    ASSERT_NO_FATAL_FAILURE(serverPatch(R"([
        {"op": "remove", "path": "/playlists/1"}, {"op": "remove", "path": "/playlists/2"},
        {"op": "remove", "path": "/playlists/9"}, {"op": "remove", "path": "/playlists/20"},
        {"op": "remove", "path": "/playlists/21"}, {"op": "remove", "path": "/playlists/22"}])"));
    ASSERT_TRUE(waitFor([&] { return session->playlistLibraryModel()->rowCount() == 0; }));
    PlaylistEditorHeader header(PlaybackViewMode::Preview, nullptr);
    header.findChild<QAbstractButton*>(QStringLiteral("preview-PlaylistEditor-new-button"))
        ->click();
    ASSERT_TRUE(waitFor([&] { return servedName("1") == "New playlist 1"; })) << servedName("1");
}

TEST_F(EditorHeaderOnServer, ARenameOfAPlaylistThatWentIsDroppedAndTheNamesStay) {
    PlaylistEditorHeader header(PlaybackViewMode::Preview, nullptr);
    header.show();
    ZvDropdownMenu* list = dropdown(header);
    previewEditor()->setPlaylistNumber(9);
    ASSERT_TRUE(list->currentText().startsWith("9: ")) << list->currentText().toStdString();
    header.beginNameEditing();
    ASSERT_TRUE(list->isEditable());
    // Another client removes the playlist while its name is typed; the library replica the
    // command is prepared on no longer has it.
    ASSERT_NO_FATAL_FAILURE(serverPatch(R"([{"op": "remove", "path": "/playlists/9"}])"));
    ASSERT_TRUE(waitFor([&] { return libraryName(9) == "none"; }));
    ASSERT_TRUE(waitFor([&] { return replicaLibrary() == serverLibrary(); }));
    const size_t patches = libraryPatches().size();
    list->lineEdit()->setText(QStringLiteral("Typed"));
    QTest::keyClick(list->lineEdit(), Qt::Key_Return);
    EXPECT_FALSE(list->isEditable());
    // Nothing was sent, and no playlist carries the typed name, here or on the server.
    EXPECT_EQ(libraryPatches().size(), patches);
    PlaylistLibraryModel* library = session->playlistLibraryModel();
    for (int row = 0; row < library->rowCount(); ++row)
        EXPECT_NE(library->index(row, 5).data().toString(), "Typed") << row;
    EXPECT_EQ(serverLibrary().dump().find("Typed"), std::string::npos);
}

TEST_F(EditorHeaderOnServer, ThePreviewHeaderFollowsThePlaylistThePreviewFeedPlays) {
    PlaylistEditorHeader header(PlaybackViewMode::Preview, nullptr);
    ZvDropdownMenu* list = dropdown(header);
    PlaylistEditorModel* preview = previewEditor();
    ASSERT_EQ(preview->playlistNumber(), 1u);
    PlaylistEditorModel* player = makeModel<PlaylistEditorModel>({PlaybackViewMode::Preview}, 2);
    ASSERT_EQ(rowText(player), "1 2");
    QSignalSpy switched(preview, &PlaylistModel::playlistChanged);
    ASSERT_TRUE(waitFor([&] { return !constrained("preview"); }));
    player->doDirectPlayPreview(player->index(1, 0), 0);
    ASSERT_TRUE(waitFor([&] { return preview->playlistNumber() == 2; }));
    EXPECT_EQ(list->currentText(), "2: Other");
    // One switch: the drop-down following the model does not choose again.
    EXPECT_EQ(switched.size(), 1);
    // The program header never switches the preview editor.
    PlaylistEditorHeader program(PlaybackViewMode::Program, nullptr);
    EXPECT_EQ(preview->playlistNumber(), 2u);
}

TEST_F(EditorHeaderOnServer, TheDurationLabelGivesWayWhenTheStripNarrows) {
    PlaylistEditorHeader header(PlaybackViewMode::Preview, nullptr);
    auto* label = header.findChild<QLabel*>(QStringLiteral("DurationLabel"));
    header.resize(1600, header.sizeHint().height());
    header.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&header));
    EXPECT_TRUE(label->isVisible());
    header.resize(header.minimumSizeHint().width(), header.height());
    ASSERT_TRUE(waitFor([&] { return !label->isVisible(); }));
    header.resize(1600, header.height());
    ASSERT_TRUE(waitFor([&] { return label->isVisible(); }));
}

} // namespace
} // namespace tessarine::test
