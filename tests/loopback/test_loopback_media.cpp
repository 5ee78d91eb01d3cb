// The loopback server's media: the demo files are playable and described as the media modules
// probe them, thumbnails arrive as pictures of the media, files added to or removed from the
// media folder come and go with their metadata, and the per-media routes refuse what they
// must. Requests are made as the desktop program makes them: the media URL percent-encoded
// once more into the query.
#include "media_fixture.h"

#include "glimvane/core/decoder.h"
#include "glimvane/core/demuxer.h"
#include "glimvane/core/engine_registration.h"
#include "glimvane/core/formats.h"
#include "glimvane/core/frame.h"
#include "glimvane/core/module_manager.h"
#include "glimvane/core/renderer.h"
#include "glimvane/core/stream_info.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/media/media_library_utils.h"
#include "glimvane/media/media_metadata.h"
#include "glimvane/util/buffer.h"
#include "glimvane/util/uriutils.h"

#include <QByteArray>
#include <QColor>
#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

namespace tessarine::test {
namespace {

namespace fs = std::filesystem;

// The stand-in media module, loaded into the test as the server loads it.
bool mediaModulesLoaded() {
    static const bool loaded = [] {
        if (!TypeInfo::get(typeid(Demuxer)) && !TypeInfo::get(typeid(Decoder)))
            registerEngine();
        if (!TypeInfo::get(typeid(Renderer)))
            registerVideo();
        ModuleManager::get()->setSearchPaths({GLIM_MODULE_DIR});
        return ModuleManager::get()->tryLoad("stand_in_media") != nullptr;
    }();
    return loaded;
}

TEST_F(LoopbackMediaTest, DemoClipsArePlayableWithTheMetadataThatTheMediaModulesProbe) {
    ASSERT_TRUE(mediaModulesLoaded());
    const Ref<MediaLibrary> library = readLibrary();
    for (const char* url : {"core://collections/1/slots/1", "core://collections/1/slots/2",
                            "core://collections/1/slots/3", "core://collections/1/slots/4",
                            "core://playlists/1", "core://playlists/1/entries/2.0", "core://playlists/1/entries/3.0"})
        EXPECT_TRUE(MediaLibraryUtils::isMediaPlayable(*library, url)) << url;
    // No module plays still pictures, so the server does not claim it can.
    EXPECT_FALSE(MediaLibraryUtils::isMediaPlayable(*library, "core://collections/2/slots/1"));

    const struct {
        const char* file;
        int collection;
        int slot;
    } clips[] = {{"countdown.y4m", 1, 1}, {"bars.y4m", 1, 2}, {"tone.wav", 1, 3}, {"loop.y4m", 1, 4}};
    for (const auto& clip : clips) {
        SCOPED_TRACE(clip.file);
        const std::string url = std::string("file:///") + clip.file;
        const MediaMetadata served = metadataRecordOf(url);
        Ref<Demuxer> demuxer = Formats::get()->findDemuxer(mediaFolder() + "/" + clip.file);
        ASSERT_TRUE(demuxer && demuxer->open(DemuxerOptions{}, mediaFolder() + "/" + clip.file));
        StreamInfo stream;
        ASSERT_TRUE(demuxer->getStreamInfo(0, stream));
        const double seconds = double(demuxer->getDuration()) / 1e9;
        EXPECT_EQ(served.contentUrl, url);
        EXPECT_TRUE(served.supported);
        ASSERT_TRUE(served.duration.has_value());
        EXPECT_DOUBLE_EQ(*served.duration, seconds);
        EXPECT_EQ(served.container.size, int64_t(fs::file_size(mediaFolder() + "/" + clip.file)));
        if (stream.type == StreamType::video) {
            EXPECT_EQ(served.type, MediaType::videoFile);
            ASSERT_EQ(served.video.size(), 1u);
            EXPECT_EQ(served.video[0].frame.width, stream.width);
            EXPECT_EQ(served.video[0].frame.height, stream.height);
            EXPECT_EQ(served.video[0].frame.codec, stream.codec);
            EXPECT_DOUBLE_EQ(served.video[0].framerate, stream.fps);
            EXPECT_TRUE(served.audio.empty());
        } else {
            EXPECT_EQ(served.type, MediaType::audioFile);
            ASSERT_EQ(served.audio.size(), 1u);
            EXPECT_EQ(served.audio[0].sampleRate, stream.sampleRate);
            // Written but not read by the record: compared in the JSON.
            Json json;
            ASSERT_TRUE(Json::parseString(metadataOf(url).body, json));
            EXPECT_EQ(json["audio"][0]["channels"].asNumber(), stream.channels);
            EXPECT_EQ(json["audio"][0]["codec"].asString(), stream.codec);
        }
        // The slot that plays the file took its duration and metadata from the sidecar.
        const MediaSlot* slot = MediaLibraryUtils::findSlot(library->collections, clip.collection, clip.slot);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->getUrl(), url);
        EXPECT_DOUBLE_EQ(slot->getEffectiveMediaDuration(), seconds);
        EXPECT_TRUE(slot->getMetadata() == served);
    }

