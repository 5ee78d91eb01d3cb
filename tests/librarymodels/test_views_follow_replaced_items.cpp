// Every model that mirrors the media library, each under QAbstractItemModelTester, against the
// loopback server while another client changes the library in ways that name an item twice in
// one patch: the whole library replaced (what a show import sends), collections, playlists,
// cue groups, slots and entries removed and added again under the same numbers, items added
// and removed again, an item removed and added back by the next patch. After each change every
// model shows what the server holds, and nothing was told to a model that it could not follow.
#include "framework/qt_message_capture.h"
#include "library_session_fixture.h"

#include "common/models/collectionselectormodel.h"
#include "common/models/medialibrarymodel.h"
#include "common/models/playlistlibrarymodel.h"
#include "common/models/playlistmodel.h"
#include "common/models/sortedcollectionselectormodel.h"
#include "common/models/sortedlibrarymodel.h"
#include "common/timecode/timecodecuegroupmanager.h"
#include "common/timecode/timecodecuegroupmodel.h"
#include "common/timecode/timecodecuemodel.h"

#include <nlohmann/json.hpp>

#include <QtCore/QSortFilterProxyModel>
#include <QtTest/QAbstractItemModelTester>

#include <algorithm>
#include <map>

namespace tessarine::test {
namespace {

// Playlist 9 stays through every change.
const char* const kStart = R"({
    "collections": {
        "1": {"name": "Clips", "slots": {
            "1": {"name": "One", "contentUrl": "file:///one.y4m"},
            "2": {"name": "Two", "contentUrl": "file:///two.y4m"}}},
        "2": {"name": "Stills", "slots": {"1": {"name": "Logo", "contentUrl": "file:///logo.png"}}},
        "4": {"name": "Spare", "slots": {"3": {"name": "Three", "contentUrl": "file:///three.y4m"}}}},
    "playlists": {
        "1": {"name": "Opening", "entries": {
            "1.0": {"mediaUrl": "core://collections/1/slots/1"},
            "2.0": {"mediaUrl": "core://collections/1/slots/2"}}},
        "2": {"name": "Closing", "entries": {"1.0": {"mediaUrl": "core://collections/2/slots/1"}}},
        "9": {"name": "Probe", "entries": {}}},
    "cuegroups": {"1": {"name": "Show", "active": true, "cues": {
        "1": {"label": "Go", "timecode": 10.0}, "2": {"label": "Halt", "timecode": 20.0}}}}})";

// What a show import puts in place of it: collection 4 and playlist 2 gone, the others under
// their numbers with other content, collection 3 and playlist 3 new.
const char* const kImported = R"({
    "collections": {
        "1": {"name": "Imported clips", "slots": {
            "2": {"name": "Second", "contentUrl": "file:///two.y4m"},
            "5": {"name": "Fifth", "contentUrl": "file:///five.y4m"}}},
        "2": {"name": "Imported stills", "slots": {}},
        "3": {"name": "Brand new", "slots": {"1": {"name": "Newest", "contentUrl": "file:///one.y4m"}}}},
    "playlists": {
        "1": {"name": "Imported opening", "entries": {
            "3.0": {"mediaUrl": "core://collections/1/slots/5"}}},
        "3": {"name": "Imported extra", "entries": {
            "1.0": {"mediaUrl": "core://collections/3/slots/1"},
            "2.0": {"mediaUrl": "core://collections/1/slots/2"}}},
        "9": {"name": "Probe", "entries": {}}},
    "cuegroups": {"1": {"name": "Imported show", "active": false, "cues": {
        "3": {"label": "Later", "timecode": 30.0}}}}})";

// Library keys are text; as integers 10 sorts after 9. std::stoi throws on a key that does not
// start with a number.
int number(const std::string& key) { return std::stoi(key); }

// The playlist table without its first column, which shows the row: the tester reads a
// removal by the values of the rows around it, and there they move up with their rows.
class WithoutRowColumn : public QSortFilterProxyModel {
protected:
    // Dropping source column 0 shifts the others, so source column 1 is column 0 here. For that
    // reason shown() reads the playlist table directly and leaves this proxy to its tester.
    bool filterAcceptsColumn(int column, const QModelIndex&) const override { return column > 0; }
};

