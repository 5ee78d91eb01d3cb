/*
 * Checks that the slots of a media library follow the metadata of the media they show. Most tests
 * build a Server, which joins a library of three slots to a metadata service on a temporary folder
 * and to the media library service that listens to both. A change enters as a file in the folder,
 * as a patch handed to the library's listeners, or as a direct call on the service. The effect is
 * then read from the slots, from the recorded patches and from captured log lines. Content is
 * changed under the library's mutex, and listeners are notified after it is released.
 */
#include "glimvane/core/json.h"
#include "glimvane/core/patch.h"
#include "glimvane/media/media_library.h"
#include "glimvane/media/media_library_events.h"
#include "glimvane/media/media_library_service.h"
#include "glimvane/media/metadata_service.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"
#include "media/text_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace tessarine;
using tessarine::test::LogCapture;
using tessarine::testing::TempDir;

namespace {

// Slots 1 and 2 share this URL, so one metadata change has to reach two slots, while slot 3 shows
// another URL and has to stay as it is.
constexpr const char* kClip = "file:///clips/clip.mov";

using tessarine::test::writeText;

// Describes a file with one video stream of 25 frames per second. The stream matters:
// SlotRulesByMediaType clears it to show that the duration is then not taken over.
MediaMetadata videoMetadata(double duration, bool supported = true) {
    MediaMetadata metadata;
    metadata.contentUrl = kClip;
    metadata.type = MediaType::videoFile;
    metadata.supported = supported;
    metadata.duration = duration;
    metadata.video.emplace_back().framerate = 25.0;
    return metadata;
}

// A library with two slots showing the clip and one showing something else, watched by the
// two services, with a recorder of every published patch.
struct Server {
    // The slots are filled in directly and no patch is announced, so the service has not looked at
    // them yet. Their mediaExists is still true until a pass or an event reaches them, which
    // APassOverSomeUrlsUpdatesTheirSlotsOnly relies on.
    Server() : metadata(folder()), service(library, metadata) {
        MediaCollection* collection = library->collections.findOrCreate(1);
        collection->findOrCreateMediaSlot(1)->setName("one").setUrl(kClip);
        collection->findOrCreateMediaSlot(2)->setName("two").setUrl(kClip);
        collection->findOrCreateMediaSlot(3)->setName("other").setUrl("file:///other.mov");
        // Registered after the set-up, under the address of the Server rather than that of the
        // service. It records the patches a test sends as well as those the service publishes in
        // answer, so indexes into patches count both kinds.
        library->addListener(this, [this](const Patch& patch) { patches.push_back(patch); });
    }
    // Runs before the members are destroyed. The recorder writes to patches, which is declared
    // last and so destroyed first; it has to be off the library before that happens.
    ~Server() { library->removeListener(this); }

