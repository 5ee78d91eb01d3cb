// The media library and playlist providers and the single media provider over a replica that a
// media library client of the test's own changes (its change reading, without a server): the
// order of their signals within one change, what the mirrors hold after it, and the edge cases.
#include "media_test_support.h"

#include "framework/qt_message_capture.h"
#include "framework/qt_printers.h"

#include "common/media/guimediacollection.h"
#include "common/media/guimediaslot.h"
#include "common/media/guiplaylist.h"
#include "common/media/guiplaylistentry.h"
#include "common/media/medialibraryprovider.h"
#include "common/media/medialibraryproxy.h"
#include "common/media/playlistprovider.h"
#include "common/media/singlemediaprovider.h"
#include "common/medialibrary/medialibraryapi.h"

#include "glimvane/core/patch.h"

#include <QtGui/QUndoStack>
#include <QtTest/QSignalSpy>

namespace tessarine::test {
namespace {

// Collection 1: slots 1 (10 s), 2 (5 s), 3 (4 s); collection 2: slot 1 (8 s). Playlist 1
// plays 1/1, 1/2, 1/3; playlist 2 plays 1/2 and 2/1.
const char* const kProvidersLibrary = R"({
    "collections": {
        "1": {"name": "Clips", "slots": {
            "1": {"name": "One", "contentUrl": "file:///one.y4m", "customDuration": 10},
            "2": {"name": "Two", "contentUrl": "file:///two.y4m", "customDuration": 5},
            "3": {"name": "Three", "contentUrl": "file:///three.y4m", "customDuration": 4}}},
        "2": {"name": "More", "slots": {
            "1": {"name": "Eight", "contentUrl": "file:///eight.y4m", "customDuration": 8}}}},
    "playlists": {
        "1": {"name": "Show", "entries": {
            "1.0": {"mediaUrl": "core://collections/1/slots/1", "transitionType": "directCut"},
            "2.0": {"mediaUrl": "core://collections/1/slots/2", "transitionType": "directCut"},
            "3.0": {"mediaUrl": "core://collections/1/slots/3", "transitionType": "directCut"}}},
        "2": {"name": "Other", "entries": {
            "1.0": {"mediaUrl": "core://collections/1/slots/2", "transitionType": "directCut"},
            "2.0": {"mediaUrl": "core://collections/2/slots/1", "transitionType": "directCut"}}}},
    "cuegroups": {}})";

// Text that does not parse is reported here, and the patch is returned all the same, so the caller
// will usually fail as well.
Patch patchOf(const std::string& text) {
    Patch patch;
    EXPECT_TRUE(patch.parseString(text)) << text;
    return patch;
}

// A replica, the client that changes it, and the providers over both, filled as after a read
// of the whole library.
class Providers : public ::testing::Test {
protected:
    void SetUp() override {
        programSession();
        library = libraryFromJson(kProvidersLibrary);
        // The client gets a plain pointer to the replica, which the fixture's own reference keeps
        // alive. The proxy needs both, so the three are created in this order.
        api = std::make_unique<MediaLibraryApi>(QString(), nullptr, library.get());
        proxy = std::make_unique<MediaLibraryProxy>(library, api.get());
        // No server announces the library in this test, so the signal that follows a full read is
        // sent by hand. The providers fill their mirrors from it.
        Q_EMIT api->mediaLibraryReplaced();
        // Watched only after the first fill, so the log of each test starts empty.
        log.watch(proxy->playlistProvider(), QStringLiteral("playlists"));
        log.watch(proxy->mediaLibraryProvider(), QStringLiteral("collections"));
        // The baseline for the tests which check that changes from the server push no commands;
        // the stack belongs to the session and may already hold some.
        commandsBefore = programSession()->getQUndoStack()->count();
    }
    // The patch takes the same path as one from the server. A refused patch ends only this
    // function and not the calling test, which goes on with its own expectations.
    void change(const std::string& patch) {
        ASSERT_TRUE(api->applyMediaLibraryPatch(patchOf(patch))) << patch;
    }
    MediaLibraryProvider& collections() { return *proxy->mediaLibraryProvider(); }
    PlaylistProvider& playlists() { return *proxy->playlistProvider(); }