// The members of a library section in ascending number.
std::map<int, nlohmann::json> byNumber(const nlohmann::json& section) {
    // The JSON object orders its keys as text, with "10" before "2"; the integer keys of the map
    // restore the numeric order. A null section yields an empty map.
    std::map<int, nlohmann::json> items;
    for (auto item = section.begin(); item != section.end(); ++item)
        items.emplace(number(item.key()), item.value());
    return items;
}

std::string slotName(const nlohmann::json& library, const std::string& url) {
    const std::string prefix = "core://collections/";
    if (url.rfind(prefix, 0) != 0)
        return "?";
    const size_t slash = url.find("/slots/");
    const std::string collection = url.substr(prefix.size(), slash - prefix.size());
    const std::string slot = url.substr(slash + 7);
    const nlohmann::json& collections = library["collections"];
    // Both levels are checked before they are read, because operator[] on constant JSON requires
    // the key to exist.
    if (!collections.contains(collection) || !collections[collection]["slots"].contains(slot))
        return "";
    return collections[collection]["slots"][slot].value("name", "");
}

// Compares models and server as text: shown() writes the rows of the models, expected() writes the
// same lines from the JSON that served() fetches. The two must keep the same layout, separators
// and sorting; a change to one needs the same change in the other.
class ViewsFollowReplacedItems : public LibrarySessionTest {
protected:
    void SetUp() override {
        LibrarySessionTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The models and their testers exist before the library is connected, so the first load
        // already runs through them as a series of model changes. Each proxy is built after its
        // source.
        selector = std::make_unique<CollectionSelectorModel>(libraryProvider());
        sortedSelector = std::make_unique<SortedCollectionSelectorModel>(selector.get());
        // This model belongs to the session and is only borrowed, unlike the others, which the
        // fixture owns.
        library = session->mediaLibraryModel();
        sortedLibrary.setSourceModel(library);
        playlists = std::make_unique<PlaylistLibraryModel>(playlistProvider());
        playlistsWithoutRows.setSourceModel(playlists.get());
        playlist = std::make_unique<PlaylistModel>(playlistProvider(), nullptr, nullptr, nullptr,
                                                   QSet<PlaybackViewMode>(), nullptr);
        // The lines "playlist 1" and "cues of 1" in shown() depend on this number and on the cue
        // group index set below.
        playlist->setPlaylistNumber(1);
        cueManager = std::make_unique<TimecodeCueGroupManager>();
        cueGroups = std::make_unique<TimecodeCueGroupModel>(cueManager.get());
        cues = std::make_unique<TimecodeCueModel>(cueManager.get());
        cues->setCueGroupIndex(1);
        // Sources and proxies are both watched, since a proxy can go wrong on signals its source
        // sent correctly. The playlist table is watched only through the proxy without its row
        // column.
        for (QAbstractItemModel* model : std::initializer_list<QAbstractItemModel*>{
                 selector.get(), sortedSelector.get(), library, &sortedLibrary,
                 &playlistsWithoutRows, playlist.get(), cueGroups.get(), cues.get()})
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                model, QAbstractItemModelTester::FailureReportingMode::Fatal));
        ASSERT_NO_FATAL_FAILURE(connectLibrary(kStart));
        // The cases start from models that agree with the server; otherwise a fault of the first
        // load would be blamed on the first change.
        ASSERT_TRUE(waitFor([&] { return shown() == expected(served()); })) << shown();
    }
    void TearDown() override {
        // The testers go first because they listen to the models; after them each proxy or view is
        // released before the source or manager it reads from.
        testers.clear();
        playlistsWithoutRows.setSourceModel(nullptr);
        cues.reset();
        cueGroups.reset();
        cueManager.reset();
        playlist.reset();
        playlists.reset();
        sortedSelector.reset();
        selector.reset();
        LibrarySessionTest::TearDown();
    }

    // Asks the server over a separate API object with a library of its own, so the answer does not
    // depend on the session's replica. A request that fails to start or finish gives null, and
    // unreadable text gives a discarded value instead of an exception; neither is an object, which
    // callers test for.
    nlohmann::json served() {
        Ref<MediaLibrary> read(new MediaLibrary);
        MediaLibraryApi other(QString(), nullptr, read.get());
        other.setConnection(QStringLiteral("127.0.0.1"), &otherManager);
        QNetworkReply* reply = other.getMediaLibrary();
        if (!reply || !waitFor([&] { return reply->isFinished(); }))
            return {};
        return nlohmann::json::parse(reply->readAll().toStdString(), nullptr, false);
    }
    // Parsed again so that it compares with the server's answer by members and values, not by the
    // spelling of the text.
    nlohmann::json replica() const {
        return nlohmann::json::parse(session->getMediaLibrary()->toJson().toString(false));
    }
    // Acts as another client: the session is not involved and learns of the new library only from
    // the server. The text is parsed before anything is sent, so a mistake in it fails here.
    // Returning means the server has answered, not that the models have caught up.
    void replaceOnServer(const char* text) {
        Ref<MediaLibrary> replacement(new MediaLibrary);
        Json json;
        ASSERT_TRUE(Json::parseString(text, json));
        ASSERT_TRUE(replacement->parseJson(json));
        MediaLibraryApi other(QString(), nullptr, replacement.get());
        other.setConnection(QStringLiteral("127.0.0.1"), &otherManager);
        QNetworkReply* reply = other.replaceMediaLibrary(*replacement);
        ASSERT_TRUE(reply);
        ASSERT_TRUE(waitFor([&] { return reply->isFinished(); }));
        ASSERT_EQ(reply->error(), QNetworkReply::NoError);
    }

    // " <index><separator><text>" of a cue model's rows, in ascending index.
    static std::string byIndexRole(const QAbstractItemModel& model, int indexRole, int textRole,
                                   const char* separator) {
        // Sorting by the numeric index, and by text for equal ones, makes the result independent
        // of the order in which the model keeps its rows.
        std::vector<std::pair<qint64, std::string>> rows;
        for (int row = 0; row < model.rowCount(); ++row) {
            const QModelIndex at = model.index(row, 0);
            rows.emplace_back(at.data(indexRole).toLongLong(),
                              at.data(textRole).toString().toStdString());
        }
        std::sort(rows.begin(), rows.end());
        std::string text;
        for (const auto& [index, value] : rows)
            text += " " + std::to_string(index) + separator + value;
        return text;
    }
    // Each model's rows, one line a model.
    std::string shown() const {
        // These rows are not sorted here, so the sorted selector itself must deliver ascending
        // numbers. Column 2 already includes the number, as in "1: Clips".
        std::string text = "collections:";
        for (int row = 0; row < sortedSelector->rowCount(); ++row)
            text += " " + sortedSelector->index(row, 2).data().toString().toStdString();
        text += "\nlibrary:";
        // Row c - 1 stands for collection c and row s - 1 for slot s, so gaps show as rows without
        // text and are skipped. Collection 4 of kStart, whose only slot is 3, becomes
        // "4:Spare[3=Three]". Numbers above 9 would not be seen; the data stays below that.
        for (int c = 1; c <= 9; ++c) {
            const QModelIndex collection = sortedLibrary.index(c - 1, 0);
            const QString name = collection.siblingAtColumn(1).data().toString();
            std::string slots;
            for (int s = 1; s <= 9; ++s) {
                const QString slot = sortedLibrary.index(s - 1, 4, collection).data().toString();
                if (!slot.isEmpty())
                    slots +=
                        (slots.empty() ? "" : " ") + std::to_string(s) + "=" + slot.toStdString();
            }
            if (!name.isEmpty() || !slots.empty())
                text += " " + std::to_string(c) + ":" + name.toStdString() + "[" + slots + "]";
        }
        text += "\nplaylists:";
        // The table appends new playlists at its end, so the rows are sorted by number before they
        // are written. Each reads number, name and entry count: "1:Opening/2" for the first one of
        // kStart.
        std::vector<std::pair<int, std::string>> rows;
        for (int row = 0; row < playlists->rowCount(); ++row)
            rows.emplace_back(playlists->index(row, 4).data().toInt(),
                              playlists->index(row, 5).data().toString().toStdString() + "/" +
                                  playlists->index(row, 3).data().toString().toStdString());
        std::sort(rows.begin(), rows.end());
        for (const auto& [n, row] : rows)
            text += " " + std::to_string(n) + ":" + row;
        text += "\nplaylist 1:";
        std::vector<std::string> entries;
        for (int row = 0; row < playlist->rowCount(); ++row)
            entries.push_back(
                playlist->index(row, PlaylistModel::NumberColumn).data().toString().toStdString() +
                "=" +
                playlist->index(row, PlaylistModel::MediaColumn).data().toString().toStdString());
        // Sorted as text here and in expected(), so this compares which entries exist and what
        // they show, not their row order.
        std::sort(entries.begin(), entries.end());
        for (const std::string& entry : entries)
            text += " " + entry;
        text += "\ncue groups:" + byIndexRole(*cueGroups, TimecodeCueGroupModel::IndexRole,
                                              TimecodeCueGroupModel::NameRole, ":");
        text += "\ncues of 1:" +
                byIndexRole(*cues, TimecodeCueModel::IndexRole, TimecodeCueModel::LabelRole, "=");
        return text;
    }

    // The same lines read from the server's library.
    static std::string expected(const nlohmann::json& library) {
        // No model text equals this, so a failed fetch cannot pass for agreement and the waiting
        // goes on.
        if (!library.is_object())
            return "no library";
        std::string text = "collections:";
        for (const auto& [n, collection] : byNumber(library["collections"]))
            text += " " + std::to_string(n) + ": " + collection.value("name", "");
        text += "\nlibrary:";
        for (const auto& [n, collection] : byNumber(library["collections"])) {
            std::string slots;
            for (const auto& [s, slot] : byNumber(collection["slots"]))
                slots +=
                    (slots.empty() ? "" : " ") + std::to_string(s) + "=" + slot.value("name", "");
            text +=
                " " + std::to_string(n) + ":" + collection.value("name", "") + "[" + slots + "]";
        }
        text += "\nplaylists:";
        for (const auto& [n, list] : byNumber(library["playlists"]))
            text += " " + std::to_string(n) + ":" + list.value("name", "") + "/" +
                    std::to_string(list["entries"].size());
        text += "\nplaylist 1:";
        std::vector<std::string> entries;
        if (library["playlists"].contains("1")) {
            const nlohmann::json& list = library["playlists"]["1"]["entries"];
            for (auto entry = list.begin(); entry != list.end(); ++entry) {
                // The key is read and written again through EntryAddress, so that it has that
                // class's spelling and not the one the server used.
                EntryAddress address;
                address.parseString(entry.key());
                // An entry without a media URL is looked up with empty text and so comes out as
                // "?".
                entries.push_back(address.toString(false) + "=" +
                                  slotName(library, entry->value("mediaUrl", "")));
            }
        }
        std::sort(entries.begin(), entries.end());
        for (const std::string& entry : entries)
            text += " " + entry;
        text += "\ncue groups:";
        for (const auto& [n, group] : byNumber(library["cuegroups"]))
            text += " " + std::to_string(n) + ":" + group.value("name", "");
        text += "\ncues of 1:";
        if (library["cuegroups"].contains("1"))
            for (const auto& [n, cue] : byNumber(library["cuegroups"]["1"]["cues"]))
                text += " " + std::to_string(n) + "=" + cue.value("label", "");
        return text;
    }

    std::unique_ptr<CollectionSelectorModel> selector;
    std::unique_ptr<SortedCollectionSelectorModel> sortedSelector;
    MediaLibraryModel* library = nullptr;
    SortedLibraryModel sortedLibrary;
    std::unique_ptr<PlaylistLibraryModel> playlists;
    WithoutRowColumn playlistsWithoutRows;
    std::unique_ptr<PlaylistModel> playlist;
    std::unique_ptr<TimecodeCueGroupManager> cueManager;
    std::unique_ptr<TimecodeCueGroupModel> cueGroups;
    std::unique_ptr<TimecodeCueModel> cues;
    // In Fatal mode a broken model contract ends the test program at the signal that caused it,
    // instead of letting a later comparison fail.
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
};

