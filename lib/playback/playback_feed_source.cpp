/*
 * Adapts a PlaybackSource to the FeedSource interface by holding one and forwarding each call to
 * it. The playback state lives in the wrapped source, so the call order that matters is the one it
 * needs, such as a media library being set before setMedia. The adapter class sits in an unnamed
 * namespace, so other code gets one through the factory function at the end.
 */
#include "playback/playback_feed_source.h"

#include "glimvane/core/audio_driver.h"
#include "glimvane/playback/playback_source.h"

namespace tessarine {

namespace {

class PlaybackFeedSource final : public FeedSource {
public:
    // The pool pointer is taken by value and moved on, so the source shares ownership of the pool
    // with whoever else holds it.
    PlaybackFeedSource(std::shared_ptr<PipelinePool> pool, FeedType type)
        : source_(std::move(pool), type) {}

    void setMediaLibrary(MediaLibrary* library) override { source_.setMediaLibrary(library); }
    void setFeedType(FeedType type) override { source_.setFeedType(type); }
    // False means there was no media library, which leaves the current playback as it was, or that
    // the media could not be prepared or started, which stops the source.
    bool setMedia(const std::string& url, const SetMediaParams& params) override {
        return source_.setMedia(url, params);
    }
    std::string getMedia() const override { return source_.getMedia(); }
    std::string getMediaName() const override { return source_.getMediaName(); }
    MediaType getMediaType() const override { return source_.getMediaType(); }
    double getPosition() const override { return source_.getPosition(); }
    double getNormalizedPosition() const override { return source_.getNormalizedPosition(); }
    double getMediaPosition() const override { return source_.getMediaPosition(); }
    // The interface has no way to say "no duration", so a source without one, such as endless
    // media, reports 0.0 here.
    double getDuration() const override { return source_.getDuration().value_or(0.0); }
    double getFps() const override { return source_.getFps(); }
    SourcePlayState getState() const override { return source_.getState(); }
    void setState(SourcePlayState state) override { source_.setState(state); }
    SourceMode getMode() const override { return source_.getMode(); }
    EndAction getEndAction() const override { return source_.getEndAction(); }
    void setEndAction(EndAction action) override { source_.setEndAction(action); }
    bool isSuspended() const override { return source_.isSuspended(); }
    bool isIdle() const override { return source_.isIdle(); }
    void setMediaPosition(double seconds) override { source_.setMediaPosition(seconds); }
    void setPosition(double seconds) override { source_.setPosition(seconds); }
    void setNormalizedPosition(double position) override {
        source_.setNormalizedPosition(position);
    }
    void step(int frameCount) override { source_.step(frameCount); }
    void seekInpoint() override { source_.seekInpoint(); }
    void seekOutpoint() override { source_.seekOutpoint(); }
    void playNextPlaylistEntry() override { source_.playNextPlaylistEntry(); }
    void playPreviousPlaylistEntry() override { source_.playPreviousPlaylistEntry(); }
    void handleMediaLibraryUpdate(const PlaylistEntryMoves& moves) override {
        source_.handleMediaLibraryUpdate(moves);
    }
    // True while a transition is in progress, including the update that finishes it.
    bool update(long long now, long long period) override { return source_.update(now, period); }
    void scheduleOutput(long long time) const override { source_.scheduleOutput(time); }
    void renderVideo(FrameGraph& graph, FGTexture* target) override {
        source_.renderVideo(graph, target);
    }
    void renderAudio(const AudioData& buffer, double gain) override {
        source_.renderAudio(buffer, gain);
    }
    void refreshPipelineAudioSamples(const AudioData& buffer) override {
        source_.refreshPipelineAudioSamples(buffer);
    }
    void flushPipelineAudioSamples() override { source_.flushPipelineAudioSamples(); }
    // The interface passes a raw pointer while the source takes a Ref, so the wrapping happens
    // here.
    void setPipelineAudioRendererDriver(AudioDriver* driver) override {
        source_.setPipelineAudioRendererDriver(Ref<AudioDriver>(driver));
    }

private:
    // Held by value, so destroying the adapter also runs the source's destructor, which gives its
    // pipelines back to the pool.
    PlaybackSource source_;
};

} // namespace

std::unique_ptr<FeedSource> makePlaybackFeedSource(std::shared_ptr<PipelinePool> pool,
                                                   FeedType type) {
    return std::make_unique<PlaybackFeedSource>(std::move(pool), type);
}

} // namespace tessarine