    // Members are destroyed in reverse order: the proxy goes before the client, and the client
    // before the replica it points to.
    Ref<MediaLibrary> library;
    std::unique_ptr<MediaLibraryApi> api;
    std::unique_ptr<MediaLibraryProxy> proxy;
    SignalLog log;
    int commandsBefore = 0;
};

// Checks the mirrors after the first fill, with the run times summed up from the slots' durations:
// 10 + 5 + 4 = 19 for playlist 1.
TEST_F(Providers, ReplacementFillsTheMirrorsWithRunTimes) {
    ASSERT_EQ(collections().collections().size(), 2);
    EXPECT_EQ(collections().collection(1)->name, QStringLiteral("Clips"));
    EXPECT_EQ(collections().collection(1)->size, 3);
    EXPECT_EQ(collections().slots_(1).size(), 3);
    const auto show = playlists().playlist(1);
    ASSERT_TRUE(show);
    EXPECT_EQ(show->getName(), QStringLiteral("Show"));
    EXPECT_EQ(show->getEntryCount(), 3u);
    EXPECT_EQ(show->getDuration(), 19.0);
    const auto third = playlists().entry(1, EntryAddress(3, 0));
    ASSERT_TRUE(third);
    // The third entry starts after the 10 and 5 seconds before it and ends 4 seconds later, at 19.
    EXPECT_EQ(third->getRuntimeBefore(), 15.0);
    EXPECT_EQ(third->getRuntimeAfter(), 19.0);
    // An entry shares the provider's slot object.
    EXPECT_EQ(third->getSlot(), collections().slot(SlotIdentifier{1, 3}));
    // Slot 1/2 is played by entry 2.0 of playlist 1 and by entry 1.0 of playlist 2.
    EXPECT_EQ(playlists().slotEntries(MediaAddress{1, 2}).size(), 2);
    // 5 seconds of slot 1/2 and 8 of slot 2/1.
    EXPECT_EQ(playlists().playlist(2)->getDuration(), 13.0);
}

TEST_F(Providers, OneBatchSignalsPlaylistProviderThenCollectionsThenEntriesThenPlaylists) {
    // The duration of slot 1/2 changes: both playlists that play it are re-timed.
    change(R"({"op": "replace", "path": "/collections/1/slots/2/customDuration", "value": 7})");
    // The list fixes the order within one change: the slot is updated first, then the entries that
    // play it or start later, then the playlists whose totals follow from the entries. Entry 1.0
    // of playlist 1 is missing because it neither plays the slot nor moves in time.
    const QStringList expected = {
        "playlists.beforeLibraryModified", "collections.slotChanged",
        "collections.libraryModified",     "playlists.entryChanged", // 1/2.0, slot refreshed
        "playlists.entryChanged",                                    // 1/3.0, later start
        "playlists.entryChanged",                                    // 2/1.0, slot refreshed
        "playlists.entryChanged",                                    // 2/2.0, later start
        "playlists.playlistChanged",       "playlists.playlistChanged",
        "playlists.libraryModified"};
    EXPECT_EQ(log.names, expected);
    // The slot went from 5 to 7 seconds, so both totals grow by 2: 10 + 7 + 4 = 21 and 7 + 8 = 15.
    // The third entry now starts at 10 + 7 = 17.
    EXPECT_EQ(playlists().playlist(1)->getDuration(), 21.0);
    EXPECT_EQ(playlists().playlist(2)->getDuration(), 15.0);
    EXPECT_EQ(playlists().entry(1, EntryAddress(3, 0))->getRuntimeBefore(), 17.0);
    EXPECT_EQ(collections().slot(SlotIdentifier{1, 2})->getDuration(), 7.0);
    // A change that came from the server sends nothing back.
    EXPECT_EQ(programSession()->getQUndoStack()->count(), commandsBefore);
}