// The cases build on one another: each starts from the library the previous one left, so their
// order matters and none can be moved or dropped without checking those after it.
TEST_F(ViewsFollowReplacedItems, EveryModelShowsWhatTheServerHoldsAfterEachChange) {
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"the whole library replaced, as a show import does",
         [&] {
             replaceOnServer(kImported);
         }},
        {"a collection, a playlist and a cue group removed and added again in one patch",
         [&] {
             // The new entry 1.0 of playlist 1 points at slot 4 of collection 2, which the same
             // patch creates, so the playlist view also depends on a collection that was just
             // replaced.
             serverEdit(R"([
                 {"op": "remove", "path": "/collections/2"},
                 {"op": "add", "path": "/collections/2", "value": {"name": "Stills again",
                  "slots": {"4": {"name": "Black", "contentUrl": "file:///black.png"}}}},
                 {"op": "remove", "path": "/playlists/1"},
                 {"op": "add", "path": "/playlists/1", "value": {"name": "Opening again",
                  "entries": {"1.0": {"mediaUrl": "core://collections/2/slots/4"},
                              "1.5": {"mediaUrl": "core://collections/1/slots/2"}}}},
                 {"op": "remove", "path": "/cuegroups/1"},
                 {"op": "add", "path": "/cuegroups/1", "value": {"name": "Show again",
                  "active": true, "cues": {"7": {"label": "Seven", "timecode": 7.0}}}}])");
         }},
        {"a slot added over the one under its number, an entry put in place of another",
         [&] {
             // Adding over an existing member replaces it under JSON Patch, so Black becomes White
             // with no removal. Entry 1.0 of playlist 1 points at that slot and must change its
             // text although the playlist is untouched.
             serverEdit(R"([
                 {"op": "add", "path": "/collections/2/slots/4",
                  "value": {"name": "White", "contentUrl": "file:///white.png"}},
                 {"op": "remove", "path": "/playlists/1/entries/1.5"},
                 {"op": "add", "path": "/playlists/1/entries/1.5",
                  "value": {"mediaUrl": "core://collections/3/slots/1"}}])");
         }},
        {"items added and removed again in one patch",
         [&] {
             // The library ends as it began, so "Brief" must not remain in a view even though each
             // of these numbers was added.
             serverEdit(R"([
                 {"op": "add", "path": "/collections/8", "value": {"name": "Brief", "slots": {}}},
                 {"op": "add", "path": "/playlists/6", "value": {"name": "Brief", "entries": {}}},
                 {"op": "add", "path": "/cuegroups/6", "value": {"name": "Brief", "cues": {}}},
                 {"op": "remove", "path": "/collections/8"},
                 {"op": "remove", "path": "/playlists/6"},
                 {"op": "remove", "path": "/cuegroups/6"}])");
         }},
        {"a collection removed",
         [&] {
             // Entry 1.5 of playlist 1 points at slot 1 of this collection. The entry stays, but
             // its name becomes empty: "1.5=".
             serverEdit(R"({"op": "remove", "path": "/collections/3"})");
         }},
        {"the same collection added back by the next patch",
         [&] {
             // The collection returns with slot 2 only, so entry 1.5 still finds no slot 1 and
             // keeps its empty name.
             serverEdit(R"({"op": "add", "path": "/collections/3", "value": {"name": "Back",
                 "slots": {"2": {"name": "Returned", "contentUrl": "file:///two.y4m"}}}})");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new capture for each case, in place before the change, ties a warning to the case that
        // caused it.
        QtMessageCapture capture;
        ASSERT_NO_FATAL_FAILURE(c.change());
        nlohmann::json now;
        // The server's answer is fetched anew on each try, and the replica is compared as well as
        // the views, which tells a library that has not arrived from a model that did not follow.
        // The last answer stays in now for the failure text.
        ASSERT_TRUE(waitFor([&] {
            now = served();
            return now.is_object() && replica() == now && shown() == expected(now);
        })) << shown()
            << "\n--- expected:\n"
            << expected(now);
        // A model may complain about a signal and still end up with the right rows, which the
        // comparison above would accept; these warning texts reveal it.
        for (const char* complaint : {"already existed", "doesn't exist", "Invalid signaling",
                                      "Missing entry", "Couldn't", "wasn't part of the model"})
            EXPECT_EQ(capture.count(QtWarningMsg, QString::fromLatin1(complaint)), 0) << complaint;
    }
}

} // namespace
} // namespace tessarine::test
