// The collection and slot façade of QML ("commandCenter"): its refusals answer false and hand
// nothing to the session; a dropped medium's description becomes one add command only when it
// is sound; and, against the loopback server, its edits reach the server and come back as
// updates of the models that views read.
#include "library_session_fixture.h"

#include "framework/qt_message_capture.h"

#include "common/commands/abstractdiffapicommand.h"
#include "common/media/guimediacollection.h"
#include "common/media/guimediaslot.h"
#include "common/models/collectionselectormodel.h"
#include "common/models/implmediacollectionmanager.h"
#include "common/models/medialibrarymodel.h"
#include "common/models/playlistlibrarymodel.h"
#include "common/models/sortedcollectionselectormodel.h"
#include "common/models/sortedlibrarymodel.h"

#include "glimvane/media/media_library_utils.h"

#include <QtTest/QAbstractItemModelTester>

#include <functional>

namespace tessarine::test {
namespace {

// Collections 1 ("Intro": slots 1 and 2), 2 ("News") and 5 ("Music": slot 1 of 10 s);
// playlist 9, empty.
const char* const kManagerLibrary = R"({
    "collections": {
        "1": {"name": "Intro", "slots": {
            "1": {"name": "Open", "contentUrl": "file:///open.y4m", "customDuration": 4},
            "2": {"name": "Logo", "contentUrl": "file:///logo.png", "customDuration": 2}}},
        "2": {"name": "News", "slots": {}},
        "5": {"name": "Music", "slots": {
            "1": {"name": "Tone", "contentUrl": "file:///tone.wav", "customDuration": 10}}}},
    "playlists": {"9": {"name": "Probe", "entries": {}}},
    "cuegroups": {}})";

// The session's own replica filled as by a read of the whole library, without a server: the
// façade's checks and the commands' making need no more.
class CommandCenterChecks : public ::testing::Test {
protected:
    // The center member is built with the fixture, before this runs, and it is handed no session
    // pointer, so it can only reach this session at the time one of its methods is called.
    void SetUp() override {
        session = new Session();
        Session::initializeWith(session);
        load(kManagerLibrary);
    }
    // The center is a member and so outlives the session deleted here; its destructor must
    // therefore not need the session. Deleting a null pointer is harmless if SetUp stopped early.
    void TearDown() override { delete session; }
    // A failed ASSERT leaves only this helper, not the test that called it. A caller with further
    // steps has to wrap the call in ASSERT_NO_FATAL_FAILURE; SetUp needs no wrapper because the
    // load is its last step.
    void load(const std::string& text) {
        Json json;
        ASSERT_TRUE(Json::parseString(text, json));
        ASSERT_TRUE(session->getMediaLibrary()->parseJson(json));
        // The replacement is announced by hand, and only after the parse has succeeded, so
        // whatever listens to the signal finds the new contents in place.
        Q_EMIT session->getMediaLibraryApi()->mediaLibraryReplaced();
    }
    // Counts the commands on the undo stack. No test here undoes anything, so no push discards
    // undone entries, and the difference between two readings tells how many commands a call
    // handed over.
    int handed() const { return session->getQUndoStack()->count(); }
    // The redo patch of the last command handed over.
    std::string lastPatch() const {
        const QUndoStack* stack = session->getQUndoStack();
        // On an empty stack the index is -1, for which QUndoStack answers null; the cast of null,
        // or of a command of another type, is null too. Both end as an empty string, in which a
        // later search finds nothing.
        const auto* command =
            dynamic_cast<const AbstractDiffApiCommand*>(stack->command(stack->count() - 1));
        return command ? command->redoPatch().toString() : std::string();
    }

    // Owned by the fixture: made in SetUp, deleted in TearDown.
    Session* session = nullptr;
    ImplMediaCollectionManager center;
};

