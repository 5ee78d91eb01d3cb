/*
 * Runs a MetadataService over temporary folders, where JSON sidecars in one folder describe media
 * that may lie under another. The index is filled in three ways here: by the constructor reading
 * the folder, by calling the add, update and remove handlers directly, and by real file events
 * pumped through update(). Results are read back by content URL, not by sidecar path, and a
 * Recorder turns the events sent to listeners into short texts. Files that the start-up read
 * should find have to be written before the service is constructed.
 */
#include "glimvane/media/media_library_events.h"
#include "glimvane/media/metadata_service.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "media/text_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

using namespace tessarine;
using tessarine::test::LogCapture;
using tessarine::testing::TempDir;

namespace {

using tessarine::test::writeText;

// The URL goes into the JSON text unescaped, so it must hold no quote or backslash. std::to_string
// writes six decimals: 10.0 becomes 10.000000.
std::string sidecar(const std::string& url, double duration = 10.0) {
    return R"({"contentUrl": ")" + url + R"(", "type": "videoFile", "supported": true, "duration": )" +
           std::to_string(duration) + R"(, "video": [{"framerate": 25}], "audio": []})";
}

// Events as the listener saw them: type name and media URL.
struct Recorder {
    // The object's own address is the listener key and is captured by the callback, so a Recorder
    // must stay where it was built. It must also be declared after its service, so that it is
    // destroyed first and its destructor can still call removeListener.
    explicit Recorder(MetadataService& service) : service(service) {
        service.addListener(this, [this](std::shared_ptr<const MetadataEvent> event) {
            seen.push_back(event->getInstanceType() + " " + event->getMediaUrl());
        });
    }
    ~Recorder() { service.removeListener(this); }
    // Runs update() until count events arrived; the kernel reports file changes on its own
    // schedule.
    bool waitFor(std::size_t count) {
        // At most 2000 rounds with 5 ms of sleep each, about ten seconds, after which a missing
        // event fails the test instead of hanging it.
        for (int i = 0; i < 2000 && seen.size() < count; ++i) {
            service.update();
            if (seen.size() < count)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // The count is a total since the Recorder was built, not the number of new events, so
        // successive waits use 1, 2, 3 and so on.
        return seen.size() >= count;
    }
    MetadataService& service;
    std::vector<std::string> seen;
};

} // namespace

TEST(MetadataService, ReadsTheFolderAtStartAndKeepsOnlySidecarsWhoseMediaExists) {
    TempDir media;
    TempDir sidecars;
    writeText(media.file("a.mov"), "");
    writeText(sidecars.file("a.meta"), sidecar("file:///a.mov"));
    writeText(sidecars.file("b.meta"), sidecar("file:///b.mov"));
    writeText(sidecars.file("picture.png"), "\x89PNG");
    const std::string root = std::filesystem::path(media.file("a.mov")).parent_path().string();
    LogCapture log;
    // The folder is read inside the constructor. That is why the sidecars are written, and the log
    // capture opened, before this line.
    MetadataService service(std::filesystem::path(sidecars.file("a.meta")).parent_path().string(), root);
    ASSERT_NE(service.getMetadata("file:///a.mov"), nullptr);
    EXPECT_EQ(service.getMetadata("file:///a.mov")->duration, 10.0);
    EXPECT_EQ(service.getMetadata("file:///b.mov"), nullptr);
    EXPECT_EQ(service.getMetadata(""), nullptr);
    EXPECT_TRUE(log.contains(LogLevel::WARNING, "Media file missing: " + root + "/b.mov"));
    EXPECT_TRUE(log.contains(LogLevel::WARNING, "Couldn't parse file: " + sidecars.file("picture.png")));

    // A sidecar left out at start is taken in when it changes.
    Recorder recorder(service);
    // b.mov still doesn't exist: the check for the media file that applies at start doesn't keep
    // an updated sidecar out.
    service.onUpdateMetadata(sidecars.file("b.meta"));
    EXPECT_EQ(recorder.seen, std::vector<std::string>{"metadata-changed file:///b.mov"});
    EXPECT_NE(service.getMetadata("file:///b.mov"), nullptr);
}

// A sequence's URL names the pattern of its frames: it is kept at start when its first frame
// is there, under the pattern's folder.
TEST(MetadataService, AnImageSequenceIsThereWhenItsFirstFrameIs) {
    TempDir media;
    TempDir sidecars;
    std::filesystem::create_directories(media.file("shots"));
    writeText(media.file("shots/take_0001.png"), "");
    writeText(media.file("shots/pair_0000.png"), "");
    writeText(media.file("shots/clip_0001.png"), "");
    // In these URLs %25 is an encoded percent sign, so take_%2504d.png stands for the pattern
    // take_%04d.png. With start 1 its first frame is take_0001.png, which exists. The five-digit
    // pattern asks for take_00001.png, which doesn't.
    const struct {
        const char* url;
        const char* type;
        int start;
        bool kept;
    } cases[] = {
        {"file:///shots/take_%2504d.png", "imageSequence", 1, true},
        {"file:///shots/pair_%2504d.png", "imageSequence", 0, true},
        // Its first frame is gone, though a later one is there.
        {"file:///shots/late_%2504d.png", "imageSequence", 0, false},
        {"file:///shots/take_%2505d.png", "imageSequence", 1, false},
        {"file:///other/take_%2504d.png", "imageSequence", 1, false},
        // Only a sequence names a pattern.
        {"file:///shots/clip_%2504d.png", "videoFile", 1, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
        writeText(sidecars.file(std::to_string(i) + ".meta"),
                  std::string(R"({"contentUrl": ")") + cases[i].url + R"(", "type": ")" + cases[i].type +
                      R"(", "imageSequence": {"start": )" + std::to_string(cases[i].start) + R"(, "end": 60}})");
    // The "late" case starts at 0 and so needs late_0000.png. Frame 1 alone must not be enough.
    writeText(media.file("shots/late_0001.png"), "");
    const std::string root = std::filesystem::path(media.file("shots")).parent_path().string();
    MetadataService service(std::filesystem::path(sidecars.file("0.meta")).parent_path().string(), root);
    for (const auto& row : cases)
        EXPECT_EQ(service.getMetadata(row.url) != nullptr, row.kept) << row.url;
}

TEST(MetadataService, AMissingFolderGivesAnEmptyIndex) {
    TempDir dir;
    LogCapture log;
    MetadataService service(dir.file("missing"));
    EXPECT_TRUE(log.contains(LogLevel::WARNING, "Missing metadata directory: " + dir.file("missing")));
    // The missing folder is reported, yet watching is still announced, and the update() below has
    // to cope with that state.
    EXPECT_TRUE(log.contains(LogLevel::INFO, "Watching " + dir.file("missing")));
    service.update();
}

TEST(MetadataService, TwoSidecarsOfOneUrlAreBothIndexedAndTheFirstPathWins) {
    TempDir dir;
    const std::string folder = std::filesystem::path(dir.file("x")).parent_path().string();
    MetadataService service(folder);
    // The lambda writes the file and then returns its path, so the sidecar is on disk before the
    // handler reads it.
    service.onAddMetadata([&] { writeText(dir.file("b.meta"), sidecar("file:///same.mov", 2)); return dir.file("b.meta"); }());
    service.onAddMetadata([&] { writeText(dir.file("a.meta"), sidecar("file:///same.mov", 1)); return dir.file("a.meta"); }());
    // b.meta was added first, but a.meta comes first by path, so its duration of 1 is returned.
    // Removing a.meta uncovers the other sidecar, with 2.
    EXPECT_EQ(service.getMetadata("file:///same.mov")->duration, 1.0);
    service.onRemoveMetadata(dir.file("a.meta"));
    EXPECT_EQ(service.getMetadata("file:///same.mov")->duration, 2.0);
}

TEST(MetadataService, EventsForUnknownOrUnreadableSidecars) {
    TempDir dir;
    MetadataService service(std::filesystem::path(dir.file("x")).parent_path().string());
    Recorder recorder(service);
    LogCapture log;
    // Removing a path that was not indexed logs an error and sends no event. The incomplete JSON
    // added next gives a warning, again without an event.
    service.onRemoveMetadata(dir.file("never.meta"));
    EXPECT_TRUE(log.contains(LogLevel::ERROR, "Metadata entry does not exist for url: " + dir.file("never.meta")));
    writeText(dir.file("bad.meta"), "{");
    service.onAddMetadata(dir.file("bad.meta"));
    EXPECT_TRUE(log.contains(LogLevel::WARNING, "Couldn't read metadata from: " + dir.file("bad.meta")));
    EXPECT_TRUE(recorder.seen.empty());
}

TEST(MetadataService, Listeners) {
    TempDir dir;
    MetadataService service(std::filesystem::path(dir.file("x")).parent_path().string());
    LogCapture log;
    int keys[2];
    std::vector<int> order;
    // A null key is refused, and so is a key already in use: the callback that would push 9 is
    // dropped and the earlier one stays.
    EXPECT_FALSE(service.addListener(nullptr, [](auto) {}));
    EXPECT_TRUE(service.addListener(&keys[1], [&](auto) { order.push_back(1); }));
    EXPECT_TRUE(service.addListener(&keys[0], [&](auto) { order.push_back(0); }));
    EXPECT_FALSE(service.addListener(&keys[0], [&](auto) { order.push_back(9); }));
    EXPECT_TRUE(log.contains(LogLevel::WARNING, "Listener already exists"));
    service.notifyListeners(std::make_shared<MetadataAddedEvent>("u"));
    // Listeners run in the order of their key addresses, not of registration. Both keys sit in one
    // array, so &keys[0] is certain to compare lower although it was added second.
    EXPECT_EQ(order, (std::vector<int>{0, 1}));
    EXPECT_TRUE(service.removeListener(&keys[0]));
    EXPECT_FALSE(service.removeListener(&keys[0]));
    EXPECT_FALSE(service.removeListener(nullptr));
}

// The folder's own file events reach the index: written, rewritten, moved out and in, deleted.
TEST(MetadataService, FollowsTheWatchedFolder) {
    TempDir dir;
    TempDir elsewhere;
    const std::string folder = std::filesystem::path(dir.file("x")).parent_path().string();
    MetadataService service(folder);
    Recorder recorder(service);

    writeText(dir.file("clip.meta"), sidecar("file:///clip.mov", 3));
    ASSERT_TRUE(recorder.waitFor(1));
    EXPECT_EQ(recorder.seen.back(), "metadata-added file:///clip.mov");
    EXPECT_EQ(service.getMetadata("file:///clip.mov")->duration, 3.0);

    writeText(dir.file("clip.meta"), sidecar("file:///clip.mov", 4));
    ASSERT_TRUE(recorder.waitFor(2));
    EXPECT_EQ(recorder.seen.back(), "metadata-changed file:///clip.mov");
    EXPECT_EQ(service.getMetadata("file:///clip.mov")->duration, 4.0);

    // Moving the sidecar out of the folder counts as a removal, and moving it back in below as an
    // addition. Rename doesn't work across file systems, so both temporary folders have to share
    // one.
    std::filesystem::rename(dir.file("clip.meta"), elsewhere.file("clip.meta"));
    ASSERT_TRUE(recorder.waitFor(3));
    EXPECT_EQ(recorder.seen.back(), "metadata-removed file:///clip.mov");
    EXPECT_EQ(service.getMetadata("file:///clip.mov"), nullptr);

    std::filesystem::rename(elsewhere.file("clip.meta"), dir.file("clip.meta"));
    ASSERT_TRUE(recorder.waitFor(4));
    EXPECT_EQ(recorder.seen.back(), "metadata-added file:///clip.mov");

    std::filesystem::remove(dir.file("clip.meta"));
    ASSERT_TRUE(recorder.waitFor(5));
    EXPECT_EQ(recorder.seen.back(), "metadata-removed file:///clip.mov");
    // The waits accept more events than asked for, so the exact total is checked at the end to
    // catch duplicates.
    EXPECT_EQ(recorder.seen.size(), 5u) << "a written file is reported once, when closed";
}
