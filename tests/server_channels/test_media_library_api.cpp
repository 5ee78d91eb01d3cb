// The media library client against the loopback server (the whole library, 1,000 edits made on
// the server) and against the Python peer (framings, cut streams, keep-alive floods), and its
// reading of changes on a replica of its own.
#include "channels_fixture.h"
#include "framework/qt_message_capture.h"
#include "support/library_modification_printers.h"
#include "support/loopback.h"

#include "common/media/guimediaslot.h"
#include "common/media/medialibraryprovider.h"
#include "common/media/medialibraryproxy.h"
#include "common/medialibrary/medialibraryapi.h"
#include "common/models/medialibrarymodel.h"
#include "common/models/sortedlibrarymodel.h"

#include "glimvane/core/json.h"
#include "glimvane/core/patch.h"
#include "glimvane/media/media_library.h"
#include "glimvane/media/media_library_patcher.h"
#include "glimvane/media/media_library_path_utils.h"
#include "glimvane/media/media_slot.h"
#include "glimvane/media/playlist_entry.h"

#include <QtCore/QJsonArray>
#include <QtCore/QLoggingCategory>
#include <QtCore/QThread>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include <random>

namespace tessarine::test {
namespace {

using Type = ModificationType;

// Takes one operation or an array of them. A text that does not parse fails the test with the text
// shown, but the patch is still returned, so the caller goes on.
Patch patchOf(const std::string& text) {
    Patch patch;
    EXPECT_TRUE(patch.parseString(text)) << text;
    return patch;
}

// Libraries are compared by the text of their JSON documents, so a difference in any member that
// is written out shows, without a comparison for each type.
std::string libraryText(const MediaLibrary& library) { return library.toJson().toString(false); }

// Collects every libraryModified.
struct Modifications {
    // The connection is made without a context object and lasts as long as the api, while the
    // lambda writes to this object. It must therefore not be outlived by an api that still sends
    // signals, which is why it is declared after its api.
    explicit Modifications(MediaLibraryApi& api) {
        QObject::connect(&api, &MediaLibraryApi::libraryModified,
                         [this](const LibraryModifications& m) { received.push_back(m); });
    }
    std::vector<LibraryModifications> received;
};

// A library of the client's own, for the reading of changes.
Ref<MediaLibrary> smallLibrary() {
    Ref<MediaLibrary> library(new MediaLibrary);
    Json json;
    // The cases below count on these numbers: collection 3 with slots 5 and 6, playlist 1 with
    // entries 1.0 and 2.0, an empty playlist 2, and cue group 4 with cue 2. Playlist 9 must stay
    // missing, as several patches are refused for naming it. A new library is built at each call,
    // so a second one serves as the untouched original.
    EXPECT_TRUE(Json::parseString(R"({
        "collections": {"3": {"name": "Clips", "slots": {
            "5": {"name": "Five", "contentUrl": "file:///five.y4m"},
            "6": {"name": "Six", "contentUrl": "file:///six.y4m"}}}},
        "playlists": {
            "1": {"name": "One", "entries": {
                "1.0": {"mediaUrl": "core://collections/3/slots/5"},
                "2.0": {"mediaUrl": "core://collections/3/slots/6"}}},
            "2": {"name": "Two", "entries": {}}},
        "cuegroups": {"4": {"name": "Show", "active": true, "cues": {
            "2": {"timecode": 10.0, "label": "Go", "action": "play"}}}}})",
                                  json));
    EXPECT_TRUE(library->parseJson(json));
    return library;
}

// Each item once, in the order a mirror applies it: removals, additions, changes. An item
// removed and added again under its number in one change (an imported library, an entry added
// in place of another) is both, removed first; one that the change added and removed again is
// nothing.
TEST(MediaLibraryChanges, EachChangeIsReportedAsOneSetOfModifications) {
    struct Case {
        const char* name;
        std::string patch;
        // Lists that a case does not set are empty, and all six are compared below, so a report of
        // an unexpected kind fails the case too.
        LibraryModifications expected;
    };
    // Items that come or go inside a collection, playlist or cue group are not listed on their own
    // unless an operation names them: the import adds slot 3/1 within the value of collection 3
    // and expects the collection alone. Slot 3/6, renamed and then lost with its collection, is
    // named by the first operation, so it is expected, and as removed rather than changed.
    const Case cases[] = {
        {"a slot renamed",
         R"({"op": "replace", "path": "/collections/3/slots/5/name", "value": "a  b"})",
         {.mediaModifications = {{{3, 5}, Type::Changed}}}},
        {"a slot removed",
         R"({"op": "remove", "path": "/collections/3/slots/5"})",
         {.mediaModifications = {{{3, 5}, Type::Removed}}}},
        {"a collection added",
         R"({"op": "add", "path": "/collections/4", "value": {"name": "New", "slots": {}}})",
         {.collectionModifications = {{4, Type::Added}}}},
        {"an entry moved inside its playlist",
         R"({"op": "move", "from": "/playlists/1/entries/1.0", "path": "/playlists/1/entries/4.0"})",
         {.entryModifications = {{EntryIdentifier(1, 1, 0), Type::Removed},
                                 {EntryIdentifier(1, 4, 0), Type::Added}}}},
        {"an entry taken to another playlist",
         R"([{"op": "remove", "path": "/playlists/1/entries/2.0"},
             {"op": "add", "path": "/playlists/2/entries/7.0", "value": {"mediaUrl": "core://collections/3/slots/6"}}])",
         {.entryModifications = {{EntryIdentifier(1, 2, 0), Type::Removed},
                                 {EntryIdentifier(2, 7, 0), Type::Added}}}},
        {"a playlist renamed and an entry removed in one change",
         R"([{"op": "replace", "path": "/playlists/2/name", "value": "Deux"},
             {"op": "remove", "path": "/playlists/1/entries/1.0"}])",
         {.playlistModifications = {{2, Type::Changed}},
          .entryModifications = {{EntryIdentifier(1, 1, 0), Type::Removed}}}},
        {"a whole library replaced, as an import does",
         R"([{"op": "remove", "path": "/collections/3"},
             {"op": "remove", "path": "/playlists/1"},
             {"op": "remove", "path": "/playlists/2"},
             {"op": "remove", "path": "/cuegroups/4"},
             {"op": "add", "path": "/collections/3", "value": {"name": "Other", "slots": {
                 "1": {"name": "One", "contentUrl": "file:///one.y4m"}}}},
             {"op": "add", "path": "/collections/7", "value": {"name": "Seven", "slots": {}}},
             {"op": "add", "path": "/playlists/1", "value": {"name": "Uno", "entries": {}}},
             {"op": "add", "path": "/cuegroups/4", "value": {"name": "Again", "cues": {}}}])",
         {.playlistModifications = {{1, Type::Removed}, {2, Type::Removed}, {1, Type::Added}},
          .collectionModifications = {{3, Type::Removed}, {3, Type::Added}, {7, Type::Added}},
          .cueGroupModifications = {{4, Type::Removed}, {4, Type::Added}}}},
        {"a slot and its collection taken out and the collection put back with it",
         R"([{"op": "remove", "path": "/collections/3/slots/5"},
             {"op": "remove", "path": "/collections/3"},
             {"op": "add", "path": "/collections/3", "value": {"name": "Back", "slots": {
                 "5": {"name": "Five again", "contentUrl": "file:///five.y4m"}}}}])",
         {.collectionModifications = {{3, Type::Removed}, {3, Type::Added}},
          .mediaModifications = {{{3, 5}, Type::Removed}, {{3, 5}, Type::Added}}}},
        {"a slot renamed in a collection removed in the same change",
         R"([{"op": "replace", "path": "/collections/3/slots/6/name", "value": "last words"},
             {"op": "remove", "path": "/collections/3"}])",
         {.collectionModifications = {{3, Type::Removed}},
          .mediaModifications = {{{3, 6}, Type::Removed}}}},
        {"an entry removed and another added under its address",
         R"([{"op": "remove", "path": "/playlists/1/entries/1.0"},
             {"op": "add", "path": "/playlists/1/entries/1.0", "value": {"mediaUrl": "core://collections/3/slots/6"}}])",
         {.entryModifications = {{EntryIdentifier(1, 1, 0), Type::Removed},
                                 {EntryIdentifier(1, 1, 0), Type::Added}}}},
        {"a cue removed and added again",
         R"([{"op": "remove", "path": "/cuegroups/4/cues/2"},
             {"op": "add", "path": "/cuegroups/4/cues/2", "value": {"label": "Again", "action": "stop"}}])",
         {.cueModifications = {{4, 2, Type::Removed}, {4, 2, Type::Added}}}},
    };
    for (const Case& item : cases) {
        Ref<MediaLibrary> library = smallLibrary();
        // Applying a patch works on the replica alone, so neither a host nor a network manager is
        // needed here.
        MediaLibraryApi api(QString(), nullptr, library.get());
        Modifications seen(api);
        EXPECT_TRUE(api.applyMediaLibraryPatch(patchOf(item.patch))) << item.name;
        // One patch gives one signal, however many operations it has. The import case has eight
        // and still expects a single set.
        ASSERT_EQ(seen.received.size(), 1u) << item.name;
        const LibraryModifications& got = seen.received.front();
        EXPECT_EQ(got.playlistModifications, item.expected.playlistModifications) << item.name;
        EXPECT_EQ(got.entryModifications, item.expected.entryModifications) << item.name;
        EXPECT_EQ(got.collectionModifications, item.expected.collectionModifications) << item.name;
        EXPECT_EQ(got.mediaModifications, item.expected.mediaModifications) << item.name;
        EXPECT_EQ(got.cueGroupModifications, item.expected.cueGroupModifications) << item.name;
        EXPECT_EQ(got.cueModifications, item.expected.cueModifications) << item.name;
    }
}

