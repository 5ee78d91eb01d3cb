// The payload of media items dragged between the widget views: what a sender writes (three
// entries, an indented JSON array, the category and the kind as decimal text), that items of
// the library replica come back as the same items through the factory, and what odd payloads
// from other senders read as.
#include "librarymodels/local_library_fixture.h"

#include "common/dragdrop/mediamimedata.h"
#include "common/media/guimediaitemfactory.h"
#include "common/media/guimediaslot.h"
#include "common/media/guiplaylist.h"
#include "common/media/guiplaylistentry.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QMimeData>
#include <QtCore/QUrl>

#include <memory>
#include <optional>
#include <string>

namespace tessarine::test {
namespace {

// The format names are spelled out here, so a sender that renames one leaves data() empty and
// fails these tests.
const QString kJson = QStringLiteral("application/json");
const QString kCategory = QStringLiteral("application/category");
const QString kType = QStringLiteral("application/type");

// Collection 3 holds an image sequence, a still without out point and an infinite clip;
// playlist 5 plays two of them.
const char* const kDragLibrary = R"({
    "collections": {"3": {"name": "Drag", "slots": {
        "1": {"name": "Frames", "contentUrl": "file:///media/frames/f%05d.png", "inpoint": 1,
              "outpoint": 4, "mediaDuration": 8, "isPlayable": true,
              "imageSequence": {"framerate": 25, "firstFrame": 1, "lastFrame": 200}},
        "2": {"name": "Still", "contentUrl": "file:///media/logo.png", "customDuration": 6,
              "metadata": {"type": "imageFile"}},
        "7": {"name": "Live", "contentUrl": "file:///media/live.y4m", "mediaDuration": 3,
              "infiniteDuration": true}}}},
    "playlists": {"5": {"name": "Drag show", "entries": {
        "1.0": {"mediaUrl": "core://collections/3/slots/7", "endAction": "repeat",
                "transitionType": "dipToColor", "transitionDuration": 1.5},
        "2.3": {"mediaUrl": "core://collections/3/slots/1", "endAction": "stop"}}}},
    "cuegroups": {}})";

