#pragma once
// A session of the test's own linked to the loopback server: its scene replica through the
// patch link and its media library replica through the library client, which reads the test's
// library from the server and follows the server's changes. Edits of a second library client
// stand for another operator.
#include "session/session_fixture.h"
#include "support/change_stream.h"

#include "common/media/medialibraryprovider.h"
#include "common/media/medialibraryproxy.h"
#include "common/media/playlistprovider.h"
#include "common/medialibrary/medialibraryapi.h"

#include "glimvane/core/json.h"
#include "glimvane/core/patch.h"
#include "glimvane/media/media_library.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QUndoStack>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtTest/QSignalSpy>

#include <fstream>
#include <string>
#include <vector>

namespace tessarine::test {

class LibrarySessionTest : public SessionLinkTest {
protected:
    void TearDown() override {
        if (api)
            api->setConnection(QString(), nullptr);
        api = nullptr;
        SessionLinkTest::TearDown();
    }

    // The server gets the library, then the session's client reads it and follows its changes.
    void connectLibrary(const std::string& libraryJson) {
        api = session->getMediaLibraryApi();
        api->setConnection(QStringLiteral("127.0.0.1"), session->getQNetworkAccessManager());
        Ref<MediaLibrary> library(new MediaLibrary);
        Json json;
        ASSERT_TRUE(Json::parseString(libraryJson, json));
        ASSERT_TRUE(library->parseJson(json));
        QNetworkReply* replaced = api->replaceMediaLibrary(*library);
        ASSERT_TRUE(replaced);
        ASSERT_TRUE(waitFor([&] { return replaced->isFinished(); }));
        ASSERT_EQ(replaced->error(), QNetworkReply::NoError);
        QSignalSpy read(api, &MediaLibraryApi::mediaLibraryReplaced);
        api->listenChanges();
        api->requestMediaLibrary();
        ASSERT_TRUE(waitFor([&] { return read.count() >= 1; }));
        ASSERT_TRUE(waitFor([&] {
            return testing::changeStreamAnswered(*session->getQNetworkAccessManager());
        })) << "no change stream";
    }

    // A change made by another client of the server.
    void serverEdit(const std::string& text) {
        Patch patch;
        ASSERT_TRUE(patch.parseString(text)) << text;
        Ref<MediaLibrary> otherReplica(new MediaLibrary);
        MediaLibraryApi other(QString(), nullptr, otherReplica.get());
        other.setConnection(QStringLiteral("127.0.0.1"), &otherManager);
        QNetworkReply* reply = other.patchMediaLibrary(patch);
        ASSERT_TRUE(reply);
        ASSERT_TRUE(waitFor([&] { return reply->isFinished(); }));
        ASSERT_EQ(reply->error(), QNetworkReply::NoError) << reply->readAll().toStdString();
    }

    // The library PATCH requests the server received, in order.
    std::vector<std::string> patchRequests() const {
        std::ifstream in(recordFile());
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            if (line.rfind("http PATCH ", 0) == 0)
                lines.push_back(line);
        return lines;
    }

    MediaLibraryProvider* libraryProvider() const {
        return session->mediaLibraryProxy()->mediaLibraryProvider();
    }
    PlaylistProvider* playlistProvider() const {
        return session->mediaLibraryProxy()->playlistProvider();
    }

    MediaLibraryApi* api = nullptr;
    QNetworkAccessManager otherManager;
};

} // namespace tessarine::test