// An item that one change added and took out again was never there for a mirror.
TEST(MediaLibraryChanges, AnItemAddedAndRemovedAgainInOneChangeIsNotReported) {
    Ref<MediaLibrary> library = smallLibrary();
    MediaLibraryApi api(QString(), nullptr, library.get());
    Modifications seen(api);
    EXPECT_TRUE(api.applyMediaLibraryPatch(patchOf(R"([
        {"op": "add", "path": "/collections/9", "value": {"name": "Brief", "slots": {}}},
        {"op": "add", "path": "/playlists/5", "value": {"name": "Brief", "entries": {}}},
        {"op": "remove", "path": "/collections/9"},
        {"op": "remove", "path": "/playlists/5"}])")));
    // A change that comes to nothing sends no signal at all, rather than one with empty lists.
    EXPECT_TRUE(seen.received.empty());
    EXPECT_EQ(libraryText(*library), libraryText(*smallLibrary()));
}

// What a change touched is read from its paths alone.
TEST(MediaLibraryChanges, CueGroupsAndCuesAreReadFromThePaths) {
    struct Case {
        const char* patch;
        std::vector<CueGroupModification> groups;
        std::vector<CueModification> cues;
    };
    // The first patch names cue 2 through its label, so cue 4/2 counts as changed and its group
    // does not. The second names a member of the group itself, and there the group is what
    // changed.
    const Case cases[] = {
        {R"({"op": "replace", "path": "/cuegroups/4/cues/2/label", "value": "x"})",
         {},
         {{4, 2, Type::Changed}}},
        {R"({"op": "replace", "path": "/cuegroups/4/name", "value": "x"})",
         {{4, Type::Changed}},
         {}},
        {R"({"op": "add", "path": "/cuegroups/5", "value": {}})", {{5, Type::Added}}, {}},
        {R"([{"op": "remove", "path": "/cuegroups/4/cues/3"}, {"op": "remove", "path": "/cuegroups/6"}])",
         {{6, Type::Removed}},
         {{4, 3, Type::Removed}}},
    };
    for (const Case& item : cases) {
        Ref<MediaLibrary> library(new MediaLibrary);
        MediaLibraryApi api(QString(), nullptr, library.get());
        Modifications seen(api);
        // The patch is not applied: the library is empty and holds none of the items named.
        // changesOf works out the changes from the patch, and emitLibraryChanges sends them as one
        // set.
        api.emitLibraryChanges(MediaLibraryApi::changesOf(patchOf(item.patch)));
        ASSERT_EQ(seen.received.size(), 1u) << item.patch;
        EXPECT_EQ(seen.received.front().cueGroupModifications, item.groups) << item.patch;
        EXPECT_EQ(seen.received.front().cueModifications, item.cues) << item.patch;
    }
}

// The library patcher moves entries inside their playlist only; a move between playlists that
// another patcher takes is still reported, as the entry leaving one playlist and joining the
// other.
TEST(MediaLibraryChanges, AMoveBetweenPlaylistsIsReportedAsRemovedThenAdded) {
    Ref<MediaLibrary> library = smallLibrary();
    MediaLibraryApi api(QString(), nullptr, library.get());
    Modifications seen(api);
    // Applying this patch would be refused, so the report is made from it directly. The "from"
    // path gives entry 2.0 of playlist 1 as removed, and "path" gives entry 7.0 of playlist 2 as
    // added.
    api.emitLibraryChanges(MediaLibraryApi::changesOf(patchOf(
        R"({"op": "move", "from": "/playlists/1/entries/2.0", "path": "/playlists/2/entries/7.0"})")));
    ASSERT_EQ(seen.received.size(), 1u);
    EXPECT_EQ(seen.received.front().entryModifications,
              (std::vector<EntryModification>{{EntryIdentifier(1, 2, 0), Type::Removed},
                                              {EntryIdentifier(2, 7, 0), Type::Added}}));
}

TEST(MediaLibraryChanges, ARefusedChangeLeavesTheReplicaAsItWasAndReportsNothing) {
    // Both texts parse as patches, which patchOf checks, so what is refused is applying them.
    const char* const refused[] = {
        // The first operation goes through, the second names a missing playlist.
        R"([{"op": "replace", "path": "/collections/3/slots/5/name", "value": "changed"},
            {"op": "replace", "path": "/playlists/9/name", "value": "none"}])",
        R"([{"op": "move", "from": "/playlists/1/entries/1.0", "path": "/playlists/2/entries/1.0"},
            {"op": "remove", "path": "/collections/3"},
            {"op": "get", "path": "/collections/3"}])",
    };
    for (const char* text : refused) {
        Ref<MediaLibrary> library = smallLibrary();
        // Taken before the patch is applied, since the same library is compared with it
        // afterwards. In the first patch the slot has its new name by the time the second
        // operation fails, so the old name must be put back.
        const std::string before = libraryText(*library);
        MediaLibraryApi api(QString(), nullptr, library.get());
        Modifications seen(api);
        EXPECT_FALSE(api.applyMediaLibraryPatch(patchOf(text))) << text;
        EXPECT_EQ(libraryText(*library), before) << text;
        EXPECT_TRUE(seen.received.empty()) << text;
    }
}

// Item numbers are read one way by the patcher, the rollback and the change report: a number
// that only begins with digits, or carries a sign or blanks, names no item for any of them. A
// change that is refused leaves every item as it was, and what a change does is reported.
TEST(MediaLibraryChanges, ItemNumbersReadOneWayByThePatcherTheRollbackAndTheReport) {
    struct Case {
        const char* patch;
        bool applied;
        // The item the change removes, when it changes the library.
        const char* removedItem;
        LibraryModifications expected;
    };
    // Removing an item with a malformed number, such as "+1" or "1.", goes through and removes
    // nothing, so those cases expect success with an empty report. A well-formed number with no
    // item, such as playlist 9, gets the whole patch refused. Had "1x" been read as 1 by the
    // rollback or the report alone, playlist 1 would show up in the text or in the signals.
    const Case cases[] = {
        {R"([{"op": "remove", "path": "/playlists/1x"}, {"op": "remove", "path": "/playlists/9"}])",
         false,
         nullptr,
         {}},
        {R"([{"op": "remove", "path": "/playlists/+1"}])", true, nullptr, {}},
        {R"([{"op": "remove", "path": "/playlists/ 1"}])", true, nullptr, {}},
        {R"([{"op": "remove", "path": "/playlists/1."}])", true, nullptr, {}},
        {R"([{"op": "remove", "path": "/cuegroups/4./cues/2"}])", true, nullptr, {}},
        {R"([{"op": "remove", "path": "/collections/3/slots/5x"},
             {"op": "replace", "path": "/playlists/9/name", "value": "none"}])",
         false,
         nullptr,
         {}},
        // Leading zeros name the item all the same.
        {R"([{"op": "remove", "path": "/playlists/01"}])",
         true,
         "/playlists/1",
         {.playlistModifications = {{1, Type::Removed}}}},
        {R"([{"op": "remove", "path": "/cuegroups/04/cues/002"}])",
         true,
         "/cuegroups/4/cues/2",
         {.cueModifications = {{4, 2, Type::Removed}}}},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.patch);
        Ref<MediaLibrary> library = smallLibrary();
        MediaLibraryApi api(QString(), nullptr, library.get());
        Modifications seen(api);
        EXPECT_EQ(api.applyMediaLibraryPatch(patchOf(item.patch)), item.applied);
        // The expected library is a fresh one from which the patcher has removed the item under
        // its plain number, "/playlists/1" where the case says "/playlists/01". Without a removed
        // item it stays untouched, which covers refused patches and those that remove nothing.
        Ref<MediaLibrary> expected = smallLibrary();
        if (item.removedItem) {
            MediaLibraryPatcher patcher;
            ASSERT_EQ(
                patcher.patch(*expected, patchOf(std::string(R"({"op": "remove", "path": ")") +
                                                 item.removedItem + "\"}")),
                MediaLibraryPatcher::applied);
        }
        EXPECT_EQ(libraryText(*library), libraryText(*expected));
        // Nothing to report means no signal, so there is no first set to look at and the case ends
        // here.
        if (item.expected.empty()) {
            EXPECT_TRUE(seen.received.empty());
            continue;
        }
        ASSERT_EQ(seen.received.size(), 1u);
        // The cases above expect changes to playlists and cues at most, so these two lists are the
        // ones compared.
        EXPECT_EQ(seen.received.front().playlistModifications, item.expected.playlistModifications);
        EXPECT_EQ(seen.received.front().cueModifications, item.expected.cueModifications);
    }
}

