#pragma once
// Plays media for one feed of a player: one media slot, or the entries of a playlist one after
// another, through decode pipelines lent by a pipeline pool. It starts the next item ahead of
// time, runs the transition between items, applies play state and end actions, seeks, renders
// video and mixes audio, and follows media library edits. It has no lock of its own: the
// owning feed serialises every call.
#include "glimvane/core/object.h"
#include "glimvane/media/entry_address.h"
#include "glimvane/playback/playback_item.h"
#include "glimvane/playback/playbackenums.h"
#include "glimvane/playback/set_media_params.h"
#include "glimvane/playback/transition_span.h"
#include "glimvane/pipeline/pipeline_pool.h"
#include "glimvane/util/export.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>

namespace tessarine {

class AudioDriver;
class FrameGraph;
class MediaLibrary;
class Pipeline;
enum class MediaType : int32_t;
struct AudioData;
struct FGTexture;

// (playlist number, target address, source address) of each entry a library patch moved.
using EntryMoves = std::set<std::tuple<unsigned int, EntryAddress, EntryAddress>>;

class GLIM_EXPORT PlaybackSource {
public:
    // Stands for "no start time" in transitionToNextItem.
    static constexpr long long NoTime = std::numeric_limits<long long>::min();

    PlaybackSource(std::shared_ptr<PipelinePool> pool, FeedType feedType);
    ~PlaybackSource();
    PlaybackSource(const PlaybackSource&) = delete;
    PlaybackSource& operator=(const PlaybackSource&) = delete;

    // Settings.
    void setFeedType(FeedType type);
    FeedType getFeedType() const { return feedType_; }
    void setPipelinePriority(PipelinePriority priority);
    PipelinePriority getPipelinePriority() const { return priority_; }
    void setMediaLibrary(MediaLibrary* library);
    MediaLibrary* getMediaLibrary() const { return mediaLibrary_.get(); }
    // Stops the source: every item released, state stop.
    void reset();

    // Transport.
    bool setMedia(const std::string& url, SetMediaParams params);
    void setState(SourcePlayState state);
    SourcePlayState getState() const { return state_; }
    void playNextPlaylistEntry();
    void playPreviousPlaylistEntry();
    EndAction getEndAction() const;
    // Media mode only; pause, stop or repeat.
    void setEndAction(EndAction action);
    SourceMode getMode() const;
    bool isSuspended() const;
    // Holds no pipeline and runs no transition, and is not playing (so no end action is
    // due): update() has nothing to do.
    bool isIdle() const;
    // One output frame; true when a transition was running at the start of its last step.
    bool update(long long now, long long period);
    void scheduleOutput(long long t) const;

    void handleEndAction(EndAction action);
    void handleEndActionNext();
    void handleEndActionPause();
    void handleEndActionStop();

    bool startItemPipeline(PlaybackItem& item) const;
    void updateItemPipeline(PlaybackItem& item, long long now) const;
    void releasePipeline(PlaybackItem& item) const;
    void resetItem(PlaybackItem& item) const;
    // start is NoTime when the output time is not known yet.
    bool transitionToNextItem(long long start);
    bool updateTransition();

    // Media description of the current item.
    std::string getMedia() const;
    std::string getMediaName() const;
    MediaType getMediaType() const;
    std::optional<double> getDuration() const;
    double getFps() const;

    // Positions, seconds: in the media file, from the in point, and from 0 to 1.
    double getMediaPosition() const;
    double getPosition() const;
    double getNormalizedPosition() const;

    void setMediaPosition(double seconds);
    void setPosition(double seconds);
    void setNormalizedPosition(double position);
    void seekInpoint();
    void seekOutpoint();
    void step(int frames);

    // Output.
    void renderVideo(FrameGraph& graph, FGTexture* target);
    // Mixes current and outgoing audio into the buffer (adds; the caller clears it).
    void renderAudio(const AudioData& out, double volume);
    void renderAudio(const AudioData& out, const std::shared_ptr<Pipeline>& pipeline,
                     double gain);
    void refreshPipelineAudioSamples(const AudioData& data) const;
    void flushPipelineAudioSamples() const;
    void setPipelineAudioRendererDriver(Ref<AudioDriver> driver) const;

    // Media library tracking.
    void handleMediaLibraryUpdate(const EntryMoves& moves);
    void handlePlayingEntryChanged();
    bool playbackItemNeedsUpdate(const PlaybackItem& item, const EntryMoves& moves) const;
    // Writes the points a pipeline moved into the playing slot: an absent point is left as the
    // library holds it; an out point given as empty is reset.
    void updateMediaLibraryItem(std::optional<double> inpoint,
                                std::optional<std::optional<double>> outpoint) const;
    void handlePipelineChanges() const;

    // The items, read-only: what plays, what is being left, what comes next.
    const PlaybackItem& getCurrentItem() const { return current_; }
    const PlaybackItem& getOutgoingItem() const { return outgoing_; }
    const PlaybackItem& getNextItem() const { return next_; }
    // The running transition, if any.
    bool hasTransition() const { return transition_.has_value(); }
    std::optional<TransitionType> getTransitionType() const;
    const TransitionSpan* getTransitionSpan() const;

private:
    struct Transition {
        TransitionType type = TransitionType::crossfade;
        TransitionSpan span;
    };

    void stopSource();
    void dropTransition() { transition_.reset(); }
    // Prepares the entry after (or before) the current one into next.
    std::optional<EntryIdentifier> followingEntry(bool backwards) const;
    void prepareFollowingEntry();
    void applyEndAction(EndAction action);
    void mixItem(const AudioData& out, const PlaybackItem& item, double gain) const;

    long long now_ = std::numeric_limits<long long>::min();
    long long period_ = 0;
    std::shared_ptr<PipelinePool> pipelinePool_;
    PipelinePriority priority_ = PipelinePriority::Normal;
    SourcePlayState state_ = SourcePlayState::stop;
    FeedType feedType_;
    PlaybackItem current_;
    PlaybackItem outgoing_;
    PlaybackItem next_;
    Ref<MediaLibrary> mediaLibrary_;
    bool endPauseDone_ = false;
    std::optional<Transition> transition_;
};

} // namespace tessarine