    // TempDir is asked for the path of a file, and the parent of that path is the folder itself.
    // No file named x has to exist.
    std::string folder() const { return std::filesystem::path(dir.file("x")).parent_path().string(); }
    // Neither lookup is checked for null, so this is only for slots known to exist in collection
    // 1. Tests for removed slots call find and findMediaSlot themselves.
    MediaSlot& slot(int index) { return *library->collections.find(1)->findMediaSlot(index); }
    // The service also publishes empty patches, which would upset a count of real changes. The
    // result holds copies, so it stays as it was while later patches arrive.
    std::vector<Patch> nonEmpty() const {
        std::vector<Patch> result;
        for (const Patch& patch : patches)
            if (!patch.empty())
                result.push_back(patch);
        return result;
    }
    // Drives the metadata service until count non-empty patches were published; the kernel
    // reports file changes on its own schedule.
    bool waitForPatches(std::size_t count) {
        // Gives up after 2000 rounds of at least 5 ms, about 10 seconds. The count is cumulative
        // since patches was last cleared: waiting for a second change means asking for 2, not 1.
        for (int i = 0; i < 2000 && nonEmpty().size() < count; ++i) {
            metadata.update();
            if (nonEmpty().size() < count)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return nonEmpty().size() >= count;
    }
    // A change made the way every writer makes one.
    template <class Change>
    void change(Change&& apply) {
        Patch patch;
        {
            // One lock covers both snapshots and the change between them, so the difference holds
            // this change and nothing written by another thread that takes the same mutex.
            std::lock_guard lock(library->getMutex());
            const Json before = library->toJson();
            apply(*library);
            Patch::diff(before, library->toJson(), patch);
        }
        // The inner block has ended and the mutex is free again, so listeners can lock the library
        // themselves. The service changes slots and publishes its own patch from inside this call.
        library->notifyListeners(patch);
    }

    // The order of these members matters. The constructor of metadata calls folder(), which reads
    // dir, and service is built from library and metadata. Destruction runs the other way, so the
    // service goes while both things it listens to are still there.
    TempDir dir;
    Ref<MediaLibrary> library{new MediaLibrary};
    MetadataService metadata;
    MediaLibraryService service;
    std::vector<Patch> patches;
};

// Keeps the order of the operations, which some tests compare exactly.
std::vector<std::string> pathsOf(const Patch& patch) {
    std::vector<std::string> paths;
    for (const PatchOp& op : patch.ops)
        paths.push_back(op.path.toString());
    return paths;
}

} // namespace

// A sidecar written into the watched folder makes the clip's slots playable with their
// durations in one published patch; removing it marks them as not existing.
TEST(MediaLibraryService, ASidecarInTheWatchedFolderUpdatesTheSlotsThatShowItsMedia) {
    Server server;
    // The folder is empty, so this pass marks the slots as missing. The sidecar below then has a
    // visible change to make, and the patch of this pass is cleared to let the count start at
    // zero.
    server.service.updateAllMedias();
    EXPECT_FALSE(server.slot(1).getMediaExists());
    server.patches.clear();

    // The contentUrl inside the text equals kClip, the URL of slots 1 and 2.
    writeText(server.dir.file("clip.meta"),
              R"({"contentUrl": "file:///clips/clip.mov", "type": "videoFile", "supported": true,
                  "duration": 12.5, "video": [{"framerate": 25}], "audio": []})");
    ASSERT_TRUE(server.waitForPatches(1));
    for (int index : {1, 2}) {
        SCOPED_TRACE(index);
        EXPECT_TRUE(server.slot(index).getIsPlayable());
        EXPECT_EQ(server.slot(index).getInherentMediaDuration(), 12.5);
        // No inpoint, outpoint or custom duration is set, so the playback duration is the whole
        // 12.5 seconds of the media.
        EXPECT_EQ(server.slot(index).getEffectivePlaybackDuration(), 12.5);
        EXPECT_EQ(server.slot(index).getFrameRate(), 25.0);
    }
    EXPECT_FALSE(server.slot(3).getMediaExists());
    ASSERT_EQ(server.nonEmpty().size(), 1u);
    // Looks for members of both slots in the one patch, including the duration that follows from
    // mediaDuration. The order of the operations is left open here.
    const auto paths = pathsOf(server.nonEmpty()[0]);
    for (const char* expected : {"/collections/1/slots/1/isPlayable", "/collections/1/slots/2/isPlayable",
                                 "/collections/1/slots/1/mediaDuration", "/collections/1/slots/2/duration"})
        EXPECT_NE(std::find(paths.begin(), paths.end(), expected), paths.end()) << expected;

    std::filesystem::remove(server.dir.file("clip.meta"));
    // The patch of the sidecar is still counted, so the removal is the second one. The last check
    // of the test shows that both slots were again covered by a single patch.
    ASSERT_TRUE(server.waitForPatches(2));
    for (int index : {1, 2}) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(server.slot(index).getMediaExists());
        EXPECT_FALSE(server.slot(index).getIsPlayable());
        EXPECT_EQ(server.slot(index).getInherentMediaDuration(), 12.5) << "the duration stays";
    }
    EXPECT_EQ(server.nonEmpty().size(), 2u);
}