// A library file may number a playlist below zero: changes to it are applied, rolled back and
// reported like those to any other.
TEST(MediaLibraryChanges, APlaylistNumberedBelowZeroIsChangedRolledBackAndReported) {
    Ref<MediaLibrary> library = smallLibrary();
    MediaLibraryPatcher patcher;
    // The playlist is put in by the patcher before the api and its listener exist, so it is part
    // of the starting state and is not among the reports counted below.
    ASSERT_EQ(patcher.patch(*library, patchOf(R"([{"op": "add", "path": "/playlists/-2",
                                                  "value": {"name": "Minus", "entries": {}}}])")),
              MediaLibraryPatcher::applied);
    const std::string withMinus = libraryText(*library);
    MediaLibraryApi api(QString(), nullptr, library.get());
    Modifications seen(api);

    // The removal of playlist -2 goes through before the second operation fails, so the playlist
    // has to come back under its negative number with the name it had.
    EXPECT_FALSE(api.applyMediaLibraryPatch(
        patchOf(R"([{"op": "remove", "path": "/playlists/-2"},
                    {"op": "replace", "path": "/playlists/9/name", "value": "none"}])")));
    EXPECT_EQ(libraryText(*library), withMinus);
    EXPECT_TRUE(seen.received.empty());

    EXPECT_TRUE(api.applyMediaLibraryPatch(
        patchOf(R"([{"op": "replace", "path": "/playlists/-2/name", "value": "Renamed"}])")));
    ASSERT_EQ(seen.received.size(), 1u);
    // Reports carry the number as an unsigned 32-bit value, so playlist -2 is expected as
    // 4294967294.
    EXPECT_EQ(seen.received.back().playlistModifications,
              (std::vector<PlaylistModification>{{static_cast<uint32_t>(-2), Type::Changed}}));

    EXPECT_TRUE(api.applyMediaLibraryPatch(patchOf(R"([{"op": "remove", "path": "/playlists/-2"}])")));
    // With the added playlist gone again, the library must read as one that never had it.
    EXPECT_EQ(libraryText(*library), libraryText(*smallLibrary()));
    ASSERT_EQ(seen.received.size(), 2u);
    EXPECT_EQ(seen.received.back().playlistModifications,
              (std::vector<PlaylistModification>{{static_cast<uint32_t>(-2), Type::Removed}}));
}

TEST(MediaLibraryRequests, WithoutANetworkManagerNothingIsSent) {
    Ref<MediaLibrary> library = smallLibrary();
    MediaLibraryApi api(QStringLiteral("127.0.0.1"), nullptr, library.get());
    QSignalSpy failed(&api, &MediaLibraryApi::mediaLibraryRequestFailed);
    // The calls that would return a reply return null without a manager, so a caller has to check
    // before using it.
    EXPECT_EQ(api.getMediaLibrary(), nullptr);
    EXPECT_EQ(api.openSSE(), nullptr);
    EXPECT_EQ(api.patchMediaLibrary(Patch()), nullptr);
    EXPECT_EQ(api.replaceMediaLibrary(*library), nullptr);
    api.requestMediaLibrary();
    // The failure is counted right after the call without running the event loop, so the signal
    // must be sent before requestMediaLibrary returns.
    EXPECT_EQ(failed.count(), 1);
    api.listenChanges();
    EXPECT_FALSE(api.isListening());
}

TEST(MediaLibraryRequests, UrlsCarryThePortAndBracketAnIpv6Host) {
    Ref<MediaLibrary> library(new MediaLibrary);
    MediaLibraryApi api(QStringLiteral("::1"), nullptr, library.get());
    // The port is written out even when it is 80. The brackets keep the colons of the address
    // apart from the one before the port.
    EXPECT_EQ(api.buildUrl(QStringLiteral("/api/core/v1/medialibrary"), QString()).toString(),
              QStringLiteral("http://[::1]:80/api/core/v1/medialibrary"));
    // The port is read when a URL is built, so the new one shows in the next URL without a new
    // client.
    api.setPort(8080);
    EXPECT_EQ(api.buildUrl(QStringLiteral("/api/core/dev/sse"), QStringLiteral("topic=a&topic=b"))
                  .toString(),
              QStringLiteral("http://[::1]:8080/api/core/dev/sse?topic=a&topic=b"));
}

// The client against the Python peer: a library, and one script of stream framings.
class MediaLibraryPeerTest : public ::testing::Test {
protected:
    // The peer is started first because it picks a free port, which the client has to be given
    // before its first request. The streams are handed out one for each stream request, in order.
    // Replica, client and listener are made anew, so nothing from an earlier start is counted.
    void start(const QJsonArray& streams, const QString& library = QString()) {
        QJsonObject script;
        script[QStringLiteral("library")] =
            library.isNull() ? QStringLiteral(R"({"collections": {"1": {"name": "C", "slots": {
                "1": {"name": "first", "contentUrl": "file:///a.y4m"}}}}, "playlists": {}, "cuegroups": {}})")
                             : library;
        script[QStringLiteral("streams")] = streams;
        peer = std::make_unique<SsePeer>(script, folder.file(""));
        ASSERT_GT(peer->port(), 0) << "the Python peer did not start";
        replica = new MediaLibrary;
        api =
            std::make_unique<MediaLibraryApi>(QStringLiteral("127.0.0.1"), &manager, replica.get());
        api->setPort(peer->port());
        seen = std::make_unique<Modifications>(*api);
    }
    // Fits the default library alone, as it ends by checking the name "first". The spy is made
    // before the request so that the signal cannot be missed.
    void load() {
        QSignalSpy replaced(api.get(), &MediaLibraryApi::mediaLibraryReplaced);
        api->requestMediaLibrary();
        ASSERT_TRUE(waitFor([&] { return replaced.count() == 1; }));
        ASSERT_EQ(slotName(), "first");
    }
    // An empty answer means that collection 1 or its slot 1 is missing, which the tests use as the
    // sign that a replica was not filled.
    std::string slotName() {
        const MediaCollection* collection = replica->collections.find(1);
        if (!collection || !collection->slots.count(1))
            return {};
        return collection->slots.at(1).getName();
    }

    testing::TempDir folder;
    QNetworkAccessManager manager;
    std::unique_ptr<SsePeer> peer;
    Ref<MediaLibrary> replica;
    // Holds plain pointers to the manager and the replica, so it is declared after both and
    // destroyed before them.
    std::unique_ptr<MediaLibraryApi> api;
    std::unique_ptr<Modifications> seen;
};

// With close set, the peer ends the stream after the last chunk; otherwise the stream stays open,
// and the client has no reason to ask for another.
QJsonObject stream(QStringList chunks, bool close = false) {
    QJsonObject object;
    object[QStringLiteral("chunks")] = QJsonArray::fromStringList(chunks);
    object[QStringLiteral("close")] = close;
    return object;
}

// The second line end makes the blank line that finishes an event. The name goes into the JSON
// text as it stands, so it must not hold quotes or backslashes.
QString renameEvent(const QString& name, const QString& lineEnd = QStringLiteral("\n")) {
    return QStringLiteral(
               R"(data: {"op": "replace", "path": "/collections/1/slots/1/name", "value": "%1"})")
               .arg(name) +
           lineEnd + lineEnd;
}

TEST_F(MediaLibraryPeerTest, FramingsOfTheStreamGiveTheirChanges) {
    // Each stream renames the slot three times in a framing of its own; the last name shows
    // that every event was read, and the count that none was read twice.
    struct Case {
        const char* name;
        QStringList chunks;
    };
    const QString crlf = QStringLiteral("\r\n");
    // In the third case the first chunk is just the 11 characters up to and including "op" in
    // quotes, and the last LF comes alone after its CR; taken for a line of its own, it would be
    // one blank line too many. In the fourth the two data lines are valid JSON only when joined.
    // The two blanks in "a  b" show that runs of blanks are kept.
    const Case cases[] = {
        {"line feeds, one event a chunk",
         {renameEvent("one"), renameEvent("two"), renameEvent("a  b")}},
        {"carriage returns and line feeds",
         {renameEvent("one", crlf), renameEvent("two", crlf), renameEvent("a  b", crlf)}},
        {"cut inside lines and between CR and LF",
         {renameEvent("one", crlf).left(11),
          renameEvent("one", crlf).mid(11) + renameEvent("two", crlf).left(70),
          renameEvent("two", crlf).mid(70) + renameEvent("a  b", crlf).chopped(1),
          QStringLiteral("\n")}},
        {"comments, other fields and two data lines",
         {QStringLiteral(": hello\r\n\r\nevent: change\r\n"), renameEvent("one"),
          QStringLiteral(":keep-alive\n\n") + renameEvent("two"),
          QStringLiteral(
              "data: [{\"op\": \"replace\",\ndata: \"path\": \"/collections/1/slots/1/name\", "
              "\"value\": \"a  b\"}]\n\n")}},
    };
    // One stream for each case in the same order, since the peer gives out the next one at each
    // new request.
    QJsonArray streams;
    for (const Case& item : cases)
        streams.append(stream(item.chunks));
    start(streams);
    ASSERT_NO_FATAL_FAILURE(load());
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        seen->received.clear();
        // Ending the old stream and asking again is what moves the peer on to this case's stream.
        // The list is cleared first so that the three events of the case before are not counted.
        api->stopListening();
        api->listenChanges();
        ASSERT_TRUE(waitFor([&] { return seen->received.size() >= 3; }));
        EXPECT_EQ(slotName(), "a  b");
        EXPECT_EQ(seen->received.size(), 3u);
    }
}