// Runs each refusal as one row of a table. The calls are stored as functions and run only in the
// loop below, after the stack has been counted.
TEST_F(CommandCenterChecks, RefusedCallsAnswerFalseAndHandNothingOver) {
    struct Case {
        const char* name;
        std::function<bool()> call;
        const char* warning;
    };
    // Numbers end at 255, so 256 is the first one refused. The copy of the missing collection 9
    // names 3 as its target: with 1, 2 and 5 taken, 3 is the lowest free number, and it is chosen
    // although the source turns out to be missing.
    const Case cases[] = {
        {"remove a missing collection", [&] { return center.removeCollection(9); },
         "Collection 9 removal failed since it doesn't exist"},
        {"insert past 255", [&] { return center.insertCollection(256, QStringLiteral("x")); },
         "Too large index for collection: 256"},
        {"insert over an existing one",
         [&] { return center.insertCollection(2, QStringLiteral("Again")); },
         "Collection \"Again\" insert to 2 failed since it already exists"},
        {"copy past 255", [&] { return center.copyCollection(1, 256); },
         "Too large index for collection: 256"},
        {"copy a missing source", [&] { return center.copyCollection(9); },
         "Collection copying from 9 to 3 failed since the source doesn't exist"},
        {"clear an empty slot", [&] { return center.clearSlot(1, 200); }, "Unable to find slot"},
        {"rename a missing collection",
         [&] { return center.renameCollection(9, QStringLiteral("x")); }, "Unable to find"},
        {"duration of an empty slot", [&] { return center.updateMediaDuration(1, 200, 3.0); }, ""},
        {"media of an empty slot", [&] { return center.updateMedia(1, 200, GuiMediaSlot()); }, ""},
    };
    for (const Case& item : cases) {
        // Made anew for each row, so a warning from an earlier call cannot satisfy a later row.
        QtMessageCapture capture;
        const int before = handed();
        EXPECT_FALSE(item.call()) << item.name;
        // The answer alone would not show that the stack was left untouched, so its size is
        // compared with the one read just before the call.
        EXPECT_EQ(handed(), before) << item.name;
        // A row without a text checks only the answer and the stack.
        if (*item.warning)
            EXPECT_TRUE(capture.contains(QString::fromUtf8(item.warning))) << item.name;
    }
}

// Follows how a free number and a default name are chosen. No server answers here, so the replica
// keeps collections 1, 2 and 5 however many commands are handed over.
TEST_F(CommandCenterChecks, NumbersAndNamesOfNewCollections) {
    EXPECT_EQ(center.lastSlotInCollection(), 255);
    EXPECT_EQ(center.getCollectionIndexMax(), 255);
    ASSERT_TRUE(center.appendCollection());
    EXPECT_EQ(session->getQUndoStack()->text(0), QStringLiteral("Insert collection 3"));
    // The raw string includes the JSON quotes, so the whole name has to match, not just a part of
    // a longer one.
    EXPECT_NE(lastPatch().find(R"("My collection 3")"), std::string::npos) << lastPatch();
    ASSERT_TRUE(center.appendCollection(QStringLiteral("  Own name ")));
    // The blanks before and after the name must survive: a given name is passed on untrimmed.
    EXPECT_NE(lastPatch().find(R"("  Own name ")"), std::string::npos) << lastPatch();
    // The target is 3 again although an insert to 3 was handed over above, because the number is
    // picked from the replica and that insert has not come back to it.
    ASSERT_TRUE(center.copyCollection(5));
    EXPECT_EQ(session->getQUndoStack()->text(2), QStringLiteral("Copy collection from 5 to 3"));

    // With every number taken, the next one is past the last.
    std::string full = R"({"collections": {)";
    // Builds "1": {"name": "c"},"2": {"name": "c"} and so on up to 255, with a comma before each
    // entry but the first. The inner parentheses make a std::string first, since two character
    // pointers cannot be added.
    for (int number = 1; number <= 255; ++number)
        full += (number > 1 ? "," : "") + ("\"" + std::to_string(number)) + R"(": {"name": "c"})";
    full += R"(}, "playlists": {}, "cuegroups": {}})";
    ASSERT_NO_FATAL_FAILURE(load(full));
    QtMessageCapture capture;
    // Commands were handed over earlier in this test, so the count is taken afresh instead of
    // being expected to be zero.
    const int before = handed();
    EXPECT_FALSE(center.appendCollection());
    EXPECT_FALSE(center.copyCollection(5));
    EXPECT_EQ(handed(), before);
    // One warning from each of the two refusals: with 1 to 255 taken, both the append and the copy
    // arrive at 256.
    EXPECT_EQ(capture.count(QtWarningMsg, QStringLiteral("Too large index for collection: 256")),
              2);
}

