#include "glimvane/core/path.h"
#include "glimvane/media/media_identifiers.h"
#include "hostile_texts.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace tessarine {
namespace {

// The answer of urlToId for any URL it cannot read. Playlist 0 can serve as this marker because
// playlist numbers start at 1, so isValid is false for it.
const MediaItemIdentifier none = PlaylistIdentifier{0};

TEST(MediaIdentifiers, UrlToIdReadsOnlyTheExactForms) {
    // Playlist and collection numbers must be plain digits that fill their whole part: a sign, a
    // space, a trailing slash or a letter makes the URL unreadable, while leading zeros are fine,
    // as 007 gives 7. An entry may omit its second number, which then is 0. The dot separates two
    // integers and is not a decimal point, so 3.25 means 3 and 25.
    const struct {
        std::string url;
        MediaItemIdentifier id;
    } cases[] = {
        {"core://playlists/4", PlaylistIdentifier{4}},
        {"core://playlists/007", PlaylistIdentifier{7}},
        {"core://playlists/0", none},
        {"core://playlists/-3", none},
        {"core://playlists/+3", none},
        {"core://playlists/ 3", none},
        {"core://playlists/5/", none},
        {"core://playlists/", none},
        {"core://playlists/2147483647", PlaylistIdentifier{2147483647}},
        {"core://playlists/2147483648", none},
        {"core://playlists/2/entries/3.25", EntryIdentifier(2, 3, 25)},
        {"core://playlists/2/entries/3.0", EntryIdentifier(2, 3, 0)},
        {"core://playlists/2/entries/7", EntryIdentifier(2, 7, 0)},
        {"core://playlists/2/entries/", none},
        {"core://playlists/2/entries/-1", none},
        {"core://playlists/0/entries/1.0", none},
        {"core://playlists/2/entries/3\\", none},
        {"core://playlists/2/entry/3", none},
        {"core://collections/3", CollectionIdentifier{3}},
        {"core://collections/0", none},
        {"core://collections/3x", none},
        {"core://collections/4/slots/12", SlotIdentifier{4, 12}},
        {"core://collections/4/slots/0", none},
        {"core://collections/0/slots/1", none},
        {"core://collections/4/slots/12/", none},
        {"core://collections/4/slot/12", none},
        {"core://cuegroups/5", none},
        {"CORE://playlists/4", none},
        {"file://media/a.mov", none},
        {"", none},
    };
    for (const auto& c : cases) {
        const MediaItemIdentifier id = urlToId(c.url);
        EXPECT_EQ(id, c.id) << c.url;
        // Validity and readability must agree: an unreadable URL never yields an identifier that
        // passes isValid.
        EXPECT_EQ(isValid(id), c.id != none) << c.url;
    }
}

TEST(MediaIdentifiers, UrlsOfIdentifiers) {
    // Entry numbers may be 0 in both parts, as 4 with 0.0 shows, whereas playlist, collection and
    // slot numbers must be at least 1. One bad part is enough to leave the whole item without a
    // URL.
    const struct {
        MediaItemIdentifier id;
        std::optional<std::string> url;
    } cases[] = {
        {PlaylistIdentifier{4}, "core://playlists/4"},
        {PlaylistIdentifier{0}, std::nullopt},
        {PlaylistIdentifier{-2}, std::nullopt},
        {EntryIdentifier(2, 3, 25), "core://playlists/2/entries/3.25"},
        {EntryIdentifier(4, 3, 0), "core://playlists/4/entries/3.0"},
        {EntryIdentifier(4, EntryAddress(0, 0)), "core://playlists/4/entries/0.0"},
        {EntryIdentifier(4, -1, 0), std::nullopt},
        {EntryIdentifier(4, 1, -1), std::nullopt},
        {EntryIdentifier(0, 1, 0), std::nullopt},
        {CollectionIdentifier{2}, "core://collections/2"},
        {CollectionIdentifier{0}, std::nullopt},
        {SlotIdentifier{2, 15}, "core://collections/2/slots/15"},
        {SlotIdentifier{4, 0}, std::nullopt},
        {SlotIdentifier{0, 4}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(idToUrl(c.id), c.url);
        EXPECT_EQ(isValid(c.id), c.url.has_value());
        // Each URL that is written must read back as the same identifier, so the two conversions
        // cannot drift apart.
        if (c.url)
            EXPECT_EQ(urlToId(*c.url), c.id) << *c.url;
    }
}

TEST(MediaIdentifiers, EntryIdentifierFromUrl) {
    EXPECT_EQ(EntryIdentifier("core://playlists/2/entries/3.25"), EntryIdentifier(2, 3, 25));
    // The playlist number may stop before the end, unlike the playlist URL.
    EXPECT_EQ(EntryIdentifier("core://playlists/2/entries/12abc"), EntryIdentifier(2, 12, 0));
    // A constructor cannot return nothing, so failure shows in the fields: playlist 0 and address
    // -1.-1, each invalid by itself. The playlist resets even when it was readable, as the 2 in
    // the second and fourth URL is.
    for (const char* url : {"core://playlists/2", "core://playlists/2/entries/", "core://playlists/x/entries/1",
                            "core://playlists/2/entries/3\\", "core://playlists/-2/entries/3"}) {
        const EntryIdentifier entry(url);
        EXPECT_EQ(entry.playlist, 0) << url;
        EXPECT_EQ(entry.address, EntryAddress(-1, -1)) << url;
    }
}

TEST(MediaIdentifiers, VariantOrdersByAlternativeFirst) {
    // Variants compare the kind before the content, in the order playlist, entry, collection,
    // slot. Playlist 999 therefore sorts before an entry of playlist 0. Within entries the numbers
    // compare as integers, so 3.5 comes before 3.25 because 5 is less than 25.
    std::vector<MediaItemIdentifier> ids = {
        SlotIdentifier{1, 1},           CollectionIdentifier{1},     EntryIdentifier(1, 0, 0),
        PlaylistIdentifier{999},        EntryIdentifier(1, 3, 5),    EntryIdentifier(1, 3, 25),
        SlotIdentifier{1, 0},           PlaylistIdentifier{2},       EntryIdentifier(0, 9, 9),
    };
    std::sort(ids.begin(), ids.end());
    const std::vector<MediaItemIdentifier> sorted = {
        PlaylistIdentifier{2},    PlaylistIdentifier{999}, EntryIdentifier(0, 9, 9),
        EntryIdentifier(1, 0, 0), EntryIdentifier(1, 3, 5), EntryIdentifier(1, 3, 25),
        CollectionIdentifier{1},  SlotIdentifier{1, 0},    SlotIdentifier{1, 1},
    };
    EXPECT_EQ(ids, sorted);
    EXPECT_LT(CueIdentifier(1, 9), CueIdentifier(2, 1));
    EXPECT_LT(CueIdentifier(2, 1), CueIdentifier(2, 3));
    EXPECT_LT(CueGroupIdentifier(1), CueGroupIdentifier(2));
}

TEST(MediaIdentifiers, CueIdentifiersGoThroughPaths) {
    // url() prints any number, including 0 and -4, but the table below shows fromUrl refusing a
    // group or cue of 0.
    EXPECT_EQ(CueGroupIdentifier(0).url(), "core://cuegroups/0");
    EXPECT_EQ(CueIdentifier(3, -4).url(), "core://cuegroups/3/cues/-4");
    // Extra slashes between parts and at the end are ignored here, unlike in urlToId, but the word
    // cues must match exactly and the numbers must be positive. Cutting 4294967297 to 32 bits
    // would give 1, a valid but wrong group or cue.
    const struct {
        std::string url;
        std::optional<int> group;
        std::optional<std::pair<int, int>> cue;
    } cases[] = {
        {"core://cuegroups/5", 5, std::nullopt},
        {"core:///cuegroups//5/", 5, std::nullopt},
        {"core://cuegroups/0", std::nullopt, std::nullopt},
        {"core://cuegroups/-5", std::nullopt, std::nullopt},
        {"core://cuegroups/05", 5, std::nullopt},
        {"core://cuegroups/5x", std::nullopt, std::nullopt},
        {"core://cuegroups/2147483647", 2147483647, std::nullopt},
        // Beyond 32 bits: refused rather than cut to a different group.
        {"core://cuegroups/4294967297", std::nullopt, std::nullopt},
        {"core://cuegroups/2/cues/7", std::nullopt, std::pair{2, 7}},
        {"core://cuegroups/2/cues/0", std::nullopt, std::nullopt},
        {"core://cuegroups/0/cues/7", std::nullopt, std::nullopt},
        {"core://cuegroups/2/cues/4294967297", std::nullopt, std::nullopt},
        {"core://cuegroups/2/cue/7", std::nullopt, std::nullopt},
        {"core:cuegroups/5", std::nullopt, std::nullopt},
        {"core:/", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // Both readers get every URL: a group URL must not pass as a cue, nor a cue URL as its
        // group.
        const auto group = CueGroupIdentifier::fromUrl(c.url);
        EXPECT_EQ(group.has_value(), c.group.has_value()) << c.url;
        // A mismatch is already reported above; the guard keeps the test from reading an empty
        // optional.
        if (group && c.group)
            EXPECT_EQ(group->cuegroupIndex(), *c.group) << c.url;
        const auto cue = CueIdentifier::fromUrl(c.url);
        EXPECT_EQ(cue.has_value(), c.cue.has_value()) << c.url;
        if (cue && c.cue) {
            EXPECT_EQ(cue->cuegroupIndex(), c.cue->first);
            EXPECT_EQ(cue->cueIndex(), c.cue->second);
        }
    }
    EXPECT_EQ(CueGroupIdentifier::fromPath(Path("/cuegroups/8"))->cuegroupIndex(), 8);
    EXPECT_EQ(CueIdentifier::fromPath(Path("/cuegroups/8/cues/1"))->cueIndex(), 1);
    EXPECT_FALSE(CueIdentifier::fromPath(Path("/cuegroups/8")));
}

TEST(MediaIdentifiers, HostileTextsAreAnsweredWithoutThrowing) {
    test::LogCapture capture; // numbers beyond 64 bits are logged by the path reader
    for (const std::string& text : test::hostileTexts()) {
        EXPECT_NO_THROW({
            urlToId(text);
            EntryIdentifier entry(text);
            CueGroupIdentifier::fromUrl(text);
            CueIdentifier::fromUrl(text);
        }) << text.substr(0, 40);
        // Whatever is read names an item that can be written back.
        const MediaItemIdentifier id = urlToId(text);
        // Holds for refused texts too, where both sides are false.
        EXPECT_EQ(isValid(id), idToUrl(id).has_value()) << text.substr(0, 40);
    }
}

} // namespace
} // namespace tessarine