// A listener after the service in key order sees the patch that populated a slot before the
// patch that followed from it, as one before the service does.
TEST(MediaLibraryService, ListenersReceiveTheCausingPatchBeforeTheDerivedOne) {
    Server server;
    std::vector<std::string> first;
    std::vector<std::string> last;
    // Makes a listener that notes the path of the first operation of each patch, or an empty text
    // for an empty patch. It holds the vector by reference, so the vector has to outlive the
    // registration.
    const auto record = [](std::vector<std::string>& into) {
        return [&into](const Patch& patch) {
            into.push_back(patch.empty() ? "" : patch.ops.front().path.toString());
        };
    };
    // Listeners are called in key order. These two made-up addresses sort below and above that of
    // a real object, which puts one listener before the service and one after it. Nothing exists
    // at either address.
    void* const lowest = reinterpret_cast<void*>(std::uintptr_t{1});
    void* const highest = reinterpret_cast<void*>(UINTPTR_MAX);
    server.library->addListener(lowest, record(first));
    server.library->addListener(highest, record(last));

    server.change([](MediaLibrary& library) {
        library.collections.find(1)->findOrCreateMediaSlot(5)->setName("new").setUrl(kClip);
    });
    // Three patches are expected: the added slot, the mediaExists that the service derives from
    // it, and an empty one. The derived patch reaches the service too, which finds nothing left to
    // change and publishes an empty patch; that one yields no events, and the chain ends.
    const std::vector<std::string> expected{"/collections/1/slots/5", "/collections/1/slots/5/mediaExists", ""};
    EXPECT_EQ(first, expected);
    EXPECT_EQ(last, expected);
    // The two vectors are destroyed before server is, so the listeners that write to them are
    // taken off first.
    server.library->removeListener(lowest);
    server.library->removeListener(highest);
}

// A patch that changed a slot and then removed its collection (or the slot) leaves them removed.
TEST(MediaLibraryService, ItemsRemovedByThePatchAreNotCreatedAgain) {
    Server server;
    Patch patch;
    // Slot 3 and collection 2 are each changed and then removed within one patch. By the time
    // listeners see it, only slot 1 still exists to be updated.
    patch.append(PatchOp::replace("/collections/1/slots/1/name", Json("renamed")));
    patch.append(PatchOp::replace("/collections/1/slots/3/name", Json("renamed")));
    patch.append(PatchOp::remove("/collections/1/slots/3"));
    patch.append(PatchOp::replace("/collections/2/slots/4/name", Json("renamed")));
    patch.append(PatchOp::remove("/collections/2"));
    {
        std::lock_guard lock(server.library->getMutex());
        // Notifying does not apply the patch, so the library is brought by hand to the state the
        // patch describes. Collection 2 needs no step because it was never created.
        ASSERT_TRUE(server.library->collections.find(1)->removeMediaSlot(3));
    }
    LogCapture log;
    server.library->notifyListeners(patch);
    EXPECT_EQ(server.library->collections.find(2), nullptr);
    EXPECT_EQ(server.library->collections.find(1)->findMediaSlot(3), nullptr);
    EXPECT_FALSE(server.slot(1).getMediaExists()) << "the slot that is still there is updated";
    EXPECT_TRUE(log.messagesAt(LogLevel::ERROR).empty());
    // Nothing the service published names the removed items.
    ASSERT_FALSE(server.patches.empty());
    // Starts at 1 because patches[0] is the patch sent above, which does name the removed items.
    // Searching backwards from position 0 finds the text only at the very start, which makes this
    // a prefix test.
    for (std::size_t i = 1; i < server.patches.size(); ++i)
        for (const std::string& path : pathsOf(server.patches[i]))
            EXPECT_EQ(path.rfind("/collections/1/slots/1", 0), 0u) << path;
}

TEST(MediaLibraryService, LeavesBothRegistriesWhenDestroyed) {
    TempDir dir;
    Ref<MediaLibrary> library(new MediaLibrary);
    MetadataService metadata(std::filesystem::path(dir.file("x")).parent_path().string());
    // Declared outside the block so that the address can still be used as a key after the service
    // is gone. It is only compared, not followed.
    void* key = nullptr;
    {
        MediaLibraryService service(library, metadata);
        key = &service;
        // Adding under a key that is taken returns false, which shows that the service registered
        // itself under its own address in both places.
        EXPECT_FALSE(library->addListener(key, [](const Patch&) {}));
        EXPECT_FALSE(metadata.addListener(key, [](auto) {}));
    }
    // False means that nothing was registered under the key any more, so the destructor had
    // already taken the service out.
    EXPECT_FALSE(library->removeListener(key));
    EXPECT_FALSE(metadata.removeListener(key));
}