// The stored slot 5/1 lasts 10 s and is not infinite. The test separates calls that ask for
// exactly that from calls that change the duration or the infinite flag.
TEST_F(CommandCenterChecks, UnchangedDurationSendsNothingAndAChangeSendsOneCommand) {
    GuiMediaSlot found;
    ASSERT_TRUE(center.findMediaSlot(5, 1, found));
    EXPECT_EQ(found.getName(), QStringLiteral("Tone"));
    EXPECT_EQ(found.getId(), (SlotIdentifier{5, 1}));
    EXPECT_TRUE(center.isSlotOccupied(5, 1));
    EXPECT_FALSE(center.isSlotOccupied(5, 2));

    // Asking for what is already stored counts as success, so the answer is true even though no
    // command is made.
    EXPECT_TRUE(center.updateMediaDuration(5, 1, 10.0, false));
    GuiMediaSlot renamed;
    renamed.apply(found);
    renamed.setName(QStringLiteral("Other name"));
    // A different name with the same duration is no change for updateMedia: it answers true and
    // the new name is not sent.
    EXPECT_TRUE(center.updateMedia(5, 1, renamed));
    EXPECT_EQ(handed(), 0);

    // The seconds stay at 10 and only the infinite flag differs, which is enough for a command.
    EXPECT_TRUE(center.updateMediaDuration(5, 1, 10.0, true));
    ASSERT_EQ(handed(), 1);
    EXPECT_NE(lastPatch().find("/collections/5/slots/1/infiniteDuration"), std::string::npos)
        << lastPatch();
    // The slot still carries the other name, but the command that results is one for the duration,
    // as its text shows.
    renamed.setDuration(3.5);
    EXPECT_TRUE(center.updateMedia(5, 1, renamed));
    ASSERT_EQ(handed(), 2);
    EXPECT_EQ(session->getQUndoStack()->text(1), QStringLiteral("Set duration to 3.5"));
}

// A slot that the look-up reports but the replica does not hold: the duration command cannot
// be made, and the caller must hear so.
class StaleLookupCenter : public ImplMediaCollectionManager {
public:
    // Both update methods are expected to look the slot up through this virtual method, so the
    // override gets them past the refusal that an empty slot would otherwise meet.
    bool findMediaSlot(int collection, int slot, GuiMediaSlot& result) const override {
        result.setId(SlotIdentifier{collection, slot});
        // Has to differ from the 8.0 asked for below. With equal durations the call would end
        // early as unchanged and answer true, and the making of the command would not be reached.
        result.setDuration(1.0);
        return true;
    }
};

// Slot 1/200 is absent from the loaded library, so the failure comes from making the command, not
// from the look-up. Both entry points must pass it on to the caller.
TEST_F(CommandCenterChecks, DurationCommandThatCannotBeMadeAnswersFalse) {
    StaleLookupCenter stale;
    GuiMediaSlot wanted;
    wanted.setDuration(8.0);
    EXPECT_FALSE(stale.updateMediaDuration(1, 200, 8.0));
    EXPECT_FALSE(stale.updateMedia(1, 200, wanted));
    EXPECT_EQ(handed(), 0);
}

