// The playlist editor model's operations against the loopback server: each sends one library
// patch, which Python's jsonpatch applies to the library as served before to give what the
// server then holds; each editor places media by its own selection; the in-place edits answer
// whether they were sent; a lack of address space is told to the operator.
#include "playlist_models_fixture.h"

#include "common/commands/playlistcommands.h"
#include "common/media/abstractplaylistprovider.h"
#include "common/notifications/notification.h"

#include "glimvane/media/playlist_entry.h"
#include "glimvane/media/transitiontype.h"

#include <QtTest/QSignalSpy>

#include <functional>

namespace tessarine::test {
namespace {

// The digest of one playlist of a library.
std::string playlistDigest(const nlohmann::json& library, const std::string& number) {
    // Callers poll this while a playlist comes or goes, so a library that is not an object, or one
    // without the playlist, answers "none" instead of failing. The checks also come first because
    // operator[] on a const json must not be given a missing key.
    if (!library.is_object() || !library.contains("playlists") ||
        !library["playlists"].contains(number))
        return "none";
    nlohmann::json one;
    // The playlist is copied alone into a fresh library, so the digest cannot change with the
    // other playlists. Playlist 1 as loaded gives "1:Show[1.0=1 2.0=2 3.0=4 4.0=3]": number and
    // name, then each entry address with the number of the slot it plays.
    one["playlists"][number] = library["playlists"][number];
    return digest(one, "playlists");
}

// Finds a row by the address text shown in column 0, where an entry 1.0 reads "1" and an entry
// 1.100 reads "1.100". The rows are searched anew at every call, so the answer holds after a sort
// or an insertion, but the index returned is a plain one and must be used before the rows move
// again.
QModelIndex at(const PlaylistModel* model, const char* address, int column = 0) {
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, 0).data().toString() == QLatin1String(address))
            return model->index(row, column);
    // An address that is not shown gives an invalid index, which the edits under test answer with
    // false.
    return {};
}

// The session's playlists over a library replica that has not heard of them yet, as when the
// replica lags behind the rows a view shows: every command built on it fails its checks.
class LaggingLibraryProvider : public AbstractPlaylistProvider {
public:
    // The wrapped provider is borrowed, not owned, and has to outlive this one.
    explicit LaggingLibraryProvider(AbstractPlaylistProvider* real) : real_(real) {}
    QList<std::shared_ptr<const GuiPlaylist>> playlists() const override {
        return real_->playlists();
    }
    std::shared_ptr<const GuiPlaylist> playlist(unsigned int number) const override {
        return real_->playlist(number);
    }
    QList<std::shared_ptr<const GuiPlaylistEntry>> entries(unsigned int playlist) const override {
        return real_->entries(playlist);
    }
    std::shared_ptr<const GuiPlaylistEntry> entry(unsigned int playlist,
                                                  EntryAddress address) const override {
        return real_->entry(playlist, address);
    }
    std::shared_ptr<GuiMediaSlot> entrySlot(unsigned int playlist,
                                            EntryAddress address) const override {
        return real_->entrySlot(playlist, address);
    }
    QSet<std::shared_ptr<const GuiPlaylistEntry>>
    slotEntries(const MediaAddress& address) const override {
        return real_->slotEntries(address);
    }
    // The one answer that is not forwarded. Rows come from the real provider, while commands that
    // ask for the library get the empty one, so a model can show entries 1 to 4 and still have its
    // edits of them turned down.
    MediaLibrary* mediaLibrary() const override { return lagging_.get(); }

private:
    AbstractPlaylistProvider* real_;
    // Held for the provider's lifetime, so each call to mediaLibrary() gives the same empty
    // library.
    Ref<MediaLibrary> lagging_{new MediaLibrary};
};

