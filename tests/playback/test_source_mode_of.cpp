#include "glimvane/playback/source_mode_of.h"

#include <gtest/gtest.h>

namespace tessarine {
namespace {

TEST(IdToSourceMode, PlaylistsAndEntriesPlayAsPlaylistsCollectionsAndSlotsAsMedia) {
    const struct {
        MediaItemIdentifier id;
        SourceMode mode;
    } rows[] = {
        {PlaylistIdentifier{3}, SourceMode::playlist},
        {EntryIdentifier(3, 1, 0), SourceMode::playlist},
        {CollectionIdentifier{2}, SourceMode::media},
        {SlotIdentifier{2, 7}, SourceMode::media},
        // Validity is the caller's test: the kind alone decides.
        {PlaylistIdentifier{0}, SourceMode::playlist},
        {SlotIdentifier{0, 0}, SourceMode::media},
    };
    // The rows share one expectation, so a failure prints the identifier's index to help find the
    // row.
    for (const auto& row : rows)
        EXPECT_EQ(idToSourceMode(row.id), row.mode) << row.id.index();
}

TEST(IdToSourceMode, UrlsOfTheLibraryGiveTheirItemsMode) {
    EXPECT_EQ(idToSourceMode(urlToId("core://playlists/4")), SourceMode::playlist);
    EXPECT_EQ(idToSourceMode(urlToId("core://collections/1/slots/5")), SourceMode::media);
}

} // namespace
} // namespace tessarine
