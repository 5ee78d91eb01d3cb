#include "glimvane/core/json.h"
#include "glimvane/media/cue.h"
#include "glimvane/media/media_library.h"
#include "glimvane/media/media_library_utils.h"
#include "glimvane/media/media_slot.h"
#include "glimvane/media/playlist_entry.h"

#include <gtest/gtest.h>

#include <string>

namespace tessarine {
namespace {

using Utils = MediaLibraryUtils;

// Slots 1/3 and 2/7 show the same clip; entry 5:2.0 names slot 2/7, 5:3.0 a missing slot and
// 5:4.0 no slot at all.
constexpr const char* libraryText =
    R"({"collections":{)"
    R"("1":{"name":"A","slots":{"3":{"contentUrl":"file://clip.mov","name":"x"},)"
    R"("4":{"contentUrl":"file://Clip.mov","name":"case"}}},)"
    R"("2":{"name":"B","slots":{"7":{"contentUrl":"file://clip.mov","name":"y"}}}},)"
    R"("cuegroups":{"2":{"active":true,"cues":{"1":{"action":"play","mediaUrl":"core://collections/1/slots/3",)"
    R"("timecode":36000}},"name":"Opening"}},)"
    R"("playlists":{"5":{"entries":{"2.0":{"mediaUrl":"core://collections/2/slots/7"},)"
    R"("3.0":{"mediaUrl":"core://collections/9/slots/1"},)"
    R"("4.0":{"mediaUrl":"file://elsewhere.mov"}},"name":"Show"}}})";

class MediaLibraryLookups : public ::testing::Test {
protected:
    void SetUp() override {
        Json json;
        ASSERT_TRUE(Json::parseString(libraryText, json));
        ASSERT_TRUE(library->parseJson(json));
    }
    const MediaLibrary& constLibrary() const { return *library; }

    Ref<MediaLibrary> library{new MediaLibrary};
};

TEST_F(MediaLibraryLookups, SlotsByNumbersAndIdentifier) {
    MediaSlot* slot = Utils::findSlot(library->collections, 2, 7);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->getUrl(), "file://clip.mov");
    EXPECT_EQ(Utils::findSlot(constLibrary().collections, 2, 7), slot);
    EXPECT_EQ(Utils::findSlot(library->collections, 2, 8), nullptr);
    EXPECT_EQ(Utils::findSlot(library->collections, 3, 7), nullptr);

    EXPECT_EQ(Utils::findSlot(library->collections, SlotIdentifier{2, 7}), slot);
    EXPECT_EQ(Utils::findSlot(constLibrary().collections, SlotIdentifier{2, 7}), slot);
    EXPECT_EQ(Utils::findSlot(library->collections, SlotIdentifier{2, 0}), nullptr);
    EXPECT_EQ(Utils::findSlot(library->collections, CollectionIdentifier{2}), nullptr);
    EXPECT_EQ(Utils::findSlot(library->collections, EntryIdentifier(5, 2, 0)), nullptr);
}

TEST_F(MediaLibraryLookups, FindOrCreateSlot) {
    MediaSlot* created = Utils::findOrCreateSlot(library->collections, 4, 9);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(Utils::findSlot(library->collections, 4, 9), created);
    EXPECT_EQ(Utils::findOrCreateSlot(library->collections, 2, 7),
              Utils::findSlot(library->collections, 2, 7));
    EXPECT_EQ(Utils::findOrCreateSlot(library->collections, 0, 1), nullptr);
    EXPECT_EQ(Utils::findOrCreateSlot(library->collections, 1, 256), nullptr);
}

TEST_F(MediaLibraryLookups, EntriesAndCues) {
    const PlaylistEntry* entry = Utils::findPlaylistEntry(library->playlists, 5, EntryAddress(2, 0));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->getMediaUrl(), "core://collections/2/slots/7");
    EXPECT_EQ(Utils::findPlaylistEntry(constLibrary().playlists, EntryIdentifier(5, 2, 0)), entry);
    EXPECT_EQ(Utils::findPlaylistEntry(library->playlists, EntryIdentifier(5, 2, 0)), entry);
    EXPECT_EQ(Utils::findPlaylistEntry(library->playlists, 5, EntryAddress(2, 1)), nullptr);
    EXPECT_EQ(Utils::findPlaylistEntry(library->playlists, 6, EntryAddress(2, 0)), nullptr);
    EXPECT_EQ(Utils::findPlaylistEntry(library->playlists, PlaylistIdentifier{5}), nullptr);

    const Cue* cue = Utils::findCue(constLibrary().cueGroups, 2, 1);
    ASSERT_NE(cue, nullptr);
    EXPECT_EQ(Utils::findCue(library->cueGroups, 2, 1), cue);
    EXPECT_EQ(Utils::findCue(constLibrary().cueGroups, 2, 2), nullptr);
    EXPECT_EQ(Utils::findCue(library->cueGroups, 3, 1), nullptr);
}

TEST_F(MediaLibraryLookups, EntryAndSlotOfAnIdentifier) {
    const MediaSlot* slot27 = Utils::findSlot(library->collections, 2, 7);
    const PlaylistEntry* entry2 = Utils::findPlaylistEntry(library->playlists, 5, EntryAddress(2, 0));
    const PlaylistEntry* entry3 = Utils::findPlaylistEntry(library->playlists, 5, EntryAddress(3, 0));
    const PlaylistEntry* entry4 = Utils::findPlaylistEntry(library->playlists, 5, EntryAddress(4, 0));
    const struct {
        MediaItemIdentifier id;
        const PlaylistEntry* entry;
        const MediaSlot* slot;
    } cases[] = {
        {EntryIdentifier(5, 2, 0), entry2, slot27},
        {EntryIdentifier(5, 3, 0), entry3, nullptr}, // names a missing slot
        {EntryIdentifier(5, 4, 0), entry4, nullptr}, // names no slot
        {EntryIdentifier(5, 9, 0), nullptr, nullptr},
        {EntryIdentifier(8, 2, 0), nullptr, nullptr},
        {SlotIdentifier{2, 7}, nullptr, slot27},
        {SlotIdentifier{2, 8}, nullptr, nullptr},
        {PlaylistIdentifier{5}, nullptr, nullptr},
        {CollectionIdentifier{2}, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const auto [entry, slot] = Utils::findEntryAndSlot(constLibrary(), c.id);
        EXPECT_EQ(entry, c.entry) << idToUrl(c.id).value_or("?");
        EXPECT_EQ(slot, c.slot) << idToUrl(c.id).value_or("?");
        const auto [mutableEntry, mutableSlot] = Utils::findEntryAndSlot(*library, c.id);
        EXPECT_EQ(mutableEntry, c.entry);
        EXPECT_EQ(mutableSlot, c.slot);
    }
}

TEST_F(MediaLibraryLookups, SlotsUsingUrlInAddressOrder) {
    EXPECT_EQ(Utils::findSlotsUsingUrl(library->collections, "file://clip.mov"),
              (std::vector<MediaAddress>{{1, 3}, {2, 7}}));
    EXPECT_EQ(Utils::findSlotsUsingUrl(library->collections, "file://Clip.mov"),
              (std::vector<MediaAddress>{{1, 4}}));
    EXPECT_TRUE(Utils::findSlotsUsingUrl(library->collections, "FILE://CLIP.MOV").empty());
    EXPECT_TRUE(Utils::findSlotsUsingUrl(library->collections, "file://clip.mo").empty());
}

} // namespace
} // namespace tessarine
