// Playback items prepared from a media library, and what they derive: end action, looping,
// transitions, remaining run time and normalized position.
#include "glimvane/media/media_library.h"
#include "glimvane/playback/playback_functional.h"

#include <gtest/gtest.h>

#include <limits>

namespace tessarine {
namespace {

// Nanoseconds. Slots and entries take their times in seconds as doubles, while run times,
// positions and transition overrides are counted in this unit.
constexpr int64_t Second = 1000000000;

// Without a length the slot becomes endless, which the transition and run time tests use as the
// case where no limit is known.
MediaSlot slotOf(const std::string& url, std::optional<double> seconds) {
    MediaSlot slot("clip", url);
    if (seconds)
        slot.setInherentMediaDuration(*seconds);
    else
        slot.setDurationType(MediaDurationType::infinite);
    return slot;
}

// Collection 1: slot 1 of 10 s, slot 2 of 2 s, slot 3 endless, slot 4 without media.
// Playlist 1: entries 1, 1.5 and 2 on slots 1, 2, 3; playlist 2 empty.
Ref<MediaLibrary> library() {
    Ref<MediaLibrary> library(new MediaLibrary);
    MediaCollection& collection = *library->collections.findOrCreate(1);
    collection.insertMediaSlot(1, slotOf("file://a.y4m", 10.0), false);
    collection.insertMediaSlot(2, slotOf("file://b.y4m", 2.0), false);
    collection.insertMediaSlot(3, slotOf("test://live", std::nullopt), false);
    collection.insertMediaSlot(4, slotOf("", 1.0), false);
    Playlist playlist;
    // An address is a pair of numbers: {1, 5} is the entry that a URL writes as 1.5, and it sorts
    // between 1 and 2.
    playlist.addEntry({1, 0}, PlaylistEntry("core://collections/1/slots/1", EndAction::next,
                                            TransitionType::crossfade, 1.0));
    playlist.addEntry({1, 5}, PlaylistEntry("core://collections/1/slots/2", EndAction::pause,
                                            TransitionType::crossfade, 5.0));
    // The 5 s stand beside a direct cut on purpose: a result of 0 then shows that the type
    // outweighs the stored duration.
    playlist.addEntry({2, 0}, PlaylistEntry("core://collections/1/slots/3", EndAction::goTo,
                                            TransitionType::directCut, 5.0));
    library->playlists.insert(1, playlist);
    library->playlists.insert(2, Playlist());
    return library;
}

PlaybackItem prepared(const MediaLibrary& lib, const std::string& url) {
    PlaybackItem item;
    // A failed preparation is recorded with its URL and the item is still returned, so the calling
    // test goes on with whatever the call left in it.
    EXPECT_TRUE(PlaybackFunctional::prepareItem(item, lib, urlToId(url))) << url;
    return item;
}

TEST(PlaybackFunctional, PreparingItems) {
    Ref<MediaLibrary> lib = library();
    PlaybackItem item = prepared(*lib, "core://playlists/1");
    // A playlist URL that names no entry resolves to the first one, here address 1.0 of playlist
    // 1.
    EXPECT_EQ(item.id, MediaItemIdentifier(EntryIdentifier(1, 1, 0)));
    EXPECT_EQ(item.slot.getUrl(), "file://a.y4m");
    EXPECT_EQ(item.entry.getTransitionDuration(), 1.0);

    item = prepared(*lib, "core://collections/1/slots/2");
    EXPECT_EQ(item.slot.getUrl(), "file://b.y4m");
    // An item made from a slot carries a default entry, so its transition can come only from the
    // overrides.
    EXPECT_EQ(item.entry, PlaylistEntry());

    // Nothing playable: a default item.
    for (const char* url : {"core://playlists/2", "core://collections/1",
                            "core://collections/1/slots/4", "core://collections/1/slots/9",
                            "core://playlists/1/entries/7"}) {
        // The item starts out playable, so the default identifier and the empty slot below can
        // only come from the failed call clearing it.
        PlaybackItem failed = prepared(*lib, "core://collections/1/slots/1");
        EXPECT_FALSE(PlaybackFunctional::prepareItem(failed, *lib, urlToId(url))) << url;
        EXPECT_EQ(failed.id, MediaItemIdentifier(PlaylistIdentifier{})) << url;
        EXPECT_EQ(failed.slot.getUrl(), "") << url;
    }
    // An unknown playlist only stores its identifier.
    PlaybackItem unknown = prepared(*lib, "core://collections/1/slots/1");
    // The slot of the earlier item stays in place here, so only the return value tells that
    // nothing was prepared.
    EXPECT_FALSE(PlaybackFunctional::prepareItem(unknown, *lib, urlToId("core://playlists/9")));
    EXPECT_EQ(unknown.id, MediaItemIdentifier(PlaylistIdentifier{9}));
    EXPECT_EQ(unknown.slot.getUrl(), "file://a.y4m");
}

TEST(PlaybackFunctional, RefreshingReportsOnlyMediaChanges) {
    Ref<MediaLibrary> lib = library();
    PlaybackItem entry = prepared(*lib, "core://playlists/1/entries/1");
    lib->playlists.find(1)->findEntry({1, 0})->setTransitionDuration(3.0);
    // The result says whether the media itself changed, not whether anything was copied: the new 3
    // s reach the item although the call returns false.
    EXPECT_FALSE(PlaybackFunctional::updateItemPlaylistEntryFromMediaLibrary(*lib, entry));
    EXPECT_EQ(entry.entry.getTransitionDuration(), 3.0);
    lib->collections.find(1)->findMediaSlot(1)->setUrl("file://other.y4m");
    // The entry still names the same slot. The change is seen because the slot behind the entry is
    // read again too.
    EXPECT_TRUE(PlaybackFunctional::updateItemPlaylistEntryFromMediaLibrary(*lib, entry));
    lib->playlists.find(1)->removeEntry({1, 0});
    // A removed entry counts as a change of media, and it empties the item's slot.
    EXPECT_TRUE(PlaybackFunctional::updateItemPlaylistEntryFromMediaLibrary(*lib, entry));
    EXPECT_EQ(entry.slot.getUrl(), "");

    PlaybackItem slot = prepared(*lib, "core://collections/1/slots/2");
    lib->collections.find(1)->findMediaSlot(2)->setInpoint(0.5);
    // A new in point is copied into the item as well, yet it is no reason to report changed media.
    EXPECT_FALSE(PlaybackFunctional::updateItemSlotFromMediaLibrary(*lib, slot));
    EXPECT_EQ(slot.slot.getInpoint(), 0.5);
    lib->collections.find(1)->findMediaSlot(2)->setUrl("file://c.y4m");
    EXPECT_TRUE(PlaybackFunctional::updateItemSlotFromMediaLibrary(*lib, slot));
}

TEST(PlaybackFunctional, EndActionsLoopingAndInTransitions) {
    Ref<MediaLibrary> lib = library();
    const PlaybackItem first = prepared(*lib, "core://playlists/1/entries/1");
    const PlaybackItem second = prepared(*lib, "core://playlists/1/entries/1.5");
    const PlaybackItem third = prepared(*lib, "core://playlists/1/entries/2");
    PlaybackItem slot = prepared(*lib, "core://collections/1/slots/1");

    EXPECT_EQ(PlaybackFunctional::getItemEndAction(second), EndAction::pause);
    EXPECT_FALSE(PlaybackFunctional::itemMediaShouldLoop(first));
    // The third entry loops although its end action is goTo and not repeat.
    EXPECT_TRUE(PlaybackFunctional::itemMediaShouldLoop(third));
    // A slot item repeats unless slotEndAction says otherwise. An entry item takes the action from
    // its entry.
    EXPECT_EQ(PlaybackFunctional::getItemEndAction(slot), EndAction::repeat);
    EXPECT_TRUE(PlaybackFunctional::itemMediaShouldLoop(slot));
    slot.slotEndAction = EndAction::stop;
    EXPECT_FALSE(PlaybackFunctional::itemMediaShouldLoop(slot));

    EXPECT_EQ(PlaybackFunctional::getItemInTransitionType(second), TransitionType::crossfade);
    // The full 5 s of the entry are returned, although its slot lasts only 2 s. The limit is
    // applied later, in calculateTransitionDurationBetweenItems.
    EXPECT_EQ(PlaybackFunctional::getItemInTransitionDuration(second), 5 * Second);
    EXPECT_EQ(PlaybackFunctional::getItemInTransitionType(slot), TransitionType::directCut);
    EXPECT_EQ(PlaybackFunctional::getItemInTransitionDuration(slot), 0);
    slot.transitionTypeOverride = TransitionType::dipToColor;
    slot.transitionDurationOverride = 3 * Second;
    EXPECT_EQ(PlaybackFunctional::getItemInTransitionType(slot), TransitionType::dipToColor);
    EXPECT_EQ(PlaybackFunctional::getItemInTransitionDuration(slot), 3 * Second);
}

TEST(PlaybackFunctional, TransitionsNeverOutlastAnItemOfKnownLength) {
    Ref<MediaLibrary> lib = library();
    const PlaybackItem first = prepared(*lib, "core://playlists/1/entries/1");
    const PlaybackItem second = prepared(*lib, "core://playlists/1/entries/1.5");
    const PlaybackItem third = prepared(*lib, "core://playlists/1/entries/2");
    PlaybackItem live = prepared(*lib, "core://collections/1/slots/3");
    // The copies differ from their originals only in the overrides, so each case below shows what
    // an override changes.
    PlaybackItem liveToo = live;
    liveToo.transitionTypeOverride = TransitionType::crossfade;
    liveToo.transitionDurationOverride = 2 * Second;
    PlaybackItem durationOnly = live;
    durationOnly.transitionDurationOverride = 2 * Second;
    PlaybackItem cutOverride = second;
    cutOverride.transitionTypeOverride = TransitionType::directCut;

    // The rows hold references, so the items have to stay alive as long as the table.
    struct Case {
        const PlaybackItem& from;
        const PlaybackItem& to;
        int64_t expected;
    };
    const Case cases[] = {
        {first, second, 2 * Second},      // 5 s into a 2 s slot
        {second, third, 0},               // directCut entry
        {live, liveToo, 2 * Second},      // endless both: no limit
        {live, durationOnly, 0},          // a slot item needs a type override
        {first, cutOverride, 0},          // cut override
        {live, second, 2 * Second},       // only the known length limits
    };
    // The index of the row is printed on failure, since the items themselves would not tell which
    // case it was.
    for (const Case& c : cases)
        EXPECT_EQ(PlaybackFunctional::calculateTransitionDurationBetweenItems(c.from, c.to),
                  c.expected)
            << (&c - cases);
}

TEST(PlaybackFunctional, RuntimeLeftAndNormalizedPosition) {
    Ref<MediaLibrary> lib = library();
    PlaybackItem item = prepared(*lib, "core://collections/1/slots/1");
    // Without a pipeline state no position is known: the time left is 0 and the normalized
    // position is empty.
    EXPECT_EQ(PlaybackFunctional::getItemRuntimeLeft(item), 0);
    EXPECT_FALSE(PlaybackFunctional::getItemNormalizedPosition(item));

    PipelineState state;
    state.config.duration = 10 * Second;
    state.config.outpoint = 8 * Second;
    item.slot.setInpoint(2.0);
    item.slot.setOutpoint(8.0);
    struct Case {
        int64_t position;
        int64_t left;
    };
    // The time left runs to the out point and not to the end of the media: at 2 s it is 8 - 2 = 6
    // s. A rest under 100000 ns counts as nothing, so 100000 is kept and 99999 gives 0. Past the
    // out point the result is 0 and not negative.
    const Case cases[] = {{2 * Second, 6 * Second},
                          {8 * Second - 100000, 100000},
                          {8 * Second - 99999, 0},
                          {9 * Second, 0}};
    for (const Case& c : cases) {
        state.position = c.position;
        // The item keeps its own copy of the state, so each change has to be assigned again before
        // it counts.
        item.pipelineState = state;
        EXPECT_EQ(PlaybackFunctional::getItemRuntimeLeft(item), c.left) << c.position;
    }
    state.position = 5 * Second;
    item.pipelineState = state;
    // With the in point at 2 s and the out point at 8 s, 5 s lies at (5 - 2) / (8 - 2) = 0.5.
    EXPECT_DOUBLE_EQ(*PlaybackFunctional::getItemNormalizedPosition(item), 0.5);

    // Without an out point the media's end counts.
    state.config.outpoint.reset();
    item.pipelineState = state;
    // The slot still has its out point at 8 s, but the result is 10 - 5 = 5 s: the out point of
    // the pipeline's configuration decides.
    EXPECT_EQ(PlaybackFunctional::getItemRuntimeLeft(item), 5 * Second);

    PlaybackItem live = prepared(*lib, "core://collections/1/slots/3");
    // The state claims a length of 10 s. The endless slot outweighs it, so the time left is the
    // largest number and there is no normalized position.
    live.pipelineState = state;
    EXPECT_EQ(PlaybackFunctional::getItemRuntimeLeft(live), std::numeric_limits<int64_t>::max());
    EXPECT_FALSE(PlaybackFunctional::getItemNormalizedPosition(live));
}

TEST(PlaybackFunctional, ItemsWithoutPipelineIgnorePipelineCalls) {
    // A default item refers to no pipeline. These calls have to pass over it quietly, as nothing
    // can be scheduled.
    PlaybackItem item;
    PlaybackFunctional::scheduleItem(item, 1);
    PlaybackFunctional::scheduleItemImmediate(item, 1);
    PlaybackFunctional::updateSlotToPipeline(item);
    EXPECT_FALSE(PlaybackFunctional::isItemOutputScheduled(item));
}

} // namespace
} // namespace tessarine
