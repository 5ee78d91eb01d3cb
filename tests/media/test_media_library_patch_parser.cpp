/*
 * Checks the patch parser that collects moves of playlist entries. Patches are built from single
 * operations and parsed into a record of changes, in which only the set of moved entries may be
 * filled. Moves with unreadable or mismatched ends are logged as errors and left out, without
 * stopping the operations after them. The last test calls the handler for one move directly on a
 * record that already has content.
 */
#include "glimvane/core/patch.h"
#include "glimvane/media/media_library_patch_parser.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tessarine {
namespace {

using Parser = MediaLibraryPatchParser;
using Move = Parser::EntryMove;

// Looks at the added, changed and removed sets of collections, entries, playlists and slots. It
// says nothing about the moved entries, which the tests compare themselves.
bool onlyMovesFilled(const Parser::LibraryChanges& c) {
    return c.collectionsAdded.empty() && c.collectionsChanged.empty() &&
           c.collectionsRemoved.empty() && c.entriesAdded.empty() && c.entriesChanged.empty() &&
           c.entriesRemoved.empty() && c.playlistsAdded.empty() && c.playlistsChanged.empty() &&
           c.playlistsRemoved.empty() && c.slotsAdded.empty() && c.slotsChanged.empty() &&
           c.slotsRemoved.empty();
}

// A recorded move holds the playlist, the target and then the source, in the order of the
// arguments to PatchOp::move. Five moves give four records because one is repeated. The part after
// the dot is a number of its own: 3.5 is (3, 5) and 3.25 is (3, 25). A path that goes on below the
// entry still counts as a move of that entry.
TEST(MediaLibraryPatchParser, CollectsEntryMovesInOrderOnce) {
    Patch patch;
    patch.append(PatchOp::move("/playlists/2/entries/5.0", "/playlists/2/entries/1.0"));
    patch.append(PatchOp::add("/playlists/2/entries/9.0", Json()));
    patch.append(PatchOp::move("/playlists/1/entries/3.25", "/playlists/1/entries/3.5"));
    patch.append(PatchOp::move("/playlists/2/entries/5.0", "/playlists/2/entries/1.0"));
    patch.append(PatchOp::move("/playlists/1/entries/3.5", "/playlists/1/entries/4"));
    patch.append(PatchOp::move("/playlists/1/entries/3.25/name", "/playlists/1/entries/2/name"));
    const auto changes = Parser::parsePatch(patch);
    const std::set<Move> expected{
        {1u, EntryAddress(3, 5), EntryAddress(4, 0)},
        {1u, EntryAddress(3, 25), EntryAddress(2, 0)},
        {1u, EntryAddress(3, 25), EntryAddress(3, 5)},
        {2u, EntryAddress(5, 0), EntryAddress(1, 0)},
    };
    EXPECT_EQ(changes.entriesMoved, expected);
    EXPECT_TRUE(onlyMovesFilled(changes));
}

TEST(MediaLibraryPatchParser, PatchWithoutMovesGivesAnEmptyRecord) {
    Patch patch;
    patch.append(PatchOp::add("/playlists/2/entries/9.0", Json()));
    patch.append(PatchOp::replace("/collections/1/slots/2/name", Json()));
    patch.append(PatchOp::remove("/playlists/2/entries/1.0"));
    // A copy between two entries is not a move, even though it also has a source.
    patch.append(PatchOp::copy("/playlists/2/entries/3.0", "/playlists/2/entries/1.0"));
    const auto changes = Parser::parsePatch(patch);
    EXPECT_TRUE(changes.entriesMoved.empty());
    EXPECT_TRUE(onlyMovesFilled(changes));
}

TEST(MediaLibraryPatchParser, MovesThatDoNotReadAreLoggedAndSkipped) {
    const std::string target = "Invalid target path for playlist entry move";
    const std::string source = "Invalid source path for playlist entry move";
    const std::string across =
        "Moving playlist entries from playlist to another with patch not supported";
    const struct {
        std::string path, from, message;
    } cases[] = {
        {"/playlists/2/entries/1.0", "/playlists/1/entries/2.0", across},
        {"/playlists/1/entries/x.y", "/playlists/1/entries/2.0", target},
        {"/playlists/1/entries/2.0", "/playlists/1/entries/-1", source},
        {"/playlists/1/entries/2\\", "/playlists/1/entries/3", target},
        // Paths that end before the entry: they name no entry, and must not be read past.
        {"/playlists/1/entries", "/playlists/1/entries/3.0", target},
        {"/playlists/1/entries/3.0", "/playlists/1/entries", source},
        // Moves of other things are none of the parser's business and are not logged.
        {"/collections/1/slots/2", "/collections/1/slots/3", ""},
        {"/playlists/1/entries/3.0", "/collections/1/slots/3", ""},
        {"/playlists/1", "/playlists/1/entries/3.0", ""},
    };
    for (const auto& c : cases) {
        test::LogCapture capture;
        Patch patch;
        patch.append(PatchOp::move(c.path, c.from));
        // A readable move in another playlist follows the tested one, so each row also shows that
        // parsing goes on after a skipped move.
        patch.append(PatchOp::move("/playlists/7/entries/2.0", "/playlists/7/entries/1.0"));
        const auto changes = Parser::parsePatch(patch);
        // The bad move is skipped, the good one after it still collected.
        EXPECT_EQ(changes.entriesMoved,
                  (std::set<Move>{{7u, EntryAddress(2, 0), EntryAddress(1, 0)}}))
            << c.path;
        const auto errors = capture.messagesAt(LogLevel::ERROR);
        if (c.message.empty()) {
            EXPECT_TRUE(errors.empty()) << c.path;
        } else {
            // The whole list is compared, so a bad move must log its one message and no second
            // error, such as one for the other end of the move.
            EXPECT_EQ(errors, std::vector<std::string>{c.message}) << c.path;
        }
    }
}

// The handler inserts into the record and clears nothing: the earlier move stays beside the new
// one from 5.0 to 4.0, which makes two, and the changed slot is untouched.
TEST(MediaLibraryPatchParser, HandleMoveAddsToAnExistingRecord) {
    Parser::LibraryChanges changes;
    changes.entriesMoved.insert({3u, EntryAddress(1, 0), EntryAddress(2, 0)});
    changes.slotsChanged.insert(MediaAddress{1, 1});
    Parser::handleMoveOperation(PatchOp::move("/playlists/3/entries/4", "/playlists/3/entries/5"),
                                changes);
    EXPECT_EQ(changes.entriesMoved.size(), 2u);
    EXPECT_EQ(changes.slotsChanged.size(), 1u);
}

} // namespace
} // namespace tessarine
