/*
 * Exercises three libraries that store playlists, media collections and cue groups under integer
 * numbers. Each is taken through inserting, looking up and a trip through JSON text, and a failed
 * parse has to leave the earlier content in place. The libraries look alike but differ in rules
 * that callers depend on: which numbers are valid, what inserting at a taken number does, and
 * which calls log a warning. The cue tests also follow triggering from a time range, through a
 * list of state changes, back into the stored cues.
 */
#include "glimvane/media/collection_library.h"
#include "glimvane/media/cue_library.h"
#include "glimvane/media/playlist_library.h"
#include "glimvane/timecode/timecode.h"
#include "media/timecode_at25.h"
#include "support/json_text.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessarine {
namespace {

using test::parsed;

// The single entry at 1.0 gives each playlist some content besides its name, so that comparing
// maps after a JSON trip covers entries too.
Playlist namedPlaylist(const std::string& name) {
    Playlist playlist;
    playlist.setName(name);
    playlist.addEntry({1, 0}, PlaylistEntry("core://collections/1/slots/1", EndAction::next,
                                            TransitionType::crossfade, 0));
    return playlist;
}

MediaCollection namedCollection(const std::string& name) {
    MediaCollection collection(name);
    collection.insertMediaSlot(3, MediaSlot("clip", "file://clip.mov"), false);
    return collection;
}

TEST(PlaylistLibrary, NumbersAndUrls) {
    PlaylistLibrary playlists;
    EXPECT_TRUE(playlists.insert(3, namedPlaylist("a")).second);
    // Inserting at a taken number replaces the playlist and reports false, in the manner of
    // std::map::insert_or_assign. False here doesn't mean that nothing was stored.
    const auto [at, inserted] = playlists.insert(3, namedPlaylist("b"));
    EXPECT_FALSE(inserted);
    EXPECT_EQ(at->second.getName(), "b");
    // Playlist numbers may be negative, unlike collection and cue group numbers.
    EXPECT_TRUE(playlists.insert(-2, namedPlaylist("negative")).second);
    // A URL that stops at the playlist finds nothing. It has to go on to an entry, and the result
    // is then the playlist that holds it. A stray trailing character also makes the lookup fail.
    EXPECT_EQ(playlists.find("core://playlists/3"), nullptr);
    EXPECT_EQ(playlists.find("core://playlists/3/entries/1.0"), playlists.find(3));
    EXPECT_EQ(playlists.find("core://playlists/4/entries/1.0"), nullptr);
    EXPECT_EQ(playlists.find("core://playlists/3/entries/1.0\\"), nullptr);

    test::LogCapture capture;
    // Moving a playlist onto its own number is refused because the target is taken, by itself. A
    // missing source is the other refusal, and each logs one warning.
    EXPECT_FALSE(playlists.move(3, 3));
    EXPECT_FALSE(playlists.move(9, 10));
    EXPECT_TRUE(playlists.move(3, 10));
    EXPECT_FALSE(playlists.has(3));
    EXPECT_EQ(playlists.find(10)->getName(), "b");
    EXPECT_EQ(capture.messagesAt(LogLevel::WARNING),
              (std::vector<std::string>{"Playlist number 3 already exists", "Couldn't find playlist 9"}));
    EXPECT_FALSE(playlists.remove(3));
}

TEST(PlaylistLibrary, Json) {
    PlaylistLibrary playlists;
    playlists.insert(1, namedPlaylist("one"));
    // 1, 10 and 2 sort differently as text than as numbers, so the JSON trip must not depend on
    // the order of the keys.
    playlists.insert(10, namedPlaylist("ten"));
    playlists.insert(2, namedPlaylist("two"));
    PlaylistLibrary read;
    ASSERT_TRUE(read.parseJson(parsed(playlists.toJson().toString())));
    EXPECT_EQ(read.getPlaylists(), playlists.getPlaylists());

    // "01" and "1" both read as number 1. The first one stays and the second is dropped without
    // failing the parse.
    ASSERT_TRUE(read.parseJson(parsed(R"({"-2":{"name":"n"},"01":{"name":"first"},"1":{"name":"second"}})")));
    EXPECT_EQ(read.find(-2)->getName(), "n");
    EXPECT_EQ(read.find(1)->getName(), "first");

    test::LogCapture capture;
    const auto before = read.getPlaylists();
    EXPECT_FALSE(read.parseJson(parsed(R"({"x":{}})")));
    EXPECT_FALSE(read.parseJson(parsed(R"({"4":[]})")));
    // JSON that isn't an object fails without an error message, so three failed parses leave two
    // messages.
    EXPECT_FALSE(read.parseJson(parsed("[]")));
    EXPECT_EQ(read.getPlaylists(), before);
    EXPECT_EQ(capture.messagesAt(LogLevel::ERROR),
              (std::vector<std::string>{"Failed to parse Playlist from JSON", "Failed to parse Playlist from JSON"}));
}

TEST(CollectionLibrary, IndicesCopiesAndJson) {
    CollectionLibrary collections;
    test::LogCapture capture;
    EXPECT_EQ(collections.find(0), nullptr);
    // Valid indices run from 1 to 255. The lookup of 255 finds nothing but logs nothing, so the
    // four warnings come from 0, 256, the insert at 0 and the 300.
    EXPECT_EQ(collections.find(256), nullptr);
    EXPECT_EQ(collections.find(255), nullptr);
    EXPECT_FALSE(collections.insert(0, namedCollection("x")));
    EXPECT_EQ(collections.findOrCreate(300), nullptr);
    EXPECT_EQ(capture.messagesAt(LogLevel::WARNING), std::vector<std::string>(4, "Invalid collection index"));

    EXPECT_TRUE(collections.insert(3, namedCollection("a")));
    // Inserting at a taken index replaces the collection and returns true, where the playlist
    // library returns false.
    EXPECT_TRUE(collections.insert(3, namedCollection("b")));
    EXPECT_EQ(collections.find(3)->getName(), "b");
    EXPECT_NE(collections.findOrCreate(7), nullptr);
    EXPECT_EQ(collections.find(7)->getName(), "");

    // Copying an index onto itself succeeds even though no collection 4 exists. Copying from an
    // empty index to another one fails, as 9 to 10 shows below.
    EXPECT_TRUE(collections.copy(4, 4));
    EXPECT_TRUE(collections.copy(3, 7));
    EXPECT_EQ(*collections.find(7), *collections.find(3));
    EXPECT_FALSE(collections.copy(9, 10));
    EXPECT_TRUE(capture.contains(LogLevel::WARNING, "Collection 9 not found"));
    EXPECT_FALSE(collections.remove(200));
}

// A copy to an index the library cannot load back is refused: it used to be created, written
// to the library file, and make the next load of that file fail.
TEST(CollectionLibrary, CopiesStayLoadable) {
    CollectionLibrary collections;
    collections.insert(4, namedCollection("four"));
    for (int to : {300, 256, 0, -1}) {
        test::LogCapture capture;
        EXPECT_FALSE(collections.copy(4, to)) << to;
        EXPECT_EQ(capture.messagesAt(LogLevel::WARNING), std::vector<std::string>{"Invalid collection index"});
    }
    EXPECT_EQ(collections.getCollections().size(), 1u);
    // 255 is the highest index that parseJson accepts, so the copy made there has to survive the
    // reload.
    EXPECT_TRUE(collections.copy(4, 255));
    CollectionLibrary reloaded;
    EXPECT_TRUE(reloaded.parseJson(parsed(collections.toJson().toString())));
    EXPECT_EQ(reloaded.getCollections(), collections.getCollections());
}

TEST(CollectionLibrary, JsonKeys) {
    // Keys are read by their leading digits, so "7abc" is 7. A key that doesn't begin with a
    // digit, even " 7" with its blank, reads as 0 and gets the message without a colon. A literal
    // "0" or "256" gets the one with a colon.
    const struct {
        const char* json;
        bool read;
        const char* message;
    } cases[] = {
        {R"({"7abc":{"name":"seven"}})", true, nullptr},
        {R"({"256":{}})", false, "Invalid collection index: 256"},
        {R"({"0":{}})", false, "Invalid collection index: 0"},
        {R"({"x":{}})", false, "Invalid collection index 0"},
        {R"({" 7":{}})", false, "Invalid collection index 0"},
        {R"({"5":[]})", false, "Failed to parse MediaCollection from JSON"},
        {R"({"5":{"slots":{"q":{}}}})", false, "Failed to parse MediaCollection from JSON"},
    };
    for (const auto& c : cases) {
        test::LogCapture capture;
        CollectionLibrary collections;
        // This collection shows what became of the old content: a successful parse replaces
        // everything, a failed one leaves it alone.
        collections.insert(1, namedCollection("kept"));
        EXPECT_EQ(collections.parseJson(parsed(c.json)), c.read) << c.json;
        if (c.read) {
            EXPECT_EQ(collections.find(7)->getName(), "seven");
            EXPECT_FALSE(collections.getCollections().contains(1));
        } else {
            EXPECT_EQ(collections.find(1)->getName(), "kept") << c.json;
            EXPECT_TRUE(capture.contains(c.message)) << c.json;
        }
    }
}

using test::at25;

Cue cueAtSeconds(double seconds) {
    return Cue(seconds, "", CueAction::play, "core://collections/1/slots/1");
}

TEST(CueLibrary, NumbersAndLookups) {
    CueLibrary cues;
    test::LogCapture capture;
    EXPECT_EQ(cues.findOrCreate(0), nullptr);
    EXPECT_FALSE(cues.insert(-1, CueGroup()));
    EXPECT_FALSE(cues.remove(0));
    EXPECT_EQ(capture.messagesAt(LogLevel::WARNING), std::vector<std::string>(3, "Invalid cuegroup index"));

    EXPECT_TRUE(cues.insert(3, CueGroup("a", {})));
    // A taken number refuses the new group and keeps the old one, the opposite of the other two
    // libraries.
    EXPECT_FALSE(cues.insert(3, CueGroup("b", {})));
    EXPECT_EQ(cues.find(3)->getName(), "a");
    EXPECT_TRUE(cues.findOrCreate(2)->isActive());
    cues.find(2)->addCue(1, cueAtSeconds(5));

    // A second capture keeps these warnings apart from the three above. Four lookups fail below
    // but five warnings are expected, so the number of messages isn't the number of failures.
    test::LogCapture lookups;
    EXPECT_NE(cues.find(2, 1), nullptr);
    EXPECT_EQ(cues.find(2, 5), nullptr);
    EXPECT_EQ(cues.find(9, 1), nullptr);
    EXPECT_EQ(cues.find(2, 0), nullptr);
    EXPECT_TRUE(cues.contains(2, 1));
    EXPECT_FALSE(cues.contains(7, 1));
    EXPECT_EQ(lookups.messagesAt(LogLevel::WARNING),
              (std::vector<std::string>{"Invalid cue index", "Invalid cuegroup index", "Invalid cue index",
                                        "Invalid cue index", "Invalid cuegroup index"}));
}

TEST(CueLibrary, TriggeringAcrossGroups) {
    CueLibrary cues;
    // 36000 seconds is 10:00:00, and at 25 frames a second one frame lasts 0.04 s. The cue at
    // 36000.08 is therefore frame 2 and the one at 36000.12 frame 3, both within the five frames
    // queried. The cue at 36010 is ten seconds on and must not appear. Group 2 is inserted first,
    // yet the changes come out in group order.
    cues.insert(2, CueGroup("two", {{1, cueAtSeconds(36000.12)}}));
    cues.insert(1, CueGroup("one", {{4, cueAtSeconds(36000.08)}, {9, cueAtSeconds(36010)}}));
    const auto changes = cues.getAllTriggeredCues(at25(10, 0, 0, 0), at25(10, 0, 0, 5));
    EXPECT_EQ(changes, (std::vector<CueStateChange>{CueStateChange{1, 4, CueTriggerState::triggered},
                                                    CueStateChange{2, 1, CueTriggerState::triggered}}));
    test::LogCapture capture;
    cues.updateTriggeredStates(changes);
    // A change for a group that doesn't exist is logged and leaves the stored cues as they were.
    cues.updateTriggeredStates({CueStateChange{5, 1, CueTriggerState::triggered}});
    EXPECT_EQ(cues.find(1, 4)->getState(), CueTriggerState::triggered);
    EXPECT_EQ(cues.find(2, 1)->getState(), CueTriggerState::triggered);
    EXPECT_EQ(cues.find(1, 9)->getState(), CueTriggerState::waiting);
    EXPECT_TRUE(capture.contains(LogLevel::WARNING, "Invalid cuegroup index"));

    // The result is the distance from the given time, 0.08 and not 36000.08. Cue 4 has already
    // been marked as triggered above and still counts, while an inactive group doesn't. With no
    // active group left the result is empty, so test it before dereferencing.
    EXPECT_DOUBLE_EQ(*cues.nextTriggerTime(at25(10, 0, 0, 0)), 0.08);
    cues.find(1)->setActive(false);
    EXPECT_DOUBLE_EQ(*cues.nextTriggerTime(at25(10, 0, 0, 0)), 0.12);
    cues.find(2)->setActive(false);
    EXPECT_FALSE(cues.nextTriggerTime(at25(10, 0, 0, 0)));
}

TEST(CueLibrary, Json) {
    CueLibrary cues;
    cues.insert(1, CueGroup("one", {{1, cueAtSeconds(1)}}));
    cues.insert(12, CueGroup("twelve", {}));
    CueLibrary read;
    ASSERT_TRUE(read.parseJson(parsed(cues.toJson().toString())));
    EXPECT_EQ(read.getCueGroups(), cues.getCueGroups());
    // "x" reads as 0 but has its own message, different from the one for a literal "0". The last
    // row shows that cue number 0 inside a group makes the whole library fail to parse.
    const struct {
        const char* json;
        const char* message;
    } failures[] = {
        {R"({"x":{}})", "Invalid cueGroup index 0"},
        {R"({"0":{}})", "Invalid cuegroup index"},
        {R"({"3":{"cues":{"0":{}}}})", "Failed to parse CueGroup from JSON"},
    };
    for (const auto& f : failures) {
        test::LogCapture capture;
        EXPECT_FALSE(read.parseJson(parsed(f.json))) << f.json;
        EXPECT_EQ(read.getCueGroups(), cues.getCueGroups());
        EXPECT_TRUE(capture.contains(f.message)) << f.json;
    }
    // As with playlists, the first of two keys for one number stays.
    ASSERT_TRUE(read.parseJson(parsed(R"({"01":{"name":"first"},"1":{"name":"second"}})")));
    EXPECT_EQ(read.find(1)->getName(), "first");
}

} // namespace
} // namespace tessarine