TEST_F(MediaLibraryPeerTest, AFloodOfKeepAlivesHoldsNoBytes) {
    QJsonObject flood;
    // One keep-alive is 16 bytes, so 6,000,000 of them make 96,000,000 bytes without a single
    // event among them.
    flood[QStringLiteral("repeat")] = QStringLiteral(": keep-alive\r\n\r\n");
    flood[QStringLiteral("times")] = 6'000'000; // 96 MB, more than the stream's bound
    QJsonObject script = stream({renameEvent("after")});
    QJsonArray chunks{flood, renameEvent("after")};
    // The chunks are replaced because the helper takes strings alone, while the flood is an object
    // telling the peer what to repeat and how often. The rename behind it shows that the client
    // was still reading at the end.
    script[QStringLiteral("chunks")] = chunks;
    start(QJsonArray{script});
    ASSERT_NO_FATAL_FAILURE(load());
    // Debug messages are switched off while the flood runs, and the empty rule set below brings
    // them back.
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    api->listenChanges();
    qsizetype mostHeld = 0;
    ASSERT_TRUE(waitFor(
        [&] {
            // Sampled at each check of the wait, so this is the largest amount seen between two
            // rounds of events. The limit of 1024 bytes below is room for 64 keep-alives, which a
            // client that kept them would pass almost at once.
            mostHeld = std::max(mostHeld, api->heldStreamBytes());
            return !seen->received.empty();
        },
        std::chrono::minutes(3)));
    QLoggingCategory::setFilterRules(QString());
    EXPECT_EQ(slotName(), "after");
    EXPECT_LT(mostHeld, 1024);
    // A stream given up for its size would have been asked for again, and that would make a second
    // request.
    EXPECT_EQ(peer->requests("/api/core/dev/sse"), 1) << "the stream was dropped";
}

TEST_F(MediaLibraryPeerTest,
       AStreamThatEndsIsOpenedAgainWithoutItsCutEventAndTheLibraryIsReadAgain) {
    // The first stream ends inside an event whose rest, were it joined to the next stream's
    // first line, would rename the slot "cut".
    const QString cut = renameEvent("cut");
    start(QJsonArray{stream({cut.left(cut.indexOf("cut") + 3)}, true),
                     stream({QStringLiteral("\"}\n\n"), renameEvent("second")})});
    QtMessageCapture messages;
    QSignalSpy replaced(api.get(), &MediaLibraryApi::mediaLibraryReplaced);
    api->listenChanges();
    api->requestMediaLibrary();
    ASSERT_TRUE(waitFor([&] { return slotName() == "second"; }));
    // One change in all: the rename to "second". A second one here would be the cut event.
    EXPECT_EQ(seen->received.size(), 1u);
    EXPECT_EQ(peer->requests("/api/core/dev/sse"), 2);
    // The test asks for the library once and the client asks again after the stream has ended, as
    // changes made in the gap would not come on the new stream.
    ASSERT_TRUE(waitFor([&] { return peer->requests("/api/core/v1/medialibrary") == 2; }));
    ASSERT_TRUE(waitFor([&] { return replaced.count() == 2; }));
    // The half event must be dropped without being parsed, and the rest at the start of the second
    // stream is no data line, so neither gives a warning.
    EXPECT_EQ(messages.count(QtWarningMsg, QStringLiteral("Failed to parse message")), 0);
}

TEST_F(MediaLibraryPeerTest, AFullLibraryReplyThatIsNoJsonIsAFailureAndRepliesAreDeleted) {
    start(QJsonArray{stream({})}, QStringLiteral("this is no JSON"));
    const std::string before = libraryText(*replica);
    QSignalSpy failed(api.get(), &MediaLibraryApi::mediaLibraryRequestFailed);
    QSignalSpy replaced(api.get(), &MediaLibraryApi::mediaLibraryReplaced);
    api->requestMediaLibrary();
    ASSERT_TRUE(waitFor([&] { return failed.count() == 1; }));
    // The failure alone is reported. A replica emptied before the answer was parsed would show in
    // the text compared next.
    EXPECT_EQ(replaced.count(), 0);
    EXPECT_EQ(libraryText(*replica), before);
    ASSERT_TRUE(waitFor([&] {
        // Replies are children of the manager, and deleteLater only posts their deletion. These
        // events are sent by hand so that the list empties if the client did ask for its replies
        // to be deleted.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return manager.findChildren<QNetworkReply*>().isEmpty();
    }));
}

// The name is put into the JSON text unescaped, so it must be plain text.
QString oneSlotLibrary(const QString& name) {
    return QStringLiteral(R"({"collections": {"1": {"name": "C", "slots": {
        "1": {"name": "%1", "contentUrl": "file:///a.y4m"}}}}, "playlists": {}, "cuegroups": {}})")
        .arg(name);
}

// An answer of some megabytes reaches the client in many pieces, which are joined in order.
TEST_F(MediaLibraryPeerTest, AnAnswerInManyPiecesIsReadWhole) {
    QString slots;
    const QString padding(4000, QLatin1Char('x'));
    // Each arg() fills the lowest marker left: the comma, the slot number, then the padding. What
    // is put in must hold no marker of its own, and a row of "x" does not. The first slot gets no
    // comma.
    for (int slot = 1; slot <= 255; ++slot)
        slots += QStringLiteral(R"(%1"%2": {"name": "slot %2 %3", "contentUrl": "file:///%2.y4m"})")
                     .arg(slot > 1 ? QStringLiteral(",") : QString())
                     .arg(slot)
                     .arg(padding);
    QString text = QStringLiteral(R"({"collections": {)");
    for (int collection = 1; collection <= 3; ++collection)
        text += QStringLiteral(R"(%1"%2": {"name": "C%2", "slots": {%3}})")
                    .arg(collection > 1 ? QStringLiteral(",") : QString())
                    .arg(collection)
                    .arg(slots);
    text += QStringLiteral(R"(}, "playlists": {}, "cuegroups": {}})");
    // 3 collections of 255 slots with 4,000 characters of padding come to more than 3,060,000
    // characters, against a limit of 2,097,152. The check keeps the answer long if these numbers
    // are changed.
    ASSERT_GT(text.size(), 2 << 20);
    start(QJsonArray{stream({})}, text);
    QSignalSpy replaced(api.get(), &MediaLibraryApi::mediaLibraryReplaced);
    api->requestMediaLibrary();
    ASSERT_TRUE(waitFor([&] { return replaced.count() == 1; }));
    for (int collection = 1; collection <= 3; ++collection) {
        const MediaCollection* read = replica->collections.find(collection);
        ASSERT_TRUE(read) << collection;
        ASSERT_EQ(read->slots.size(), 255u);
        // The last slot of each collection is compared in full, so a piece lost or joined out of
        // order inside the long names would show.
        EXPECT_EQ(read->slots.at(255).getName(), "slot 255 " + padding.toStdString());
        EXPECT_EQ(read->slots.at(1).getUrl(), "file:///1.y4m");
    }
}

TEST_F(MediaLibraryPeerTest, AnAnswerTooLargeIsDroppedAndSaysSo) {
    // Announced or not, the answer stops being read at the bound.
    struct Case {
        const char* name;
        QJsonValue length;
    };
    // A null length leaves the key out of the script, and the peer announces the length as usual.
    // With "none" the client can't know the size ahead and has to count what it reads.
    const Case cases[] = {{"announced", QJsonValue()}, {"ending with the connection", "none"}};
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        QJsonObject script;
        script[QStringLiteral("library")] = oneSlotLibrary(QStringLiteral("large"));
        // The padding is 3,145,728 bytes and the bound set below is 1,048,576, so the answer is
        // about three times too long in both cases.
        script[QStringLiteral("library_pad")] = 3 << 20;
        if (!item.length.isNull())
            script[QStringLiteral("library_length")] = item.length;
        script[QStringLiteral("streams")] = QJsonArray{stream({})};
        // The new peer is started before the old one is let go, which works because each takes a
        // free port.
        peer = std::make_unique<SsePeer>(script, folder.file(""));
        ASSERT_GT(peer->port(), 0);
        replica = new MediaLibrary;
        api =
            std::make_unique<MediaLibraryApi>(QStringLiteral("127.0.0.1"), &manager, replica.get());
        api->setPort(peer->port());
        api->setMaxLibraryAnswerBytes(1 << 20);
        QtMessageCapture messages;
        QSignalSpy dropped(api.get(), &MediaLibraryApi::mediaLibraryAnswerDropped);
        QSignalSpy failed(api.get(), &MediaLibraryApi::mediaLibraryRequestFailed);
        QSignalSpy replaced(api.get(), &MediaLibraryApi::mediaLibraryReplaced);
        api->requestMediaLibrary();
        ASSERT_TRUE(waitFor([&] { return failed.count() == 1; }));
        // The reason must have been sent by the time the failure is, as there is no further wait
        // for it.
        ASSERT_EQ(dropped.count(), 1);
        const QString reason = dropped.front().front().toString();
        EXPECT_TRUE(reason.contains(QStringLiteral("larger than 1048576 bytes")))
            << reason.toStdString();
        // The same words go to the signal and to the log, once, so a repeated warning fails as
        // well.
        EXPECT_EQ(messages.count(QtWarningMsg, reason), 1);
        EXPECT_EQ(replaced.count(), 0);
        // The replica is new, so an empty name shows that no part of the dropped answer was put
        // into it.
        EXPECT_EQ(slotName(), "");
        EXPECT_FALSE(api->isLoadingLibrary());
    }
}