    // Every picture of a clip carries its frame number along its top edge, one 8×8 block a bit
    // (white for a set bit, least significant first), for players' outputs to be told apart.
    for (const char* file : {"countdown.y4m", "loop.y4m"}) {
        SCOPED_TRACE(file);
        Ref<Demuxer> demuxer = Formats::get()->findDemuxer(mediaFolder() + "/" + file);
        ASSERT_TRUE(demuxer && demuxer->open(DemuxerOptions{}, mediaFolder() + "/" + file));
        StreamInfo stream;
        ASSERT_TRUE(demuxer->getStreamInfo(0, stream));
        Frame packet;
        int frames = 0;
        for (; demuxer->readFrame(packet) == Demuxer::PacketDelivered; ++frames) {
            ASSERT_NE(packet.getBuffer(), nullptr);
            const uint8_t* luma = packet.getBuffer()->data;
            int number = 0;
            for (int bit = 0; bit < stream.width / 8; ++bit)
                number |= (luma[4 * stream.width + bit * 8 + 4] > 128 ? 1 : 0) << bit;
            EXPECT_EQ(number, frames);
        }
        EXPECT_EQ(frames, stream.frameCount);
    }

    const MediaMetadata still = metadataRecordOf("file:///logo.png");
    EXPECT_EQ(still.type, MediaType::imageFile);
    ASSERT_TRUE(still.image.has_value());
    EXPECT_EQ(still.image->frame.width, 320);
    EXPECT_EQ(still.image->frame.height, 180);
    EXPECT_FALSE(still.supported);
}

TEST_F(LoopbackMediaTest, ThumbnailsArriveAsPicturesOfTheMediaAtTheSizeTheMetadataGives) {
    // A picture larger than the thumbnail box, added to the folder: it is scaled down into it.
    QImage large(800, 600, QImage::Format_RGB32);
    large.fill(QColor(0, 160, 0));
    ASSERT_TRUE(large.save(QString::fromStdString(data.file("large.png")), "PNG"));
    {
        EventStreamReader stream(server->httpPort(), "/api/core/dev/events");
        fs::rename(data.file("large.png"), mediaFolder() + "/large.png");
        ASSERT_TRUE(waitForEvents(stream, {"metadata-added file:///large.png"}));
    }

    const struct {
        const char* file;
        int width;
        int height;
    } media[] = {{"countdown.y4m", 160, 90}, {"bars.y4m", 160, 90}, {"logo.png", 320, 180}, {"large.png", 240, 180}};
    for (const auto& item : media) {
        SCOPED_TRACE(item.file);
        const std::string url = std::string("file:///") + item.file;
        const MediaMetadata metadata = metadataRecordOf(url);
        ASSERT_EQ(metadata.thumbnails.count(ThumbnailSize::small), 1u);
        const MediaThumbnail& reference = metadata.thumbnails.at(ThumbnailSize::small);
        EXPECT_EQ(reference.getWidth(), uint32_t(item.width));
        EXPECT_EQ(reference.getHeight(), uint32_t(item.height));
        // The reference leads to the same picture as the desktop program's request.
        const HttpAnswer viaReference = curlRequest(server->url(reference.getUrl()));
        const HttpAnswer answer = thumbnailOf(url);
        ASSERT_EQ(answer.status, 200) << answer.body;
        EXPECT_EQ(viaReference.body, answer.body);
        QImage picture;
        ASSERT_TRUE(picture.loadFromData(QByteArray::fromStdString(answer.body), "JPG"));
        EXPECT_EQ(picture.width(), item.width);
        EXPECT_EQ(picture.height(), item.height);
    }

    // The bars clip's thumbnail shows its seven bars (within what JPEG keeps of them).
    QImage bars;
    ASSERT_TRUE(bars.loadFromData(QByteArray::fromStdString(thumbnailOf("file:///bars.y4m").body), "JPG"));
    const QColor expected[] = {{191, 191, 191}, {191, 191, 0}, {0, 191, 191}, {0, 191, 0},
                               {191, 0, 191},   {191, 0, 0},   {0, 0, 191}};
    for (int bar = 0; bar < 7; ++bar) {
        const QColor seen = bars.pixelColor(bars.width() * (2 * bar + 1) / 14, bars.height() / 2);
        EXPECT_LT(std::abs(seen.red() - expected[bar].red()) + std::abs(seen.green() - expected[bar].green()) +
                      std::abs(seen.blue() - expected[bar].blue()),
                  60)
            << "bar " << bar << ": " << seen.name().toStdString();
    }

    // Sound has no picture.
    EXPECT_EQ(thumbnailOf("file:///tone.wav").status, 404);
}

TEST_F(LoopbackMediaTest, PerMediaRoutesRefuseWhatTheyCannotOrMustNotServe) {
    // A file beside the media folder that no request may reach.
    const struct {
        std::string target;
        int status;
        const char* answerHolds;
    } requests[] = {
        {"/api/core/v1/metadata/", 400, "Missing parameter 'contentUrl' from the query."},
        {"/api/core/v1/thumbnails/", 400, "Missing parameter 'file' from the query."},
        {"/api/core/v1/metadata/?file=file%3A%2F%2F%2Fbars.y4m", 400, "Missing parameter 'contentUrl'"},
        {"/api/core/v1/metadata/?contentUrl=", 400, "Invalid media URL."},
        {"/api/core/v1/metadata/?contentUrl=" + URIUtils::uriEncode("http://127.0.0.1/bars.y4m"), 400,
         "Invalid media URL."},
        {"/api/core/v1/metadata/?contentUrl=" + URIUtils::uriEncode("file:///missing.y4m"), 404,
         "Requested resource not found."},
        {"/api/core/v1/thumbnails/?file=" + URIUtils::uriEncode("file:///missing.png"), 404,
         "Requested resource not found."},
        {"/api/core/v1/metadata/?contentUrl=" + URIUtils::uriEncode("file:///../medialibrary.json"), 403,
         "Media URL outside the media folder."},
        {"/api/core/v1/metadata/?contentUrl=" + URIUtils::uriEncode("file:///%2e%2e/medialibrary.json"), 403,
         "Media URL outside the media folder."},
        {"/api/core/v1/thumbnails/?file=" + URIUtils::uriEncode("file:///a/../../../../etc/passwd"), 403,
         "Media URL outside the media folder."},
        {"/api/core/v1/thumbnails/?file=" + URIUtils::uriEncode("../medialibrary.json"), 403,
         "Media URL outside the media folder."},
        // The folder itself is no media file.
        {"/api/core/v1/metadata/?contentUrl=" + URIUtils::uriEncode("file:///"), 404, "Requested resource not found."},
        {"/api/core/v1/metadata/?contentUrl=" + URIUtils::uriEncode("file:///bars.y4m"), 200, "\"rawvideo-y4m\""},
    };
    for (const auto& request : requests) {
        const HttpAnswer answer = curlRequest(server->url(request.target));
        EXPECT_EQ(answer.status, request.status) << request.target;
        EXPECT_NE(answer.body.find(request.answerHolds), std::string::npos) << request.target << ": " << answer.body;
        EXPECT_EQ(answer.body.find("\"collections\""), std::string::npos) << request.target;
    }
    EXPECT_EQ(curlRequest(server->url("/api/core/v1/metadata/"), "POST", "{}").status, 405);
}

TEST_F(LoopbackMediaTest, FilesAddedToTheMediaFolderAppearWithMetadataAndLeaveWithIt) {
    EventStreamReader stream(server->httpPort(), "/api/core/dev/events");
    const std::string url = "file:///late%20clip.y4m";
    ASSERT_EQ(patchLibrary(R"([{"op":"add","path":"/collections/1/slots/9","value":{"name":"Late","contentUrl":")" +
                           url + R"("}}])")
                  .status,
              204);
    // The library service marks the new slot's media as missing at once.
    ASSERT_TRUE(waitForEvents(stream, {"slot-populated 1/9", "slot-changed 1/9"}));
    EXPECT_EQ(metadataOf(url).status, 404);
    {
        const Ref<MediaLibrary> library = readLibrary();
        EXPECT_FALSE(MediaLibraryUtils::isMediaPlayable(*library, "core://collections/1/slots/9"));
    }

    // Copied in under another name first, as copying tools do, then renamed.
    fs::copy_file(mediaFolder() + "/countdown.y4m", mediaFolder() + "/.late clip.y4m.part");
    fs::rename(mediaFolder() + "/.late clip.y4m.part", mediaFolder() + "/late clip.y4m");
    ASSERT_TRUE(waitForEvents(stream, {"metadata-added " + url, "slot-changed 1/9"}));
    {
        const Ref<MediaLibrary> library = readLibrary();
        EXPECT_TRUE(MediaLibraryUtils::isMediaPlayable(*library, "core://collections/1/slots/9"));
        const MediaSlot* slot = MediaLibraryUtils::findSlot(library->collections, 1, 9);
        ASSERT_NE(slot, nullptr);
        EXPECT_DOUBLE_EQ(slot->getEffectiveMediaDuration(), 3.0);
        EXPECT_TRUE(slot->getMediaExists());
    }
    EXPECT_EQ(metadataRecordOf(url).duration, std::optional<double>(3.0));
    EXPECT_EQ(thumbnailOf(url).status, 200);

    // A file that is no media gets no metadata; the folder is followed in order, so it has been
    // looked at once the clip added after it is described.
    std::ofstream(mediaFolder() + "/notes.txt") << "not a clip";
    // Brackets and spaces reach the server escaped twice, as the desktop program sends them.
    fs::copy_file(mediaFolder() + "/bars.y4m", mediaFolder() + "/clip [2].y4m");
    ASSERT_TRUE(stream.waitFor([](const Json& event) { return event["type"].asString() == "metadata-added"; }));
    const HttpAnswer bracketed =
        curlRequest(server->url("/api/core/v1/metadata/?contentUrl=file%3A%2F%2F%2Fclip%2520%255B2%255D.y4m"));
    EXPECT_EQ(bracketed.status, 200) << bracketed.body;
    EXPECT_NE(bracketed.body.find("\"duration\":2"), std::string::npos) << bracketed.body;
    EXPECT_EQ(metadataOf("file:///notes.txt").status, 404);

    fs::remove(mediaFolder() + "/late clip.y4m");
    ASSERT_TRUE(waitForEvents(stream, {"metadata-removed " + url, "slot-changed 1/9"}));
    {
        const Ref<MediaLibrary> library = readLibrary();
        const MediaSlot* slot = MediaLibraryUtils::findSlot(library->collections, 1, 9);
        ASSERT_NE(slot, nullptr);
        EXPECT_FALSE(slot->getMediaExists());
        EXPECT_FALSE(MediaLibraryUtils::isMediaPlayable(*library, "core://collections/1/slots/9"));
    }
    EXPECT_EQ(metadataOf(url).status, 404);
    EXPECT_EQ(thumbnailOf(url).status, 404);
}

