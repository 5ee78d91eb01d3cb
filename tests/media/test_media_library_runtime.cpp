#include "glimvane/media/media_library.h"
#include "glimvane/media/media_library_utils.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tessarine {
namespace {

using RuntimeInfo = MediaLibraryUtils::RuntimeInfo;

// One entry to build: the seconds its slot lasts (none: an endless slot), and how it ends.
struct EntryShape {
    std::optional<double> seconds;
    double fade = 2.0;
    EndAction endAction = EndAction::next;
    TransitionType transition = TransitionType::crossfade;
};

// Playlist 1 of entries 1.0, 2.0, ... each on a slot of its own in collection 1.
Ref<MediaLibrary> libraryOf(const std::vector<EntryShape>& shapes) {
    Ref<MediaLibrary> library(new MediaLibrary);
    MediaCollection& collection = *library->collections.findOrCreate(1);
    Playlist playlist;
    int number = 0;
    for (const EntryShape& shape : shapes) {
        ++number;
        MediaSlot slot("clip", "file://clip" + std::to_string(number) + ".mov");
        if (shape.seconds)
            slot.setInherentMediaDuration(*shape.seconds);
        else
            slot.setDurationType(MediaDurationType::infinite);
        collection.insertMediaSlot(number, slot, false);
        PlaylistEntry entry("core://collections/1/slots/" + std::to_string(number), shape.endAction,
                            shape.transition, 0.0);
        entry.setTransitionDuration(shape.fade);
        playlist.addEntry({number, 0}, entry);
    }
    library->playlists.insert(1, playlist);
    return library;
}

struct Expected {
    int major;
    double before;
    double after;
};

void expectRuntimes(const RuntimeInfo& info, const std::vector<Expected>& expected, double total,
                    bool infinite) {
    ASSERT_EQ(info.entryRuntimes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(info.entryRuntimes[i].address, EntryAddress(expected[i].major, 0)) << i;
        EXPECT_DOUBLE_EQ(info.entryRuntimes[i].runtimeBefore, expected[i].before) << i;
        EXPECT_DOUBLE_EQ(info.entryRuntimes[i].runtimeAfter, expected[i].after) << i;
    }
    EXPECT_DOUBLE_EQ(info.totalRuntime, total);
    EXPECT_EQ(info.hasInfiniteEntries, infinite);
}

TEST(PlaylistRuntime, CrossfadesShortenTheRunningTime) {
    const auto library = libraryOf({{10.0}, {10.0}, {10.0}});
    expectRuntimes(MediaLibraryUtils::calculateRuntimeInfo(*library, 1),
                   {{1, 0, 10}, {2, 8, 18}, {3, 16, 26}}, 26, false);
}

TEST(PlaylistRuntime, AnEndlessEntryNeitherMovesTheCursorNorCarriesAFade) {
    // The first fade runs against the largest finite double, so it is its full 2 seconds.
    const auto library = libraryOf({{10.0}, {std::nullopt}, {10.0}});
    expectRuntimes(MediaLibraryUtils::calculateRuntimeInfo(*library, 1), {{1, 0, 10}, {3, 8, 18}},
                   18, true);
}

TEST(PlaylistRuntime, OnlyACrossfadeIntoTheNextEntryOverlaps) {
    const struct {
        const char* name;
        EntryShape first;
    } cases[] = {
        {"no fade", {10.0, -1.0}}, // a negative duration is kept at 0
        {"pause", {10.0, 2.0, EndAction::pause}},
        {"repeat", {10.0, 2.0, EndAction::repeat}},
        {"cut", {10.0, 2.0, EndAction::next, TransitionType::directCut}},
        {"dip", {10.0, 2.0, EndAction::next, TransitionType::dipToColor}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto library = libraryOf({c.first, {5.0}});
        expectRuntimes(MediaLibraryUtils::calculateRuntimeInfo(*library, 1), {{1, 0, 10}, {2, 10, 15}},
                       15, false);
    }
}

TEST(PlaylistRuntime, AFadeIsBoundByBothEntries) {
    {
        SCOPED_TRACE("longer than the next entry");
        const auto library = libraryOf({{10.0, 5.0}, {1.0}, {4.0}});
        // The first fade is cut to the 1 second the next entry lasts; that second was all faded
        // in, so nothing of it is left to fade out of.
        expectRuntimes(MediaLibraryUtils::calculateRuntimeInfo(*library, 1),
                       {{1, 0, 10}, {2, 9, 10}, {3, 10, 14}}, 14, false);
    }
    {
        SCOPED_TRACE("longer than the entry itself");
        const auto library = libraryOf({{3.0, 5.0}, {10.0, 4.0}, {6.0}});
        // The first fade is cut to the 3 seconds of its entry; 7 seconds are left of the second
        // entry, so its fade keeps its 4.
        expectRuntimes(MediaLibraryUtils::calculateRuntimeInfo(*library, 1),
                       {{1, 0, 3}, {2, 0, 10}, {3, 6, 12}}, 12, false);
    }
}

TEST(PlaylistRuntime, EntriesWithoutASlotAreLeftOut) {
    auto library = libraryOf({{10.0}, {10.0}});
    Playlist& playlist = *library->playlists.find(1);
    playlist.addEntry({1, 5}, PlaylistEntry("core://collections/1/slots/9", EndAction::next,
                                            TransitionType::crossfade, 2.0));
    playlist.addEntry({3, 0}, PlaylistEntry("file://clip1.mov", EndAction::next,
                                            TransitionType::crossfade, 2.0));
    expectRuntimes(MediaLibraryUtils::calculateRuntimeInfo(*library, 1), {{1, 0, 10}, {2, 8, 18}}, 18,
                   false);
}

TEST(PlaylistRuntime, NothingToRun) {
    auto library = libraryOf({{std::nullopt}});
    expectRuntimes(MediaLibraryUtils::calculateRuntimeInfo(*library, 1), {}, 0, true);
    library->playlists.insert(2, Playlist());
    expectRuntimes(MediaLibraryUtils::calculateRuntimeInfo(*library, 2), {}, 0, false);
    test::LogCapture capture;
    expectRuntimes(MediaLibraryUtils::calculateRuntimeInfo(*library, 3), {}, 0, false);
    EXPECT_TRUE(capture.contains(LogLevel::WARNING, "Playlist not found"));
    // Numbers beyond the signed range name no playlist either.
    EXPECT_TRUE(MediaLibraryUtils::calculateRuntimeInfo(*library, 4000000000u).entryRuntimes.empty());
}

} // namespace
} // namespace tessarine