QByteArray compact(const QJsonObject& object) {
    // QJsonObject keeps its keys sorted, so equal objects give equal text whatever order their
    // members were written in.
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Joins the objects with one blank, which makes lists comparable in content and order. No objects
// give an empty text, while one empty object gives {}, so the two cases stay apart.
std::string texts(const QList<QJsonObject>& objects) {
    std::string text;
    for (const QJsonObject& object : objects)
        text += (text.empty() ? "" : " ") + compact(object).toStdString();
    return text;
}

class DragPayload : public LocalLibraryTest {
protected:
    // A fatal failure while the library starts ends SetUp as failed, and the test body is then not
    // run.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(startLibrary(kDragLibrary)); }

    // The payload as a drop target reads it: the kind and the objects.
    static std::pair<MediaItemType, QList<QJsonObject>> read(const QMimeData& mime) {
        // Kind and objects come from separate entries of the payload, so either can be missing
        // without the other. A caller that names its own binding "read" must qualify the call,
        // because the binding already hides this method in its initialiser.
        return {mediaItemFromMimeData(&mime), jsonFromMimeData(&mime)};
    }
};

TEST_F(DragPayload, SlotsTravelAsThreeEntriesOfAnIndentedArray) {
    QList<QJsonObject> objects;
    // Deliberately not in numerical order: a sender or reader that sorted the slots would give 1,
    // 2, 7 and fail the comparison below.
    for (int slot : {7, 1, 2}) {
        const auto item = collections()->slot(SlotIdentifier{3, slot});
        ASSERT_TRUE(item) << slot;
        objects.append(item->toJson());
    }
    // createMimeData returns a bare pointer that the test owns; a drag would normally take it over
    // instead.
    std::unique_ptr<QMimeData> mime(
        createMimeData(objects, MimeItemCategory::MediaItems, MediaItemType::Slot));

    const QStringList formats = mime->formats();
    // Compared as sets, since the order of the formats does not matter, but a fourth format would
    // fail as surely as a missing one.
    EXPECT_EQ(QSet<QString>(formats.begin(), formats.end()),
              (QSet<QString>{kJson, kCategory, kType}));
    EXPECT_EQ(mime->data(kCategory), QByteArray("1"));
    EXPECT_EQ(mime->data(kType), QByteArray("2"));
    const QByteArray json = mime->data(kJson);
    // Indented: one line per member, four blanks a level.
    EXPECT_TRUE(json.startsWith("[\n    {\n        \"")) << json.left(40).toStdString();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    ASSERT_TRUE(document.isArray());
    ASSERT_EQ(document.array().size(), 3);

    // Read back in the sender's order, and rebuilt as the same slots.
    const auto [type, read] = DragPayload::read(*mime);
    EXPECT_EQ(type, MediaItemType::Slot);
    EXPECT_EQ(texts(read), texts(objects));
    GuiMediaItemFactory factory;
    // Same order as the slots were dragged in, as the loop pairs the two lists by index.
    const QList<SlotIdentifier> expected{{3, 7}, {3, 1}, {3, 2}};
    for (qsizetype i = 0; i < read.size(); ++i) {
        // The factory returns the base type, so the cast gives null both when nothing was created
        // and when the item is of another kind.
        const auto slot = std::dynamic_pointer_cast<GuiMediaSlot>(
            GuiMediaItemFactory::createObject(type, read[i]));
        ASSERT_TRUE(slot) << i;
        // The replica's own slot is the yardstick, as it never went through the payload. The three
        // slots differ where the fields below do: slot 1 has a sequence with a first frame, slot 2
        // no out point and slot 7 an infinite duration.
        const auto original = collections()->slot(expected[i]);
        EXPECT_EQ(slot->getId(), expected[i]);
        EXPECT_EQ(slot->getName(), original->getName());
        EXPECT_EQ(slot->getUrl(), original->getUrl());
        EXPECT_EQ(slot->getOutpoint(), original->getOutpoint());
        EXPECT_EQ(slot->getDurationType(), original->getDurationType());
        EXPECT_EQ(slot->getFirstFrameNumber(), original->getFirstFrameNumber());
        EXPECT_EQ(slot->getMediaType(), original->getMediaType());
    }
}

TEST_F(DragPayload, PlaylistsAndEntriesComeBackAsWhatWasDragged) {
    const auto playlist = playlists()->playlist(5);
    ASSERT_TRUE(playlist);
    std::unique_ptr<QMimeData> playlistMime(createMimeData(
        {playlist->toJson()}, MimeItemCategory::MediaItems, MediaItemType::Playlist));
    EXPECT_EQ(playlistMime->data(kType), QByteArray("3"));
    const auto [playlistType, playlistObjects] = read(*playlistMime);
    ASSERT_EQ(playlistObjects.size(), 1);
    const auto readPlaylist = std::dynamic_pointer_cast<GuiPlaylist>(
        GuiMediaItemFactory::createObject(playlistType, playlistObjects.first()));
    ASSERT_TRUE(readPlaylist);
    EXPECT_EQ(readPlaylist->getNumber(), 5);
    EXPECT_EQ(readPlaylist->getName(), QStringLiteral("Drag show"));
    // The entries travel inside the playlist's object; a payload with only the number and name
    // would give 0 here.
    EXPECT_EQ(readPlaylist->getEntryCount(), 2u);

    // The second entry: a minor number that the address text must keep.
    const auto entries = playlists()->entries(5);
    // Must hold before entries[1] is used, which is entry 2.3.
    ASSERT_EQ(entries.size(), 2);
    std::unique_ptr<QMimeData> entryMime(createMimeData(
        {entries[1]->toJson()}, MimeItemCategory::MediaItems, MediaItemType::PlaylistEntry));
    EXPECT_EQ(entryMime->data(kType), QByteArray("4"));
    EXPECT_EQ(entryMime->data(kCategory), QByteArray("1"));
    const auto [entryType, entryObjects] = read(*entryMime);
    ASSERT_EQ(entryObjects.size(), 1);
    // The address is text, not a number: as a number, 2.10 and 2.1 would be the same entry.
    EXPECT_EQ(entryObjects.first().value(QLatin1String("entryAddress")).toString(),
              QStringLiteral("2.3"));
    const auto readEntry = std::dynamic_pointer_cast<GuiPlaylistEntry>(
        GuiMediaItemFactory::createObject(entryType, entryObjects.first()));
    ASSERT_TRUE(readEntry);
    // Playlist 5, major 2, minor 3. The address "2.3" does not name the playlist, and createObject
    // gets only the kind and the object, so the object must carry the 5 as well.
    EXPECT_EQ(readEntry->getId(), EntryIdentifier(5, 2, 3));
    EXPECT_EQ(readEntry->getSlotId(), (SlotIdentifier{3, 1}));
    EXPECT_EQ(readEntry->getEndAction(), entries[1]->getEndAction());
    // Asserted first because the next line dereferences it. The library text gives entry 2.3 no
    // name of its own, so "Frames" shows that the slot itself is attached.
    ASSERT_TRUE(readEntry->getSlot());
    EXPECT_EQ(readEntry->getSlot()->getName(), QStringLiteral("Frames"));
}

TEST(DragPayloadShape, AnEmptyDragStillWritesAllThreeEntries) {
    std::unique_ptr<QMimeData> mime(
        createMimeData({}, MimeItemCategory::MediaItems, MediaItemType::Slot));
    EXPECT_EQ(mime->formats().size(), 3);
    EXPECT_EQ(mime->data(kCategory), QByteArray("1"));
    EXPECT_EQ(mime->data(kType), QByteArray("2"));
    const QJsonDocument document = QJsonDocument::fromJson(mime->data(kJson));
    // An empty drag writes an empty array rather than no JSON, and its kind can still be read.
    ASSERT_TRUE(document.isArray());
    EXPECT_TRUE(document.array().isEmpty());
    EXPECT_TRUE(jsonFromMimeData(mime.get()).isEmpty());
    EXPECT_EQ(mediaItemFromMimeData(mime.get()), MediaItemType::Slot);
}

// Payloads of other senders, entry by entry: absent entries stay absent.
TEST(DragPayloadShape, OddPayloadsReadAsSpecifiedOrAsNothing) {
    // std::nullopt leaves the entry out of the payload, while "" sets it with no bytes. The kind
    // is a plain int because some rows expect values that no item type has.
    struct Case {
        const char* what;
        std::optional<QByteArray> json;
        std::optional<QByteArray> type;
        std::string objects;
        int kind;
    };
    // Only objects directly in the array count: the second row yields {"a":1} and {}, and the
    // {"b": 2} inside the nested array is passed over. A cut array yields nothing, not even its
    // complete first object. A kind is the whole text as a 32-bit number or else 0, so "2.5" gives
    // 0 and not 2, and 99999999999 is not truncated. "7" and "-1" pass through unchanged, so
    // whoever uses the kind must expect values outside the known ones.
    const Case cases[] = {
        {"a single object", R"({"name": "one"})", "2", R"({"name":"one"})", 2},
        {"non-objects skipped", R"([1, {"a": 1}, "text", {}, null, [{"b": 2}]])", "3",
         R"({"a":1} {})", 3},
        {"an array of non-objects", R"([1, 2, "three"])", "4", "", 4},
        {"an empty array", "[]", "2", "", 2},
        {"a bare number", "5", "2", "", 2},
        {"text that is not JSON", "not json", "2", "", 2},
        {"a cut array", R"([{"a": 1}, {"b": )", "2", "", 2},
        {"no JSON entry", std::nullopt, "2", "", 2},
        {"empty JSON bytes", "", "2", "", 2},
        {"letters for a kind", "[]", "slot", "", 0},
        {"a kind no factory knows", "[]", "7", "", 7},
        {"a negative kind", "[]", "-1", "", -1},
        {"a kind beyond 32 bits", "[]", "99999999999", "", 0},
        {"an empty kind", "[]", "", "", 0},
        {"a kind with a fraction", "[]", "2.5", "", 0},
        {"no kind", "[]", std::nullopt, "", 0},
    };
    for (const Case& c : cases) {
        // A new object for each row, so that an entry set by one row cannot show up in a row that
        // leaves it out.
        QMimeData mime;
        if (c.json)
            mime.setData(kJson, *c.json);
        if (c.type)
            mime.setData(kType, *c.type);
        // EXPECT rather than ASSERT lets the remaining rows run, and the row's description tells
        // which one failed.
        EXPECT_EQ(texts(jsonFromMimeData(&mime)), c.objects) << c.what;
        EXPECT_EQ(static_cast<int>(mediaItemFromMimeData(&mime)), c.kind) << c.what;
    }
}

// What the desktop drags (files) carries none of the three entries, and no item comes of it.
TEST(DragPayloadShape, AFileListFromTheDesktopGivesNothingToDrop) {
    GuiMediaItemFactory factory;
    QMimeData mime;
    // setUrls and setText fill the standard text/uri-list and text/plain formats, which the
    // payload readers do not look at.
    mime.setUrls({QUrl(QStringLiteral("file:///home/user/clip.mov"))});
    mime.setText(QStringLiteral("/home/user/clip.mov"));
    EXPECT_TRUE(jsonFromMimeData(&mime).isEmpty());
    EXPECT_EQ(mediaItemFromMimeData(&mime), MediaItemType{0});
    // With kind 0 the factory returns null, so a drop target has to check the item before using
    // it.
    EXPECT_EQ(GuiMediaItemFactory::createObject(mediaItemFromMimeData(&mime), QJsonObject()),
              nullptr);
    // And no payload at all.
    EXPECT_TRUE(jsonFromMimeData(nullptr).isEmpty());
    // A null payload reads the same as one without entries: no objects and kind 0.
    EXPECT_EQ(mediaItemFromMimeData(nullptr), MediaItemType{0});
}

} // namespace
} // namespace tessarine::test