// Files whose headers no module reads, dropped into the media folder: the server describes
// them as unsupported and goes on serving (the demuxers once threw or overflowed on them).
TEST_F(LoopbackMediaTest, FilesThatNoModuleCanPlayAreDescribedAsUnsupported) {
    const std::string frame = "FRAME\n" + std::string(12, '\x10');
    // A 16-bit mono WAV file whose rate is 2^31.
    const std::string wav = std::string("RIFF\x2c\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0", 24) +
                            std::string("\0\0\0\x80\0\0\0\0\x02\0\x10\0data\x08\0\0\0", 20) +
                            std::string(8, '\x40');
    const struct {
        const char* file;
        std::string bytes;
    } files[] = {
        {"letters.y4m", "YUV4MPEG2 Wabc H2\n" + frame},
        {"wide.y4m", "YUV4MPEG2 W99999999999 H2\n" + frame},
        {"bare.y4m", "YUV4MPEG2 W4 H\n" + frame},
        {"fast.y4m", "YUV4MPEG2 W4 H2 F1:10000000000\n" + frame},
        {"rate.wav", wav},
    };
    EventStreamReader stream(server->httpPort(), "/api/core/dev/events");
    std::set<std::string> expected;
    for (const auto& file : files) {
        std::ofstream(data.file(file.file), std::ios::binary) << file.bytes;
        fs::rename(data.file(file.file), mediaFolder() + "/" + file.file);
        expected.insert(std::string("metadata-added file:///") + file.file);
    }
    ASSERT_TRUE(waitForEvents(stream, expected));
    for (const auto& file : files) {
        SCOPED_TRACE(file.file);
        const MediaMetadata metadata = metadataRecordOf(std::string("file:///") + file.file);
        EXPECT_FALSE(metadata.supported);
        EXPECT_FALSE(metadata.container.supported);
        EXPECT_FALSE(metadata.duration.has_value());
    }
    // Still serving, and still describing what it can play.
    fs::copy_file(mediaFolder() + "/bars.y4m", mediaFolder() + "/after.y4m");
    ASSERT_TRUE(waitForEvents(stream, {"metadata-added file:///after.y4m"}));
    EXPECT_TRUE(metadataRecordOf("file:///after.y4m").supported);
}