TEST_F(MediaLibraryPeerTest, AnAnswerCutShortIsDroppedAndSaysSo) {
    const QString library = oneSlotLibrary(QStringLiteral("cut"));
    QJsonObject script;
    script[QStringLiteral("library")] = library;
    // Announces 1,000 bytes more than are sent. The size is taken from the UTF-8 form because the
    // length of an answer is counted in bytes, not characters.
    script[QStringLiteral("library_length")] = library.toUtf8().size() + 1000;
    script[QStringLiteral("streams")] = QJsonArray{stream({})};
    peer = std::make_unique<SsePeer>(script, folder.file(""));
    ASSERT_GT(peer->port(), 0);
    replica = new MediaLibrary;
    api = std::make_unique<MediaLibraryApi>(QStringLiteral("127.0.0.1"), &manager, replica.get());
    api->setPort(peer->port());
    QtMessageCapture messages;
    QSignalSpy dropped(api.get(), &MediaLibraryApi::mediaLibraryAnswerDropped);
    QSignalSpy failed(api.get(), &MediaLibraryApi::mediaLibraryRequestFailed);
    QSignalSpy replaced(api.get(), &MediaLibraryApi::mediaLibraryReplaced);
    api->requestMediaLibrary();
    ASSERT_TRUE(waitFor([&] { return failed.count() == 1; }));
    // An answer that ends early is a failure even though the part received is a complete JSON
    // document: the announced length decides, not whether the text parses.
    ASSERT_EQ(dropped.count(), 1);
    const QString reason = dropped.front().front().toString();
    EXPECT_TRUE(reason.contains(QStringLiteral("cut short"))) << reason.toStdString();
    EXPECT_EQ(messages.count(QtWarningMsg, reason), 1);
    EXPECT_EQ(replaced.count(), 0);
    EXPECT_EQ(slotName(), "");
}

// A library as this program writes it: collections of slots whose names and URLs need escapes
// or are not ASCII, long names when asked, playlists and cue groups. Its members' texts apart,
// so that a test can put them in another order.
struct LibraryTexts {
    std::string collections;
    std::string cueGroups;
    std::string playlists;
    // Puts the members in the order collections, cue groups, playlists. This is the order that the
    // tests below call "in order", and that lets a long answer be read as it comes.
    std::string written() const {
        return R"({"collections":)" + collections + R"(,"cuegroups":)" + cueGroups +
               R"(,"playlists":)" + playlists + "}";
    }
};

// Slots every few numbers (gaps that the rows keep), more of them in a large library.
LibraryTexts writtenLibrary(int collectionCount, std::size_t nameLength, bool large) {
    Ref<MediaLibrary> library(new MediaLibrary);
    for (int c = 1; c <= collectionCount; ++c) {
        MediaCollection collection("Collection \"" + std::to_string(c) + "\" caf\xC3\xA9");
        // The numbers start at 1 and leave gaps. A small library of four collections steps by 12,
        // 13, 14 and 15, giving 22, 20, 19 and 17 slots, 78 in all. A large one steps by 2, 3 and
        // 1 in turn, so every third collection is full.
        for (int s = 1; s <= 255; s += large ? (c % 3) + 1 : 11 + c) {
            // The backslash here and the quotes in the collection's name need escapes in JSON, and
            // the two bytes at the end of that name are one character in UTF-8, so a cut may fall
            // inside any of them.
            MediaSlot slot("Slot " + std::to_string(s) + " \\ " + std::string(nameLength, 'n'),
                           "file:///media/" + std::to_string(c) + "/clip " + std::to_string(s) +
                               ".y4m");
            // The in point stays between 0 and 4 and the out point is 21 or more, so the range is
            // valid for every slot.
            slot.setInpoint(s % 5).setOutpoint(20.0 + s).setCustomMediaDuration(0.5 + s);
            collection.insertMediaSlot(s, std::move(slot), true);
        }
        library->collections.insert(c, std::move(collection));
    }
    Json playlists;
    Json::parseString(R"({"3":{"entries":{"1.0":{"mediaUrl":"core://collections/1/slots/2"}},)"
                      R"("name":"Show"}})",
                      playlists);
    EXPECT_TRUE(library->playlists.parseJson(playlists));
    Json cueGroups;
    Json::parseString(
        R"({"2":{"active":true,"cues":{"1":{"action":"play",)"
        R"("mediaUrl":"core://collections/1/slots/2","timecode":3600}},"name":"Go"}})",
        cueGroups);
    EXPECT_TRUE(library->cueGroups.parseJson(cueGroups));
    // The texts are written by the library itself, so escapes, number formats and the order of the
    // inner keys are those of the program's own output.
    return {library->collections.toJson().toString(false),
            library->cueGroups.toJson().toString(false),
            library->playlists.toJson().toString(false)};
}

// The library of a text as its document reads.
std::string documentOf(const std::string& text) {
    Json json;
    EXPECT_TRUE(Json::parseString(text, json));
    Ref<MediaLibrary> library(new MediaLibrary);
    EXPECT_TRUE(library->parseJson(json));
    return libraryText(*library);
}

// Every row of a library model with every role's value but the thumbnail's (a URL made anew at
// each read), and every cell's text.
std::vector<std::string> modelRows(const QAbstractItemModel& model) {
    std::vector<std::string> rows;
    const QHash<int, QByteArray> roles = model.roleNames();
    // Walks depth first, a row before its children. The text starts with the row's place, such as
    // "0/3" for the fourth child of the first row, so a row that moved differs even when its
    // values do not. A std::function is needed because the lambda calls itself.
    std::function<void(const QModelIndex&, const std::string&)> walk =
        [&](const QModelIndex& parent, const std::string& at) {
            for (int row = 0; row < model.rowCount(parent); ++row) {
                std::string values = at + std::to_string(row);
                for (int column = 0; column < model.columnCount(parent); ++column)
                    values +=
                        " | " + model.index(row, column, parent).data().toString().toStdString();
                const QModelIndex first = model.index(row, 0, parent);
                // Roles are read from the first column. A value with no text form adds an empty
                // text, so a difference in such a role does not show here.
                for (auto role = roles.begin(); role != roles.end(); ++role)
                    if (role.key() != MediaLibraryModel::ThumbRole)
                        values += " " + role.value().toStdString() + "=" +
                                  first.data(role.key()).toString().toStdString();
                rows.push_back(values);
                walk(first, at + std::to_string(row) + "/");
            }
        };
    walk(QModelIndex(), "");
    return rows;
}

// However the answer is cut, in the pieces it comes in or in chunked transfer coding, and in
// whatever order its keys come, the client fills the replica, the slot objects and the library
// models that follow them as the answer read whole does. Only a long answer whose keys come
// out of order late (read as a whole text after all) is asked for twice.
TEST_F(MediaLibraryPeerTest, ALibraryInAnyPiecesIsTheLibraryReadWhole) {
    const LibraryTexts small = writtenLibrary(4, 8, false);
    // Longer than what the client keeps beside the reading.
    const LibraryTexts large = writtenLibrary(17, 1000, true);
    // 17 collections hold 2,553 slots with names of over 1,000 characters, so the text is more
    // than 2.5 million bytes. If it fitted into what the client keeps, the last case would need no
    // second request and its count would be wrong.
    ASSERT_GT(large.written().size(), std::size_t(MediaLibraryApi::kKeptAnswerBytes));
    // Adds a cut at each step after the last one given, or from the start without any: a step of
    // 1000 and a size of 3500 give 1000, 2000 and 3000. A cut at the very end is left out, as
    // nothing would follow it.
    const auto every = [](std::size_t step, std::size_t size, std::vector<int> cuts = {}) {
        for (std::size_t at = cuts.empty() ? step : std::size_t(cuts.back()) + step; at < size;
             at += step)
            cuts.push_back(int(at));
        return cuts;
    };
    // Cuts of every length inside the first keys, strings and numbers.
    std::vector<int> uneven;
    // The steps run from 1 to 13 and then start over, so the cuts are at 1, 2, 4, 7, 11, 16 and so
    // on up to 3000. The first bytes thus come in pieces too short for a whole key.
    for (int at = 1, step = 1; at < 3000; at += step, step = step % 13 + 1)
        uneven.push_back(at);
    const std::string smallText = small.written();
    const std::string largeText = large.written();
    // Members out of order: at the start, or at the end of a long answer.
    const std::string smallOutOfOrder = R"({"playlists":)" + small.playlists +
                                        R"(,"collections":)" + small.collections +
                                        R"(,"cuegroups":)" + small.cueGroups + "}";
    // The collections come first, as expected, and the playlists stand before the cue groups. The
    // wrong order is therefore met after the long part, when the start of the answer is no longer
    // kept.
    const std::string largeOutOfOrder = R"({"collections":)" + large.collections +
                                        R"(,"playlists":)" + large.playlists + R"(,"cuegroups":)" +
                                        large.cueGroups + "}";
    struct Case {
        const char* name;
        // A reference, so the texts must be named variables that live as long as the cases.
        const std::string& text;
        std::vector<int> cuts;
        bool chunked;
        int requests;
    };
    // The small answer fits into what the client keeps, so even with its members out of order one
    // request will do. The whole small library comes first because its rows are what the other
    // small cases are compared with.
    const Case cases[] = {
        {"small, whole", smallText, {}, false, 1},
        {"small, in uneven pieces", smallText, every(997, smallText.size(), uneven), false, 1},
        {"small, chunked", smallText, every(4093, smallText.size()), true, 1},
        {"small, out of order, in pieces", smallOutOfOrder, every(1000, smallText.size()), false,
         1},
        {"large, chunked", largeText, every(65536, largeText.size()), true, 1},
        {"large, out of order at its end", largeOutOfOrder, every(65536, largeText.size()), false,
         2},
    };
    std::vector<std::string> rowsWhole;
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        QJsonObject script;
        script[QStringLiteral("library")] = QString::fromStdString(item.text);
        QJsonArray cuts;
        for (int cut : item.cuts)
            cuts.append(cut);
        // Without cuts the key is left out, and the peer sends the answer undivided.
        if (!item.cuts.empty())
            script[QStringLiteral("library_cuts")] = cuts;
        script[QStringLiteral("library_chunked")] = item.chunked;
        script[QStringLiteral("streams")] = QJsonArray{stream({})};
        peer = std::make_unique<SsePeer>(script, folder.file(""));
        ASSERT_GT(peer->port(), 0);
        replica = new MediaLibrary;
        api =
            std::make_unique<MediaLibraryApi>(QStringLiteral("127.0.0.1"), &manager, replica.get());
        api->setPort(peer->port());
        // The proxy and the models are there before the request, so they are filled by the
        // client's own signals as the answer is taken in, not by a look at a finished replica.
        MediaLibraryProxy proxy(replica, api.get());
        // The large library's rows are its replica's, as the small one's show (a model tester
        // walks every row it has).
        const bool large = item.text.size() > 1000000;
        MediaLibraryModel model;
        SortedLibraryModel sorted;
        // Declared after the two models, so that the testers are gone before the models they
        // watch.
        std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
        if (!large) {
            model.setMediaLibaryProvider(proxy.mediaLibraryProvider());
            sorted.setSourceModel(&model);
            for (QAbstractItemModel* tested : {static_cast<QAbstractItemModel*>(&model),
                                               static_cast<QAbstractItemModel*>(&sorted)})
                testers.push_back(std::make_unique<QAbstractItemModelTester>(
                    tested, QAbstractItemModelTester::FailureReportingMode::Fatal));
        }
        QSignalSpy replaced(api.get(), &MediaLibraryApi::mediaLibraryReplaced);
        QSignalSpy failed(api.get(), &MediaLibraryApi::mediaLibraryRequestFailed);
        api->requestMediaLibrary();
        // Waits for either signal, so that a failure ends the case at once and not at the end of
        // the wait.
        ASSERT_TRUE(waitFor([&] { return replaced.count() + failed.count() > 0; }));
        ASSERT_EQ(failed.count(), 0);
        // One replacement even where two requests are made: the reading that was given up must not
        // announce itself.
        EXPECT_EQ(replaced.count(), 1);
        EXPECT_FALSE(api->isLoadingLibrary());
        EXPECT_EQ(libraryText(*replica), documentOf(item.text));
        EXPECT_EQ(peer->requests("/api/core/v1/medialibrary"), item.requests);
        if (large)
            continue;
        const std::vector<std::string> rows = modelRows(model);
        // The small library has 78 slots, so more than 60 rows show that the walk went down into
        // the collections. It keeps two empty lists from passing as equal.
        EXPECT_GT(rows.size(), 60u);
        EXPECT_EQ(sorted.rowCount(), model.rowCount());
        // The same library, however it came, gives the same rows.
        if (rowsWhole.empty())
            rowsWhole = rows;
        else
            EXPECT_TRUE(rows == rowsWhole);
    }
}