TEST_F(CommandCenterChecks, DroppedMediaDescriptionBecomesOneAddCommandOnlyWhenSound) {
    struct Case {
        const char* name;
        QStringList medias;
        const char* expectedUrl; // null: nothing handed over
    };
    // Only the last row is sound. Its path is absolute and free of dot parts and doubled
    // separators, and it becomes a file URL with the blank written as %20.
    const Case cases[] = {
        {"no description", {}, nullptr},
        {"not JSON", {QStringLiteral("/media/clip.mov")}, nullptr},
        {"a JSON array", {QStringLiteral(R"(["/media/clip.mov"])")}, nullptr},
        {"a relative path",
         {QStringLiteral(R"({"name": "c", "path": "media/clip.mov"})")},
         nullptr},
        {"a path that climbs",
         {QStringLiteral(R"({"name": "c", "path": "/media/../etc/passwd"})")},
         nullptr},
        {"a path with a dot part",
         {QStringLiteral(R"({"name": "c", "path": "/media/./clip.mov"})")},
         nullptr},
        {"a doubled separator",
         {QStringLiteral(R"({"name": "c", "path": "/media//clip.mov"})")},
         nullptr},
        {"a host part",
         {QStringLiteral(R"({"name": "c", "path": "//server/share/clip.mov"})")},
         nullptr},
        {"an absolute path",
         {QStringLiteral(R"({"name": "Clip", "path": "/media/clip one.mov",
             "duration": 12.5, "isPlayable": true})")},
         "file:///media/clip%20one.mov"},
    };
    for (const Case& item : cases) {
        // Slot 5/2 is free in the library and stays so, since no command comes back to the
        // replica; each row therefore starts from the same state.
        const int before = handed();
        center.addMedia(5, 2, item.medias);
        if (!item.expectedUrl) {
            EXPECT_EQ(handed(), before) << item.name;
            // Nothing was handed over for this row, so the last patch, if there is one, would
            // belong to another row.
            continue;
        }
        // Stops the test on failure, because lastPatch would otherwise read a command that this
        // row did not make.
        ASSERT_EQ(handed(), before + 1) << item.name;
        EXPECT_NE(lastPatch().find(item.expectedUrl), std::string::npos) << lastPatch();
        // The name is fixed here rather than taken from the row, so a further sound row also has
        // to be called Clip.
        EXPECT_NE(lastPatch().find(R"("name":"Clip")"), std::string::npos) << lastPatch();
    }
}

// The image sequence keys of a description: only those given are set.
TEST_F(CommandCenterChecks, ImageSequenceDescriptionSetsOnlyTheGivenKeys) {
    class Capturing : public ImplMediaCollectionManager {
    public:
        // Takes the place of the step that addMedia reaches once a description has been read, so
        // the slot can be inspected as built and no command or session is involved.
        bool addMedias(int, int, const QList<GuiMediaSlot*>& mediaSlots) override {
            EXPECT_EQ(mediaSlots.size(), 1);
            // EXPECT_EQ does not stop the method, so the size is tested again before first() is
            // called, which needs a list that is not empty. The values are applied to a member,
            // and no pointer from the list is kept.
            if (mediaSlots.size() == 1)
                captured.apply(*mediaSlots.first());
            return true;
        }
        GuiMediaSlot captured;
    } capturing;
    capturing.addMedia(1, 3, QStringList{QStringLiteral(R"({"name": "Seq", "path": "/media/shots",
                           "imageSequence": {"framerate": 25}})")});
    // The frame rate is the only sequence key given, so it alone has a value; the first and last
    // frame stay without one instead of becoming 0.
    EXPECT_EQ(capturing.captured.getFrameRate(), std::optional<qreal>(25.0));
    EXPECT_EQ(capturing.captured.getUrl(), QUrl::fromLocalFile(QStringLiteral("/media/shots")));
    EXPECT_FALSE(capturing.captured.getFirstFrameNumber().has_value());
    EXPECT_FALSE(capturing.captured.getLastFrameNumber().has_value());
    // Duration and playability are missing from the description as well, and their plain defaults
    // remain.
    EXPECT_EQ(capturing.captured.getDuration(), 0.0);
    EXPECT_FALSE(capturing.captured.getIsPlayable());
}

// Against the server: edits through the façade and edits of another client come back to the
// models, which pass the model tester throughout, directly and through a sorting proxy.
class CommandCenterOnServer : public LibrarySessionTest {
protected:
    void SetUp() override {
        LibrarySessionTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that method, so it has to be
        // noticed here before the session and its providers are used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The models and their testers are set up before the library is connected, so the arrival
        // of the whole library is itself checked as a change of the models.
        selector = std::make_unique<CollectionSelectorModel>(libraryProvider());
        sortedSelector = std::make_unique<SortedCollectionSelectorModel>(selector.get());
        playlists = std::make_unique<PlaylistLibraryModel>(playlistProvider());
        sortedPlaylists.setSourceModel(playlists.get());
        // Column 1 holds the text with number and name, by which the proxy orders the playlists.
        sortedPlaylists.sort(1);
        library = session->mediaLibraryModel();
        sortedLibrary.setSourceModel(library);
        // Sources and proxies each get a tester. In Fatal mode a broken model rule ends the run at
        // the signal that shows it, not at some later comparison.
        for (QAbstractItemModel* model : std::initializer_list<QAbstractItemModel*>{
                 selector.get(), sortedSelector.get(), playlists.get(), &sortedPlaylists, library,
                 &sortedLibrary})
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                model, QAbstractItemModelTester::FailureReportingMode::Fatal));
        ASSERT_NO_FATAL_FAILURE(connectLibrary(kManagerLibrary));
    }
    // Takes things down against the order of building: the testers before the models they watch,
    // the sorted selector before its source, and the base last, because the models read from its
    // providers. Resetting an empty pointer is harmless after a skipped SetUp.
    void TearDown() override {
        testers.clear();
        playlists.reset();
        sortedSelector.reset();
        selector.reset();
        LibrarySessionTest::TearDown();
    }
    // Gives an empty string for a collection without a row, so it can be polled in waitFor before
    // the collection has arrived.
    QString nameOf(unsigned int collection) const {
        const int row = selector->getRowForCollectionIndex(collection);
        return row < 0 ? QString() : selector->index(row, 1).data().toString();
    }

    ImplMediaCollectionManager center;
    std::unique_ptr<CollectionSelectorModel> selector;
    std::unique_ptr<SortedCollectionSelectorModel> sortedSelector;
    std::unique_ptr<PlaylistLibraryModel> playlists;
    QSortFilterProxyModel sortedPlaylists;
    // Borrowed from the session, not owned; usable only between SetUp and the TearDown of the
    // base.
    MediaLibraryModel* library = nullptr;
    SortedLibraryModel sortedLibrary;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
};

// Each edit is followed by a wait for its effect before the next one. Later steps depend on this,
// since free numbers are chosen from what has come back.
TEST_F(CommandCenterOnServer, EditsReachTheServerAndComeBackAsModelUpdates) {
    ASSERT_EQ(selector->rowCount(), 3);
    EXPECT_EQ(selector->getSelectedCollectionIndex(), 1);

    // Rows of the library tree that a view of collection 4 and of slot 5/1 shows.
    QSignalSpy changed(library, &QAbstractItemModel::dataChanged);
    // True if one of the collected dataChanged signals covers the row: same parent, and the row
    // within the inclusive range. Columns are not compared. A signal for rows 0 to 254 under a
    // collection thus covers each of its slots.
    const auto reported = [&](const QModelIndex& row) {
        for (const QList<QVariant>& call : changed) {
            const QModelIndex from = call.at(0).toModelIndex();
            const QModelIndex to = call.at(1).toModelIndex();
            if (from.parent() == row.parent() && from.row() <= row.row() && row.row() <= to.row())
                return true;
        }
        return false;
    };
    ASSERT_TRUE(center.appendCollection());
    ASSERT_TRUE(waitFor([&] { return nameOf(3) == QStringLiteral("My collection 3"); }));
    // Rows start at 0 and numbers at 1, so row 2 is collection 3.
    EXPECT_EQ(library->index(2, 1).data().toString(), QStringLiteral("My collection 3"));
    EXPECT_TRUE(reported(library->index(2, 0)));
    // The selection was on 1 before; the appended collection has become the selected one.
    EXPECT_EQ(selector->getSelectedCollectionIndex(), 3);

    // The copy goes to 4 this time, since collection 3 has come back from the server and is taken.
    ASSERT_TRUE(center.copyCollection(5));
    ASSERT_TRUE(waitFor([&] { return selector->getRowForCollectionIndex(4) >= 0; }));
    // Waited for apart from the collection's row, so the test does not assume that one update
    // brings both.
    ASSERT_TRUE(waitFor([&] { return libraryProvider()->slot(SlotIdentifier{4, 1}) != nullptr; }));
    EXPECT_EQ(libraryProvider()->slot(SlotIdentifier{4, 1})->getName(), QStringLiteral("Tone"));
    // Sorted by number the collections are now 1, 2, 3, 4 and 5, which puts 4 in row 3.
    EXPECT_EQ(sortedSelector->index(3, 0).data().toUInt(), 4u);
    const QModelIndex copied = library->index(0, 4, library->index(3, 0));
    EXPECT_TRUE(reported(copied));
    EXPECT_EQ(copied.data().toString(), QStringLiteral("Tone"));
    EXPECT_EQ(sortedLibrary.mapFromSource(copied).data().toString(), QStringLiteral("Tone"));
    // Drops the signals so far, so that the check on slot 5/1 below can only be met by the change
    // of its duration.
    changed.clear();

    // The server knows the medium's own length, which stays the effective one; the replica
    // takes the duration set.
    ASSERT_TRUE(center.updateMediaDuration(5, 1, 12.5));
    ASSERT_TRUE(waitFor([&] {
        const MediaSlot* slot =
            MediaLibraryUtils::findSlot(session->getMediaLibrary()->collections, 5, 1);
        return slot && slot->getCustomMediaDuration() == std::optional<double>(12.5);
    }));
    EXPECT_TRUE(waitFor([&] { return reported(library->index(0, 0, library->index(4, 0))); }));

    ASSERT_TRUE(center.renameCollection(1, QStringLiteral("Opening")));
    ASSERT_TRUE(waitFor([&] { return nameOf(1) == QStringLiteral("Opening"); }));
    ASSERT_TRUE(center.clearSlot(1, 2));
    ASSERT_TRUE(waitFor([&] {
        return !MediaLibraryUtils::findSlot(session->getMediaLibrary()->collections, 1, 2);
    }));
    ASSERT_TRUE(center.removeCollection(2));
    ASSERT_TRUE(waitFor([&] { return selector->getRowForCollectionIndex(2) < 0; }));
    // The library tree keeps a row for a removed collection: its name is gone while its number
    // stays. The selector, in contrast, drops the row.
    EXPECT_FALSE(library->index(1, 1).data().isValid());
    EXPECT_EQ(library->index(1, 0).data().toInt(), 2);
    // One request for each edit: append, copy, duration, rename, clear and remove.
    EXPECT_EQ(patchRequests().size(), 6u);

    // Another operator's edits arrive the same way.
    ASSERT_NO_FATAL_FAILURE(serverEdit(
        R"({"op": "add", "path": "/collections/7", "value": {"name": "Late", "slots": {}}})"));
    ASSERT_NO_FATAL_FAILURE(serverEdit(
        R"({"op": "add", "path": "/playlists/3", "value": {"name": "Evening", "entries": {}}})"));
    ASSERT_TRUE(waitFor([&] { return nameOf(7) == QStringLiteral("Late"); }));
    ASSERT_TRUE(waitFor([&] { return playlists->rowCount() == 2; }));
    // Playlist 3 arrived after playlist 9 but sorts before it, which shows that the proxy placed
    // the new row.
    EXPECT_EQ(sortedPlaylists.index(0, 1).data().toString(), QStringLiteral("3: Evening"));
    ASSERT_NO_FATAL_FAILURE(serverEdit(R"({"op": "remove", "path": "/collections/7"})"));
    ASSERT_TRUE(waitFor([&] { return selector->getRowForCollectionIndex(7) < 0; }));
}

} // namespace
} // namespace tessarine::test