TEST_F(LoopbackMediaTest, LibraryReplacedWholeHasItsSlotsBroughtUpToDateWithTheirMedia) {
    // A slot that claims a missing file exists and plays, and one of a described clip that
    // brings no metadata and no duration of its own.
    const std::string collections =
        R"({"5":{"name":"Replaced","slots":{)"
        R"("1":{"name":"Gone","contentUrl":"file:///gone.y4m","mediaExists":true,"isPlayable":true},)"
        R"("2":{"name":"Countdown again","contentUrl":"file:///countdown.y4m"}}}})";
    const struct {
        const char* road;
        std::function<HttpAnswer()> replace;
    } roads[] = {
        {"a whole library posted",
         [&] {
             return curlRequest(libraryUrl(), "POST",
                                R"({"playlists":{},"collections":)" + collections + "}");
         }},
        {"a show imported with its library",
         [&] {
             Json show;
             EXPECT_TRUE(Json::parseString(
                 curlRequest(server->url("/api/core/v1/show/current")).body, show));
             Json replaced;
             EXPECT_TRUE(Json::parseString(collections, replaced));
             show["medialibrary"]["collections"] = replaced;
             return curlRequest(server->url("/api/core/v1/show/current?include=medialibrary"),
                                "POST", show.toString(true), "application/x-www-form-urlencoded");
         }},
    };
    const MediaMetadata countdown = metadataRecordOf("file:///countdown.y4m");
    ASSERT_TRUE(countdown.duration.has_value());
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        LibraryReplica replica(server->httpPort(), libraryUrl());
        ASSERT_TRUE(replica.load());
        const HttpAnswer answer = road.replace();
        ASSERT_EQ(answer.status, 204) << answer.body;

        const Ref<MediaLibrary> library = readLibrary();
        const MediaSlot* gone = MediaLibraryUtils::findSlot(library->collections, 5, 1);
        ASSERT_NE(gone, nullptr);
        EXPECT_FALSE(gone->getMediaExists());
        EXPECT_FALSE(MediaLibraryUtils::isMediaPlayable(*library, "core://collections/5/slots/1"));
        const MediaSlot* clip = MediaLibraryUtils::findSlot(library->collections, 5, 2);
        ASSERT_NE(clip, nullptr);
        EXPECT_TRUE(clip->getMediaExists());
        EXPECT_TRUE(MediaLibraryUtils::isMediaPlayable(*library, "core://collections/5/slots/2"));
        EXPECT_TRUE(clip->getMetadata() == countdown);
        EXPECT_EQ(clip->getInherentMediaDuration(), countdown.duration);
        // The update is told like any change.
        EXPECT_TRUE(replica.followUntilEqual());
    }
}

TEST_F(LoopbackMediaTest, MediaChangedWhileTheServerWasAwayAreDescribedWhenItStarts) {
    const auto ports = server->samePorts();
    ASSERT_EQ(server->stop(), 0);
    fs::copy_file(mediaFolder() + "/loop.y4m", mediaFolder() + "/second loop.y4m");
    fs::remove(mediaFolder() + "/bars.y4m");
    start(ports);
    // Described before the server said it was ready.
    const MediaMetadata added = metadataRecordOf("file:///second%20loop.y4m");
    EXPECT_EQ(added.type, MediaType::videoFile);
    EXPECT_EQ(metadataOf("file:///bars.y4m").status, 404);
    const Ref<MediaLibrary> library = readLibrary();
    const MediaSlot* gone = MediaLibraryUtils::findSlot(library->collections, 1, 2);
    ASSERT_NE(gone, nullptr);
    EXPECT_FALSE(gone->getMediaExists());
    // The demo files are not made again for a library that was kept.
    EXPECT_FALSE(fs::exists(mediaFolder() + "/bars.y4m"));
}

} // namespace
} // namespace tessarine::test
