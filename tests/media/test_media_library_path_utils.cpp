/*
 * Pins the two-way conversion between media library paths and typed addresses. Tables of cases
 * state the exact text each builder writes, and what each reader makes of well-formed, malformed
 * and truncated paths, with an empty optional standing for refusal. A round trip then feeds the
 * builders' output to the readers, and a last test puts the strings of hostileTexts() where a
 * reader expects a number. The tests build their own inputs, so their order does not matter.
 */
#include "glimvane/core/path.h"
#include "glimvane/media/media_library_path_utils.h"
#include "hostile_texts.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tessarine {
namespace {

using PathUtils = MediaLibraryPathUtils;

TEST(MediaLibraryPathUtils, BuildersWriteTheLibraryForms) {
    const struct {
        Path built;
        std::string text;
    } cases[] = {
        {PathUtils::toCollectionsPath(3), "/collections/3"},
        {PathUtils::toCollectionSlotsPath(3, 15), "/collections/3/slots/15"},
        {PathUtils::toCollectionSlotsPath(MediaAddress{2, 255}), "/collections/2/slots/255"},
        {PathUtils::toPlaylistsPath(4), "/playlists/4"},
        {PathUtils::toPlaylistEntriesPath(2, EntryAddress(3, 0)), "/playlists/2/entries/3.0"},
        {PathUtils::toPlaylistEntriesPath(2, EntryAddress(3, 25)), "/playlists/2/entries/3.25"},
        {PathUtils::toCuegroupsPath(1), "/cuegroups/1"},
        {PathUtils::toCuegroupCuesPath(1, 7), "/cuegroups/1/cues/7"},
        {PathUtils::toCuegroupCuesPath(-1, 0), "/cuegroups/-1/cues/0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.built.toString(), c.text);
        // Comparing paths as well as texts catches a builder that packs several names into one
        // element and still prints the expected string.
        EXPECT_EQ(c.built, Path(c.text)) << c.text; // same elements as the parsed text
    }
}

TEST(MediaLibraryPathUtils, ObjectReaders) {
    // Each row states the answer of all three readers, so it also shows that the other two refuse
    // a path by its first element. A minus sign is accepted; a plus sign, a space or a trailing
    // letter is not. 4294967297 is 2^32 + 1, so its low 32 bits give 1, while the twenty-digit
    // number does not fit 64 bits and gives nothing.
    const struct {
        std::string path;
        std::optional<int32_t> collection, playlist, cueGroup;
    } cases[] = {
        {"/collections/3", 3, {}, {}},
        {"/collections/3/slots/5/name", 3, {}, {}},
        {"/collections/0", 0, {}, {}},
        {"/collections/-2", -2, {}, {}},
        {"/playlists/4", {}, 4, {}},
        {"/playlists/+3", {}, {}, {}},
        {"/playlists/3x", {}, {}, {}},
        {"/playlists/ 3", {}, {}, {}},
        {"/playlists/4294967297", {}, 1, {}}, // low 32 bits
        {"/playlists/99999999999999999999", {}, {}, {}},
        {"/cuegroups/-1", {}, {}, -1},
        {"/cuegroups/2/cues/9", {}, {}, 2},
        // Paths that name no object are not read past their end.
        {"/collections", {}, {}, {}},
        {"/playlists", {}, {}, {}},
        {"/cuegroups", {}, {}, {}},
        {"/", {}, {}, {}},
        {"/media/3", {}, {}, {}},
    };
    for (const auto& c : cases) {
        const Path path(c.path);
        EXPECT_EQ(PathUtils::fromCollectionsPath(path), c.collection) << c.path;
        EXPECT_EQ(PathUtils::fromPlaylistsPath(path), c.playlist) << c.path;
        EXPECT_EQ(PathUtils::fromCuegroupsPath(path), c.cueGroup) << c.path;
    }
}

TEST(MediaLibraryPathUtils, SlotReaderWantsNumbersAboveZero) {
    // Stricter than the collection reader above, which accepts 0 and -2: here both numbers must be
    // at least 1 and the third element must be exactly "slots". Elements after the slot number are
    // ignored.
    const struct {
        std::string path;
        std::optional<MediaAddress> slot;
    } cases[] = {
        {"/collections/2/slots/4", MediaAddress{2, 4}},
        {"/collections/2/slots/4/name", MediaAddress{2, 4}},
        {"/collections/0/slots/4", {}},
        {"/collections/2/slots/0", {}},
        {"/collections/-2/slots/4", {}},
        {"/collections/x/slots/4", {}},
        {"/collections/2/slots/x", {}},
        {"/collections/2/slot/4", {}},
        {"/collections/2/slots", {}},
        {"/collections/2", {}},
        {"/collections", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PathUtils::fromCollectionSlotsPath(Path(c.path)), c.slot) << c.path;
}

TEST(MediaLibraryPathUtils, EntryReaderChecksTheAddress) {
    // An entry without a point reads as point 0, so "2" and "2.0" give the same identifier. The
    // entry address may not be negative, although the playlist number may be 0.
    const struct {
        std::string path;
        std::optional<EntryIdentifier> entry;
    } cases[] = {
        {"/playlists/1/entries/2", EntryIdentifier(1, 2, 0)},
        {"/playlists/1/entries/2.0", EntryIdentifier(1, 2, 0)},
        {"/playlists/1/entries/2.25/media", EntryIdentifier(1, 2, 25)},
        {"/playlists/0/entries/2.5", EntryIdentifier(0, 2, 5)}, // no sign check on the playlist
        {"/playlists/1/entries/x.y", {}},
        {"/playlists/1/entries/-2.0", {}},
        {"/playlists/x/entries/2.0", {}},
        {"/playlists/1/entries/3\\", {}},
        {"/playlists/1/entries/\\", {}},
        {"/playlists/1/entries", {}},
        {"/playlists/1", {}},
        {"/playlists", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PathUtils::fromPlaylistEntriesPath(Path(c.path)), c.entry) << c.path;
}

TEST(MediaLibraryPathUtils, CueReaderTakesAnySign) {
    // Zero and negative numbers are valid in either place, unlike for slots; only text that is no
    // number, or a path that ends too early, is refused.
    const struct {
        std::string path;
        std::optional<CueIdentifier> cue;
    } cases[] = {
        {"/cuegroups/-1/cues/2", CueIdentifier(-1, 2)},
        {"/cuegroups/1/cues/0/state", CueIdentifier(1, 0)},
        {"/cuegroups/1/cues/x", {}},
        {"/cuegroups/1/cues", {}},
        {"/cuegroups/1", {}},
        {"/cuegroups", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PathUtils::fromCuegroupCuesPath(Path(c.path)), c.cue) << c.path;
}

TEST(MediaLibraryPathUtils, BuiltPathsReadBack) {
    // The numbers start at 1 because the slot reader refuses 0, and end at the largest 32-bit
    // signed value.
    for (int number : {1, 9, 255, 2147483647}) {
        EXPECT_EQ(PathUtils::fromCollectionsPath(PathUtils::toCollectionsPath(number)), number);
        EXPECT_EQ(PathUtils::fromPlaylistsPath(PathUtils::toPlaylistsPath(number)), number);
        EXPECT_EQ(PathUtils::fromCuegroupsPath(PathUtils::toCuegroupsPath(number)), number);
        // The parentheses around the braced MediaAddress keep the preprocessor from splitting it
        // at its comma into two macro arguments.
        EXPECT_EQ(PathUtils::fromCollectionSlotsPath(PathUtils::toCollectionSlotsPath(number, 3)),
                  (MediaAddress{number, 3}));
        // The tested number goes into the entry address, not the playlist, so the large values
        // pass through the dotted form, such as "2147483647.7".
        const EntryAddress address(number, 7);
        EXPECT_EQ(PathUtils::fromPlaylistEntriesPath(PathUtils::toPlaylistEntriesPath(4, address)),
                  EntryIdentifier(4, address));
        EXPECT_EQ(PathUtils::fromCuegroupCuesPath(PathUtils::toCuegroupCuesPath(number, -5)),
                  CueIdentifier(number, -5));
    }
}

TEST(MediaLibraryPathUtils, HostileMemberTextsNeverThrow) {
    test::LogCapture capture;
    for (const std::string& text : test::hostileTexts()) {
        for (const char* name : {"collections", "playlists", "cuegroups"}) {
            // The path is put together from elements instead of parsed from one joined string, so
            // the text lands whole in the place where the reader looks for a number.
            const Path object{PathElement(name), PathElement(text)};
            EXPECT_NO_THROW(PathUtils::fromCollectionsPath(object)) << text;
            EXPECT_NO_THROW(PathUtils::fromPlaylistsPath(object)) << text;
            EXPECT_NO_THROW(PathUtils::fromCuegroupsPath(object)) << text;
        }
        // The playlist number is valid, so the reader cannot stop there and has to deal with the
        // text as an entry address.
        const Path entry{"playlists", "1", "entries", PathElement(text)};
        const Path slot{"collections", PathElement(text), "slots", PathElement(text)};
        const Path cue{"cuegroups", "1", "cues", PathElement(text)};
        EXPECT_NO_THROW(PathUtils::fromPlaylistEntriesPath(entry)) << text;
        EXPECT_NO_THROW(PathUtils::fromCollectionSlotsPath(slot)) << text;
        EXPECT_NO_THROW(PathUtils::fromCuegroupCuesPath(cue)) << text;
    }
}

} // namespace
} // namespace tessarine