// Only the name is in the patch. The entry count and the duration are worked out by the provider
// and must survive the refresh of the playlist object.
TEST_F(Providers, RenamedPlaylistKeepsItsCountAndRunTime) {
    QSignalSpy changed(&playlists(), &AbstractPlaylistProvider::playlistChanged);
    change(R"({"op": "replace", "path": "/playlists/1/name", "value": "Evening"})");
    ASSERT_EQ(changed.count(), 1);
    const auto show = playlists().playlist(1);
    EXPECT_EQ(show->getName(), QStringLiteral("Evening"));
    EXPECT_EQ(show->getEntryCount(), 3u);
    EXPECT_EQ(show->getDuration(), 19.0);
}

TEST_F(Providers, EntriesMovedAndRemovedKeepCountsAndRunTimesRight) {
    // Entry 1.0, 10 seconds long, goes to the end. The order is now 2.0, 3.0, 5.0, so the moved
    // entry starts at 5 + 4 = 9 and entry 2.0 at 0, while count and total stay the same.
    change(R"({"op": "move", "from": "/playlists/1/entries/1.0", "path": "/playlists/1/entries/5.0"})");
    const auto show = playlists().playlist(1);
    EXPECT_EQ(show->getEntryCount(), 3u);
    EXPECT_EQ(show->getDuration(), 19.0);
    EXPECT_FALSE(playlists().entry(1, EntryAddress(1, 0)));
    EXPECT_EQ(playlists().entry(1, EntryAddress(5, 0))->getRuntimeBefore(), 9.0);
    EXPECT_EQ(playlists().entry(1, EntryAddress(2, 0))->getRuntimeBefore(), 0.0);

    // Leaves 3.0 with 4 seconds and 5.0 with 10, together 14.
    change(R"({"op": "remove", "path": "/playlists/1/entries/2.0"})");
    EXPECT_EQ(playlists().playlist(1)->getEntryCount(), 2u);
    EXPECT_EQ(playlists().playlist(1)->getDuration(), 14.0);
    // Playlist 2 still plays the slot; only the entry of playlist 1 has left the list of its
    // users.
    EXPECT_EQ(playlists().slotEntries(MediaAddress{1, 2}).size(), 1);
}

TEST_F(Providers, PlaylistThatTheLibraryNoLongerHoldsIsDropped) {
    // The replica lost playlist 2 while the change named it as changed.
    library->playlists.remove(2);
    // The change is written by hand and handed straight to the provider, since the playlist was
    // taken out of the replica behind the client's back.
    LibraryModifications modifications;
    modifications.playlistModifications.push_back({2, ModificationType::Changed});
    QSignalSpy removed(&playlists(), &AbstractPlaylistProvider::playlistRemoved);
    QtMessageCapture messages;
    playlists().onLibraryModified(modifications);
    // A playlist that cannot be found is treated as removed: listeners get the removal signal, and
    // the entries go with it.
    EXPECT_EQ(removed.count(), 1);
    EXPECT_FALSE(playlists().playlist(2));
    EXPECT_TRUE(playlists().entries(2).isEmpty());
    EXPECT_EQ(playlists().playlists().size(), 1);
    // Slot 2/1 was played by playlist 2 alone, so the lookup from slot to entries must be empty as
    // well.
    EXPECT_EQ(playlists().slotEntries(MediaAddress{2, 1}).size(), 0);
    EXPECT_EQ(messages.count(QtWarningMsg, QStringLiteral("Couldn't change playlist: 2")), 1);
}

// The replica has no collection 4. A change that claims it was added must neither create it there
// nor announce it.
TEST_F(Providers, CollectionReportedAddedIsOnlyLookedUp) {
    CollectionLibraryModifications modifications;
    modifications.collectionModifications.push_back({4, ModificationType::Added});
    QSignalSpy added(&collections(), &AbstractMediaLibraryProvider::collectionAdded);
    QtMessageCapture messages;
    // The provider returns the changes it could carry out. The unknown collection is missing from
    // that result, so those who work with it do not hear of it.
    const CollectionLibraryModifications applied = collections().onLibraryModified(modifications);
    EXPECT_EQ(added.count(), 0);
    EXPECT_TRUE(applied.collectionModifications.empty());
    // The client's replica shows what the server holds, nothing more.
    EXPECT_EQ(library->collections.find(4), nullptr);
    EXPECT_FALSE(collections().collection(4));
}

