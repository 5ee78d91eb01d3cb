// The playback source driving real pipelines of a pool over synthetic media, on a virtual
// output clock: the test hands update the frame times.
#include "pipeline/pipeline_fixture.h"

#include "glimvane/core/patch.h"
#include "glimvane/media/media_library.h"
#include "glimvane/pipeline/pipeline_pool.h"
#include "glimvane/playback/playback_functional.h"
#include "glimvane/playback/feed.h"
#include "glimvane/playback/feed_source.h"
#include "glimvane/playback/playback_source.h"
#include "support/log_capture.h"

#include <random>

namespace tessarine::testing {
namespace {

using test::LogCapture;

// The output clock starts at 5000 s, far from zero, so an output time taken for a media position
// would show at once.
constexpr int64_t T0 = 5000000 * Ms;
// One frame at the 25 frames per second of the clips, so each update stands for one frame of
// media.
constexpr int64_t Period = 40 * Ms;

// The length is given twice, in milliseconds for the synthetic media and in seconds for the slot.
// The two have to agree, or the library and the pipeline would report different ends: 2000 goes
// with 2.0.
MediaSlot clip(const std::string& name, int milliseconds) {
    MediaSlot slot(name, "test://" + name + "?duration=" + std::to_string(milliseconds) + "&fps=25");
    slot.setInherentMediaDuration(milliseconds / 1000.0);
    slot.setFrameRate(25.0);
    return slot;
}

// Collection 1 holds slots 1..n of the given lengths; playlist 1 has entry k on slot k, each
// ending with next and faded into with the given seconds.
Ref<MediaLibrary> playlistLibrary(const std::vector<int>& milliseconds, double fade) {
    Ref<MediaLibrary> library(new MediaLibrary);
    MediaCollection& collection = *library->collections.findOrCreate(1);
    Playlist playlist;
    for (size_t k = 0; k < milliseconds.size(); ++k) {
        const int number = int(k) + 1;
        collection.insertMediaSlot(number, clip("clip" + std::to_string(number), milliseconds[k]),
                                   false);
        // The fade belongs to the way into an entry, so entry 2 holds the transition that leads
        // from entry 1 to it.
        playlist.addEntry({number, 0},
                          PlaylistEntry("core://collections/1/slots/" + std::to_string(number),
                                        EndAction::next, TransitionType::crossfade, fade));
    }
    library->playlists.insert(1, playlist);
    return library;
}

// Whether a message at that level starts with the text.
bool logged(const LogCapture& log, LogLevel level, const std::string& start) {
    // rfind at position 0 looks at the beginning only, which makes this a prefix test and not a
    // search.
    for (const std::string& message : log.messagesAt(level))
        if (message.rfind(start, 0) == 0)
            return true;
    return false;
}

class PlaybackSourceTest : public PipelineTest {
protected:
    // Shared with the sources and feeds of a test. These are locals of the body, so they are gone
    // by the time the fixture drops its own reference.
    std::shared_ptr<PipelinePool> pool;

    // The body runs with a player's pool (2 active of 3) whose pipelines draw through the
    // memory renderer; the pool goes before the modules do.
    void runPlayback(const std::function<void()>& body) {
        runInApplication([&] {
            pool = std::make_shared<PipelinePool>(2, 3);
            // Set before the body runs, so that it is in place when the first pipeline is
            // requested. The pool gets a bare pointer, so the renderer has to outlive it.
            pool->setHwContextFactory(renderer.get());
            body();
            pool.reset();
        });
    }

