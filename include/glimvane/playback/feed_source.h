#pragma once
// What a feed drives of the playback source that plays its media. The base plays nothing: a
// source without media, stopped, that draws and sounds nothing. Feeds make their sources
// through makeFeedSource: a real playback source unless the host (or a test) installs a
// factory of its own.
#include "glimvane/media/entry_address.h"
#include "glimvane/media/media_type.h"
#include "glimvane/media/playlist_entry.h"
#include "glimvane/playback/playbackenums.h"
#include "glimvane/playback/set_media_params.h"
#include "glimvane/util/export.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <tuple>

namespace tessarine {

class AudioDriver;
struct FGTexture;
class FrameGraph;
class MediaLibrary;
class PipelinePool;
struct AudioData;

// Playlist number, old entry address, new entry address.
using PlaylistEntryMoves = std::set<std::tuple<unsigned, EntryAddress, EntryAddress>>;

class GLIM_EXPORT FeedSource {
public:
    FeedSource() = default;
    FeedSource(const FeedSource&) = delete;
    FeedSource& operator=(const FeedSource&) = delete;
    virtual ~FeedSource();

    virtual void setMediaLibrary(MediaLibrary* library);
    virtual void setFeedType(FeedType type);
    virtual bool setMedia(const std::string& url, const SetMediaParams& params);

    virtual std::string getMedia() const;
    virtual std::string getMediaName() const;
    virtual MediaType getMediaType() const;
    virtual double getPosition() const;
    virtual double getNormalizedPosition() const;
    virtual double getMediaPosition() const;
    virtual double getDuration() const;
    virtual double getFps() const;
    virtual SourcePlayState getState() const;
    virtual void setState(SourcePlayState state);
    virtual SourceMode getMode() const;
    virtual EndAction getEndAction() const;
    virtual void setEndAction(EndAction action);
    virtual bool isSuspended() const;
    // True when update() has nothing to do and nothing the getters answer can change without
    // a call: the feed then neither drives the source nor reads it until it is asked
    // something. The base says false, so that a source of the host's own is driven always.
    virtual bool isIdle() const;

    virtual void setMediaPosition(double seconds);
    virtual void setPosition(double seconds);
    virtual void setNormalizedPosition(double position);
    virtual void step(int frameCount);
    virtual void seekInpoint();
    virtual void seekOutpoint();
    virtual void playNextPlaylistEntry();
    virtual void playPreviousPlaylistEntry();
    virtual void handleMediaLibraryUpdate(const PlaylistEntryMoves& moves);

    // Times in nanoseconds of the output clock.
    virtual bool update(long long now, long long period);
    virtual void scheduleOutput(long long time) const;
    virtual void renderVideo(FrameGraph& graph, FGTexture* target);

    // On the audio driver's thread.
    virtual void renderAudio(const AudioData& buffer, double gain);
    virtual void refreshPipelineAudioSamples(const AudioData& buffer);
    virtual void flushPipelineAudioSamples();
    virtual void setPipelineAudioRendererDriver(AudioDriver* driver);
};

using FeedSourceFactory =
    std::function<std::unique_ptr<FeedSource>(std::shared_ptr<PipelinePool>, FeedType)>;

// An empty factory restores the default, a PlaybackSource.
GLIM_EXPORT void setFeedSourceFactory(FeedSourceFactory factory);
GLIM_EXPORT std::unique_ptr<FeedSource> makeFeedSource(std::shared_ptr<PipelinePool> pool,
                                                       FeedType type);

} // namespace tessarine
