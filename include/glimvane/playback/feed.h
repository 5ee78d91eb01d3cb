#pragma once
// One output of a player ("/device/players/<n>/program" or ".../preview"): a locked front for
// the playback source that plays its media, plus what concerns the output as a whole: the take
// that moves the preview's source to program, the audio device it sounds on and the mix during
// a take, the rendering into the frame graph and the preview pictures.
#include "glimvane/core/object.h"
#include "glimvane/core/wake_queue.h"
#include "glimvane/graphics/fg_context.h"
#include "glimvane/media/playlist_entry.h"
#include "glimvane/media/transitiontype.h"
#include "glimvane/playback/feed_source.h"
#include "glimvane/playback/playbackenums.h"
#include "glimvane/playback/set_media_params.h"
#include "glimvane/playback/transition_span.h"
#include "glimvane/util/export.h"

#include <atomic>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace tessarine {

class AudioDriver;
struct FGTexture;
class FrameGraph;
class MediaLibrary;
class PipelinePool;
class PreviewChannel;
class Surface;
struct AudioData;

class GLIM_EXPORT Feed : public Object {
public:
    Feed(FeedType type, std::shared_ptr<PipelinePool> pool);
    ~Feed() override;

    // No factory: feeds are made by their player.
    static void registerType();

    // ---- Sources. Callers of these two hold the mutex.
    void resetSources();
    void setActiveSource(std::unique_ptr<FeedSource> source);
    // The sources themselves, for the host and tests; callers hold the mutex.
    FeedSource* getActiveSource() const { return activeSource_.get(); }
    FeedSource* getOutgoingSource() const { return outgoingSource_.get(); }

    void lock() { mutex_.lock(); }
    void unlock() { mutex_.unlock(); }
    std::recursive_mutex& getMutex() { return mutex_; }

    // ---- What the active source plays, each under the mutex.
    std::string getMedia() const;
    std::string getMediaName() const;
    MediaType getMediaType() const;
    double getPosition() const;
    double getNormalizedPosition() const;
    double getMediaPosition() const;
    double getDuration() const;
    double getFps() const;
    SourcePlayState getState() const;
    SourceMode getSourceMode() const;
    EndAction getEndAction() const;
    AudioPlaybackDevice getAudioDevice() const;

    void setMediaPosition(double seconds);
    void setState(SourcePlayState state);
    void setEndAction(EndAction action);

    // Settings of the next take.
    void setMode(TakeMode mode);
    void setStartPoint(TakeStartPoint startPoint);
    void setTransitionType(TransitionType type);
    void setTransitionDuration(double seconds);

    // Read by the audio thread, written by the scene: atomic.
    bool isMuted() const { return muted_.load(); }
    void setMuted(bool muted) {
        muted_.store(muted);
        touched();
    }
    double getVolume() const { return volume_.load(); }
    void setVolume(double volume) {
        volume_.store(volume);
        touched();
    }
    FeedType getFeedType() const { return feedType_.load(); }
    void setFeedType(FeedType type) {
        feedType_.store(type);
        touched();
    }

    bool isResourceConstrained() const;
    // 0 started, 1 resources constrained, 2 take in progress, 3 media not playable (or no
    // media library to judge it in).
    int setMedia(const std::string& media, const SetMediaParams& params);
    int playMedia(const std::string& mediaUrl);

    // ---- Source methods of the object model, each under the mutex.
    void step(long long frameCount);
    void seekPosition(double position);
    void seekNormalized(double normalizedPosition);
    void seekMedia(double mediaPosition);
    void seekInpoint();
    void seekOutpoint();
    void nextMedia();
    void prevMedia();

    // library must not be null.
    void setMediaLibrary(MediaLibrary* library);
    void handleMediaLibraryUpdate(const PlaylistEntryMoves& moves);

    // Once per output frame, under the player lock: the take step, then the sources.
    void update(long long now, long long period);
    // False once an update found the feed at rest (no take runs, the source is idle), until
    // something is asked of it: a driver may skip its frames until then. Any thread.
    bool needsUpdates() const { return needsUpdates_.load(); }
    // The time of a driver's last frame, which it writes once per frame.
    struct FrameTime {
        std::atomic<long long> now{std::numeric_limits<long long>::min()};
        std::atomic<long long> period{0};
    };
    // For a driver that skips feeds at rest: the feed is named in wakeups whenever it needs
    // updates again, and a take on a skipped feed starts from the driver's frame time.
    void setFrameDriver(WakeQueue wakeups, std::shared_ptr<const FrameTime> time);
    void updateSources();

    // ---- Take (this feed takes from source, the preview feed).
    void take(Feed* source);
    void setupTakeTransition();
    void updateTakeTransition();
    void swapSourcesWithTake();
    void postSwapResumePreview();
    void swapSourcesImmediate(Feed* source);
    void setTakeInProgress(bool inProgress) { takeInProgress_ = inProgress; }
    // 0 to 1 while a take runs, else -1.
    double getTakeProgress() const;