    // One output frame, after the current pipeline had the chance to decode.
    static bool frame(PlaybackSource& source, int64_t now, int64_t period = Period) {
        // Only the clock is virtual: pipelines decode in real time, and frames handed out at full
        // speed would find nothing decoded. Without a pipeline the wait is skipped. The strong
        // reference ends with this statement, so the test holds none while update runs and may
        // give the pipeline back.
        if (std::shared_ptr<Pipeline> pipeline = source.getCurrentItem().pipeline.lock())
            waitUntil([&] { return pipeline->isRunning() || pipeline->isStopped(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return source.update(now, period);
    }
};

TEST_F(PlaybackSourceTest, ASlotPlaysAndItsPositionFollowsTheClock) {
    runPlayback([&] {
        Ref<MediaLibrary> library = playlistLibrary({2000}, 0.0);
        PlaybackSource source(pool, FeedType::program);
        source.setMediaLibrary(library.get());
        ASSERT_TRUE(source.setMedia("core://collections/1/slots/1", {SourcePlayState::play}));
        EXPECT_EQ(source.getMode(), SourceMode::media);
        EXPECT_EQ(source.getMedia(), "core://collections/1/slots/1");
        EXPECT_EQ(source.getMediaName(), "clip1");
        EXPECT_EQ(source.getDuration(), 2.0);
        EXPECT_EQ(source.getFps(), 25.0);
        int64_t now = T0;
        // At most 200 frames, 8 s on the clock for a clip of 2 s, so a source that stands still
        // fails the check below instead of looping forever.
        for (int k = 0; k < 200 && source.getMediaPosition() < 0.5; ++k, now += Period)
            frame(source, now);
        EXPECT_GE(source.getMediaPosition(), 0.5);
        EXPECT_EQ(source.getState(), SourcePlayState::play);
        // The slot has neither in nor out point, so the position is divided by the whole 2 s.
        EXPECT_NEAR(source.getNormalizedPosition(), source.getMediaPosition() / 2.0, 1e-9);
    });
}

// A feed whose host installed no factory of its own plays its media through a playback
// source: the clip's pipeline runs and its position moves, not a stand-in that plays nothing.
TEST_F(PlaybackSourceTest, AFeedWithoutAFactoryPlaysItsMediaThroughAPlaybackSource) {
    runPlayback([&] {
        // An empty factory clears any that was installed before, so the feed has to create the
        // source it uses by default.
        setFeedSourceFactory({});
        // 60 s are 1500 frames of media, which keeps the end far away while the wait below hands
        // out frames.
        Ref<MediaLibrary> library = playlistLibrary({60000}, 0.0);
        library->collections.find(1)->findMediaSlot(1)->setIsPlayable(true);
        Ref<Feed> feed(new Feed(FeedType::program, pool));
        feed->setMediaLibrary(library.get());
        ASSERT_EQ(feed->playMedia("core://collections/1/slots/1"), 0);
        EXPECT_EQ(feed->getMedia(), "core://collections/1/slots/1");
        EXPECT_EQ(feed->getMediaName(), "clip1");
        EXPECT_EQ(feed->getSourceMode(), SourceMode::media);
        EXPECT_EQ(feed->getDuration(), 60.0);
        EXPECT_EQ(feed->getState(), SourcePlayState::play);
        int64_t now = T0;
        EXPECT_TRUE(waitUntil([&] {
            // Each try is one output frame later than the last, so the clock advances for as long
            // as the wait lasts.
            feed->update(now += Period, Period);
            return feed->getMediaPosition() > 0.0;
        }));
        EXPECT_EQ(feed->getState(), SourcePlayState::play);
        feed = nullptr;
    });
}

TEST_F(PlaybackSourceTest, UnsafeMediaUrlsAreRefused) {
    runPlayback([&] {
        const std::vector<std::string> urls = {"file://../../etc/passwd",
                                               "../../../etc/shadow.y4m",
                                               "http://example.com/a.y4m", "ftp://host/x"};
        for (const std::string& url : urls) {
            // Library and source are new for each URL, so the stopped state and the missing
            // pipeline cannot be left over from the one before.
            Ref<MediaLibrary> library(new MediaLibrary);
            MediaSlot slot("bad", url);
            slot.setInherentMediaDuration(1.0);
            library->collections.findOrCreate(1)->insertMediaSlot(1, slot, false);
            PlaybackSource source(pool, FeedType::preview);
            source.setMediaLibrary(library.get());
            LogCapture log;
            // The slot itself exists and play is asked for. It is the URL that makes the call
            // fail, before the current item has a pipeline.
            EXPECT_FALSE(source.setMedia("core://collections/1/slots/1", {SourcePlayState::play}))
                << url;
            EXPECT_TRUE(logged(log, LogLevel::WARNING, "Refused media URL")) << url;
            EXPECT_TRUE(log.contains(LogLevel::ERROR, "Could not transition to next media")) << url;
            EXPECT_EQ(source.getState(), SourcePlayState::stop);
            EXPECT_TRUE(source.getCurrentItem().pipeline.expired());
        }
    });
}

TEST_F(PlaybackSourceTest, TheNextEntryStartsAndFadesInAtTheExactNanosecond) {
    runPlayback([&] {
        // Two entries of 1 s; the second fades in over 0.3 s.
        Ref<MediaLibrary> library = playlistLibrary({1000, 1000}, 0.3);
        PlaybackSource source(pool, FeedType::program);
        source.setMediaLibrary(library.get());
        ASSERT_TRUE(source.setMedia("core://playlists/1", {SourcePlayState::play}));
        EXPECT_EQ(source.getMode(), SourceMode::playlist);
        EXPECT_EQ(source.getNextItem().id, MediaItemIdentifier(EntryIdentifier(1, 2, 0)));

        int64_t now = T0;
        bool nextStarted = false;
        for (int k = 0; k < 400 && !source.hasTransition(); ++k, now += Period) {
            // These values are read before the frame, because the update may make the next item
            // the current one, and they would then describe the wrong item.
            const int64_t left = PlaybackFunctional::getItemRuntimeLeft(source.getCurrentItem());
            const int64_t d = PlaybackFunctional::calculateTransitionDurationBetweenItems(
                source.getCurrentItem(), source.getNextItem());
            // Both entries last 1 s, so the 0.3 s fade is not shortened.
            ASSERT_EQ(d, 300 * Ms);
            const bool scheduled = PlaybackFunctional::isItemOutputScheduled(source.getCurrentItem());
            frame(source, now);
            // The next item gets its pipeline ahead of its transition. Once the transition exists
            // that item is the current one and the next item is another, so looking at the
            // pipeline alone would miss a start that falls into the same frame.
            const bool started = !source.getNextItem().pipeline.expired() || source.hasTransition();
            if (started && !nextStarted) {
                // Started on the first frame with less than one period to spare.
                EXPECT_LT(left, d + Period);
                nextStarted = true;
            }
            // Until then more time must have been left: with a fade of 300 ms and a period of 40
            // ms, nothing may start at 360 ms, while 320 ms is already below the limit of 340.
            if (!nextStarted)
                EXPECT_GE(left, d + Period);
            if (source.hasTransition()) {
                EXPECT_LE(left, d);
                ASSERT_TRUE(scheduled);
                // Frames rarely fall on the moment when exactly d is left, so the start lies d -
                // left before this frame. With 280 ms left and a fade of 300 ms it is 20 ms before
                // now, and the incoming pipeline has to be scheduled for that time, not for the
                // frame's.
                const int64_t start = now + left - d;
                EXPECT_EQ(source.getTransitionSpan()->getDuration(), d);
                EXPECT_EQ(*source.getTransitionType(), TransitionType::crossfade);
                EXPECT_EQ(source.getCurrentItem().id,
                          MediaItemIdentifier(EntryIdentifier(1, 2, 0)));
                std::shared_ptr<Pipeline> incoming = source.getCurrentItem().pipeline.lock();
                ASSERT_TRUE(incoming);
                // The new pipeline's output starts at the nanosecond of the transition.
                EXPECT_TRUE(waitUntil([&] { return incoming->getScheduledOutputTime() == start; }));
                // The loop's own increment moves now to this same time and then ends the loop. The
                // loop below adds a period before its first frame, so no frame time is handed out
                // twice.
                frame(source, now + Period);
                // The span's position is the output time given to update, not the time since its
                // start.
                EXPECT_EQ(source.getTransitionSpan()->getPosition(), now + Period);
                EXPECT_TRUE(source.getTransitionSpan()->hasStart());
            }
        }
        ASSERT_TRUE(source.hasTransition());
        // Runs to its end; update reports the finishing frame, then false.
        bool finished = false;
        for (int k = 0; k < 100 && !finished; ++k) {
            now += Period;
            const bool running = frame(source, now);
            // The finishing frame is the one for which update returns true although no transition
            // is left afterwards.
            finished = running && !source.hasTransition();
        }
        ASSERT_TRUE(finished);
        EXPECT_TRUE(source.getOutgoingItem().pipeline.expired());
        // The false concerns the transition alone: the second entry lasts 1 s and has run for only
        // about 0.3 s of it.
        EXPECT_FALSE(frame(source, now + Period));
    });
}

TEST_F(PlaybackSourceTest, EndActions) {
    runPlayback([&] {
        Ref<MediaLibrary> library = playlistLibrary({400, 400}, 0.0);
        // One clock for all three sources, so the frame times keep rising from block to block.
        int64_t now = T0;
        auto playToEnd = [&](PlaybackSource& source, SourcePlayState until) {
            // 300 frames are 12 s for a clip of 0.4 s. An end action that never comes shows in the
            // check after the loop.
            for (int k = 0; k < 300 && source.getState() != until; ++k, now += Period)
                frame(source, now);
        };
        {
            // Pause once at the end, then play restarts the slot from its in point.
            PlaybackSource source(pool, FeedType::preview);
            source.setMediaLibrary(library.get());
            ASSERT_TRUE(source.setMedia("core://collections/1/slots/1", {SourcePlayState::play}));
            LogCapture log;
            // A single slot has no next entry, so the request is refused with an error and the
            // default, repeat, stays.
            source.setEndAction(EndAction::next);
            EXPECT_TRUE(logged(log, LogLevel::ERROR, "Only 'pause', 'stop' and 'repeat'"));
            EXPECT_EQ(source.getEndAction(), EndAction::repeat);
            source.setEndAction(EndAction::pause);
            EXPECT_EQ(source.getEndAction(), EndAction::pause);
            playToEnd(source, SourcePlayState::pause);
            ASSERT_EQ(source.getState(), SourcePlayState::pause);
            // The item remains at its end during these frames, where a repeated end action or a
            // restart would show.
            for (int k = 0; k < 5; ++k, now += Period)
                frame(source, now);
            EXPECT_EQ(source.getState(), SourcePlayState::pause);
            source.setState(SourcePlayState::play);
            EXPECT_EQ(source.getState(), SourcePlayState::play);
            // now stands still during this wait, so the 0.4 s clip is not driven on by the clock.
            // At the end nothing was left, so more than 200 ms can only be seen after the jump
            // back to the in point.
            EXPECT_TRUE(waitUntil([&] {
                frame(source, now);
                return PlaybackFunctional::getItemRuntimeLeft(source.getCurrentItem()) > 200 * Ms;
            }));
        }
        {
            PlaybackSource source(pool, FeedType::preview);
            source.setMediaLibrary(library.get());
            ASSERT_TRUE(source.setMedia("core://collections/1/slots/1", {SourcePlayState::play}));
            source.setEndAction(EndAction::stop);
            playToEnd(source, SourcePlayState::stop);
            EXPECT_EQ(source.getState(), SourcePlayState::stop);
        }
        {
            // Next wraps from the last entry to the first.
            PlaybackSource source(pool, FeedType::preview);
            source.setMediaLibrary(library.get());
            ASSERT_TRUE(
                source.setMedia("core://playlists/1/entries/2", {SourcePlayState::play}));
            EXPECT_EQ(source.getNextItem().id, MediaItemIdentifier(EntryIdentifier(1, 1, 0)));
            // The loop watches the item and not the state, since the state is play both before and
            // after the change of entry.
            for (int k = 0; k < 300 && source.getCurrentItem().id !=
                                           MediaItemIdentifier(EntryIdentifier(1, 1, 0));
                 ++k, now += Period)
                frame(source, now);
            EXPECT_EQ(source.getCurrentItem().id, MediaItemIdentifier(EntryIdentifier(1, 1, 0)));
            EXPECT_EQ(source.getState(), SourcePlayState::play);
            // Going back wraps as well, from the first entry to the last. The current item changes
            // within the call, without waiting for an update.
            source.playPreviousPlaylistEntry();
            EXPECT_EQ(source.getCurrentItem().id, MediaItemIdentifier(EntryIdentifier(1, 2, 0)));
        }
    });
}

TEST_F(PlaybackSourceTest, SeeksAndSteps) {
    runPlayback([&] {
        Ref<MediaLibrary> library = playlistLibrary({2000}, 0.0);
        // With the in point at 0.4 s and no out point, 1.6 s of the 2 s remain. Positions and
        // normalized positions below count over this range.
        library->collections.find(1)->findMediaSlot(1)->setInpoint(0.4);
        PlaybackSource source(pool, FeedType::preview);
        source.setMediaLibrary(library.get());
        ASSERT_TRUE(source.setMedia("core://collections/1/slots/1", {SourcePlayState::pause}));
        int64_t now = T0;
        // A seek is carried out by the pipeline and shows up some frames later, so frames are
        // handed out until the position is within a microsecond of the target. The source is
        // paused, so the position stays there.
        auto settlesAt = [&](double seconds) {
            return waitUntil([&] {
                frame(source, now += Period);
                return std::abs(source.getMediaPosition() - seconds) < 1e-6;
            });
        };
        EXPECT_TRUE(settlesAt(0.4));
        source.setMediaPosition(1.2);
        EXPECT_TRUE(settlesAt(1.2));
        // getPosition counts from the in point and getMediaPosition from the start of the media:
        // 1.2 - 0.4 = 0.8.
        EXPECT_NEAR(source.getPosition(), 0.8, 1e-6);
        source.setMediaPosition(0.1);  // below the in point
        EXPECT_TRUE(settlesAt(0.4));
        // Half of the range: 0.4 + 0.5 * 1.6 = 1.2.
        source.setNormalizedPosition(0.5);
        EXPECT_TRUE(settlesAt(1.2));
        // Values below 0 are held at the in point.
        source.setNormalizedPosition(-1);
        EXPECT_TRUE(settlesAt(0.4));
        // Counted from the in point, so 1.0 leads to 1.4 in the media.
        source.setPosition(1.0);
        EXPECT_TRUE(settlesAt(1.4));
        // Paused, a step presents the following frames; the position stays.
        std::shared_ptr<Pipeline> pipeline = source.getCurrentItem().pipeline.lock();
        ASSERT_TRUE(pipeline);
        // Gives -1 while the pipeline has no picture to show, so the callers can compare without a
        // special case.
        auto shownPts = [&] {
            std::optional<Frame> shown = pipeline->requestVideoFrame();
            return shown ? shown->getPts() : int64_t(-1);
        };
        // The position of a seek is told before its picture is decoded: the steps count from
        // the picture of the position, not from one of the seeks before.
        ASSERT_TRUE(waitUntil([&] {
            frame(source, now += Period);
            const std::optional<Frame> shown = pipeline->requestVideoFrame();
            return shown && shown->getRelativePts() == 1400 * Ms;
        }));
        const int64_t before = shownPts();
        // A step backwards has no effect: after five more frames the same picture is still shown.
        source.step(-1);
        for (int k = 0; k < 5; ++k)
            frame(source, now += Period);
        EXPECT_EQ(shownPts(), before);
        // Two frames at 25 per second are 2 * 40 = 80 ms.
        source.step(2);
        EXPECT_TRUE(waitUntil([&] {
            frame(source, now += Period);
            return shownPts() == before + 80 * Ms;
        }));
        EXPECT_NEAR(source.getMediaPosition(), 1.4, 1e-6);
        // The slot has no out point, so this goes to the end of the media. Its last frame begins
        // at 1.96 s, hence the test for more than 1.9.
        source.seekOutpoint();
        EXPECT_TRUE(waitUntil([&] {
            frame(source, now += Period);
            return source.getMediaPosition() > 1.9;
        }));
    });
}

TEST_F(PlaybackSourceTest, EndlessMediaRefusesSeeksAndNeverEnds) {
    runPlayback([&] {
        Ref<MediaLibrary> library(new MediaLibrary);
        // The URL gives the media a length of 200 ms. It is the slot's endless type that makes the
        // source refuse seeks and ignore the end.
        MediaSlot live("live", "test://live?duration=200&fps=25");
        live.setDurationType(MediaDurationType::infinite);
        library->collections.findOrCreate(1)->insertMediaSlot(1, live, false);
        PlaybackSource source(pool, FeedType::preview);
        source.setMediaLibrary(library.get());
        ASSERT_TRUE(source.setMedia("core://collections/1/slots/1", {SourcePlayState::play}));
        source.setEndAction(EndAction::stop);
        LogCapture log;
        source.setPosition(1.0);
        source.setNormalizedPosition(0.5);
        source.seekOutpoint();
        EXPECT_TRUE(log.contains(LogLevel::WARNING,
                                 "Media duration not available. Seek to position not possible"));
        EXPECT_TRUE(log.contains(LogLevel::WARNING,
                                 "Media duration not available. Normalized seek not possible"));
        EXPECT_TRUE(log.contains(LogLevel::WARNING,
                                 "Cannot seek to outpoint of a media with indetermined duration."));
        // The slot was given no frame rate, so 30 is reported here and not the 25 of the URL.
        EXPECT_EQ(source.getFps(), 30.0);
        EXPECT_FALSE(source.getDuration());
        int64_t now = T0;
        // 30 frames are 1.2 s, six times the 200 ms of the media. The stop action set above must
        // still not fire.
        for (int k = 0; k < 30; ++k, now += Period)
            frame(source, now);
        EXPECT_EQ(source.getState(), SourcePlayState::play);
    });
}

TEST_F(PlaybackSourceTest, EntryMovesAreFollowedWithoutReload) {
    runPlayback([&] {
        Ref<MediaLibrary> library = playlistLibrary({2000, 2000, 2000}, 0.0);
        PlaybackSource source(pool, FeedType::preview);
        source.setMediaLibrary(library.get());
        ASSERT_TRUE(source.setMedia("core://playlists/1/entries/3", {SourcePlayState::play}));
        // Kept for comparing after the moves: the same object means that the media was not loaded
        // again.
        std::shared_ptr<Pipeline> playing = source.getCurrentItem().pipeline.lock();
        ASSERT_TRUE(playing);
        // Another playlist's move changes nothing.
        source.handleMediaLibraryUpdate({{2u, EntryAddress(5, 0), EntryAddress(3, 0)}});
        EXPECT_EQ(source.getCurrentItem().id, MediaItemIdentifier(EntryIdentifier(1, 3, 0)));
        // 3 -> 4 and 4 -> 5 in one patch take the entry to 5.
        library->playlists.find(1)->moveEntry({3, 0}, {5, 0});
        // A move names the playlist, the new address and the old one, in this order. The library
        // already holds the entry at 5, and the two steps only tell the source how it got there.
        source.handleMediaLibraryUpdate({{1u, EntryAddress(4, 0), EntryAddress(3, 0)},
                                         {1u, EntryAddress(5, 0), EntryAddress(4, 0)}});
        EXPECT_EQ(source.getCurrentItem().id, MediaItemIdentifier(EntryIdentifier(1, 5, 0)));
        EXPECT_EQ(source.getCurrentItem().pipeline.lock(), playing);
        EXPECT_EQ(source.getState(), SourcePlayState::play);
        // Next wraps to entry 1.
        EXPECT_EQ(source.getNextItem().id, MediaItemIdentifier(EntryIdentifier(1, 1, 0)));

        // Removing the playing entry stops the source.
        library->playlists.find(1)->removeEntry({5, 0});
        // No moves are passed. The source has to find out by itself that the library no longer
        // holds its entry.
        source.handleMediaLibraryUpdate({});
        EXPECT_EQ(source.getState(), SourcePlayState::stop);
        EXPECT_TRUE(source.getCurrentItem().pipeline.expired());
    });
}

// Slot 1 of collection 1 with key frames every 10 frames (0.4 s) and an in point of 1.0 s,
// which a pipeline snaps back to 0.8 s.
Ref<MediaLibrary> keyedSlotLibrary() {
    Ref<MediaLibrary> library(new MediaLibrary);
    MediaSlot slot("keyed", "test://keyed?duration=2000&fps=25&keyint=10");
    slot.setInherentMediaDuration(2.0);
    // Between the key frames at 0.8 s and 1.2 s, so it cannot be met exactly.
    slot.setInpoint(1.0);
    library->collections.findOrCreate(1)->insertMediaSlot(1, slot, false);
    return library;
}

TEST_F(PlaybackSourceTest, AnInPointThePipelineMovedIsWrittenBackAsALibraryPatch) {
    runPlayback([&] {
        Ref<MediaLibrary> library = keyedSlotLibrary();
        std::vector<Patch> received;
        // Only the address counts: it identifies the listener when it is added and again when it
        // is removed.
        int key = 0;
        library->addListener(&key, [&](const Patch& patch) { received.push_back(patch); });
        PlaybackSource source(pool, FeedType::preview);
        source.setMediaLibrary(library.get());
        ASSERT_TRUE(source.setMedia("core://collections/1/slots/1", {SourcePlayState::pause}));
        int64_t now = T0;
        ASSERT_TRUE(waitUntil([&] {
            frame(source, now += Period);
            return !received.empty();
        }));
        EXPECT_DOUBLE_EQ(library->collections.find(1)->findMediaSlot(1)->getInpoint(), 0.8);
        // One correction is one patch. The frames handed out while waiting must not repeat it.
        ASSERT_EQ(received.size(), 1u);
        const std::string text = received[0].toString();
        EXPECT_NE(text.find("/collections/1/slots/1/inpoint"), std::string::npos) << text;
        // The library was declared before the vector and outlives it, so the listener that refers
        // to the vector has to go first.
        library->removeListener(&key);
    });
}

TEST_F(PlaybackSourceTest, AMovedInPointLeavesAnOutPointSetMeanwhile) {
    runPlayback([&] {
        Ref<MediaLibrary> library = keyedSlotLibrary();
        std::vector<Patch> received;
        int key = 0;
        library->addListener(&key, [&](const Patch& patch) { received.push_back(patch); });
        PlaybackSource source(pool, FeedType::preview);
        source.setMediaLibrary(library.get());
        ASSERT_TRUE(source.setMedia("core://collections/1/slots/1", {SourcePlayState::pause}));
        // Another client's out point reaches the library after the pipeline read the slot.
        {
            // The source is not told of this change and may still hold a slot without an out
            // point. Writing that whole slot back would erase the 1.5 s, so only the in point may
            // be written.
            std::lock_guard lock(library->getMutex());
            library->collections.find(1)->findMediaSlot(1)->setOutpoint(1.5);
        }
        int64_t now = T0;
        ASSERT_TRUE(waitUntil([&] {
            frame(source, now += Period);
            return !received.empty();
        }));
        const MediaSlot* stored = library->collections.find(1)->findMediaSlot(1);
        EXPECT_DOUBLE_EQ(stored->getInpoint(), 0.8);
        ASSERT_TRUE(stored->getOutpoint().has_value());
        EXPECT_DOUBLE_EQ(*stored->getOutpoint(), 1.5);
        const std::string text = received[0].toString();
        // The patch must not name the out point either, or listeners would apply a value that
        // nobody changed.
        EXPECT_EQ(text.find("outpoint"), std::string::npos) << text;
        library->removeListener(&key);
    });
}

TEST(PlaybackSourceWriteBack, UnchangedPointsNotifyNobody) {
    Ref<MediaLibrary> library(new MediaLibrary);
    PlaybackSource source(nullptr, FeedType::preview);
    LogCapture log;
    // The source has no pool, no library and no media, so there is no item to write to. The call
    // has to end with the warning.
    source.updateMediaLibraryItem(1.0, std::nullopt);
    EXPECT_TRUE(log.contains(LogLevel::WARNING, "Couldn't update medialibrary item"));
}

} // namespace
} // namespace tessarine::testing

namespace tessarine::testing {
namespace {

// Whether the identifier names an entry that the library holds.
bool entryExists(const MediaLibrary& library, const MediaItemIdentifier& id) {
    // An identifier of any other kind, such as a slot's, holds no entry address and gives false.
    const auto* entry = std::get_if<EntryIdentifier>(&id);
    if (!entry)
        return false;
    // The lock is taken here, so the test calls this only after its own locked block has ended.
    std::lock_guard lock(library.getMutex());
    const Playlist* playlist = library.playlists.find(entry->playlist);
    return playlist && playlist->hasEntry(entry->address);
}

TEST_F(PlaybackSourceTest, APlaylistEditedWhileItPlaysNeverPlaysARemovedEntry) {
    runPlayback([&] {
        Ref<MediaLibrary> library = playlistLibrary({400, 400, 400, 400, 400, 400}, 0.1);
        PlaybackSource source(pool, FeedType::preview);
        source.setMediaLibrary(library.get());
        ASSERT_TRUE(source.setMedia("core://playlists/1", {SourcePlayState::play}));
        // The fixed seed gives the same numbers in each run. Which edits they lead to still
        // depends on what the source is playing at that moment.
        std::mt19937 random(20261214);
        // Gives 0 to below - 1. The bound must not be 0, as the remainder would be undefined.
        auto pick = [&](int below) { return int(random() % unsigned(below)); };
        auto addresses = [&] {
            std::vector<EntryAddress> result;
            for (const auto& [address, entry] : library->playlists.find(1)->getEntries())
                result.push_back(address);
            return result;
        };
        auto freeAddress = [&] {
            // Draws among 24 addresses, 1 to 12 with a second number of 0 or 5, and returns only
            // when it meets a free one. At least one has to be free.
            for (;;) {
                const EntryAddress address(1 + pick(12), pick(2) * 5);
                if (!library->playlists.find(1)->hasEntry(address))
                    return address;
            }
        };
        int64_t now = T0;
        int playingRemoved = 0;
        int playing = 0;
        for (int k = 0; k < 3000; ++k) {
            EntryMoves moves;
            {
                // The lock covers the whole edit and is released before the source is told, so the
                // source sees either the old playlist or the finished new one.
                std::lock_guard lock(library->getMutex());
                Playlist& playlist = *library->playlists.find(1);
                const std::vector<EntryAddress> held = addresses();
                // Points into the source's current item, so it is used only before the source is
                // updated below. Within this block it hides the counter of the same name.
                const auto* playing = std::get_if<EntryIdentifier>(&source.getCurrentItem().id);
                const int edit = pick(6);
                // An empty playlist always gets an entry. This has to be tested first, because the
                // branches below choose from held and would otherwise call pick(0).
                if (held.empty() || edit == 0) {
                    playlist.addEntry(freeAddress(),
                                      PlaylistEntry("core://collections/1/slots/" +
                                                        std::to_string(1 + pick(6)),
                                                    EndAction::next, TransitionType::crossfade,
                                                    0.1 * pick(3)));
                } else if (edit == 1 && playing && playlist.hasEntry(playing->address)) {
                    playlist.removeEntry(playing->address);
                    ++playingRemoved;
                } else if (edit == 2) {
                    playlist.removeEntry(held[size_t(pick(int(held.size())))]);
                } else if (edit == 3 || edit == 4) {
                    // The playing entry moves half the time.
                    const EntryAddress from = playing && playlist.hasEntry(playing->address) &&
                                                      edit == 3
                                                  ? playing->address
                                                  : held[size_t(pick(int(held.size())))];
                    const EntryAddress to = freeAddress();
                    playlist.moveEntry(from, to);
                    // The new address comes before the old one, as in the moves handed over in the
                    // test above.
                    moves.insert({1u, to, from});
                } else {
                    // This branch also takes the rounds that were to remove the playing entry when
                    // there was none. The entry stays in place but may now name another slot, so
                    // the playing media can change under the source.
                    PlaylistEntry* entry =
                        playlist.findEntry(held[size_t(pick(int(held.size())))]);
                    entry->setMediaUrl("core://collections/1/slots/" + std::to_string(1 + pick(6)));
                    entry->setTransitionDuration(0.1 * pick(3));
                }
            }
            source.handleMediaLibraryUpdate(moves);
            // The bound is drawn again before each pass, which gives one to three frames. update
            // is called without the wait of frame(), so edits also meet pipelines that are not
            // ready yet.
            for (int f = 0; f < 1 + pick(3); ++f)
                source.update(now += Period, Period);
            // Removals can leave the source stopped. One round in four starts it again, otherwise
            // the rest of the run would test a source at rest.
            if (source.getState() == SourcePlayState::stop && !addresses().empty() && pick(4) == 0)
                source.setMedia("core://playlists/1", {SourcePlayState::play});

            if (source.getState() != SourcePlayState::stop) {
                ++playing;
                ASSERT_TRUE(entryExists(*library, source.getCurrentItem().id)) << k;
            }
            // There may be no next item, for instance after a stop. If there is one, the library
            // must hold it too.
            if (isValid(source.getNextItem().id)) {
                ASSERT_TRUE(entryExists(*library, source.getNextItem().id)) << k;
            }
        }
        // These two counts prove that the random run reached the cases it is for. Without them a
        // source that hardly ever plays would pass.
        EXPECT_GT(playingRemoved, 50);
        EXPECT_GT(playing, 1000);
        // Every pipeline went back to the pool: all three can be had again at the same
        // priority, which forces none out.
        source.reset();
        std::vector<std::shared_ptr<Pipeline>> lent;
        EXPECT_TRUE(waitUntil([&] {
            // A request can come back empty while a pipeline is still on its way back, so it is
            // repeated. Each try adds one at most.
            if (std::shared_ptr<Pipeline> pipeline = pool->request(PipelinePriority::Normal))
                lent.push_back(pipeline);
            return lent.size() == 3;
        }));
        for (const std::shared_ptr<Pipeline>& pipeline : lent)
            pool->release(pipeline);
    });
}

} // namespace
} // namespace tessarine::testing

namespace tessarine::testing {
namespace {

TEST_F(PlaybackSourceTest, AudioOfACrossfadeMixesWithTheProgressAsGains) {
    runPlayback([&] {
        Ref<MediaLibrary> library(new MediaLibrary);
        MediaCollection& collection = *library->collections.findOrCreate(1);
        for (int number : {1, 2}) {
            MediaSlot slot("tone", "test://tone" + std::to_string(number) +
                                       "?duration=10000&fps=25&audio=1&audioms=20");
            // 10 s for each slot, so neither ends during the 4 s crossfade.
            slot.setInherentMediaDuration(10.0);
            collection.insertMediaSlot(number, slot, false);
        }
        // The second slot plays at half level.
        MediaSlot& half = *collection.findMediaSlot(2);
        half.setVolumeAdjustments({0.5, false});
        PlaybackSource source(pool, FeedType::program);
        source.setMediaLibrary(library.get());
        ASSERT_TRUE(source.setMedia("core://collections/1/slots/1", {SourcePlayState::play}));
        int64_t now = T0;
        // The first slot plays for 400 ms, so there is a running item to fade out of.
        for (int k = 0; k < 10; ++k)
            frame(source, now += Period);
        ASSERT_TRUE(source.setMedia("core://collections/1/slots/2",
                                    {SourcePlayState::play, TransitionType::crossfade,
                                     4000 * Ms}));
        ASSERT_TRUE(source.hasTransition());

        constexpr uint32_t Channels = 2;
        constexpr uint64_t Samples = 256;
        std::vector<float> left(Samples), right(Samples);
        // One pointer per channel. The AudioData only refers to these arrays and vectors, so they
        // must stay in place while it is in use.
        float* planes[Channels] = {left.data(), right.data()};
        AudioData out;
        out.sampleRate = 48000;
        out.channels = Channels;
        out.data = planes;
        out.samples = Samples;
        // The renderers' output blocks are filled with known samples (1 for the incoming item,
        // 2 for the outgoing one) after they rendered, so the mix shows the gains alone.
        ASSERT_TRUE(waitUntil([&] {
            frame(source, now += Period);
            // Fetched anew on each try, after the frame, since an update may end the transition or
            // exchange the items.
            const TransitionSpan* span = source.getTransitionSpan();
            std::shared_ptr<Pipeline> incoming = source.getCurrentItem().pipeline.lock();
            std::shared_ptr<Pipeline> leaving = source.getOutgoingItem().pipeline.lock();
            // The measurement needs both renderers and a progress above 0. At 0 the incoming item
            // would have no gain and its part of the mix would go untested.
            if (!span || !span->isStarted() || span->getRelativePosition() <= 0.0 || !incoming ||
                !leaving || !incoming->getAudioRenderer() || !leaving->getAudioRenderer())
                return false;
            const double p = span->getRelativePosition();
            // Rendering adds to what the block already holds, so it has to start from silence.
            std::fill(left.begin(), left.end(), 0.0f);
            std::fill(right.begin(), right.end(), 0.0f);
            // This has to come before the blocks are filled: it lets the pipelines render into
            // them and would overwrite the known samples.
            source.refreshPipelineAudioSamples(out);
            auto in = incoming->getAudioRenderer()->getRenderedAudio(Channels);
            auto away = leaving->getAudioRenderer()->getRenderedAudio(Channels);
            for (uint32_t i = 0; i < Channels; ++i) {
                std::fill(in[i], in[i] + Samples, 1.0f);
                std::fill(away[i], away[i] + Samples, 2.0f);
            }
            source.renderAudio(out, 0.8);
            // The incoming gain is volume times progress times slot level, the outgoing one volume
            // times the rest of the progress. At p = 0.25 that is 1 * 0.1 + 2 * 0.6 = 1.3. Each
            // gain is rounded to float before it is multiplied, as the comparison allows only a
            // few units of float error.
            const float expected = float(1.0f * float(0.8 * p * 0.5) + 2.0f * float(0.8 * (1 - p)));
            for (uint32_t i = 0; i < Channels; ++i)
                for (uint64_t j = 0; j < Samples; ++j)
                    EXPECT_FLOAT_EQ(planes[i][j], expected) << i << " " << j;
            return true;
        }));

        // A muted incoming slot adds nothing: only the outgoing item is heard.
        std::shared_ptr<Pipeline> leaving = source.getOutgoingItem().pipeline.lock();
        ASSERT_TRUE(leaving);
        std::fill(left.begin(), left.end(), 0.0f);
        std::fill(right.begin(), right.end(), 0.0f);
        // A gain this small is treated as silence. The outgoing block was filled with 2, which
        // would otherwise leave 0.0001 in each sample, but the output has to stay exactly 0.
        source.renderAudio(out, leaving, 0.00005);
        EXPECT_EQ(std::count(left.begin(), left.end(), 0.0f), int64_t(Samples));
    });
}

} // namespace
} // namespace tessarine::testing