TEST(MediaLibraryService, MetadataEvents) {
    Server server;
    LogCapture log;
    // A URL no slot uses still publishes a patch, an empty one.
    server.service.onMetadataEventReceived(std::make_shared<MetadataAddedEvent>("file:///unused.mov"));
    ASSERT_EQ(server.patches.size(), 1u);
    EXPECT_TRUE(server.patches[0].empty());
    EXPECT_TRUE(log.contains(LogLevel::INFO, "Media metadata changed: file:///unused.mov"));

    const MediaMetadata metadata = videoMetadata(8.0);
    // The metadata is passed in directly and the folder stays empty. Removing it afterwards
    // changes mediaExists but leaves the duration of 8 seconds and the frame rate of 25 in the
    // slot.
    server.service.updateSlotDurationsForMediaUrl(kClip, &metadata);
    EXPECT_EQ(server.slot(2).getInherentMediaDuration(), 8.0);
    server.service.onMetadataEventReceived(std::make_shared<MetadataRemovedEvent>(kClip));
    EXPECT_FALSE(server.slot(1).getMediaExists());
    EXPECT_EQ(server.slot(1).getInherentMediaDuration(), 8.0);
    EXPECT_EQ(server.slot(1).getFrameRate(), 25.0);
    EXPECT_TRUE(log.contains(LogLevel::WARNING, std::string("Media ") + kClip +
                                                    " is no longer playable. Metadata missing."));
    EXPECT_TRUE(log.contains(LogLevel::INFO, std::string("Media metadata removed: ") + kClip));
    // A null event has to be tolerated; returning normally is the whole check.
    server.service.onMetadataEventReceived(nullptr);
}

// updateSlot is static and works on a slot that belongs to no library, so the rules for each media
// type are tried without services or patches.
TEST(MediaLibraryService, SlotRulesByMediaType) {
    LogCapture log;
    {
        MediaSlot slot("clip", kClip);
        slot.setInherentMediaDuration(3.0).setFrameRate(50.0);
        // Supported media without streams is playable and its metadata is stored, but its 9
        // seconds are not taken over: the slot keeps the 3 seconds and the rate of 50 it had.
        MediaMetadata noStreams = videoMetadata(9.0);
        noStreams.video.clear();
        MediaLibraryService::updateSlot(slot, &noStreams);
        EXPECT_TRUE(slot.getIsPlayable());
        EXPECT_EQ(slot.getMetadata(), noStreams);
        EXPECT_EQ(slot.getInherentMediaDuration(), 3.0);
        EXPECT_EQ(slot.getFrameRate(), 50.0);
    }
    {
        MediaSlot slot("still", "file:///still.png");
        MediaMetadata image;
        image.type = MediaType::imageFile;
        image.supported = true;
        // A still image has no running time of its own, so this value must not reach the slot.
        image.duration = 5.0;
        MediaLibraryService::updateSlot(slot, &image);
        EXPECT_EQ(slot.getInherentMediaDuration(), std::nullopt);
    }
    {
        MediaSlot slot("song", "file:///song.wav");
        MediaMetadata audio;
        audio.type = MediaType::audioFile;
        audio.supported = true;
        audio.duration = 61.5;
        audio.audio.emplace_back();
        MediaLibraryService::updateSlot(slot, &audio);
        EXPECT_EQ(slot.getInherentMediaDuration(), 61.5);
    }
}