class PlaylistEditorOnServer : public PlaylistModelsTest {
protected:
    // The editor on the playlist, freshly filled from the library as served.
    PlaylistEditorModel* editorOn(unsigned int playlist) {
        PlaylistEditorModel* editor = previewEditor();
        // Setting the number a model already has does not reset it, so the editor is first taken
        // off its playlist. Without this step a second case on playlist 1 would go on with the
        // rows and the sort state left by the one before.
        editor->setPlaylistNumber(PlaylistModel::kNoPlaylist);
        editor->setPlaylistNumber(playlist);
        return editor;
    }
};

// One row of the operation table. The playlist is loaded into the editor, the selection is made,
// the operation runs, and the digest of the playlist afterwards is compared with the expected one.
struct EditorCase {
    const char* name;
    unsigned int playlist;
    // Selected rows of the editor, by address, for the operations placed by the selection.
    std::vector<const char*> selected;
    // Receives the editor after its rows are filled and the selection is attached, so it can look
    // up addresses with at().
    std::function<void(PlaylistEditorModel*)> operate;
    std::string after;
    // A value of the edited entry, as a JSON pointer into the served library, and its value.
    std::string pointer = {};
    // Compared only when the pointer is not empty. Cases that change an entry's place or media
    // leave both fields out, as the digest already shows those changes.
    nlohmann::json value = {};
};

