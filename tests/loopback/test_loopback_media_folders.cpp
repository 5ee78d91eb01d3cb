// The loopback server's media below the top of its media folder: files in folders at any depth,
// there at start or added later, are described and have thumbnails; a run of numbered pictures
// is also one image sequence, addressed by the pattern of its frames' names as the desktop
// program imports it; and no URL leads a request out of the media folder, through ".." or a
// link. Everything is asked for over HTTP as the desktop program asks.
#include "media_fixture.h"

#include "glimvane/media/media_library_utils.h"
#include "glimvane/media/media_slot.h"

#include <QByteArray>
#include <QColor>
#include <QImage>

#include <cstdio>
#include <filesystem>

namespace tessarine::test {
namespace {

namespace fs = std::filesystem;

constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 9;

// Frames prefix0001.png (numbered with four digits) from first to last into folder: the first
// one red, the others blue.
bool writeFrames(const std::string& folder, const std::string& prefix, int first, int last) {
    fs::create_directories(folder);
    for (int frame = first; frame <= last; ++frame) {
        QImage picture(kFrameWidth, kFrameHeight, QImage::Format_RGB32);
        picture.fill(frame == first ? QColor(220, 0, 0) : QColor(0, 0, 220));
        char name[64];
        std::snprintf(name, sizeof name, "%s%04d.png", prefix.c_str(), frame);
        if (!picture.save(QString::fromStdString(folder + "/" + name), "PNG"))
            return false;
    }
    return true;
}

QImage pictureOf(const HttpAnswer& answer) {
    QImage picture;
    picture.loadFromData(QByteArray::fromStdString(answer.body), "JPG");
    return picture;
}

class LoopbackMediaFoldersTest : public LoopbackMediaTest {
protected:
    // The metadata of each URL as the server describes it, and a thumbnail of the size that the
    // metadata gives when it has one.
    void expectDescribed(const std::set<std::string>& urls) {
        for (const std::string& url : urls) {
            SCOPED_TRACE(url);
            const MediaMetadata metadata = metadataRecordOf(url);
            EXPECT_EQ(metadata.contentUrl, url);
            EXPECT_TRUE(metadata.container.supported);
            const HttpAnswer thumbnail = thumbnailOf(url);
            if (metadata.thumbnails.count(ThumbnailSize::small) == 0) {
                EXPECT_EQ(thumbnail.status, 404);
                continue;
            }
            ASSERT_EQ(thumbnail.status, 200) << thumbnail.body;
            const QImage picture = pictureOf(thumbnail);
            EXPECT_EQ(uint32_t(picture.width()),
                      metadata.thumbnails.at(ThumbnailSize::small).getWidth());
            EXPECT_EQ(uint32_t(picture.height()),
                      metadata.thumbnails.at(ThumbnailSize::small).getHeight());
        }
    }
    void expectGone(const std::set<std::string>& urls) {
        for (const std::string& url : urls) {
            EXPECT_EQ(metadataOf(url).status, 404) << url;
            EXPECT_EQ(thumbnailOf(url).status, 404) << url;
        }
    }
    const MediaSlot* slotOf(const Ref<MediaLibrary>& library, int slot) {
        return MediaLibraryUtils::findSlot(library->collections, 1, slot);
    }
    // The prefix of an event set: each URL's "metadata-added".
    static std::set<std::string> added(const std::set<std::string>& urls) {
        std::set<std::string> events;
        for (const std::string& url : urls)
            events.insert("metadata-added " + url);
        return events;
    }
};

TEST_F(LoopbackMediaFoldersTest, FilesInFoldersAreDescribedWhetherThereAtStartOrAddedLater) {
    // Two folders deep before the server starts.
    const auto ports = server->samePorts();
    ASSERT_EQ(server->stop(), 0);
    fs::create_directories(mediaFolder() + "/clips/older");
    fs::copy_file(mediaFolder() + "/bars.y4m", mediaFolder() + "/clips/older/bars again.y4m");
    start(ports);
    expectDescribed({"file:///clips/older/bars%20again.y4m"});

    EventStreamReader stream(server->httpPort(), "/api/core/dev/events");
    // Into a folder that was there.
    fs::copy_file(mediaFolder() + "/countdown.y4m", mediaFolder() + "/clips/countdown.y4m");
    // Into folders made while the server runs.
    fs::create_directories(mediaFolder() + "/new/deeper");
    fs::copy_file(mediaFolder() + "/loop.y4m", mediaFolder() + "/new/deeper/loop.y4m");
    // A whole tree moved in at once, whose files bring no event of their own.
    fs::create_directories(data.file("stage/tree/sound"));
    fs::copy_file(mediaFolder() + "/tone.wav", data.file("stage/tree/sound/tone.wav"));
    fs::copy_file(mediaFolder() + "/logo.png", data.file("stage/tree/logo.png"));
    fs::rename(data.file("stage/tree"), mediaFolder() + "/tree");
    const std::set<std::string> later = {"file:///clips/countdown.y4m",
                                         "file:///new/deeper/loop.y4m",
                                         "file:///tree/sound/tone.wav", "file:///tree/logo.png"};
    ASSERT_TRUE(waitForEvents(stream, added(later)));
    // The tree moved in is followed from then on.
    fs::copy_file(mediaFolder() + "/bars.y4m", mediaFolder() + "/tree/sound/bars.y4m");
    ASSERT_TRUE(waitForEvents(stream, added({"file:///tree/sound/bars.y4m"})));
    expectDescribed(later);
    expectDescribed({"file:///tree/sound/bars.y4m"});
    EXPECT_EQ(metadataRecordOf("file:///tree/sound/tone.wav").type, MediaType::audioFile);
    EXPECT_EQ(metadataRecordOf("file:///tree/logo.png").type, MediaType::imageFile);

    // A slot of a file in a folder plays it.
    ASSERT_EQ(patchLibrary(R"([{"op":"add","path":"/collections/1/slots/20","value":)"
                           R"({"name":"Deep","contentUrl":"file:///new/deeper/loop.y4m"}}])")
                  .status,
              204);
    {
        const Ref<MediaLibrary> library = readLibrary();
        EXPECT_TRUE(MediaLibraryUtils::isMediaPlayable(*library, "core://collections/1/slots/20"));
    }

    // A folder removed with its content, and one moved out of the media folder, take their
    // media's sidecars along.
    fs::remove_all(mediaFolder() + "/new");
    fs::rename(mediaFolder() + "/tree", data.file("away"));
    ASSERT_TRUE(
        waitForEvents(stream, {"metadata-removed file:///new/deeper/loop.y4m", "slot-changed 1/20",
                               "metadata-removed file:///tree/sound/tone.wav",
                               "metadata-removed file:///tree/sound/bars.y4m",
                               "metadata-removed file:///tree/logo.png"}));
    expectGone({"file:///new/deeper/loop.y4m", "file:///tree/sound/tone.wav",
                "file:///tree/sound/bars.y4m", "file:///tree/logo.png"});
    const Ref<MediaLibrary> library = readLibrary();
    ASSERT_NE(slotOf(library, 20), nullptr);
    EXPECT_FALSE(slotOf(library, 20)->getMediaExists());
    expectDescribed({"file:///clips/older/bars%20again.y4m", "file:///clips/countdown.y4m"});
}

TEST_F(LoopbackMediaFoldersTest, ARunOfNumberedPicturesIsAnImageSequenceWithItsFrameRange) {
    // The pattern's URL as the desktop program makes it from the frames' path: the "%" of the
    // pattern is escaped.
    const std::string url = "file:///shots/take_%2504d.png";
    ASSERT_TRUE(writeFrames(data.file("stage/shots"), "take_", 1, 60));
    // A run too short to count as a sequence.
    ASSERT_TRUE(writeFrames(data.file("stage/shots"), "short_", 1, 48));
    {
        EventStreamReader stream(server->httpPort(), "/api/core/dev/events");
        fs::rename(data.file("stage/shots"), mediaFolder() + "/shots");
        ASSERT_TRUE(waitForEvents(
            stream, added({url, "file:///shots/take_0060.png", "file:///shots/short_0048.png"})));
    }
    const MediaMetadata sequence = metadataRecordOf(url);
    EXPECT_EQ(sequence.contentUrl, url);
    EXPECT_EQ(sequence.type, MediaType::imageSequence);
    ASSERT_TRUE(sequence.imageSequence.has_value());
    EXPECT_EQ(sequence.imageSequence->start, 1u);
    EXPECT_EQ(sequence.imageSequence->end, 60u);
    int64_t size = 0;
    for (int frame = 1; frame <= 60; ++frame) {
        char name[32];
        std::snprintf(name, sizeof name, "/shots/take_%04d.png", frame);
        size += int64_t(fs::file_size(mediaFolder() + name));
    }
    EXPECT_TRUE(sequence.container.supported);
    EXPECT_EQ(sequence.container.size, size);
    // The frames make one picture stream, described at 60 frames a second.
    ASSERT_EQ(sequence.video.size(), 1u);
    EXPECT_EQ(sequence.video[0].frame.width, kFrameWidth);
    EXPECT_EQ(sequence.video[0].frame.height, kFrameHeight);
    EXPECT_EQ(sequence.video[0].frame.codec, "png");
    EXPECT_DOUBLE_EQ(sequence.video[0].framerate, 60.0);
    EXPECT_EQ(sequence.duration, std::optional<double>(1.0));
    // No module plays pictures, frames in a row or one alone.
    const MediaMetadata frame = metadataRecordOf("file:///shots/take_0002.png");
    EXPECT_EQ(frame.type, MediaType::imageFile);
    EXPECT_FALSE(sequence.supported);
    EXPECT_EQ(sequence.supported, frame.supported);

    // Its thumbnail is its first frame.
    ASSERT_EQ(sequence.thumbnails.count(ThumbnailSize::small), 1u);
    const HttpAnswer thumbnail = thumbnailOf(url);
    ASSERT_EQ(thumbnail.status, 200) << thumbnail.body;
    EXPECT_EQ(curlRequest(server->url(sequence.thumbnails.at(ThumbnailSize::small).getUrl())).body,
              thumbnail.body);
    const QImage picture = pictureOf(thumbnail);
    ASSERT_EQ(picture.width(), kFrameWidth);
    ASSERT_EQ(picture.height(), kFrameHeight);
    const QColor centre = picture.pixelColor(kFrameWidth / 2, kFrameHeight / 2);
    EXPECT_GT(centre.red(), 160);
    EXPECT_LT(centre.blue(), 60);

    EXPECT_EQ(metadataOf("file:///shots/short_%2504d.png").status, 404);
    // Patterns that do not name the run.
    EXPECT_EQ(metadataOf("file:///shots/take_%2505d.png").status, 404);
    EXPECT_EQ(metadataOf("file:///shots/take_%254d.png").status, 404);

    // A slot as the desktop program imports the sequence: its range at its own rate.
    ASSERT_EQ(
        patchLibrary(R"([{"op":"add","path":"/collections/1/slots/21","value":{"name":"take_",)"
                     R"("contentUrl":")" +
                     url + R"(","imageSequence":{"firstFrame":1,"lastFrame":60,"framerate":25}}}])")
            .status,
        204);
    auto expectSlot = [&](bool exists, uint32_t end) {
        const Ref<MediaLibrary> library = readLibrary();
        const MediaSlot* slot = slotOf(library, 21);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->getMediaExists(), exists);
        if (!exists)
            return;
        ASSERT_TRUE(slot->getMetadata().imageSequence.has_value());
        EXPECT_EQ(slot->getMetadata().imageSequence->end, end);
        ASSERT_TRUE(slot->getInherentMediaDuration().has_value());
        EXPECT_DOUBLE_EQ(*slot->getInherentMediaDuration(), 60 / 25.0);
    };
    expectSlot(true, 60);

    // There at start: the sequence kept across a restart, and one that came meanwhile.
    const auto ports = server->samePorts();
    ASSERT_EQ(server->stop(), 0);
    // Frames named by their number alone.
    ASSERT_TRUE(writeFrames(mediaFolder() + "/more/night", "", 0, 49));
    start(ports);
    expectSlot(true, 60);
    const MediaMetadata more = metadataRecordOf("file:///more/night/%2504d.png");
    ASSERT_TRUE(more.imageSequence.has_value());
    EXPECT_EQ(more.imageSequence->start, 0u);
    EXPECT_EQ(more.imageSequence->end, 49u);
    EXPECT_EQ(thumbnailOf("file:///more/night/%2504d.png").status, 200);

    EventStreamReader stream(server->httpPort(), "/api/core/dev/events");
    // A frame more: the run grows, and is told as changed.
    ASSERT_TRUE(writeFrames(data.file("stage/late"), "take_", 61, 61));
    fs::rename(data.file("stage/late/take_0061.png"), mediaFolder() + "/shots/take_0061.png");
    ASSERT_TRUE(waitForEvents(stream, {"metadata-changed " + url}));
    ASSERT_TRUE(metadataRecordOf(url).imageSequence.has_value());
    EXPECT_EQ(metadataRecordOf(url).imageSequence->end, 61u);
    EXPECT_EQ(metadataRecordOf(url).duration, std::optional<double>(61 / 60.0));
    // A gap after frame 29: what is left of the run is too short.
    fs::remove(mediaFolder() + "/shots/take_0030.png");
    ASSERT_TRUE(waitForEvents(
        stream, {"metadata-removed " + url, "metadata-removed file:///shots/take_0030.png"}));
    expectGone({url});
    expectSlot(false, 0);
    expectDescribed({"file:///shots/take_0029.png"});
}

