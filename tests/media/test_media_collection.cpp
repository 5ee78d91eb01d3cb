#include "glimvane/core/json.h"
#include "glimvane/core/patch.h"
#include "glimvane/media/address_utils.h"
#include "glimvane/media/entry_address.h"
#include "glimvane/media/media_address.h"
#include "glimvane/media/media_collection.h"
#include "glimvane/media/media_identifiers.h"
#include "support/json_text.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessarine {
namespace {

using test::parsed;
using test::patchOf;

// Both slots have a name and a URL, so they survive the JSON form, which drops empty slots. The
// indices 2 and 10 sort differently as numbers and as text.
MediaCollection sampleCollection() {
    MediaCollection collection("A");
    collection.insertMediaSlot(2, MediaSlot("two", "file://2.mov"), false);
    collection.insertMediaSlot(10, MediaSlot("ten", "file://10.mov"), false);
    return collection;
}

// Valid indices run from 1 to 255; the table tries both ends and their outer neighbours 0 and 256.
TEST(MediaCollection, SlotIndicesAreChecked) {
    MediaCollection collection("c");
    const struct {
        int index;
        bool inRange;
    } cases[] = {{0, false}, {1, true}, {255, true}, {256, false}, {-1, false}};
    for (const auto& c : cases) {
        test::LogCapture capture;
        EXPECT_EQ(collection.insertMediaSlot(c.index, MediaSlot("s", "u"), true), c.inRange);
        EXPECT_EQ(collection.findMediaSlot(c.index) != nullptr, c.inRange);
        EXPECT_EQ(collection.findOrCreateMediaSlot(c.index) != nullptr, c.inRange);
        // For a bad index the insert, the find and the find-or-create together log this warning
        // three times; for a good one they log nothing.
        const std::vector<std::string> warnings(3, "Invalid slot index");
        EXPECT_EQ(capture.messagesAt(LogLevel::WARNING),
                  c.inRange ? std::vector<std::string>{} : warnings);
    }
    // A valid but unused index is no error: looking up 7 or removing 9 fails without a log line.
    // hasMediaSlot stays silent even for -1, where findMediaSlot would warn.
    test::LogCapture capture;
    EXPECT_EQ(collection.findMediaSlot(7), nullptr);
    EXPECT_FALSE(collection.hasMediaSlot(-1));
    EXPECT_FALSE(collection.removeMediaSlot(9));
    EXPECT_TRUE(capture.messages().empty());
}

TEST(MediaCollection, InsertReplaceAndCreate) {
    MediaCollection collection("c");
    test::LogCapture capture;
    EXPECT_TRUE(collection.insertMediaSlot(5, MediaSlot("a", "file://a"), false));
    // With the last argument false an occupied slot is kept and the insert reports failure; true
    // replaces it.
    EXPECT_FALSE(collection.insertMediaSlot(5, MediaSlot("b", "file://b"), false));
    EXPECT_EQ(collection.findMediaSlot(5)->getName(), "a");
    EXPECT_EQ(capture.messagesAt(LogLevel::WARNING), std::vector<std::string>{"Media slot 5 already in use"});
    EXPECT_TRUE(collection.insertMediaSlot(5, MediaSlot("b", "file://b"), true));
    EXPECT_EQ(collection.findMediaSlot(5)->getName(), "b");

    MediaSlot* created = collection.findOrCreateMediaSlot(7);
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(*created, MediaSlot());
    EXPECT_TRUE(collection.hasMediaSlot(7));
    // The created slot exists in memory but equals a default MediaSlot, and such slots are left
    // out of the JSON.
    EXPECT_FALSE(collection.toJson()["slots"].hasKey("7"));

    // The list constructor does not apply the limit of 255: 300 slots are all kept, and the last
    // one gets index 300, not 299.
    const MediaCollection listed("l", std::vector<MediaSlot>(300, MediaSlot("x", "file://x")));
    EXPECT_EQ(listed.slots.size(), 300u);
    EXPECT_EQ(listed.slots.rbegin()->first, 300);
}

TEST(MediaCollection, JsonRoundTrip) {
    const MediaCollection collection = sampleCollection();
    const Json json = collection.toJson();
    std::vector<std::string> keys;
    for (const auto& [key, value] : json["slots"].asObject())
        keys.push_back(key);
    // JSON keys are text, so "10" comes before "2" although the slot numbers order the other way.
    EXPECT_EQ(keys, (std::vector<std::string>{"10", "2"}));
    EXPECT_EQ(json["name"].asString(), "A");
    MediaCollection read("other");
    ASSERT_TRUE(read.parseJson(parsed(json.toString())));
    EXPECT_EQ(read, collection);
    // An empty object is a valid collection: a missing name or slot list resets that part instead
    // of keeping the old one.
    ASSERT_TRUE(read.parseJson(parsed("{}")));
    EXPECT_EQ(read.getName(), "");
    EXPECT_TRUE(read.slots.empty());
}

TEST(MediaCollection, SlotKeys) {
    test::LogCapture capture;
    MediaCollection collection("c");
    ASSERT_TRUE(collection.parseJson(parsed(
        R"({"name":"n","slots":{"1":{"name":"one"},"01":{"name":"zero-one"},"7x":{},"300":{},"-4":{}," 9":{}}})")));
    // "1" and "01" both name slot 1, and only one can stay. In text order "01" comes first, and
    // its slot is the one kept.
    EXPECT_EQ(collection.findMediaSlot(1)->getName(), "zero-one");
    // Keys are read leniently: "7x" gives 7 and " 9" gives 9. Indices 300 and -4 are accepted too,
    // without the warning insertMediaSlot gives for them.
    for (int index : {7, 300, -4, 9})
        EXPECT_TRUE(collection.hasMediaSlot(index)) << index;
    EXPECT_TRUE(capture.messages().empty());
}

// A bad slot leaves the collection as it was (it used to keep the new name and lose every
// slot while callers reported success).
TEST(MediaCollection, FailedParseLeavesTheCollectionAsItWas) {
    // The rows fail on a key without a number, a number too large for int, and a slot that is not
    // an object. In the first row slot 2 is readable, so a parser that changed the collection as
    // it went would show here. The ending "stoi" is the standard library's exception text and can
    // differ between implementations.
    const struct {
        const char* json;
        const char* error;
    } cases[] = {
        {R"({"name":"new","slots":{"2":{},"abc":{}}})", "Failed to parse MediaSlot from JSON: stoi"},
        {R"({"name":"new","slots":{"99999999999":{}}})", "Failed to parse MediaSlot from JSON: stoi"},
        {R"({"name":"new","slots":{"3":[]}})", "Failed to parse MediaSlot from JSON"},
    };
    for (const auto& c : cases) {
        test::LogCapture capture;
        MediaCollection collection = sampleCollection();
        EXPECT_FALSE(collection.parseJson(parsed(c.json))) << c.json;
        EXPECT_EQ(collection, sampleCollection()) << c.json;
        EXPECT_EQ(capture.messagesAt(LogLevel::ERROR), std::vector<std::string>{c.error}) << c.json;
    }
    test::LogCapture capture;
    MediaCollection collection = sampleCollection();
    // A source that is not an object is refused earlier, with a warning instead of an error.
    EXPECT_FALSE(collection.parseJson(parsed("[1]")));
    EXPECT_EQ(collection, sampleCollection());
    EXPECT_EQ(capture.messagesAt(LogLevel::WARNING),
              std::vector<std::string>{"Invalid source JSON type, must be an object"});
}

TEST(MediaCollection, PatchesGoThroughJson) {
    MediaCollection collection = sampleCollection();
    collection.findOrCreateMediaSlot(40);
    Patch patch;
    ASSERT_TRUE(patch.parseJson(parsed(R"([{"op":"replace","path":"/slots/2/inpoint","value":4},)"
                                       R"({"op":"add","path":"/slots/12","value":{"contentUrl":"file://12"}},)"
                                       R"({"op":"replace","path":"/name","value":"B"}])")));
    EXPECT_TRUE(collection.patch(patch));
    EXPECT_EQ(collection.getName(), "B");
    EXPECT_EQ(collection.findMediaSlot(2)->getInpoint(), 4.0);
    EXPECT_EQ(collection.findMediaSlot(12)->getUrl(), "file://12");
    EXPECT_FALSE(collection.hasMediaSlot(40)); // empty slots do not survive the JSON form
    const MediaCollection before = collection;
    Patch failing;
    ASSERT_TRUE(failing.parseJson(parsed(R"([{"op":"replace","path":"/name","value":"C"},)"
                                         R"({"op":"remove","path":"/slots/99"}])")));
    test::LogCapture capture;
    // The first operation alone would succeed, but slot 99 does not exist, so the name must not
    // become "C" either.
    EXPECT_FALSE(collection.patch(failing));
    EXPECT_EQ(collection, before);
}

TEST(AddressUtils, Urls) {
    // These helpers format any numbers, even 0 and -1, for which the identifiers give no URL. For
    // valid numbers both must produce the same text, as the last two checks compare.
    EXPECT_EQ(AddressUtils::mediaAddressToUrl(0, 0), "core://collections/0/slots/0");
    EXPECT_EQ(AddressUtils::mediaAddressToUrl(MediaAddress{3, 12}), "core://collections/3/slots/12");
    EXPECT_EQ(AddressUtils::mediaAddressToUrl(-1, 2), "core://collections/-1/slots/2");
    EXPECT_EQ(AddressUtils::entryAddressToUrl(2, EntryAddress(3, 5)), "core://playlists/2/entries/3.5");
    EXPECT_EQ(AddressUtils::entryAddressToUrl(4, EntryAddress(7, 0)), "core://playlists/4/entries/7.0");
    EXPECT_EQ(AddressUtils::entryAddressToUrl(4, EntryAddress(7, 0)), *EntryIdentifier(4, 7, 0).url());
    EXPECT_EQ(AddressUtils::mediaAddressToUrl(3, 12), *(SlotIdentifier{3, 12}).url());
}

} // namespace
} // namespace tessarine
