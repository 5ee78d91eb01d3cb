#pragma once
// The playlist models' server fixture (a session following the loopback server's library, with
// playlists 1, 2, 9, 20, 21 and 22) with helpers for the widgets: rows by address, the names
// of the server's playlists and its entries, read over HTTP.
#include "playlist_models/playlist_models_fixture.h"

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
};

} // namespace tessarine::test