TEST(MediaLibraryService, ImageSequenceSlots) {
    MediaMetadata sequence;
    sequence.type = MediaType::imageSequence;
    sequence.supported = true;
    sequence.imageSequence.emplace();
    sequence.imageSequence->start = 1;
    sequence.imageSequence->end = 100;
    // The slot chooses a range of frames and a rate, while the metadata says which frames exist,
    // here 1 to 100.
    const auto slotOf = [](int32_t first, int32_t last) {
        MediaSlot slot("frames", "file:///frames/frame_%04d.dpx");
        slot.setFirstFrameNum(first).setLastFrameNum(last).setFrameRate(25.0);
        return slot;
    };
    // Compared with whole messages below, so it has to be the complete text of the log line.
    const std::string noLonger = "Image sequence file:///frames/frame_%04d.dpx is no longer playable";
    {
        LogCapture log;
        MediaSlot slot = slotOf(1, 100);
        MediaLibraryService::updateSlot(slot, &sequence);
        // Both ends count: frames 1 to 100 are 100 frames, and at 25 per second they last 4
        // seconds.
        EXPECT_EQ(slot.getInherentMediaDuration(), 4.0);
        EXPECT_TRUE(slot.getIsPlayable());
        EXPECT_TRUE(log.messagesAt(LogLevel::WARNING).empty());
    }
    {
        LogCapture log;
        // Frame 101 is one past the last that exists. The slot is then not playable and gets no
        // duration, and unlike missing media this is logged on each of the two passes.
        MediaSlot slot = slotOf(1, 101);
        MediaLibraryService::updateSlot(slot, &sequence);
        MediaLibraryService::updateSlot(slot, &sequence);
        EXPECT_FALSE(slot.getIsPlayable());
        EXPECT_EQ(slot.getInherentMediaDuration(), std::nullopt);
        const auto messages = log.messages();
        EXPECT_EQ(std::count(messages.begin(), messages.end(), noLonger), 2) << "again on every pass";
    }
    {
        LogCapture log;
        // The range is too long here as well, but a sequence that is not supported is unplayable
        // without a warning about its frames.
        MediaMetadata unsupported = sequence;
        unsupported.supported = false;
        MediaSlot slot = slotOf(1, 101);
        MediaLibraryService::updateSlot(slot, &unsupported);
        EXPECT_FALSE(slot.getIsPlayable());
        EXPECT_TRUE(log.messagesAt(LogLevel::WARNING).empty());
    }
    {
        LogCapture log;
        // Without frame numbers the slot does not describe a sequence, which has a warning of its
        // own.
        MediaSlot slot("frames", "file:///frames/frame_%04d.dpx");
        MediaLibraryService::updateSlot(slot, &sequence);
        EXPECT_FALSE(slot.getIsPlayable());
        EXPECT_TRUE(log.contains(LogLevel::WARNING,
                                 "Expected image sequence in slot file:///frames/frame_%04d.dpx"));
    }
}

TEST(MediaLibraryService, LibraryPatches) {
    Server server;
    LogCapture log;
    // A patch that yields no events publishes nothing.
    Patch playlistOnly;
    playlistOnly.append(PatchOp::add("/playlists/1/name", Json("x")));
    server.library->notifyListeners(playlistOnly);
    // The one patch recorded is the one just sent.
    EXPECT_EQ(server.patches.size(), 1u);

    // Only slot-cleared events: an empty patch.
    Patch cleared;
    cleared.append(PatchOp::remove("/collections/1/slots/9"));
    server.library->notifyListeners(cleared);
    // The playlist patch, the patch that clears slot 9, and the empty answer of the service to the
    // latter.
    ASSERT_EQ(server.patches.size(), 3u);
    EXPECT_TRUE(server.patches[2].empty());

    // A slot added with a URL that has no metadata.
    server.patches.clear();
    server.change([](MediaLibrary& library) {
        library.collections.find(1)->findOrCreateMediaSlot(7)->setUrl("file:///nothing.mov");
    });
    EXPECT_TRUE(log.contains(LogLevel::WARNING, "Media file:///nothing.mov is no longer playable. Metadata missing."));
    // Index 0 is the added slot and index 1 the answer of the service. An empty patch may follow,
    // hence the lower bound instead of an exact count.
    ASSERT_GE(server.patches.size(), 2u);
    EXPECT_EQ(pathsOf(server.patches[1]), std::vector<std::string>{"/collections/1/slots/7/mediaExists"});
    EXPECT_EQ(server.patches[1].ops[0].value, Json(false));
}