// A chunked answer that ends without its last chunk is cut short: the replica stays as it was.
TEST_F(MediaLibraryPeerTest, AChunkedAnswerWithoutItsEndIsCutShort) {
    QJsonObject script;
    script[QStringLiteral("library")] = oneSlotLibrary(QStringLiteral("cut"));
    script[QStringLiteral("library_chunked")] = true;
    // Chunked coding announces no total length; the end is marked by a last chunk of size zero.
    // Without that chunk the client can't take the answer for complete, though the JSON text in it
    // may be.
    script[QStringLiteral("library_unended")] = true;
    script[QStringLiteral("streams")] = QJsonArray{stream({})};
    peer = std::make_unique<SsePeer>(script, folder.file(""));
    ASSERT_GT(peer->port(), 0);
    replica = new MediaLibrary;
    api = std::make_unique<MediaLibraryApi>(QStringLiteral("127.0.0.1"), &manager, replica.get());
    api->setPort(peer->port());
    QSignalSpy failed(api.get(), &MediaLibraryApi::mediaLibraryRequestFailed);
    QSignalSpy replaced(api.get(), &MediaLibraryApi::mediaLibraryReplaced);
    api->requestMediaLibrary();
    ASSERT_TRUE(waitFor([&] { return failed.count() + replaced.count() > 0; }));
    EXPECT_EQ(failed.count(), 1);
    EXPECT_EQ(replaced.count(), 0);
    EXPECT_EQ(slotName(), "");
    // The loading state must end on a failure as well, or the client would seem to be busy for
    // good.
    EXPECT_FALSE(api->isLoadingLibrary());
}

// Two servers on one port of two addresses, the first holding its library answer back until
// told to go on.
class MediaLibraryTwoServersTest : public ::testing::Test {
protected:
    void SetUp() override {
        first = peer(QStringLiteral("old server"), "127.0.0.1", 0, true);
        ASSERT_GT(first->port(), 0) << "the Python peer did not start";
        // The client has one port setting and changes its host alone when it connects elsewhere,
        // so the second peer must get the very port that the first one picked. The name of the
        // script file contains the address, so both scripts fit into one folder.
        second = peer(QStringLiteral("new server"), "127.0.0.2", first->port(), false);
        ASSERT_EQ(second->port(), first->port()) << "the second Python peer did not start";
        replica = new MediaLibrary;
        // Starts without host or manager; the test connects it, as the session does, through
        // setConnection.
        api = std::make_unique<MediaLibraryApi>(QString(), nullptr, replica.get());
        api->setPort(first->port());
    }
    std::unique_ptr<SsePeer> peer(const QString& name, const std::string& address, int port,
                                  bool hold) {
        QJsonObject script;
        script[QStringLiteral("library")] = oneSlotLibrary(name);
        // A held peer prints "held" when the request has come, and sends its answer when release()
        // tells it to.
        script[QStringLiteral("library_hold")] = hold;
        script[QStringLiteral("streams")] = QJsonArray{stream({})};
        return std::make_unique<SsePeer>(script, folder.file(""), port, address);
    }
    std::string slotName() {
        const MediaCollection* collection = replica->collections.find(1);
        if (!collection || !collection->slots.count(1))
            return {};
        return collection->slots.at(1).getName();
    }

    testing::TempDir folder;
    QNetworkAccessManager manager;
    std::unique_ptr<SsePeer> first;
    std::unique_ptr<SsePeer> second;
    Ref<MediaLibrary> replica;
    // Declared last, so it is destroyed before the replica and the manager it points to.
    std::unique_ptr<MediaLibraryApi> api;
};

TEST_F(MediaLibraryTwoServersTest, AnAnswerOfAnEndedConnectionLeavesTheReplicaAlone) {
    struct Case {
        const char* name;
        bool reconnect; // to the second server; else the connection just ends
        std::string expected;
    };
    const Case cases[] = {{"connected to another server", true, "new server"},
                          {"disconnected", false, ""}};
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        // The first case uses what the fixture has set up. The next one needs new peers, as the
        // first peer has given its held answer by then, so SetUp is called again.
        if (&item != cases)
            ASSERT_NO_FATAL_FAILURE(SetUp());
        QSignalSpy replaced(api.get(), &MediaLibraryApi::mediaLibraryReplaced);
        api->setConnection(QStringLiteral("127.0.0.1"), &manager);
        api->requestMediaLibrary();
        // Changing the connection earlier could end the request before the server had it, and
        // there would be no late answer to test.
        ASSERT_TRUE(waitFor([&] { return first->printed("held") == 1; }));
        if (item.reconnect) {
            api->setConnection(QStringLiteral("127.0.0.2"), &manager);
            api->requestMediaLibrary();
            ASSERT_TRUE(waitFor([&] { return replaced.count() == 1; }));
            ASSERT_EQ(slotName(), "new server");
        } else {
            // As the session does on a disconnection.
            replica->clear();
            api->reset();
        }
        // The old server answers after the client has moved on or been reset. This is the moment
        // at which a late answer could overwrite the replica.
        first->release();
        // The peer prints "sent" if it could write its answer and "cut" if the connection was
        // gone. Either is fine, but one of them must come before the result is looked at.
        ASSERT_TRUE(waitFor([&] { return first->printed("sent") + first->printed("cut") == 1; }));
        // The old answer has come, or its connection is gone, and whatever it was is done with.
        ASSERT_TRUE(waitFor([&] {
            // Deletions asked for with deleteLater are carried out by hand. Once the manager has
            // no replies left, no old answer can arrive any more and the checks below are final.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return manager.findChildren<QNetworkReply*>().isEmpty() && !api->isLoadingLibrary();
        }));
        EXPECT_EQ(slotName(), item.expected);
        // One replacement is expected in both cases. In the first it is the new server's library;
        // in the second it brought no slot, as the empty name shows.
        EXPECT_EQ(replaced.count(), 1);
    }
}

