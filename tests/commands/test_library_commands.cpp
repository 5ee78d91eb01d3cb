// The media library commands against the loopback server: for each command, both appliers
// turn the library into the expected one with the redo patch and back with the undo patch,
// and the server's library read over HTTP and the session's replica follow redo, undo and
// redo. Then the init refusals, and the wire of the moves.
#include "library_command_fixture.h"

#include "common/commands/cuegroupcommands.h"
#include "common/commands/playlistcommands.h"
#include "common/commands/playlistentrycommands.h"
#include "common/commands/scenesetcommands.h"

#include "glimvane/media/cue_group.h"

#include <climits>

namespace tessarine::test {
namespace {

// Makes a command of type C and initialises it with the arguments; null when init fails.
template <typename C, typename... Args>
std::function<AbstractDiffApiCommand*(const MediaLibrary&)> made(Args... args) {
    // The arguments are captured by copy, so a case table can hold the function after the locals
    // that filled it are gone. A new command is built on each call, and on success the caller owns
    // the raw pointer.
    return [=](const MediaLibrary& library) -> AbstractDiffApiCommand* {
        auto* command = new C();
        // The result is read as a truth value, true meaning ready. An init that reports success
        // with a status equal to 0 would be taken for a failure here and its command deleted, so
        // such commands need a maker of their own.
        if (!command->init(library, args...)) {
            delete command;
            return nullptr;
        }
        return command;
    };
}

// Stands in for made() with RenumberPlaylistCommand, whose init returns a status: Ready equals 0,
// so testing it with ! would throw away every good command. The status is compared with Ready
// instead, and anything else gives null.
std::function<AbstractDiffApiCommand*(const MediaLibrary&)> renumbered(int playlist, EntryAddress start,
                                                                  QList<EntryAddress> entries) {
    return [=](const MediaLibrary& library) -> AbstractDiffApiCommand* {
        auto* command = new RenumberPlaylistCommand();
        if (command->init(library, playlist, start, entries) != RenumberPlaylistCommand::Ready) {
            delete command;
            return nullptr;
        }
        return command;
    };
}

using Mode = AddMediaToPlaylistCommand::AddMode;

// The minor defaults to 0, so at(2) is the address written 2.0 in the digests and in the patch
// paths.
EntryAddress at(int major, int minor = 0) { return EntryAddress(major, minor); }

// Builds a group from id and label pairs. The first value of a cue is ten times its id, so cue 2
// gets 20.0, and each cue plays kSlotOne. The digests of this section show the id and the label,
// as in 1=Go, and not these other values.
CueGroup cueGroup(const std::string& name, std::map<int32_t, std::string> labels) {
    CueGroup::Cues cues;
    for (const auto& [id, label] : labels)
        cues.emplace(id, Cue(10.0 * id, label, CueAction::play, kSlotOne));
    return CueGroup(name, std::move(cues));
}

// Digest of the start library: number, name, then address=media for each entry. Playlists stand in
// the text order of their numbers, so 10 comes before 2, and a new playlist 3 ends up behind 20.
// The minor 2147483646 in playlist 20 is one below the largest int, which leaves a single address
// after it under that major.
const char* const kPlaylistsBefore =
    "1:One[1.0=1 2.0=2] 10:Ten[] 2:Two[1.0=1 2.0=2 3.0=3] 20:Twenty[1.2147483646=1]";

TEST_F(LibraryCommandTest, PlaylistCommandsReachTheServerAndComeBack) {
    // Checks the starting point by itself, because the expected digests below repeat its untouched
    // playlists: a changed start library shows here and not just as a row of failing cases.
    EXPECT_EQ(digest(nlohmann::json::parse(startLibraryText()), "playlists"), kPlaylistsBefore);
    // Each case holds a name, a maker and the digest expected after redo. Renumbering gives the
    // first listed entry the start address and the others follow in list order: 1.0, 2.0 and 3.0
    // started at 2.0 become 2.0, 2.100 and 2.200. An address held by a listed entry counts as
    // free, since that entry moves as well.
    runLibraryCases(*this, "playlists", {
        {"add a playlist", made<AddPlaylistCommand>(3, QString("Three")),
         "1:One[1.0=1 2.0=2] 10:Ten[] 2:Two[1.0=1 2.0=2 3.0=3] 20:Twenty[1.2147483646=1] 3:Three[]"},
        {"remove a playlist", made<RemovePlaylistCommand>(2),
         "1:One[1.0=1 2.0=2] 10:Ten[] 20:Twenty[1.2147483646=1]"},
        {"rename a playlist", made<RenamePlaylistCommand>(10, QString("Zehn")),
         "1:One[1.0=1 2.0=2] 10:Zehn[] 2:Two[1.0=1 2.0=2 3.0=3] 20:Twenty[1.2147483646=1]"},
        {"clear a playlist", made<ClearPlaylistCommand>(2),
         "1:One[1.0=1 2.0=2] 10:Ten[] 2:Two[] 20:Twenty[1.2147483646=1]"},
        {"move a playlist to a free number", made<MovePlaylistCommand>(1, 5),
         "10:Ten[] 2:Two[1.0=1 2.0=2 3.0=3] 20:Twenty[1.2147483646=1] 5:One[1.0=1 2.0=2]"},
        // In list order the first move would land on 2.0 before it has moved away.
        {"renumber onto an entry still to move", renumbered(1, at(2), {at(1), at(2)}),
         "1:One[2.0=1 2.100=2] 10:Ten[] 2:Two[1.0=1 2.0=2 3.0=3] 20:Twenty[1.2147483646=1]"},
        // 2.0 goes to 1.0 and 1.0 to 2.0: a ring of moves.
        {"renumber two entries into each other's place", renumbered(2, at(1), {at(2), at(1)}),
         "1:One[1.0=1 2.0=2] 10:Ten[] 2:Two[1.0=2 2.0=1 3.0=3] 20:Twenty[1.2147483646=1]"},
        {"renumber a chain down", renumbered(2, at(2), {at(1), at(2), at(3)}),
         "1:One[1.0=1 2.0=2] 10:Ten[] 2:Two[2.0=1 2.100=2 2.200=3] 20:Twenty[1.2147483646=1]"},
        {"renumber to free addresses", renumbered(1, at(5), {at(1), at(2)}),
         "1:One[5.0=1 5.100=2] 10:Ten[] 2:Two[1.0=1 2.0=2 3.0=3] 20:Twenty[1.2147483646=1]"},
    });
}

TEST_F(LibraryCommandTest, EntryCommandsReachTheServerAndComeBack) {
    const QList<QString> threeUrls{kSlotOne, kSlotTwo, kSlotThree};
    // Replaces the whole entry at 1.0 of playlist 1. The digest shows the new media, 1.0=3, but
    // not the end action, the transition or the 2.0. The default entry used beside it in the edit
    // case has no media, hence the bare 3.0= in its digest.
    EditEntryData edit{1, at(1), PlaylistEntry(kSlotThree, EndAction::stop, TransitionType::directCut, 2.0)};
    // New addresses are picked from the neighbours. Media put before 2.0 with 1.0 in front lands
    // on 1.100, and an entry moved before 1.0, the first, lands on 0.0. The last argument of the
    // move is true for after the target and false for before it. Replacing 1.0 by 3.0 carries the
    // media over and takes the source away, leaving 1.0=3 and 2.0=2.
    runLibraryCases(*this, "playlists", {
        {"media at the end of an empty playlist",
         made<AddMediaToPlaylistCommand>(10, Mode::InsertEnd, EntryAddress(), threeUrls),
         "1:One[1.0=1 2.0=2] 10:Ten[1.0=1 1.100=2 1.200=3] 2:Two[1.0=1 2.0=2 3.0=3] 20:Twenty[1.2147483646=1]"},
        {"media before an entry",
         made<AddMediaToPlaylistCommand>(1, Mode::InsertBefore, at(2), QList<QString>{kSlotThree}),
         "1:One[1.0=1 1.100=3 2.0=2] 10:Ten[] 2:Two[1.0=1 2.0=2 3.0=3] 20:Twenty[1.2147483646=1]"},
        {"media replacing an entry",
         made<AddMediaToPlaylistCommand>(2, Mode::Replace, at(2), QList<QString>{kSlotOne, kSlotTwo}),
         "1:One[1.0=1 2.0=2] 10:Ten[] 2:Two[1.0=1 2.0=1 2.100=2 3.0=3] 20:Twenty[1.2147483646=1]"},
        {"remove entries", made<RemovePlaylistEntryCommand>(2, QList<EntryAddress>{at(1), at(3)}),
         "1:One[1.0=1 2.0=2] 10:Ten[] 2:Two[2.0=2] 20:Twenty[1.2147483646=1]"},
        {"move an entry up before the first",
         made<MovePlaylistEntriesCommand>(2, QList<EntryAddress>{at(3)}, at(1), false),
         "1:One[1.0=1 2.0=2] 10:Ten[] 2:Two[0.0=3 1.0=1 2.0=2] 20:Twenty[1.2147483646=1]"},
        {"move an entry up after a target",
         made<MovePlaylistEntriesCommand>(2, QList<EntryAddress>{at(3)}, at(1), true),
         "1:One[1.0=1 2.0=2] 10:Ten[] 2:Two[1.0=1 1.100=3 2.0=2] 20:Twenty[1.2147483646=1]"},
        {"replace an entry by another",
         made<ReplacePlaylistEntryCommand>(2, QList<EntryAddress>{at(3)}, at(1)),
         "1:One[1.0=1 2.0=2] 10:Ten[] 2:Two[1.0=3 2.0=2] 20:Twenty[1.2147483646=1]"},
        {"append an entry to the end",
         made<AppendPlaylistEntriesCommand>(2, QList<EntryAddress>{at(1)}),
         "1:One[1.0=1 2.0=2] 10:Ten[] 2:Two[2.0=2 3.0=3 3.100=1] 20:Twenty[1.2147483646=1]"},
        {"edit entries of two playlists",
         made<EditPlaylistEntryCommand>(QList<EditEntryData>{edit, EditEntryData{2, at(3), PlaylistEntry()}}),
         "1:One[1.0=3 2.0=2] 10:Ten[] 2:Two[1.0=1 2.0=2 3.0=] 20:Twenty[1.2147483646=1]"},
        {"a new playlist of media",
         [threeUrls](const MediaLibrary& library) -> AbstractDiffApiCommand* {
             // Written out because this init takes a pointer to the library where made() passes a
             // reference. The rule for failure is the same: delete the command and return null.
             auto* command = new NewPlaylistAndMediaCommand();
             // Number 7 is free. In the digest it stands behind 20, by text order, and the name
             // the command gives ends in a space.
             if (!command->init(&library, threeUrls, 7u)) {
                 delete command;
                 return nullptr;
             }
             return command;
         },
         "1:One[1.0=1 2.0=2] 10:Ten[] 2:Two[1.0=1 2.0=2 3.0=3] 20:Twenty[1.2147483646=1] "
         "7:New playlist [1.0=1 1.100=2 1.200=3]"},
    });
}

TEST_F(LibraryCommandTest, CueGroupCommandsReachTheServerAndComeBack) {
    // Modifying hands over the whole group, so cue 1 is listed again beside the new cue 2; a group
    // holding just cue 2 would describe the loss of cue 1. The start library has one group, so
    // removing group 1 and removing all of them both end in an empty digest.
    runLibraryCases(*this, "cuegroups", {
        {"add a cue group", made<AddCueGroupCommand>(qint64(2), cueGroup("Encore", {{1, "Hit"}})),
         "1:Show:on[1=Go] 2:Encore:on[1=Hit]"},
        {"add a cue to a group", made<ModifyCueGroupCommand>(1, cueGroup("Show", {{1, "Go"}, {2, "Stop"}})),
         "1:Show:on[1=Go 2=Stop]"},
        {"remove a cue group", made<RemoveCueGroupCommand>(qint64(1)), ""},
        {"remove all cue groups", made<RemoveAllCueGroupsCommand>(), ""},
    });
}

// Each init that must fail does, with its warning, and leaves the server as it was.
TEST_F(LibraryCommandTest, RefusedEditsFailInitWithTheirWarning) {
    // A fatal assertion inside a helper returns from the helper alone. This wrapper ends the test
    // as well, so nothing below runs on a session that did not start.
    ASSERT_NO_FATAL_FAILURE(startFrom(startLibraryText()));
    const QList<QString> twoUrls{kSlotOne, kSlotTwo};
    // The warning is a complete log line, quotes and double spaces included, and is compared as
    // such.
    struct Case {
        const char* name;
        std::function<AbstractDiffApiCommand*(const MediaLibrary&)> make;
        QString warning;
    };
    // Several cases sit right at a limit. Playlist 20 has one minor left after 2147483646, so two
    // media cannot both fit. Renumbering 1.0 to 3.0 in playlist 2 fails because 3.0 is not listed
    // and so stays in place. Removing 1.0 twice fails at the second removal. Group (1 << 32) + 5
    // is 4294967301; cut to 32 bits it would be 5, a free number, and the edit would wrongly pass.
    const std::vector<Case> cases = {
        {"a playlist under a taken number", made<AddPlaylistCommand>(1, QString("Again")),
         "Playlist number already taken: 1"},
        {"renaming a missing playlist", made<RenamePlaylistCommand>(99, QString("x")), "Unable to find playlist"},
        {"moving a playlist onto a taken number", made<MovePlaylistCommand>(1, 2),
         "Unable to build redo Patch due failed movePlaylist"},
        {"renumbering a missing entry", renumbered(1, at(5), {at(7)}), "Failed to find  \"7.0\""},
        {"renumbering onto an entry not listed", renumbered(2, at(3), {at(1)}),
         "Failed to add entry back to playlist"},
        {"replacing the first entry where there is none",
         made<AddMediaToPlaylistCommand>(1, Mode::Replace, at(7), twoUrls),
         "Replacing first entry failed \"core://collections/1/slots/1\""},
        {"more media than the minors left hold",
         made<AddMediaToPlaylistCommand>(20, Mode::InsertEnd, EntryAddress(), twoUrls),
         "Failed to add entry at \"1.2147483647\""},
        {"an unknown add mode", made<AddMediaToPlaylistCommand>(1, static_cast<Mode>(4), at(1), twoUrls),
         "Unknown add mode! Please add support"},
        {"a new playlist of media under a taken number",
         [twoUrls](const MediaLibrary& library) -> AbstractDiffApiCommand* {
             // Same shape as the maker in the entry test, but number 1 is taken, so here the null
             // branch is the expected one.
             auto* command = new NewPlaylistAndMediaCommand();
             if (!command->init(&library, twoUrls, 1u)) {
                 delete command;
                 return nullptr;
             }
             return command;
         },
         "Playlist number already taken or out of range: 1"},
        {"a replacement onto one of its sources",
         made<ReplacePlaylistEntryCommand>(2, QList<EntryAddress>{at(3), at(1)}, at(1)),
         "Unable to replace \"1.0\" by its own sources"},
        {"a replacement from a missing source",
         made<ReplacePlaylistEntryCommand>(2, QList<EntryAddress>{at(9)}, at(1)), "Unable to find entry \"9.0\""},
        {"removing the same entry twice", made<RemovePlaylistEntryCommand>(1, QList<EntryAddress>{at(1), at(1)}),
         "Unable to build redo Patch due failed removeEntry"},
        {"a cue group under number 0", made<AddCueGroupCommand>(qint64(0), cueGroup("Zero", {})),
         "Invalid cue group number 0"},
        {"a cue group beyond 32 bits", made<AddCueGroupCommand>((qint64(1) << 32) + 5, cueGroup("Far", {})),
         "Invalid cue group number 4294967301"},
        {"a cue group under a taken number", made<AddCueGroupCommand>(qint64(1), cueGroup("Again", {})),
         "Cue group 1 already exists in media library"},
        // Cut to 32 bits it would be group 1.
        {"removing a cue group beyond 32 bits", made<RemoveCueGroupCommand>((qint64(1) << 32) + 1),
         "Unable to build redo Patch due failed cue group removal"},
        {"removing cue group 0", made<RemoveCueGroupCommand>(qint64(0)),
         "Unable to build redo Patch due failed cue group removal"},
        {"modifying a missing cue group", made<ModifyCueGroupCommand>(4, cueGroup("x", {})),
         "Unable to find cue group 4"},
    };
    // Read before the first case, as the state that must still be there after the last.
    const nlohmann::json served = serverLibrary();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, as some share a warning: both cue group removals log the same
        // line, and without this the second would pass on what the first had logged.
        warnings.lines.clear();
        EXPECT_EQ(c.make(*session->getMediaLibrary()), nullptr);
        // Other lines may be logged along with the expected one; on failure they are printed.
        EXPECT_TRUE(warnings.lines.contains(c.warning)) << warnings.lines.join("\n").toStdString();
    }
    // A failed init must push nothing and send nothing: the stack is still empty and the whole
    // library, not just its digest, compares equal.
    EXPECT_EQ(stack->count(), 0);
    EXPECT_EQ(serverLibrary(), served);
}

// Moves are sent as moves, in an order in which none lands on a live entry; the undo patch
// puts each entry back.
TEST_F(LibraryCommandTest, RenumberingSendsMovesThatLoseNoEntry) {
    ASSERT_NO_FATAL_FAILURE(startFrom(startLibraryText()));
    // This command is never executed. Its patches are read straight after init, so it stays with
    // the test, which deletes it.
    auto* command = new RenumberPlaylistCommand();
    // Here 0 is the Ready status, not a false result.
    ASSERT_EQ(command->init(*session->getMediaLibrary(), 1, at(2), {at(1), at(2)}), 0);
    // Entry 2.0 goes to 2.100 first, which frees 2.0 for the entry from 1.0. The other way round,
    // the move onto 2.0 would replace the entry living there, since a JSON Patch move overwrites
    // an existing member.
    EXPECT_EQ(command->redoPatch().toString(),
              R"([{"from":"/playlists/1/entries/2.0","op":"move","path":"/playlists/1/entries/2.100"},)"
              R"({"from":"/playlists/1/entries/1.0","op":"move","path":"/playlists/1/entries/2.0"}])");
    // The redo moves with from and path swapped and in reverse order: 2.0 must go back to 1.0
    // before 2.100 can return to 2.0.
    EXPECT_EQ(command->undoPatch().toString(),
              R"([{"from":"/playlists/1/entries/2.0","op":"move","path":"/playlists/1/entries/1.0"},)"
              R"({"from":"/playlists/1/entries/2.100","op":"move","path":"/playlists/1/entries/2.0"}])");
    delete command;

    // The entry already has the start address. Init still reports Ready, so a caller can't take
    // success to mean that there is something to send; both patches are empty.
    auto* unchanged = new RenumberPlaylistCommand();
    ASSERT_EQ(unchanged->init(*session->getMediaLibrary(), 1, at(1), {at(1)}), 0);
    EXPECT_TRUE(unchanged->redoPatch().empty());
    EXPECT_TRUE(unchanged->undoPatch().empty());
    delete unchanged;
}

} // namespace
} // namespace tessarine::test