// A slot whose media is missing is reported when it goes and when it goes again after it was
// said to be there, not at every pass over the library (every start of a server) while it
// stays away.
TEST(MediaLibraryService, MissingMediaIsReportedOncePerChange) {
    Server server;
    LogCapture log(LogLevel::WARNING);
    const std::string line = std::string("Media ") + kClip + " is no longer playable. Metadata missing.";
    const auto count = [&] {
        const auto lines = log.messagesAt(LogLevel::WARNING);
        return std::count(lines.begin(), lines.end(), line);
    };
    server.service.updateAllMedias();
    EXPECT_EQ(count(), 2); // slots 1 and 2 show the clip
    // Both calls find mediaExists already false, so neither adds a warning.
    server.service.updateAllMedias();
    server.service.updateSlotDurationsForMediaUrl(kClip, nullptr);
    EXPECT_EQ(count(), 2);
    EXPECT_FALSE(server.slot(1).getMediaExists());

    // A patch says the media of slot 1 is there; the service finds it missing again.
    server.change([](MediaLibrary& library) { library.collections.find(1)->findMediaSlot(1)->setMediaExists(true); });
    EXPECT_FALSE(server.slot(1).getMediaExists());
    EXPECT_EQ(count(), 3);

    // What the first pass published: each change once; the passes that changed nothing
    // published nothing.
    const std::vector<Patch> published = server.nonEmpty();
    // The first pass, the change that claims the media of slot 1 is there, and the answer that
    // sets it back to false.
    ASSERT_EQ(published.size(), 3u);
    EXPECT_EQ(published[0].toString(),
              R"([{"op":"replace","path":"/collections/1/slots/1/mediaExists","value":false},)"
              R"({"op":"replace","path":"/collections/1/slots/2/mediaExists","value":false},)"
              R"({"op":"replace","path":"/collections/1/slots/3/mediaExists","value":false}])");
}

// A pass over some URLs updates the slots of those URLs only; a URL that no slot shows changes
// nothing. Slots of one URL are updated in collection then slot order.
TEST(MediaLibraryService, APassOverSomeUrlsUpdatesTheirSlotsOnly) {
    Server server;
    server.change([](MediaLibrary& library) {
        library.collections.findOrCreate(2)->findOrCreateMediaSlot(1)->setName("late").setUrl(kClip);
    });
    LogCapture log(LogLevel::WARNING);
    // No slot shows the first URL, so it gives neither a warning nor a change. The second is shown
    // by slot 3 alone, and slot 1 still counts as existing because this pass did not look at it.
    server.service.updateAllSlotDurations({"file:///nowhere.mov", "file:///other.mov"});
    EXPECT_TRUE(server.slot(1).getMediaExists());
    EXPECT_FALSE(server.slot(3).getMediaExists());
    server.service.updateAllSlotDurations({kClip});
    EXPECT_FALSE(server.slot(1).getMediaExists());
    const std::string line = std::string("Media ") + kClip + " is no longer playable. Metadata missing.";
    // The capture began after the set-up, so these are all warnings of the two passes: one for
    // slot 3, then one for each of the three slots that show the clip.
    EXPECT_EQ(log.messagesAt(LogLevel::WARNING),
              (std::vector<std::string>{"Media file:///other.mov is no longer playable. Metadata missing.", line,
                                        line, line}));
    const std::vector<Patch> published = server.nonEmpty();
    // The first is the patch that added collection 2; the other two belong to one pass each.
    ASSERT_EQ(published.size(), 3u);
    EXPECT_EQ(pathsOf(published[1]), std::vector<std::string>{"/collections/1/slots/3/mediaExists"});
    EXPECT_EQ(pathsOf(published[2]),
              (std::vector<std::string>{"/collections/1/slots/1/mediaExists", "/collections/1/slots/2/mediaExists",
                                        "/collections/2/slots/1/mediaExists"}));
}