    // ---- Audio.
    void registerDriverForAudioDevice(AudioPlaybackDevice device, AudioDriver* driver);
    void selectAudioDevice(AudioPlaybackDevice device);
    void selectAudioDevice(const std::string& device);
    // Attaching and detaching wait until the old driver's thread can no longer call the feed,
    // and its callback takes the feed's mutex: these three must not be called with the feed
    // (or its player) locked.
    void setAudioDriver(AudioDriver* driver);
    void updateAudioRendererDriver() const;
    // The output callback body, on the driver's thread.
    void renderCrossfadedAudio(const AudioData& buffer) const;

    // ---- Rendering, under the player lock.
    void renderVideo(FrameGraph& graph, FGTexture* target);
    void renderPreview(FrameGraph& graph, FGTexture* target);
    std::shared_ptr<Surface> getLatestThumbnail() const;
    // The size of the preview pictures of a width x height target.
    static void previewSize(int width, int height, int& previewWidth, int& previewHeight);

    void onSceneEnter(Scene* scene) override;
    // Reads the properties for the scene's change reports only while they may change.
    void onSceneUpdate(Scene* scene) override;
    void onSceneExit(Scene* scene) override;

private:
    // Outlives the feed while a library notification may still be running into it.
    struct LibraryHook;
    // Marks what the change it guards may need (updates, and the properties read at the
    // scene's next tick) once it is made.
    struct Touch {
        Feed& feed;
        ~Touch() { feed.touched(); }
    };

    void touched();
    void propertiesTouched();
    // The latest frame time the feed knows: its own update's, or its driver's when its updates
    // were skipped.
    std::pair<long long, long long> lastFrame() const;
    // Under the mutex: no take runs and the source is idle, so that nothing moves until the
    // feed is asked something.
    bool isAtRest() const;

    void bindSource(FeedSource& source);
    // Under audioMutex_.
    void attachAudioDriver(AudioDriver* driver);
    void sendPreview(FGContext& context);

    // Looked at by the scene's ticks and the driver's frames even for feeds at rest: side by
    // side, first.
    std::atomic<bool> needsUpdates_{true};
    // Set by whatever may change a property; cleared by a scene tick, which takes a feed found
    // at rest off its walk until this is set again.
    std::atomic<bool> propertiesMayChange_{true};
    long long now_ = std::numeric_limits<long long>::min();
    long long period_ = 0;
    // Guards the queues and the driver's time; taken after mutex_ where both are held.
    mutable std::mutex wakeMutex_;
    std::optional<WakeQueue> sceneWakeups_;
    std::optional<WakeQueue> frameWakeups_;
    std::shared_ptr<const FrameTime> frameTime_;
    mutable std::recursive_mutex mutex_;
    // Serialises attaching and detaching drivers; never taken by the audio callback.
    std::mutex audioMutex_;
    Ref<MediaLibrary> mediaLibrary_;
    std::shared_ptr<LibraryHook> libraryHook_;
    Ref<AudioDriver> audioDriver_;
    std::shared_ptr<PipelinePool> pipelinePool_;
    std::unique_ptr<FeedSource> activeSource_;
    std::unique_ptr<FeedSource> outgoingSource_;
    TakeStartPoint takeStartPoint_ = TakeStartPoint::position;
    TransitionType takeTransitionType_ = TransitionType::crossfade;
    TakeMode takeMode_ = TakeMode::swap;
    double takeTransitionDuration_ = 1.0;
    bool takeInProgress_ = false;
    bool swapPending_ = false;
    TransitionSpan transitionSpan_;
    TakeStartPoint currentStartPoint_ = TakeStartPoint::position;
    TransitionType currentTransitionType_ = TransitionType::crossfade;
    TakeMode currentMode_ = TakeMode::swap;
    SourcePlayState previewStateAtTake_ = SourcePlayState::stop;
    double currentTransitionDuration_ = 1.0;
    Feed* takeSourceFeed_ = nullptr;
    std::string previewMediaAtTake_;
    double previewPositionAtTake_ = 0.0;
    bool blockedByTake_ = false;
    std::atomic<FeedType> feedType_;
    AudioPlaybackDevice audioDevice_ = AudioPlaybackDevice(-1);
    std::map<AudioPlaybackDevice, Ref<AudioDriver>> audioDrivers_;
    std::atomic<bool> muted_{false};
    std::atomic<double> volume_{1.0};
    Ref<PreviewChannel> previewChannel_;
    FGReadback previewReadback_;
    std::shared_ptr<Surface> latestThumbnail_;
};

} // namespace tessarine
