#pragma once
// The playlist models' server fixture (a session following the loopback server's library, with
// playlists 1, 2, 9, 20, 21 and 22) with helpers for the widgets: rows by address, the names
// of the server's playlists and its entries, read over HTTP.
#include "playlist_models/playlist_models_fixture.h"

#include "common/dragdrop/mediamimedata.h"
#include "common/media/guimediaslot.h"
#include "common/media/guiplaylist.h"
#include "common/media/playlistprovider.h"
#include "common/playlists/playlistcontainer.h"
#include "common/playlists/playlisteditor.h"
#include "common/playlists/playlistview.h"

#include <QtCore/QMimeData>
#include <QtWidgets/QApplication>

#include <string>

namespace tessarine::test {

class PlaylistWidgetTest : public PlaylistModelsTest {
protected:
    // The addresses of a served playlist's entries, in order: "1.0 2.0".
    std::string servedEntries(const std::string& playlist) {
        const nlohmann::json library = serverLibrary();
        if (!library.contains("playlists") || !library["playlists"].contains(playlist))
            return "none";
        std::vector<std::string> keys;
        for (const auto& [key, value] : library["playlists"][playlist]["entries"].items())
            keys.push_back(key);
        std::sort(keys.begin(), keys.end(), [](const std::string& a, const std::string& b) {
            return EntryAddress(a) < EntryAddress(b);
        });
        std::string text;
        for (const std::string& key : keys)
            text += (text.empty() ? "" : " ") + key;
        return text;
    }
    // The media of a served entry ("core://collections/1/slots/2"), "none" without it.
    std::string servedMedia(const std::string& playlist, const std::string& entry) {
        const nlohmann::json library = serverLibrary();
        const nlohmann::json::json_pointer at("/playlists/" + playlist + "/entries/" + entry +
                                              "/mediaUrl");
        return library.contains(at) ? library[at].get<std::string>() : "none";
    }
    std::string servedName(const std::string& playlist) {
        const nlohmann::json library = serverLibrary();
        const nlohmann::json::json_pointer at("/playlists/" + playlist + "/name");
        return library.contains(at) ? library[at].get<std::string>() : "none";
    }

    // A shown editor of the feed, on the session's model of that feed.
    std::unique_ptr<PlaylistEditor> makeEditor(PlaybackViewMode mode) {
        auto editor = std::make_unique<PlaylistEditor>(mode, nullptr);
        editor->resize(900, 400);
        editor->show();
        return editor;
    }
    static PlaylistView* view(PlaylistEditor& editor) { return editor.container()->list(); }

    // Selects exactly the rows of the addresses (as the table shows them: "1", "1.1").
    void select(PlaylistEditor& editor, const QStringList& addresses) {
        QItemSelectionModel* selection = view(editor)->selectionModel();
        QAbstractItemModel* model = view(editor)->model();
        selection->clearSelection();
        for (const QString& address : addresses)
            selection->select(model->index(rowOf(model, address), 0),
                              QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Slots as the media listing drags them, taken from entries of playlist 1 that play them
    // (slot 1 from entry 1, 2 from 2, 4 from 3, 3 from 4).
    std::unique_ptr<QMimeData> slotPayload(const QList<std::pair<int, int>>& slots) {
        const std::map<int, int> entryOfSlot = {{1, 1}, {2, 2}, {4, 3}, {3, 4}};
        QList<QJsonObject> objects;
        for (const auto& [collection, slot] : slots) {
            const auto media =
                playlistProvider()->entrySlot(1, EntryAddress(entryOfSlot.at(slot), 0));
            EXPECT_TRUE(media) << slot;
            if (media)
                objects.append(media->toJson());
        }
        return std::unique_ptr<QMimeData>(
            createMimeData(objects, MimeItemCategory::MediaItems, MediaItemType::Slot));
    }

    std::unique_ptr<QMimeData> playlistPayload(unsigned int number) {
        const auto playlist = playlistProvider()->playlist(number);
        return std::unique_ptr<QMimeData>(createMimeData(
            {playlist->toJson()}, MimeItemCategory::MediaItems, MediaItemType::Playlist));
    }

    void showPreview(unsigned int playlist) {
        previewEditor()->setPlaylistNumber(playlist);
        ASSERT_EQ(previewEditor()->playlistNumber(), playlist);
    }
};

} // namespace tessarine::test