TEST_F(LoopbackMediaFoldersTest, NoRequestLeadsOutOfTheMediaFolderThroughFoldersOrLinks) {
    // Beside the server's data folder: a picture and a run of frames that no client may see.
    const std::string outside = data.file("outside");
    ASSERT_TRUE(writeFrames(outside, "take_", 1, 50));
    fs::copy_file(mediaFolder() + "/logo.png", outside + "/secret.png");
    fs::create_directories(mediaFolder() + "/sub");
    {
        EventStreamReader stream(server->httpPort(), "/api/core/dev/events");
        fs::create_symlink(outside + "/secret.png", mediaFolder() + "/secret.png");
        fs::create_directory_symlink(outside, mediaFolder() + "/away");
        // Up to the test's folder, above the data folder.
        fs::create_directory_symlink("../../..", mediaFolder() + "/sub/up");
        // A link that stays inside is no medium of its own either.
        fs::create_symlink(mediaFolder() + "/bars.y4m", mediaFolder() + "/alias.y4m");
        // The links have been looked at once a file added after them is described.
        fs::copy_file(mediaFolder() + "/bars.y4m", mediaFolder() + "/sub/after.y4m");
        ASSERT_TRUE(waitForEvents(stream, added({"file:///sub/after.y4m"})));
    }
    const struct {
        const char* url;
        int status;
    } requests[] = {
        {"file:///secret.png", 403},
        {"file:///away/secret.png", 403},
        {"file:///away/take_0001.png", 403},
        {"file:///away/take_%2504d.png", 403},
        {"file:///sub/up/outside/secret.png", 403},
        {"file:///sub/up/outside/take_%2504d.png", 403},
        {"file:///sub/../../outside/secret.png", 403},
        {"file:///sub/%2e%2e/%2e%2e/outside/secret.png", 403},
        {"file:///sub/up/server/media/bars.y4m", 404},
        {"file:///alias.y4m", 404},
        {"file:///sub/after.y4m", 200},
    };
    for (const auto& request : requests) {
        const HttpAnswer metadata = metadataOf(request.url);
        EXPECT_EQ(metadata.status, request.status) << request.url << ": " << metadata.body;
        if (request.status == 403)
            EXPECT_NE(metadata.body.find("Media URL outside the media folder."), std::string::npos)
                << metadata.body;
        EXPECT_EQ(thumbnailOf(request.url).status, request.status) << request.url;
    }
}

} // namespace
} // namespace tessarine::test
