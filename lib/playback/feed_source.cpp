/*
 * Supplies the inert behaviour of a feed source and decides which concrete source a feed gets. The
 * defaults ignore what they are told and report a stopped source without media, so a kind of
 * source has to replace only what it supports. Creation asks an installable factory first and
 * falls back to the built-in playback source. The factory is shared by the whole process and
 * guarded by a mutex, and a change affects only sources made afterwards.
 */
#include "glimvane/playback/feed_source.h"

#include "playback/playback_feed_source.h"

#include <mutex>

namespace tessarine {

FeedSource::~FeedSource() = default;

void FeedSource::setMediaLibrary(MediaLibrary*) {}
void FeedSource::setFeedType(FeedType) {}
bool FeedSource::setMedia(const std::string&, const SetMediaParams&) { return false; }
std::string FeedSource::getMedia() const { return {}; }
std::string FeedSource::getMediaName() const { return {}; }
MediaType FeedSource::getMediaType() const { return MediaType::unknown; }
double FeedSource::getPosition() const { return 0.0; }
double FeedSource::getNormalizedPosition() const { return 0.0; }
double FeedSource::getMediaPosition() const { return 0.0; }
double FeedSource::getDuration() const { return 0.0; }
double FeedSource::getFps() const { return 30.0; }
SourcePlayState FeedSource::getState() const { return SourcePlayState::stop; }
void FeedSource::setState(SourcePlayState) {}
SourceMode FeedSource::getMode() const { return SourceMode::invalid; }
EndAction FeedSource::getEndAction() const { return EndAction::next; }
void FeedSource::setEndAction(EndAction) {}
bool FeedSource::isSuspended() const { return false; }
bool FeedSource::isIdle() const { return false; }
void FeedSource::setMediaPosition(double) {}
void FeedSource::setPosition(double) {}
void FeedSource::setNormalizedPosition(double) {}
void FeedSource::step(int) {}
void FeedSource::seekInpoint() {}
void FeedSource::seekOutpoint() {}
void FeedSource::playNextPlaylistEntry() {}
void FeedSource::playPreviousPlaylistEntry() {}
void FeedSource::handleMediaLibraryUpdate(const PlaylistEntryMoves&) {}
bool FeedSource::update(long long, long long) { return false; }
void FeedSource::scheduleOutput(long long) const {}
void FeedSource::renderVideo(FrameGraph&, FGTexture*) {}
void FeedSource::renderAudio(const AudioData&, double) {}
void FeedSource::refreshPipelineAudioSamples(const AudioData&) {}
void FeedSource::flushPipelineAudioSamples() {}
void FeedSource::setPipelineAudioRendererDriver(AudioDriver*) {}

namespace {

std::mutex factoryMutex;
// Built on first use, so it exists even when called during static initialization. It returns a
// bare reference, so callers must hold factoryMutex while they touch it.
FeedSourceFactory& installedFactory() {
    static FeedSourceFactory factory;
    return factory;
}

} // namespace

void setFeedSourceFactory(FeedSourceFactory factory) {
    std::lock_guard lock(factoryMutex);
    installedFactory() = std::move(factory);
}

std::unique_ptr<FeedSource> makeFeedSource(std::shared_ptr<PipelinePool> pool, FeedType type) {
    FeedSourceFactory factory;
    {
        // Only the copy is made under the lock. The factory runs after it is released, so it may
        // itself install a factory or make another source without deadlocking.
        std::lock_guard lock(factoryMutex);
        factory = installedFactory();
    }
    std::unique_ptr<FeedSource> source;
    // The pool is passed as a copy because it is still needed if the factory returns null, which
    // is how it declines a feed type.
    if (factory)
        source = factory(pool, type);
    if (!source)
        source = makePlaybackFeedSource(std::move(pool), type);
    return source;
}

} // namespace tessarine