// The client against the loopback server.
class MediaLibraryServerTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        // As the skip left the base SetUp alone, this keeps a skipped test from starting a server.
        if (IsSkipped())
            return;
        startServer();
        replica = new MediaLibrary;
        api = std::make_unique<MediaLibraryApi>(QString(), nullptr, replica.get());
        seen = std::make_unique<Modifications>(*api);
        api->setConnection(QStringLiteral("127.0.0.1"), &manager);
    }
    void connectAndLoad() {
        QSignalSpy replaced(api.get(), &MediaLibraryApi::mediaLibraryReplaced);
        // The stream is asked for before the library, to keep short the gap in which a change
        // would be in neither.
        api->listenChanges();
        api->requestMediaLibrary();
        ASSERT_TRUE(waitFor([&] { return replaced.count() == 1; }));
    }
    // Sends the change to the server and waits for its answer.
    void edit(const Patch& patch) {
        // The reply belongs to the caller and is deleted after the checks. The change itself comes
        // back on the stream, before or after this answer, so a test that needs it in the replica
        // waits for it in addition.
        QNetworkReply* reply = api->patchMediaLibrary(patch);
        ASSERT_NE(reply, nullptr);
        ASSERT_TRUE(waitFor([&] { return reply->isFinished(); }));
        ASSERT_EQ(reply->error(), QNetworkReply::NoError)
            << patch.toString() << " " << reply->readAll().toStdString();
        delete reply;
    }
    // The server's library as the client would read it.
    std::string serverText() {
        // Reads past the replica: the answer goes into a library of its own, written out in the
        // same way, so the two texts can be compared directly.
        QNetworkReply* reply = api->getMediaLibrary();
        EXPECT_TRUE(waitFor([&] { return reply->isFinished(); }));
        Json json;
        EXPECT_TRUE(MediaLibraryApi::replyToSdkJson(reply, &json));
        delete reply;
        Ref<MediaLibrary> library(new MediaLibrary);
        EXPECT_TRUE(library->parseJson(json));
        return libraryText(*library);
    }
    // The stream is registered by the server after its request: changes are made until one
    // comes back, so that none of the test's own is lost to that gap.
    void waitForStream() {
        // Counted from the present length and not from zero, because a test may call this again
        // after changes have already been seen.
        const size_t before = seen->received.size();
        for (int i = 0; i < 120 && seen->received.size() == before; ++i) {
            edit(patchOf(
                R"({"op": "replace", "path": "/collections/1/slots/1/name", "value": "probe"})"));
            waitFor([&] { return seen->received.size() > before; }, std::chrono::milliseconds(500));
        }
        ASSERT_GT(seen->received.size(), before) << "no change came back on the stream";
        // The probes are taken out, so what the test finds here afterwards comes from its own
        // edits.
        seen->received.clear();
    }

    QNetworkAccessManager manager;
    Ref<MediaLibrary> replica;
    std::unique_ptr<MediaLibraryApi> api;
    std::unique_ptr<Modifications> seen;
};

TEST_F(MediaLibraryServerTest, TheWholeLibraryFillsTheReplica) {
    QSignalSpy changed(api.get(), &MediaLibraryApi::mediaLibraryChanged);
    connectAndLoad();
    // One signal for the whole read, not one for each item in it.
    EXPECT_EQ(changed.count(), 1);
    EXPECT_NE(replica->collections.find(1), nullptr);
    EXPECT_EQ(libraryText(*replica), serverText());
}

TEST_F(MediaLibraryServerTest, SlotObjectsMadeWithTheReadAreKeptAndUpdatedInPlace) {
    MediaLibraryProxy proxy(replica, api.get());
    MediaLibraryProvider* provider = proxy.mediaLibraryProvider();
    connectAndLoad();
    // Holding the pointer keeps this object alive, so the equality further down proves that the
    // same object was updated. Were it freed, a new one could have the same address.
    const std::shared_ptr<GuiMediaSlot> first = provider->slot(SlotIdentifier{1, 1});
    ASSERT_TRUE(first);
    // Made on the reader's thread, they live on this one, as their adjustments do.
    EXPECT_EQ(first->thread(), QThread::currentThread());
    EXPECT_EQ(first->geometry()->thread(), QThread::currentThread());
    EXPECT_EQ(first->colors()->thread(), QThread::currentThread());
    EXPECT_EQ(first->volume()->thread(), QThread::currentThread());
    EXPECT_EQ(first->getName().toStdString(), replica->collections.find(1)->slots.at(1).getName());
    // Renamed on the server while no change is followed: only the next read brings the name.
    api->stopListening();
    edit(patchOf(
        R"({"op": "replace", "path": "/collections/1/slots/1/name", "value": "read again"})"));
    QSignalSpy replaced(api.get(), &MediaLibraryApi::mediaLibraryReplaced);
    api->requestMediaLibrary();
    ASSERT_TRUE(waitFor([&] { return replaced.count() == 1; }));
    // The slot object is the one from the first read and has the new name, so whoever holds it
    // sees the change without asking for it again.
    EXPECT_EQ(provider->slot(SlotIdentifier{1, 1}), first);
    EXPECT_EQ(first->getName(), QStringLiteral("read again"));
}

// The first library's slot objects and their indexes are built with its reading and taken
// over whole; every lookup answers as a walk of the replica does, after that read and after
// the next, which updates the same objects in place.
TEST_F(MediaLibraryServerTest, EveryLookupOfAReadLibraryAgreesWithTheReplica) {
    MediaLibraryProxy proxy(replica, api.get());
    MediaLibraryProvider* provider = proxy.mediaLibraryProvider();
    // Walks the replica and looks up the slot object for each number, while collecting which slots
    // share a URL. The lists of slots are compared in order, so the provider must give them in the
    // order of that walk.
    const auto agrees = [&](const char* when) {
        SCOPED_TRACE(when);
        std::map<QUrl, QList<SlotIdentifier>> byUrl;
        size_t slots = 0;
        for (const auto& [index, collection] : replica->collections.getCollections()) {
            EXPECT_EQ(size_t(provider->slots_(index).size()), collection.slots.size()) << index;
            for (const auto& [number, slot] : collection.slots) {
                const std::shared_ptr<GuiMediaSlot> object =
                    provider->slot(SlotIdentifier{index, number});
                ASSERT_TRUE(object) << index << "/" << number;
                EXPECT_EQ(object->getName().toStdString(), slot.getName());
                // The key is the object's URL and not the text in the replica, so both sides of
                // the comparison use the same QUrl form.
                byUrl[object->getUrl()].append(SlotIdentifier{index, number});
                ++slots;
            }
        }
        // An empty library would pass the loops without checking anything.
        EXPECT_GT(slots, 1u);
        for (const auto& [url, ids] : byUrl)
            EXPECT_EQ(provider->slotIdsByMediaUrl(url), ids) << url.toString().toStdString();
    };
    connectAndLoad();
    agrees("first read");
    const std::shared_ptr<GuiMediaSlot> first = provider->slot(SlotIdentifier{1, 1});
    api->stopListening();
    // With the stream stopped, only the next read can bring the new URL. It must then move slot
    // 1/1 to another list of the URL index while keeping its object.
    edit(patchOf(R"({"op": "replace", "path": "/collections/1/slots/1/contentUrl",
                     "value": "file:///elsewhere.y4m"})"));
    QSignalSpy replaced(api.get(), &MediaLibraryApi::mediaLibraryReplaced);
    api->requestMediaLibrary();
    ASSERT_TRUE(waitFor([&] { return replaced.count() == 1; }));
    EXPECT_EQ(provider->slot(SlotIdentifier{1, 1}), first);
    agrees("read again");
    EXPECT_EQ(provider->slotIdsByMediaUrl(QUrl(QStringLiteral("file:///elsewhere.y4m"))),
              QList<SlotIdentifier>{SlotIdentifier({1, 1})});
}

TEST_F(MediaLibraryServerTest, AStreamTheServerClosedIsOpenedAgain) {
    connectAndLoad();
    ASSERT_NO_FATAL_FAILURE(waitForStream());
    QSignalSpy replaced(api.get(), &MediaLibraryApi::mediaLibraryReplaced);
    // Stopped in the regular way with exit code 0, so the library is there for the next start from
    // the same folder.
    ASSERT_EQ(server->stop(), 0);
    // The old process object is let go first. startServer makes the new one before it assigns it,
    // so the two would otherwise exist side by side.
    server.reset();
    ASSERT_NO_FATAL_FAILURE(startServer());
    // The library is read again, and the server's changes come once more.
    ASSERT_TRUE(waitFor([&] { return replaced.count() >= 1; }, std::chrono::minutes(1)));
    // The stream is proved to work by a change that comes back, which also brings the replica up
    // to date for the comparison.
    ASSERT_NO_FATAL_FAILURE(waitForStream());
    EXPECT_EQ(libraryText(*replica), serverText());
}

