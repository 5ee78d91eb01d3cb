#pragma once
// A session of the test's own (no server) and a media library replica that a library client of
// the test changes through its change reading, with the providers over both, filled as after a
// read of the whole library.
#include "common/media/medialibraryprovider.h"
#include "common/media/medialibraryproxy.h"
#include "common/media/playlistprovider.h"
#include "common/medialibrary/medialibraryapi.h"
#include "common/session/session.h"

#include "glimvane/core/json.h"
#include "glimvane/core/patch.h"
#include "glimvane/media/media_library.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tessarine::test {

class LocalLibraryTest : public ::testing::Test {
protected:
    void startLibrary(const std::string& text) {
        session = new Session();
        Session::initializeWith(session);
        library = new MediaLibrary();
        Json json;
        ASSERT_TRUE(Json::parseString(text, json)) << text;
        ASSERT_TRUE(library->parseJson(json)) << text;
        api = std::make_unique<MediaLibraryApi>(QString(), nullptr, library.get());
        proxy = std::make_unique<MediaLibraryProxy>(library, api.get());
        Q_EMIT api->mediaLibraryReplaced();
    }
    void TearDown() override {
        proxy.reset();
        api.reset();
        delete session;
    }
    void change(const std::string& text) {
        Patch patch;
        ASSERT_TRUE(patch.parseString(text)) << text;
        ASSERT_TRUE(api->applyMediaLibraryPatch(patch)) << text;
    }
    MediaLibraryProvider* collections() const { return proxy->mediaLibraryProvider(); }
    PlaylistProvider* playlists() const { return proxy->playlistProvider(); }

    Session* session = nullptr;
    Ref<MediaLibrary> library;
    std::unique_ptr<MediaLibraryApi> api;
    std::unique_ptr<MediaLibraryProxy> proxy;
};

} // namespace tessarine::test