namespace tessarine::test {
namespace {

// A refused edit is told to the operator with the server's reason, the edit queued behind it
// is dropped, and the stack ends where the server is: the command before stays done, the
// refused one and the one behind it are undone, and undo still takes back the first.
TEST_F(LibraryCommandTest, ARefusalIsToldAndTheStackFollowsTheServer) {
    ASSERT_NO_FATAL_FAILURE(startFrom(startLibraryText()));
    auto* rename = new RenamePlaylistCommand();
    ASSERT_TRUE(rename->init(*session->getMediaLibrary(), 1, "Uno"));
    // The command is handed over here, so the test doesn't delete it.
    session->executeCommand(rename);
    // An empty result from awaitSection means that the section has become the expected one.
    ASSERT_EQ(awaitSection("playlists", "1:Uno[1.0=1 2.0=2] 10:Ten[] 2:Two[1.0=1 2.0=2 3.0=3] "
                                        "20:Twenty[1.2147483646=1]"),
              "");

    // Both commands are prepared while playlist 10 still exists, as init works on the library as
    // it is at that moment.
    auto* remove = new RemovePlaylistCommand();
    ASSERT_TRUE(remove->init(*session->getMediaLibrary(), 10));
    // Valid by itself, since playlist 2 stays. If it has no effect, that is because of its place
    // behind the refused edit.
    auto* behind = new RenamePlaylistCommand();
    ASSERT_TRUE(behind->init(*session->getMediaLibrary(), 2, "Deux"));
    // Another client takes playlist 10 away first.
    ASSERT_EQ(rawRequest(server->httpPort(), "PATCH", "/api/core/v1/medialibrary",
                         R"([{"op":"remove","path":"/playlists/10"}])")
                  .status,
              204);
    // Expected twice: after the other client's removal, and again after the refusal, where Two
    // instead of Deux shows that the second edit did not get through.
    const std::string elsewhere =
        "1:Uno[1.0=1 2.0=2] 2:Two[1.0=1 2.0=2 3.0=3] 20:Twenty[1.2147483646=1]";
    ASSERT_EQ(awaitSection("playlists", elsewhere), "");

    // Executed back to back with no wait between, so that the second edit is already queued when
    // the refusal of the first arrives.
    session->executeCommand(remove);
    session->executeCommand(behind);
    ASSERT_TRUE(waitFor([&] { return !newNotifications().isEmpty(); }));
    const QSharedPointer<Notification> told = newNotifications().front();
    EXPECT_EQ(told->type(), Notification::MessageType::ErrorMessage);
    EXPECT_EQ(told->title(), "<b>The server refused to redo \"Remove playlist 10\"</b>");
    EXPECT_EQ(told->details(), "Patch operation(s) failed.");
    // The dropped edit gets no notification of its own.
    EXPECT_EQ(newNotifications().size(), 1);
    // The two undone commands stay on the stack above the index: three steps, of which the first
    // is done.
    EXPECT_EQ(stack->count(), 3);
    EXPECT_EQ(stack->index(), 1);
    EXPECT_EQ(awaitSection("playlists", elsewhere), "");

    // Takes back the rename, so One returns, while playlist 10 stays away because the other client
    // removed it.
    stack->undo();
    EXPECT_EQ(awaitSection("playlists", "1:One[1.0=1 2.0=2] 2:Two[1.0=1 2.0=2 3.0=3] "
                                        "20:Twenty[1.2147483646=1]"),
              "");
    EXPECT_EQ(newNotifications().size(), 1);
}

} // namespace
} // namespace tessarine::test