TEST_F(MediaLibraryServerTest, AThousandEditsOnTheServerKeepTheReplicaEqualToIt) {
    connectAndLoad();
    waitForStream();
    // A fixed seed, so that the number of a failing edit means the same edit in another run of the
    // same build.
    std::mt19937 random(48);
    // Gives 0 to count - 1. The count must not be zero, so an empty list must not be picked from.
    auto pick = [&](int count) {
        return static_cast<int>(random() % static_cast<unsigned>(count));
    };
    const Json newEntry = PlaylistEntry("core://collections/1/slots/1", EndAction::next,
                                        TransitionType::crossfade, 1.0)
                              .toJson();
    for (int i = 0; i < 1000; ++i) {
        SCOPED_TRACE("edit " + std::to_string(i));
        // The lists are read anew from the replica for each edit. They are up to date because the
        // edit before has waited for its change to come back.
        std::vector<MediaAddress> slots;
        for (const auto& [c, collection] : replica->collections.getCollections())
            for (const auto& [s, slot] : collection.slots)
                slots.push_back({c, s});
        std::vector<EntryIdentifier> entries;
        for (const auto& [p, playlist] : replica->playlists.getPlaylists())
            for (const auto& [address, entry] : playlist.getEntries())
                entries.emplace_back(p, address);
        // Gives an address behind the last entry, so it is never taken. With 4.0 as the last, the
        // major number is 5, 6 or 7 and the minor one 0 or 5. An empty playlist counts as ending
        // at 0.
        auto freeAddress = [&](int playlist) {
            const Playlist* found = replica->playlists.find(playlist);
            const int last = found && !found->getEntries().empty()
                                 ? found->getEntries().rbegin()->first.major
                                 : 0;
            return EntryAddress(last + 1 + pick(3), pick(2) * 5);
        };

        Patch patch;
        LibraryModifications expected;
        const int kind = pick(6);
        // A rename also stands in where there is too little left: a removal needs four slots, so
        // three remain after it, and the kinds for entries need two entries. This keeps the picks
        // below from running on an empty list.
        if (kind == 0 || (kind == 2 && slots.size() < 4) || (kind >= 3 && entries.size() < 2)) {
            const MediaAddress slot =
                slots[static_cast<size_t>(pick(static_cast<int>(slots.size())))];
            // Runs of blanks must come through the patch, the stream and the replica unchanged.
            const std::string name = "renamed  " + std::to_string(i) + "   twice";
            patch.append(PatchOp::replace(
                MediaLibraryPathUtils::toCollectionSlotsPath(slot).toString() + "/name",
                Json(name)));
            expected.mediaModifications = {{slot, Type::Changed}};
        } else if (kind == 1) {
            // A copy of a slot the server has read, so that it finds nothing to add about the
            // file.
            const MediaAddress copied =
                slots[static_cast<size_t>(pick(static_cast<int>(slots.size())))];
            Json value =
                replica->collections.find(copied.collection)->slots.at(copied.slot).toJson();
            value["name"] = Json("new  " + std::to_string(i));
            // Collection 1 or 2 and a number from 1 to 255, free or not.
            const MediaAddress slot{1 + pick(2), 1 + pick(255)};
            patch.append(
                PatchOp::add(MediaLibraryPathUtils::toCollectionSlotsPath(slot).toString(), value));
            // Added over a slot the collection holds, it takes that slot's place.
            const MediaCollection* collection = replica->collections.find(slot.collection);
            if (collection && collection->hasMediaSlot(slot.slot))
                expected.mediaModifications = {{slot, Type::Removed}, {slot, Type::Added}};
            else
                expected.mediaModifications = {{slot, Type::Added}};
        } else if (kind == 2) {
            const MediaAddress slot =
                slots[static_cast<size_t>(pick(static_cast<int>(slots.size())))];
            patch.append(
                PatchOp::remove(MediaLibraryPathUtils::toCollectionSlotsPath(slot).toString()));
            expected.mediaModifications = {{slot, Type::Removed}};
        } else if (kind == 3 && pick(2) == 0) {
            // Inside its playlist, as a move.
            const EntryIdentifier from =
                entries[static_cast<size_t>(pick(static_cast<int>(entries.size())))];
            const EntryIdentifier to(from.playlist, freeAddress(from.playlist));
            // The first argument is where the entry goes and the second where it comes from.
            // Swapped, the patch would name an entry that does not exist.
            patch.append(PatchOp::move(
                MediaLibraryPathUtils::toPlaylistEntriesPath(to.playlist, to.address).toString(),
                MediaLibraryPathUtils::toPlaylistEntriesPath(from.playlist, from.address)
                    .toString()));
            expected.entryModifications = {{from, Type::Removed}, {to, Type::Added}};
        } else if (kind == 3) {
            // To the other playlist: the library moves entries inside their playlist only, so
            // the entry leaves one and joins the other in one change.
            const EntryIdentifier from =
                entries[static_cast<size_t>(pick(static_cast<int>(entries.size())))];
            // Playlists 1 and 2 swap roles, and the free address is looked up in the playlist that
            // the entry goes to.
            const EntryIdentifier to(from.playlist == 1 ? 2 : 1,
                                     freeAddress(from.playlist == 1 ? 2 : 1));
            // The entry is copied from the replica before the patch is sent, as the change takes
            // it out of there.
            const Json value =
                replica->playlists.find(from.playlist)->getEntries().at(from.address).toJson();
            patch.append(PatchOp::remove(
                MediaLibraryPathUtils::toPlaylistEntriesPath(from.playlist, from.address)
                    .toString()));
            patch.append(PatchOp::add(
                MediaLibraryPathUtils::toPlaylistEntriesPath(to.playlist, to.address).toString(),
                value));
            expected.entryModifications = {{from, Type::Removed}, {to, Type::Added}};
        } else if (kind == 4) {
            const int playlist = 1 + pick(2);
            const EntryIdentifier to(playlist, freeAddress(playlist));
            patch.append(PatchOp::add(
                MediaLibraryPathUtils::toPlaylistEntriesPath(to.playlist, to.address).toString(),
                newEntry));
            expected.entryModifications = {{to, Type::Added}};
        } else {
            const EntryIdentifier gone =
                entries[static_cast<size_t>(pick(static_cast<int>(entries.size())))];
            patch.append(PatchOp::remove(
                MediaLibraryPathUtils::toPlaylistEntriesPath(gone.playlist, gone.address)
                    .toString()));
            expected.entryModifications = {{gone, Type::Removed}};
        }
        // Noted before the edit, because events are handled while it waits for the server's answer
        // and the change may come on the stream in that time.
        const size_t before = seen->received.size();
        ASSERT_NO_FATAL_FAILURE(edit(patch));
        ASSERT_TRUE(waitFor([&] { return seen->received.size() > before; })) << patch.toString();
        // One report for one patch, also when it holds two operations, as taking an entry to the
        // other playlist does.
        ASSERT_EQ(seen->received.size(), before + 1) << patch.toString();
        const LibraryModifications& got = seen->received.back();
        EXPECT_EQ(got.mediaModifications, expected.mediaModifications) << patch.toString();
        EXPECT_EQ(got.entryModifications, expected.entryModifications) << patch.toString();
        // No edit touches a playlist, a collection or a cue group itself, so a report on one of
        // those would be wrong.
        EXPECT_TRUE(got.playlistModifications.empty() && got.collectionModifications.empty() &&
                    got.cueGroupModifications.empty() && got.cueModifications.empty())
            << patch.toString();
    }
    // Edit by edit the reports were compared; here the content is, so a change that was reported
    // but wrongly applied is found as well.
    EXPECT_EQ(libraryText(*replica), serverText());
}

// A client that asks for the library as soon as a server restarted on its kept folder accepts
// (the program connects then, before "ready" more often than not) gets the whole library, the
// very one the server serves once ready.
TEST_F(ServerTest, ALibraryAskedAsTheRestartedServerAcceptsIsWhole) {
    // More collections than one thread prints alone at the start.
    const std::vector<std::string> arguments{"--extra-slots", std::to_string(40 * 255)};
    startServer(arguments);
    // The first start has filled the folder and the stop lets go of the ports, so that the next
    // server finds both.
    ASSERT_EQ(server->stop(), 0);
    // This constructor does not wait for the ready line, which leaves time to ask for the library
    // while the server is still starting.
    server = std::make_unique<testing::LoopbackServerProcess>(
        testing::LoopbackServerProcess::Unready{}, folder.file("server"), arguments);
    // Tries to connect until a connection is accepted. The socket of each try is closed at once
    // and serves for nothing else.
    ASSERT_TRUE(waitFor([] { return testing::LoopbackSocket::connectTo(80).fd() >= 0; }))
        << "the restarted server never accepted";
    QNetworkAccessManager manager;
    Ref<MediaLibrary> replica(new MediaLibrary);
    MediaLibraryApi api(QString(), nullptr, replica.get());
    api.setConnection(QStringLiteral("127.0.0.1"), &manager);
    QSignalSpy replaced(&api, &MediaLibraryApi::mediaLibraryReplaced);
    QSignalSpy failed(&api, &MediaLibraryApi::mediaLibraryRequestFailed);
    api.requestMediaLibrary();
    ASSERT_TRUE(waitFor([&] { return replaced.count() + failed.count() > 0; }));
    ASSERT_EQ(failed.count(), 0);
    ASSERT_NE(replica->collections.find(255), nullptr);
    // Read only now, after the client has its answer: waiting for it earlier would let the server
    // finish its start before the library was asked for.
    server->readReadyLine(std::chrono::milliseconds(testing::patienceMs(120000)));
    ASSERT_TRUE(server->ready());
    // A second read, made once the server is ready, is the measure for the early one. It goes into
    // a library of its own and leaves the replica as the first answer filled it.
    QNetworkReply* reply = api.getMediaLibrary();
    ASSERT_TRUE(waitFor([&] { return reply->isFinished(); }));
    Json json;
    ASSERT_TRUE(MediaLibraryApi::replyToSdkJson(reply, &json));
    delete reply;
    Ref<MediaLibrary> served(new MediaLibrary);
    ASSERT_TRUE(served->parseJson(json));
    EXPECT_EQ(libraryText(*replica), libraryText(*served));
    EXPECT_EQ(replica->collections.getCollections().size(),
              served->collections.getCollections().size());
}

} // namespace
} // namespace tessarine::test