// Every case starts from the same served library, because each ends by undoing its command and
// waiting for the server and the replica to return to that state. A case that is added must
// therefore make exactly one undoable command.
TEST_F(PlaylistEditorOnServer, OperationsSendThePatchesTheServerApplies) {
    const QList<QString> loop{kLoopSlot};
    // Tone is slot 3 and bars slot 2, so the list runs against the slot numbers. An expected
    // "3.100=3 3.200=2" thus shows that media keep the order in which they were given.
    const QList<QString> toneAndBars{kToneSlot, kBarsSlot};
    // Placed entries take the address in front of the gap and count its minor number up in steps
    // of 100. Entry 1 moved down passes 2.0 and becomes 2.100, and two media after 3.0 become
    // 3.100 and 3.200. The digests list addresses in text order, which is why 10.0 stands before
    // 3.0 in the renumber case.
    const std::vector<EditorCase> cases = {
        {"end action edit",
         1,
         {},
         [](PlaylistEditorModel* e) {
             // Column 1 holds the end action and takes the enum as an int. The digest stays as it
             // was, so the pointer and value are what prove this edit.
             EXPECT_TRUE(e->setData(at(e, "1", 1), int(EndAction::stop), Qt::EditRole));
         },
         "1:Show[1.0=1 2.0=2 3.0=4 4.0=3]",
         "/playlists/1/entries/1.0/endAction",
         "stop"},
        {"transition edit",
         1,
         {},
         [](PlaylistEditorModel* e) {
             EXPECT_TRUE(e->setData(at(e, "2", 2), int(TransitionType::dipToColor), Qt::EditRole));
         },
         "1:Show[1.0=1 2.0=2 3.0=4 4.0=3]",
         "/playlists/1/entries/2.0/transitionType",
         "dipToColor"},
        {"transition duration edit",
         1,
         {},
         [](PlaylistEditorModel* e) { EXPECT_TRUE(e->setData(at(e, "3", 8), 2.5, Qt::EditRole)); },
         "1:Show[1.0=1 2.0=2 3.0=4 4.0=3]",
         "/playlists/1/entries/3.0/transitionDuration",
         2.5},
        {"renumber",
         1,
         {},
         [](PlaylistEditorModel* e) {
             // The first entry takes the start address 10.0 itself and the second follows at
             // 10.100. The entries that were not named, 3.0 and 4.0, keep their numbers.
             EXPECT_EQ(e->doRenumber(EntryAddress(10, 0), {EntryAddress(1, 0), EntryAddress(2, 0)}),
                       0);
         },
         "1:Show[10.0=1 10.100=2 3.0=4 4.0=3]"},
        {"move up",
         1,
         {},
         [](PlaylistEditorModel* e) { e->doMoveUp({at(e, "3")}); },
         "1:Show[1.0=1 1.100=4 2.0=2 4.0=3]"},
        {"move down",
         1,
         {},
         [](PlaylistEditorModel* e) { e->doMoveDown({at(e, "1")}); },
         "1:Show[2.0=2 2.100=1 3.0=4 4.0=3]"},
        {"move down from the last row appends",
         1,
         {},
         [](PlaylistEditorModel* e) {
             // The rows are handed over in reverse, yet they land in list order: former entry 3,
             // with slot 4, becomes 4.100 and former entry 4, with slot 3, becomes 4.200.
             // Numbering goes on from 4.0 although that entry is itself among those moved.
             e->doMoveDown({at(e, "4"), at(e, "3")});
         },
         "1:Show[1.0=1 2.0=2 4.100=4 4.200=3]"},
        {"drop inside the list",
         1,
         {},
         [](PlaylistEditorModel* e) { e->doDropInsert({at(e, "1")}, at(e, "3")); },
         "1:Show[2.0=2 3.0=4 3.100=1 4.0=3]"},
        {"drop onto another entry replaces it",
         1,
         {},
         [](PlaylistEditorModel* e) { e->doDropReplace({at(e, "4")}, at(e, "1")); },
         "1:Show[1.0=3 2.0=2 3.0=4]"},
        {"drop of media after an entry",
         1,
         {},
         [&](PlaylistEditorModel* e) {
             // Entry 4 is the last one, so the media has no upper neighbour and simply takes
             // 4.100.
             e->doDropCollection(loop, at(e, "4"), AddMediaToPlaylistCommand::InsertAfter);
         },
         "1:Show[1.0=1 2.0=2 3.0=4 4.0=3 4.100=4]"},
        {"insert before the selection",
         1,
         {"2", "3"},
         [&](PlaylistEditorModel* e) { e->doInsertBefore(loop); },
         "1:Show[1.0=1 1.100=4 2.0=2 3.0=4 4.0=3]"},
        {"insert after the selection",
         1,
         {"2", "3"},
         [&](PlaylistEditorModel* e) { e->doInsertAfter(toneAndBars); },
         "1:Show[1.0=1 2.0=2 3.0=4 3.100=3 3.200=2 4.0=3]"},
        {"replace the selected entry",
         1,
         {"2"},
         [&](PlaylistEditorModel* e) { e->doReplace(loop); },
         "1:Show[1.0=1 2.0=4 3.0=4 4.0=3]"},
        {"insert at the end",
         1,
         {},
         [&](PlaylistEditorModel* e) { e->doInsertEnd(toneAndBars); },
         "1:Show[1.0=1 2.0=2 3.0=4 4.0=3 4.100=3 4.200=2]"},
        {"remove",
         1,
         {},
         [](PlaylistEditorModel* e) {
             // Two rows go in one call, which must still make one request and one undo step.
             e->doRemove({at(e, "2"), at(e, "4")});
         },
         "1:Show[1.0=1 3.0=4]"},
        {"clear", 2, {}, [](PlaylistEditorModel* e) { e->doClear(); }, "2:Other[]"},
    };
    QUndoStack* undo = session->getQUndoStack();
    for (const EditorCase& c : cases) {
        SCOPED_TRACE(c.name);
        PlaylistEditorModel* editor = editorOn(c.playlist);
        // An empty editor would give at() nothing to find, and the operation would then run on
        // invalid indexes.
        ASSERT_GT(editor->rowCount(), 0);
        // The selection model lives for one pass of the loop while the editor belongs to the
        // session, so it has to be detached before the pass ends.
        PlaylistSelectionModel selection(editor);
        editor->setSelectionModel(&selection);
        for (const char* address : c.selected)
            selection.select(at(editor, address),
                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
        // The library and both counts are taken before the operation, since the patch is later
        // applied to exactly this state and the counts are compared with it.
        const nlohmann::json served = serverLibrary();
        const size_t patchesBefore = libraryPatches().size();
        const int commandsBefore = undo->count();

        c.operate(editor);
        const std::string number = std::to_string(c.playlist);
        // The command is on the undo stack as soon as the operation returns, so this needs no
        // wait, unlike the request below.
        EXPECT_EQ(undo->count(), commandsBefore + 1);
        ASSERT_TRUE(waitFor([&] { return libraryPatches().size() > patchesBefore; }))
            << "nothing sent";
        const std::vector<std::string> sent = libraryPatches();
        // The wait above ends at the first new request, and this check turns down a second one
        // that came with it. It also makes the last recorded body the one this case sent.
        ASSERT_EQ(sent.size(), patchesBefore + 1);
        // The patch the server received, applied by an independent applier to the library as
        // it was served, gives the expected playlist and what the server holds.
        const std::string applied = pythonApplied(served, sent.back());
        // Parsing without exceptions turns unusable output of the applier into a discarded value,
        // so the next line can report that output together with the patch.
        const nlohmann::json expected = nlohmann::json::parse(applied, nullptr, false);
        ASSERT_FALSE(expected.is_discarded()) << applied << "\n" << sent.back();
        EXPECT_EQ(playlistDigest(expected, number), c.after) << sent.back();
        ASSERT_TRUE(waitFor([&] { return serverLibrary() == expected; })) << sent.back();
        // Needed for the in-place edits: end action, transition and duration do not appear in the
        // digest, which is the same before and after them.
        if (!c.pointer.empty())
            EXPECT_EQ(expected.at(nlohmann::json::json_pointer(c.pointer)), c.value);
        // The editor follows the server's answer.
        ASSERT_TRUE(waitFor([&] {
            // Both conditions matter. The undo below works on the replica, and the row count shows
            // that the editor has taken the change over as well.
            return replicaLibrary() == expected &&
                   editor->rowCount() == int(expected["playlists"][number]["entries"].size());
        })) << sent.back()
            << "\n"
            << warnings.lines.join("\n").toStdString();
        EXPECT_TRUE(newNotifications().isEmpty());
        // Detached before the undo changes the rows and before the local selection model is
        // destroyed.
        editor->setSelectionModel(nullptr);
        ASSERT_NO_FATAL_FAILURE(undoBackTo(served));
    }
}

// The two session editors show different playlists with different selections, so an insertion that
// used the wrong selection would show up in the wrong playlist or at the wrong address.
TEST_F(PlaylistEditorOnServer, EachEditorPlacesMediaByItsOwnSelection) {
    PlaylistEditorModel* preview = editorOn(1);
    PlaylistEditorModel* program = programEditor();
    program->setPlaylistNumber(2);
    ASSERT_EQ(rowText(program), "1 2");
    PlaylistSelectionModel previewSelection(preview);
    PlaylistSelectionModel programSelection(program);
    preview->setSelectionModel(&previewSelection);
    program->setSelectionModel(&programSelection);
    previewSelection.select(at(preview, "3"),
                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
    programSelection.select(at(program, "1"),
                            QItemSelectionModel::Select | QItemSelectionModel::Rows);

    program->doInsertAfter({kToneSlot});
    // After entry 1 of playlist 2 the free range runs from 1.0 to 2.0, and the new entry takes
    // 1.100. Playlist 1 must read as it was loaded.
    ASSERT_TRUE(waitFor([&] { return rowText(program) == "1 1.100 2"; })) << rowText(program);
    EXPECT_EQ(playlistDigest(serverLibrary(), "1"), "1:Show[1.0=1 2.0=2 3.0=4 4.0=3]");
    EXPECT_EQ(playlistDigest(serverLibrary(), "2"), "2:Other[1.0=2 1.100=3 2.0=1]");

    preview->doInsertBefore({kLoopSlot});
    // Placing before entry 3 means placing after its predecessor 2.0, hence 2.100. Entry 3 itself
    // moves from row 2 to row 3.
    ASSERT_TRUE(waitFor([&] { return rowText(preview) == "1 2 2.100 3 4"; })) << rowText(preview);
    EXPECT_EQ(playlistDigest(serverLibrary(), "2"), "2:Other[1.0=2 1.100=3 2.0=1]");
    // The selection stayed on its entry while a row came in above it.
    const QList<QModelIndex> selected = previewSelection.sortedSelectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first().data().toString(), "3");

    // An editor without a selection places nothing; a selection of another model is refused.
    PlaylistEditorModel* loose = makeModel<PlaylistEditorModel>({PlaybackViewMode::Preview}, 1);
    loose->setSelectionModel(&previewSelection);
    // The selection belongs to the preview editor's model, so it is not taken although both
    // editors show playlist 1.
    EXPECT_EQ(loose->selectionModel(), nullptr);
    const size_t patchesBefore = libraryPatches().size();
    const int commandsBefore = session->getQUndoStack()->count();
    // The three placements that depend on a selection are tried in turn. None may push a command
    // or send a request, and the log has to say why nothing happened.
    for (const auto& operation :
         std::vector<std::function<void()>>{[&] { loose->doInsertBefore({kLoopSlot}); },
                                            [&] { loose->doInsertAfter({kLoopSlot}); },
                                            [&] {
                                                loose->doReplace({kLoopSlot});
                                            }})
        operation();
    EXPECT_EQ(session->getQUndoStack()->count(), commandsBefore);
    EXPECT_EQ(libraryPatches().size(), patchesBefore);
    EXPECT_TRUE(warnings.lines.contains("No selected playlist entry to place the media by"));

    // Sorted by media name, the selection still names the same entries.
    preview->sort(6, Qt::DescendingOrder);
    EXPECT_EQ(previewSelection.sortedSelectedRows().first().data().toString(), "3");
    QList<QModelIndex> rows{preview->index(3, 0), preview->index(1, 0), preview->index(2, 0)};
    sortModelIndexList(rows);
    // Rows 3, 1 and 2 went in, and the helper must bring them into row order, so the ends are 1
    // and 3.
    EXPECT_EQ(rows.first().row(), 1);
    EXPECT_EQ(rows.last().row(), 3);
    // Both selection models are local to the test and the editors are not, so they are taken off
    // before the scope closes.
    preview->setSelectionModel(nullptr);
    program->setSelectionModel(nullptr);
}

// An edit's return value has to agree with what happened: true goes with one new undo step and one
// request, false with neither.
TEST_F(PlaylistEditorOnServer, EditsAnswerWhetherTheyWereSent) {
    PlaylistEditorModel* editor = editorOn(1);
    // Declared before the model that reads from it, so it is destroyed after that model. The
    // tester comes last for the same reason.
    LaggingLibraryProvider laggingProvider(playlistProvider());
    PlaylistEditorModel lagging(&laggingProvider, session->mediaDataAggregator(), previewFeed,
                                programFeed, {PlaybackViewMode::Preview},
                                session->compositeProxy()->mediaStateProvider());
    QAbstractItemModelTester tester(&lagging,
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    lagging.setPlaylistNumber(1);
    // The rows are there although the library behind the commands is empty, so the refusals below
    // come from the command's checks and not from missing rows.
    ASSERT_EQ(rowText(&lagging), "1 2 3 4");
    const size_t patchesBefore = libraryPatches().size();
    QUndoStack* undo = session->getQUndoStack();
    // Each edit looks its cells up when it runs, not when the table is built, so it sees the rows
    // as the earlier edits left them.
    const struct {
        const char* name;
        std::function<bool()> edit;
        bool sent;
    } cases[] = {
        {"display role", [&] { return editor->setData(at(editor, "1", 1), 2, Qt::DisplayRole); },
         false},
        {"a column that is not edited", [&] { return editor->setData(at(editor, "1", 6), "x"); },
         false},
        {"a row past the end",
         [&] { return editor->setEndAction(editor->index(9, 1), EndAction::stop); }, false},
        {"an invalid index",
         [&] { return editor->setTransition(QModelIndex(), TransitionType::crossfade); }, false},
        {"an end action on a replica without the playlist",
         [&] { return lagging.setEndAction(at(&lagging, "2", 1), EndAction::goTo); }, false},
        {"a transition on a replica without the playlist",
         [&] { return lagging.setTransition(at(&lagging, "3", 2), TransitionType::directCut); },
         false},
        {"a transition duration on a replica without the playlist",
         [&] { return lagging.setData(at(&lagging, "3", 8), 4.0); }, false},
        {"a new end action",
         [&] { return editor->setEndAction(at(editor, "2", 1), EndAction::goTo); }, true},
        {"a new transition",
         [&] { return editor->setTransition(at(editor, "3", 2), TransitionType::directCut); },
         true},
        {"no cells", [&] { return editor->setCellsData({}, int(EndAction::stop)); }, false},
        {"cells of a column that is not edited",
         [&] {
             // Column 6 shows the media name and cannot be edited in place, so both valid rows are
             // refused.
             return editor->setCellsData({at(editor, "1", 6), at(editor, "2", 6)}, "x");
         },
         false},
        {"cells of another model",
         [&] { return editor->setCellsData({at(&lagging, "1", 1)}, int(EndAction::stop)); }, false},
        {"cells on a replica without the playlist",
         [&] {
             return lagging.setCellsData({at(&lagging, "1", 1), at(&lagging, "2", 1)},
                                         int(EndAction::stop));
         },
         false},
        // One edit of both rows, whichever way they came: one request, one undo step.
        {"a duration for two rows, one named twice",
         [&] {
             // Entry 4 is named twice and before entry 1. The duplicate must not lead to a second
             // change, and the two entries share one command.
             return editor->setCellsData(
                 {at(editor, "4", 8), at(editor, "1", 8), at(editor, "4", 8)}, 3.25);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = undo->count();
        EXPECT_EQ(c.edit(), c.sent);
        EXPECT_EQ(undo->count(), before + (c.sent ? 1 : 0));
    }
    // Three cases expect to be sent: the end action, the transition and the duration for two rows.
    ASSERT_TRUE(waitFor([&] { return libraryPatches().size() == patchesBefore + 3; }));
    ASSERT_TRUE(waitFor([&] {
        // The copy has to stay alive while the reference below looks into it.
        const nlohmann::json library = serverLibrary();
        const nlohmann::json& entries = library["playlists"]["1"]["entries"];
        return entries["2.0"]["endAction"] == "goTo" &&
               entries["3.0"]["transitionType"] == "directCut" &&
               entries["1.0"]["transitionDuration"] == 3.25 &&
               entries["4.0"]["transitionDuration"] == 3.25 &&
               entries["3.0"]["transitionDuration"] == 0.5;
    }));
    // Counted again once the server holds all the edits, so a late extra request is noticed too.
    // Entry 3 keeping its duration of 0.5 has shown by then that the refused 4.0 did not get
    // through.
    EXPECT_EQ(libraryPatches().size(), patchesBefore + 3);
}

// When the numbers between or after entries run out, the operation must stop before anything is
// sent and leave one error notification, whose title depends on the operation.
TEST_F(PlaylistEditorOnServer, LackOfAddressSpaceIsToldToTheOperator) {
    const struct {
        const char* name;
        unsigned int playlist;
        std::function<void(PlaylistEditorModel*)> operate;
        const char* title;
    } cases[] = {
        {"media at the end of a full playlist", 20,
         [](PlaylistEditorModel* e) {
             // The only entry is 1.2147483646, and two media do not fit between it and 2147483647.
             // The editor is expected to give up rather than go on at 2.0.
             e->doInsertEnd({kToneSlot, kBarsSlot});
         },
         "Unable to add media to playlist"},
        {"a move down between entries without a gap", 21,
         [](PlaylistEditorModel* e) { e->doMoveDown({at(e, "1")}); },
         "Unable to move playlist entries"},
        {"a drop between entries without a gap", 21,
         [](PlaylistEditorModel* e) { e->doDropInsert({at(e, "1.2")}, at(e, "1")); },
         "Unable to drag playlist entries"},
        {"a move to the end after the last number", 22,
         [](PlaylistEditorModel* e) { e->doMoveDown({at(e, "2147483647.2147483647")}); },
         "Unable to append entries to playlist"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlaylistEditorModel* editor = editorOn(c.playlist);
        ASSERT_GT(editor->rowCount(), 0);
        const size_t patchesBefore = libraryPatches().size();
        // Notifications pile up over the cases, so each case counts from what was there before it
        // and looks at the newest one.
        const qsizetype told = newNotifications().size();
        c.operate(editor);
        // Read at once, without waiting: the lack of room is found locally and not by an answer
        // from the server.
        const QList<QSharedPointer<Notification>> notifications = newNotifications();
        ASSERT_EQ(notifications.size(), told + 1);
        const QSharedPointer<Notification>& notification = notifications.last();
        EXPECT_EQ(notification->type(), Notification::MessageType::ErrorMessage);
        EXPECT_EQ(notification->title(), QStringLiteral("<b>%1</b>").arg(QLatin1String(c.title)));
        EXPECT_EQ(notification->details(), PlaylistEditorModel::addressSpaceMessage());
        EXPECT_EQ(libraryPatches().size(), patchesBefore);
    }
    // Room checks agree: no room before the second entry of 21, room after its last.
    PlaylistEditorModel* tight = editorOn(21);
    // Entries 1.0, 1.1 and 1.2 follow each other without a gap, so nothing fits before 1.1 or
    // after 1.0, while the range after 1.2 is open. An empty list of rows has no place to offer
    // and answers false.
    EXPECT_FALSE(tight->isRoomForInsertBefore({at(tight, "1.1")}, 0));
    EXPECT_FALSE(tight->isRoomForInsertBefore({}, 0));
    EXPECT_FALSE(tight->isRoomForInsertBefore({at(tight, "1")}, 1));
    EXPECT_TRUE(tight->isRoomForInsertAfter({at(tight, "1.2")}, 0));
    EXPECT_FALSE(tight->isRoomForInsertAfter({at(tight, "1")}, 0));
    EXPECT_TRUE(tight->hasPlaylist());
    // editorOn() hands out the same session editor each time, so from here on the pointer above no
    // longer shows playlist 21. These two checks have to stay last.
    EXPECT_FALSE(editorOn(PlaylistModel::kNoPlaylist)->hasPlaylist());
    // A number alone is not enough: 99 is set on the editor, but the library has no such playlist.
    EXPECT_FALSE(editorOn(99)->hasPlaylist());
}

TEST_F(PlaylistEditorOnServer, MediaForAnEditorWithoutPlaylistMakePlaylistOne) {
    ASSERT_NO_FATAL_FAILURE(serverPatch(R"([{"op": "remove", "path": "/playlists/1"}])"));
    // Commands are built on the replica, so the insertion has to wait until the removal has
    // arrived there too.
    ASSERT_TRUE(waitFor([&] { return playlistDigest(replicaLibrary(), "1") == "none"; }));
    PlaylistEditorModel* editor = editorOn(PlaylistModel::kNoPlaylist);
    editor->doInsertEnd({kToneSlot, kLoopSlot});
    ASSERT_TRUE(waitFor([&] { return playlistDigest(serverLibrary(), "1") != "none"; }));
    const std::string made = playlistDigest(serverLibrary(), "1");
    // The first media opens the new playlist at 1.0 and the second follows at 1.100. The search
    // starts at the bracket, so the name given to the playlist is left open.
    EXPECT_NE(made.find("[1.0=3 1.100=4]"), std::string::npos) << made;
    EXPECT_TRUE(newNotifications().isEmpty());
}

} // namespace
} // namespace tessarine::test