namespace tessarine::test {
namespace {

// A scene edit made after a library edit that the server then refuses keeps its value on the
// server and its step in the history: the refusal takes back the library edit alone. Once
// with the redo refused (the library edit still under the scene edit on the stack) and once
// with the undo refused (the scene edit pushed the library edit off the stack).
TEST_F(LibraryCommandTest, ASceneEditAfterARefusedLibraryEditKeepsItsValue) {
    const std::string muted = "/device/players/0/preview/properties/muted";
    const std::string withoutTen =
        "1:One[1.0=1 2.0=2] 2:Two[1.0=1 2.0=2 3.0=3] 20:Twenty[1.2147483646=1]";
    // refuseUndo chooses the step the server refuses: the undo of a rename already done, or its
    // first redo.
    struct Case {
        const char* name;
        bool refuseUndo;
        QString refusal;
    };
    const std::vector<Case> cases = {
        {"redo refused", false, "<b>The server refused to redo \"Rename playlist 10\"</b>"},
        {"undo refused", true, "<b>The server refused to undo \"Rename playlist 10\"</b>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the steps of the pass before, so that the counts below concern this pass alone.
        stack->clear();
        ASSERT_NO_FATAL_FAILURE(startFrom(startLibraryText()));
        // Muted must start as false, or finding it true later would prove nothing about the scene
        // edit.
        ASSERT_FALSE(property(muted).as<bool>());
        // Prepared while playlist 10 is still there; init fails for a playlist it cannot find.
        auto* rename = new RenamePlaylistCommand();
        ASSERT_TRUE(rename->init(*session->getMediaLibrary(), 10, "Dix"));
        // An undo can be refused only after the rename was done, so this pass first waits until
        // the new name has arrived.
        if (c.refuseUndo) {
            session->executeCommand(rename);
            ASSERT_EQ(awaitSection("playlists", "1:One[1.0=1 2.0=2] 10:Dix[] 2:Two[1.0=1 2.0=2 "
                                                "3.0=3] 20:Twenty[1.2147483646=1]"),
                      "");
        }
        // Another client takes playlist 10 away: the rename's step fails on the server.
        ASSERT_EQ(rawRequest(server->httpPort(), "PATCH", "/api/core/v1/medialibrary",
                             R"([{"op":"remove","path":"/playlists/10"}])")
                      .status,
                  204);
        ASSERT_EQ(awaitSection("playlists", withoutTen), "");
        // Notifications are counted from here, so that earlier ones cannot be taken for this
        // refusal.
        const qsizetype told = newNotifications().size();

        // Both in one go: the library's answer comes only once the scene edit is made.
        if (c.refuseUndo)
            stack->undo();
        else
            session->executeCommand(rename);
        auto* mute = new MuteCommand();
        mute->init(Path("/device/players/0/preview"), true);
        // Copied before the command is handed over, since from then on the stack decides how long
        // it lives.
        const QString muteText = mute->text();
        session->executeCommand(mute);
        ASSERT_TRUE(waitFor([&] { return newNotifications().size() > told; }));
        EXPECT_EQ(newNotifications().back()->title().toStdString(), c.refusal.toStdString());

        EXPECT_TRUE(property(muted).as<bool>());
        EXPECT_EQ(differenceFromServer(), "");
        // Read a second time after the comparison with the server, in case the value was taken
        // back in the meantime.
        EXPECT_TRUE(property(muted).as<bool>()) << "the server undid the scene edit";
        EXPECT_TRUE(stack->canUndo());
        // The step on top is the scene edit, not the refused rename.
        EXPECT_EQ(stack->undoText().toStdString(), muteText.toStdString());
        EXPECT_EQ(awaitSection("playlists", withoutTen), "");

        // The scene edit is still the operator's to undo, and the refused one never comes back.
        stack->undo();
        EXPECT_FALSE(property(muted).as<bool>());
        // With the redo refused, the rename lay under the scene edit, so two steps must shrink to
        // one, and that may take a moment. With the undo refused, pushing the scene edit had
        // already dropped the rename.
        EXPECT_TRUE(waitFor([&] { return stack->count() == 1 && stack->index() == 0; }))
            << stack->count() << " steps, index " << stack->index();
        // The one step left is the scene edit, now offered for redo; nothing remains below it to
        // undo.
        EXPECT_FALSE(stack->canUndo());
        EXPECT_EQ(stack->redoText().toStdString(), muteText.toStdString());
        EXPECT_EQ(differenceFromServer(), "");
        EXPECT_EQ(awaitSection("playlists", withoutTen), "");
        EXPECT_EQ(newNotifications().size(), told + 1);
    }
}

} // namespace
} // namespace tessarine::test