TEST_F(Providers, CollectionChangeKeepsItsSlotListComplete) {
    // Held from before the changes, to show below that the provider goes on using this very
    // object.
    std::shared_ptr<GuiMediaSlot> three = collections().slot(SlotIdentifier{1, 3});
    change(R"({"op": "replace", "path": "/collections/1/name", "value": "Renamed"})");
    EXPECT_EQ(collections().collection(1)->name, QStringLiteral("Renamed"));
    // Renaming refreshes the collection object, but its three slots must stay listed.
    EXPECT_EQ(collections().slots_(1).size(), 3);
    EXPECT_TRUE(collections().slots_(1).contains(three));

    // The whole collection replaced: its slot objects follow, a slot it lost is emptied.
    change(R"({"op": "replace", "path": "/collections/1", "value": {"name": "New", "slots": {
        "1": {"name": "Uno", "contentUrl": "file:///one.y4m", "customDuration": 10},
        "2": {"name": "Two", "contentUrl": "file:///two.y4m", "customDuration": 5}}}})");
    EXPECT_EQ(collections().slot(SlotIdentifier{1, 1})->getName(), QStringLiteral("Uno"));
    // Slot 3 is not in the new collection. Its object loses its content but stays the one that the
    // lookup returns, so anyone who holds it sees the slot become empty.
    EXPECT_EQ(three->getName(), QString());
    EXPECT_EQ(collections().slot(SlotIdentifier{1, 3}), three);
    EXPECT_EQ(programSession()->getQUndoStack()->count(), commandsBefore);
}

// Removing a collection ends its own object and its slot list, while the slot objects live on
// without content, for views and entries that still hold them.
TEST_F(Providers, RemovedCollectionEmptiesItsSlotObjectsInPlace) {
    std::shared_ptr<GuiMediaSlot> eight = collections().slot(SlotIdentifier{2, 1});
    QSignalSpy nameChanged(eight.get(), &GuiMediaSlot::nameChanged);
    change(R"({"op": "remove", "path": "/collections/2"})");
    // The name goes from Eight to empty in one step, so there is one signal.
    EXPECT_EQ(nameChanged.count(), 1);
    // The lookup by identifier still finds the object, although the collection no longer exists
    // and lists no slots.
    EXPECT_EQ(collections().slot(SlotIdentifier{2, 1}), eight);
    EXPECT_EQ(eight->getUrl(), QUrl());
    EXPECT_FALSE(collections().collection(2));
    EXPECT_TRUE(collections().slots_(2).isEmpty());
    // The entry that played it shows the emptied object.
    EXPECT_EQ(playlists().entrySlot(2, EntryAddress(2, 0)), eight);
}

TEST_F(Providers, ReplacementKeepsSlotObjectsAndEmptiesThoseThatWent) {
    std::shared_ptr<GuiMediaSlot> one = collections().slot(SlotIdentifier{1, 1});
    std::shared_ptr<GuiMediaSlot> eight = collections().slot(SlotIdentifier{2, 1});
    QSignalSpy oneNamed(one.get(), &GuiMediaSlot::nameChanged);
    // Read into the existing library object and not into a new one, because the client and the
    // proxy were given this one.
    ASSERT_TRUE(library->parseJson(libraryFromJson(R"({"collections": {"1": {"name": "Clips",
        "slots": {"1": {"name": "One", "contentUrl": "file:///one.y4m", "customDuration": 12}}}},
        "playlists": {}, "cuegroups": {}})")->toJson()));
    QSignalSpy reset(&playlists(), &AbstractPlaylistProvider::reset);
    Q_EMIT api->mediaLibraryReplaced();
    // A full read is announced by one reset of the playlist provider.
    EXPECT_EQ(reset.count(), 1);
    // The slot is in both libraries, so its object is kept and only brought up to date, here from
    // 10 to 12 seconds.
    EXPECT_EQ(collections().slot(SlotIdentifier{1, 1}), one);
    EXPECT_EQ(one->getDuration(), 12.0);
    // A slot that stays is updated in one step: its unchanged name says nothing.
    EXPECT_EQ(oneNamed.count(), 0);
    EXPECT_EQ(collections().slot(SlotIdentifier{2, 1}), eight);
    EXPECT_EQ(eight->getUrl(), QUrl());
    EXPECT_TRUE(collections().slots_(2).isEmpty());
    // The new library has one slot in collection 1 and no playlists. The emptied objects of the
    // others do not count as members of the collection.
    EXPECT_EQ(collections().slots_(1).size(), 1);
    EXPECT_TRUE(playlists().playlists().isEmpty());
    EXPECT_EQ(programSession()->getQUndoStack()->count(), commandsBefore);
}

