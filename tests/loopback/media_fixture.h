#pragma once
// A loopback server whose media are asked for as the desktop program asks: the media URL
// percent-encoded once more into the query of the per-media routes.
#include "loopback_fixture.h"

#include "glimvane/core/json.h"
#include "glimvane/media/media_library.h"
#include "glimvane/media/media_metadata.h"
#include "glimvane/util/uriutils.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tessarine::test {

class LoopbackMediaTest : public LoopbackServerTest {
protected:
    std::string mediaFolder() const { return dataFolder() + "/media"; }

    HttpAnswer metadataOf(const std::string& mediaUrl) {
        return curlRequest(
            server->url("/api/core/v1/metadata/?contentUrl=" + URIUtils::uriEncode(mediaUrl)));
    }
    HttpAnswer thumbnailOf(const std::string& mediaUrl) {
        return curlRequest(
            server->url("/api/core/v1/thumbnails/?file=" + URIUtils::uriEncode(mediaUrl)));
    }
    MediaMetadata metadataRecordOf(const std::string& mediaUrl) {
        MediaMetadata record;
        Json json;
        const HttpAnswer answer = metadataOf(mediaUrl);
        EXPECT_EQ(answer.status, 200) << mediaUrl << ": " << answer.body;
        EXPECT_TRUE(Json::parseString(answer.body, json) && record.parseJson(json)) << answer.body;
        return record;
    }
    Ref<MediaLibrary> readLibrary() {
        Ref<MediaLibrary> library(new MediaLibrary);
        Json json;
        EXPECT_TRUE(Json::parseString(curlRequest(libraryUrl()).body, json) &&
                    library->parseJson(json));
        return library;
    }
};

// "type url-or-address" of a metadata or slot event.
inline std::string describe(const Json& event) {
    const Json& body = event["body"];
    return event["type"].asString() + " " +
           (body.hasKey("url") ? body["url"] : body["address"]).asString();
}

// Waits until every one of the events has arrived, in any order: the metadata event and the
// slot changes that follow from it are told by different listeners.
inline bool waitForEvents(EventStreamReader& stream, std::set<std::string> expected) {
    return stream.waitFor([&](const Json& event) {
        expected.erase(describe(event));
        return expected.empty();
    });
}

} // namespace tessarine::test