// Unknown keys give an empty list, a null pointer or no value, and never a new entry in the
// mirrors' results.
TEST_F(Providers, LookupsOfUnknownKeysAreEmpty) {
    EXPECT_TRUE(playlists().entries(9).isEmpty());
    EXPECT_TRUE(playlists().slotEntries(MediaAddress{9, 9}).isEmpty());
    EXPECT_FALSE(playlists().playlist(9));
    EXPECT_FALSE(playlists().entry(1, EntryAddress(9, 0)));
    // An identifier can also name a playlist or a collection. Neither stands for one slot, so the
    // lookup gives null.
    EXPECT_FALSE(collections().slot(MediaItemIdentifier(PlaylistIdentifier{1})));
    EXPECT_FALSE(collections().slot(MediaItemIdentifier(CollectionIdentifier{1})));
    // An entry identifier resolves to the slot that the entry plays; entry 9.0 does not exist and
    // gives no value.
    EXPECT_EQ(collections().resolveSlotId(EntryIdentifier(1, 2, 0)), (SlotIdentifier{1, 2}));
    EXPECT_EQ(collections().resolveSlotId(EntryIdentifier(1, 9, 0)), std::nullopt);
    EXPECT_EQ(collections().slotIdsByMediaUrl(QUrl(QStringLiteral("file:///two.y4m"))),
              QList<SlotIdentifier>({SlotIdentifier{1, 2}}));
}

TEST_F(Providers, SlotsByUrlFollowEveryChangeOfAUrl) {
    using Ids = QList<SlotIdentifier>;
    const QUrl two(QStringLiteral("file:///two.y4m"));
    const QUrl moved(QStringLiteral("file:///moved.y4m"));
    // Lists are compared with their order, which is by collection and then by slot.
    const auto byUrl = [this](const QUrl& url) {
        return collections().slotIdsByMediaUrl(url);
    };
    EXPECT_EQ(byUrl(two), Ids({SlotIdentifier{1, 2}}));
    // Any spelling of an equal URL finds it.
    EXPECT_EQ(byUrl(QUrl(QStringLiteral("FILE:///tw%6F.y4m"))), Ids({SlotIdentifier{1, 2}}));
    // An empty query makes a different URL, as it does for QUrl itself.
    EXPECT_EQ(byUrl(QUrl(QStringLiteral("file:///two.y4m?"))), Ids());
    change(R"({"op": "replace", "path": "/collections/1/slots/2/contentUrl",
               "value": "file:///moved.y4m"})");
    // The slot must leave its old URL as well as appear under the new one; a leftover would give a
    // slot that no longer has that media.
    EXPECT_EQ(byUrl(two), Ids());
    EXPECT_EQ(byUrl(moved), Ids({SlotIdentifier{1, 2}}));
    change(R"({"op": "add", "path": "/collections/2/slots/5",
               "value": {"name": "Five", "contentUrl": "file:///moved.y4m"}})");
    EXPECT_EQ(byUrl(moved), Ids({SlotIdentifier{1, 2}, SlotIdentifier{2, 5}}));
    // A removed slot stays as an empty object, under the empty URL.
    change(R"({"op": "remove", "path": "/collections/1/slots/2"})");
    // Slot 1/2 has moved from this URL to the empty one, so only the added slot 2/5 is left here.
    EXPECT_EQ(byUrl(moved), Ids({SlotIdentifier{2, 5}}));
    EXPECT_EQ(byUrl(QUrl()), Ids({SlotIdentifier{1, 2}}));
    // An object someone holds may be given another URL there.
    collections().slot(SlotIdentifier{1, 1})->setUrl(moved);
    // The setter was called on the object and not through a patch, so the lookup has to follow the
    // objects' own changes. Slot 1/1 also comes first although it joined last.
    EXPECT_EQ(byUrl(moved), Ids({SlotIdentifier{1, 1}, SlotIdentifier{2, 5}}));
    EXPECT_EQ(byUrl(QUrl(QStringLiteral("file:///one.y4m"))), Ids());
    // The library read again: every object under the URL it now has, as a walk finds it.
    Q_EMIT api->mediaLibraryReplaced();
    // All slots the test has seen, the emptied 1/2 included, in the order in which the lookup
    // lists them.
    const Ids known = {SlotIdentifier{1, 1}, SlotIdentifier{1, 2}, SlotIdentifier{1, 3},
                       SlotIdentifier{2, 1}, SlotIdentifier{2, 5}};
    // The expected list is built by asking every known object for its URL, so the test makes no
    // assumption about what the second read left in each of them.
    for (const QUrl& url : {two, moved, QUrl(), QUrl(QStringLiteral("file:///one.y4m"))}) {
        Ids walked;
        for (const SlotIdentifier& id : known)
            if (collections().slot(id)->getUrl() == url)
                walked.append(id);
        EXPECT_EQ(byUrl(url), walked) << url.toString().toStdString();
    }
}

TEST_F(Providers, FollowedEntryResolvesAgainWhenItIsRemoved) {
    SingleMediaProvider followed(proxy.get(), EntryIdentifier(1, 2, 0));
    // Entry 2.0 of playlist 1 plays slot 1/2, so following the entry gives that slot.
    EXPECT_EQ(followed.slotId(), (SlotIdentifier{1, 2}));
    ASSERT_TRUE(followed.slot());
    // Watched only now, so the signals of the first resolution are not in the log.
    SignalLog seen;
    seen.watch(&followed, QStringLiteral("single"));
    // A rename of its playlist does not touch it.
    change(R"({"op": "replace", "path": "/playlists/1/name", "value": "Evening"})");
    EXPECT_TRUE(seen.names.isEmpty());
    change(R"({"op": "remove", "path": "/playlists/1/entries/2.0"})");
    // The slot identifier changes first, then the entry, then the slot. All three go because the
    // slot was reached only through the entry.
    EXPECT_EQ(seen.names, QStringList({"single.slotIdChanged", "single.entryChanged",
                                       "single.slotChanged"}));
    // The followed identifier stays although nothing is found under it. That is what lets the
    // provider pick the entry up again when it returns.
    EXPECT_EQ(followed.entryId(), EntryIdentifier(1, 2, 0));
    EXPECT_FALSE(followed.entry());
    EXPECT_FALSE(followed.slot());

    // The entry comes back: it is followed again.
    seen.names.clear();
    change(R"({"op": "add", "path": "/playlists/1/entries/2.0",
               "value": {"mediaUrl": "core://collections/2/slots/1"}})");
    // The new entry has the old address but plays slot 2/1, so the provider must resolve the slot
    // afresh and not return to 1/2.
    EXPECT_EQ(followed.slotId(), (SlotIdentifier{2, 1}));
    EXPECT_EQ(followed.slot(), collections().slot(SlotIdentifier{2, 1}));
}

TEST_F(Providers, FollowingAPlaylistResolvesNothing) {
    SingleMediaProvider followed(proxy.get());
    // Installed before setId(), since the warning is given during that call.
    QtMessageCapture messages;
    QSignalSpy idChanged(&followed, &SingleMediaProvider::idChanged);
    // The identifier is accepted and announced, but a playlist stands for no single slot, so a
    // warning is logged and the slot stays null.
    followed.setId(PlaylistIdentifier{1});
    EXPECT_EQ(idChanged.count(), 1);
    EXPECT_EQ(messages.count(QtWarningMsg, QStringLiteral("Can only set entry or slot here")), 1);
    EXPECT_FALSE(followed.slot());
}

} // namespace
} // namespace tessarine::test
