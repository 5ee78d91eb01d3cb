/*
 * Plays media through an active source and offers that playback to the scene as properties and
 * methods. Getters and controls lock the feed and pass the call to the source, while update()
 * moves the sources and any running take forward once per frame. Changes mark the feed as touched,
 * which wakes the frame and scene updates; a feed at rest drops out of both until the next touch.
 * The media library reports changes through a hook that can outlive the feed. Lock order matters
 * throughout: a library's lock may be held when the feed's is taken, but the code here does not
 * take them the other way round.
 */
#include "glimvane/playback/feed.h"

#include "core/describe_method.h"

#include "glimvane/core/accessor.h"
#include "glimvane/core/audio_driver.h"
#include "glimvane/core/method.h"
#include "glimvane/core/path.h"
#include "glimvane/core/surface.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/media/media_library.h"
#include "glimvane/media/media_library_patch_parser.h"
#include "glimvane/media/media_library_utils.h"
#include "glimvane/media/media_type.h"
#include "glimvane/network/preview_channel.h"
#include "glimvane/network/preview_server.h"
#include "glimvane/object/scene.h"
#include "glimvane/pipeline/pipeline_pool.h"
#include "glimvane/util/log.h"

#include <shared_mutex>

namespace tessarine {

// The library's listener reaches the feed through this hook. The feed's destructor detaches
// it under the exclusive lock, so a notification that was already past the library's listener
// list when the feed unhooked itself either finishes before the feed goes or finds no feed.
// Notifications share the lock: the frame thread, holding the feed's lock, tells the library
// of the in and out points its pipeline settled while another thread's notification may hold
// the hook and wait for that feed's lock; an exclusive hook lock deadlocked the two.
struct Feed::LibraryHook {
    std::shared_mutex mutex;
    // Null once the feed has been destroyed. Listeners check it under the lock before they use it.
    Feed* feed = nullptr;
};

// resetSources() takes no lock itself, so the constructor does. From here on activeSource_ is set,
// which the getters rely on.
Feed::Feed(FeedType type, std::shared_ptr<PipelinePool> pool)
    : pipelinePool_(std::move(pool)), feedType_(type) {
    std::lock_guard lock(mutex_);
    resetSources();
}

Feed::~Feed() {
    setAudioDriver(nullptr);
    // Unhook from the library before anything the listener uses goes.
    if (mediaLibrary_) {
        // The library's listener list is changed under the library's own lock, as it is when the
        // listener is added.
        std::lock_guard libraryLock(mediaLibrary_->getMutex());
        mediaLibrary_->removeListener(this);
    }
    if (libraryHook_) {
        // The exclusive lock waits for notifications that hold the hook shared. Those arriving
        // later find no feed and do nothing.
        std::lock_guard hookLock(libraryHook_->mutex);
        libraryHook_->feed = nullptr;
    }
    latestThumbnail_.reset();
    previewChannel_ = nullptr;
    audioDrivers_.clear();
    // The sources were made with the pool, so they go before the feed gives up its share of it.
    outgoingSource_.reset();
    activeSource_.reset();
    pipelinePool_.reset();
    audioDriver_ = nullptr;
    mediaLibrary_ = nullptr;
}

// A source made or swapped in knows neither the library nor the feed type until this has run.
void Feed::bindSource(FeedSource& source) {
    source.setMediaLibrary(mediaLibrary_.get());
    source.setFeedType(feedType_.load());
}

// Goes back to a fresh source and ends any outgoing one. The caller holds mutex_.
void Feed::resetSources() {
    const Touch touch{*this};
    activeSource_ = makeFeedSource(pipelinePool_, feedType_.load());
    bindSource(*activeSource_);
    outgoingSource_.reset();
}

// Takes no lock, so the caller has to hold mutex_. The rest of the class uses activeSource_
// unchecked, so a null source must be replaced before that lock is released.
void Feed::setActiveSource(std::unique_ptr<FeedSource> source) {
    const Touch touch{*this};
    activeSource_ = std::move(source);
    if (activeSource_)
        bindSource(*activeSource_);
}

// ---- Getters and setters answered by the active source.

std::string Feed::getMedia() const {
    // The lock keeps the source from being swapped during the call. The getters below follow the
    // same pattern and return values, not references into the source.
    std::lock_guard lock(mutex_);
    return activeSource_->getMedia();
}
std::string Feed::getMediaName() const {
    std::lock_guard lock(mutex_);
    return activeSource_->getMediaName();
}
MediaType Feed::getMediaType() const {
    std::lock_guard lock(mutex_);
    return activeSource_->getMediaType();
}
double Feed::getPosition() const {
    std::lock_guard lock(mutex_);
    return activeSource_->getPosition();
}
double Feed::getNormalizedPosition() const {
    std::lock_guard lock(mutex_);
    return activeSource_->getNormalizedPosition();
}
double Feed::getMediaPosition() const {
    std::lock_guard lock(mutex_);
    return activeSource_->getMediaPosition();
}
double Feed::getDuration() const {
    std::lock_guard lock(mutex_);
    return activeSource_->getDuration();
}
double Feed::getFps() const {
    std::lock_guard lock(mutex_);
    return activeSource_->getFps();
}
SourcePlayState Feed::getState() const {
    std::lock_guard lock(mutex_);
    return activeSource_->getState();
}
SourceMode Feed::getSourceMode() const {
    std::lock_guard lock(mutex_);
    return activeSource_->getMode();
}
EndAction Feed::getEndAction() const {
    std::lock_guard lock(mutex_);
    return activeSource_->getEndAction();
}
AudioPlaybackDevice Feed::getAudioDevice() const {
    // Answered by the feed itself, so it does not depend on which source is active.
    std::lock_guard lock(mutex_);
    return audioDevice_;
}

void Feed::setMediaPosition(double seconds) {
    // Declared before the lock and so destroyed after it: by then the change is made and the lock
    // released. The other calls that change playback keep this order.
    const Touch touch{*this};
    std::lock_guard lock(mutex_);
    activeSource_->setMediaPosition(seconds);
}
void Feed::setState(SourcePlayState state) {
    const Touch touch{*this};
    std::lock_guard lock(mutex_);
    activeSource_->setState(state);
}
void Feed::setEndAction(EndAction action) {
    const Touch touch{*this};
    std::lock_guard lock(mutex_);
    activeSource_->setEndAction(action);
}

void Feed::setMode(TakeMode mode) {
    // This setter and the three below only store settings for takes. What is playing does not
    // change, so they do not touch the feed.
    std::lock_guard lock(mutex_);
    takeMode_ = mode;
}
void Feed::setStartPoint(TakeStartPoint startPoint) {
    std::lock_guard lock(mutex_);
    takeStartPoint_ = startPoint;
}
void Feed::setTransitionType(TransitionType type) {
    std::lock_guard lock(mutex_);
    takeTransitionType_ = type;
}
void Feed::setTransitionDuration(double seconds) {
    std::lock_guard lock(mutex_);
    takeTransitionDuration_ = seconds;
}

// The same condition makes setMedia() refuse with 1.
bool Feed::isResourceConstrained() const {
    std::lock_guard lock(mutex_);
    return blockedByTake_ || activeSource_->isSuspended();
}

// ---- Media control.

int Feed::setMedia(const std::string& media, const SetMediaParams& params) {
    // Returns 0 when the media was set, 1 when resources are constrained, 2 while a take is
    // running, and 3 when the media is not playable or there is no library to ask. A refused call
    // leaves the source as it was.
    const Touch touch{*this};
    {
        std::lock_guard lock(mutex_);
        if (blockedByTake_ || activeSource_->isSuspended()) {
            TLOG_WARNING("Unable to set media, resources constrained.");
            return 1;
        }
    }
    // The library's lock is never taken under the feed's: library writers notify this feed's
    // listener, which takes the feed's lock, while they hold the library's.
    Ref<MediaLibrary> library;
    {
        std::lock_guard lock(mutex_);
        if (takeInProgress_) {
            TLOG_INFO("Unable to set media, take in progress.");
            return 2;
        }
        // The reference keeps the library alive after the feed's lock is released, even if another
        // library is set meanwhile.
        library = mediaLibrary_;
    }
    // An empty media is passed on to the source without asking the library.
    if (!media.empty()) {
        // Without a library nothing can be judged playable: refused like unplayable media.
        if (!library) {
            TLOG_WARNING("Unable to set media without a media library: {}", media);
            return 3;
        }
        bool playable = false;
        {
            // Only the answer leaves this scope, so the library's lock is gone before the feed's
            // is taken again.
            std::lock_guard libraryLock(library->getMutex());
            playable = MediaLibraryUtils::isMediaPlayable(*library, media);
        }
        // Told, or a client whose media is refused (a slot whose file is not described yet,
        // say) cannot find out why nothing plays.
        if (!playable) {
            TLOG_WARNING("Unable to set media, media not playable: {}", media);
            return 3;
        }
    }
    std::lock_guard lock(mutex_);
    // A take may have begun while the library was asked.
    if (takeInProgress_) {
        TLOG_INFO("Unable to set media, take in progress.");
        return 2;
    }
    TLOG_INFO("Set media to {} with play state {}", media, toStr(params.state));
    activeSource_->setMedia(media, params);
    return 0;
}

// Everything except the play state keeps its default. The result has the same codes as setMedia().
int Feed::playMedia(const std::string& mediaUrl) {
    SetMediaParams params;
    params.state = SourcePlayState::play;
    return setMedia(mediaUrl, params);
}

void Feed::step(long long frameCount) {
    const Touch touch{*this};
    std::lock_guard lock(mutex_);
    // The source counts frames in int, so the number given has to fit one.
    activeSource_->step(static_cast<int>(frameCount));
}
// Counts from the inpoint, whereas seekMedia() counts from the start of the media. With an inpoint
// of 10 s, 5 here and 15 there mean the same place.
void Feed::seekPosition(double position) {
    const Touch touch{*this};
    std::lock_guard lock(mutex_);
    activeSource_->setPosition(position);
}
void Feed::seekNormalized(double normalizedPosition) {
    const Touch touch{*this};
    std::lock_guard lock(mutex_);
    activeSource_->setNormalizedPosition(normalizedPosition);
}
// Does the same as setMediaPosition(), which serves the writable property, while this one is
// registered as a method.
void Feed::seekMedia(double mediaPosition) {
    const Touch touch{*this};
    std::lock_guard lock(mutex_);
    activeSource_->setMediaPosition(mediaPosition);
}
void Feed::seekInpoint() {
    const Touch touch{*this};
    std::lock_guard lock(mutex_);
    activeSource_->seekInpoint();
}
void Feed::seekOutpoint() {
    const Touch touch{*this};
    std::lock_guard lock(mutex_);
    activeSource_->seekOutpoint();
}
void Feed::nextMedia() {
    const Touch touch{*this};
    std::lock_guard lock(mutex_);
    activeSource_->playNextPlaylistEntry();
}
void Feed::prevMedia() {
    const Touch touch{*this};
    std::lock_guard lock(mutex_);
    activeSource_->playPreviousPlaylistEntry();
}

// ---- Media library.

void Feed::setMediaLibrary(MediaLibrary* library) {
    // Moves the feed from one library to another in three steps, each under its own lock: swap the
    // pointers, leave the old library, join the new one. A null library is ignored, so a library
    // once set can be replaced but not removed.
    const Touch touch{*this};
    if (!library)
        return;
    // The feed's lock and a library's are never held together here: library writers hold
    // the library's lock while the listener below takes the feed's.
    Ref<MediaLibrary> previous;
    {
        std::lock_guard lock(mutex_);
        if (library == mediaLibrary_.get())
            return;
        // Kept so that the old library still exists when the listener is removed from it below.
        previous = mediaLibrary_;
        mediaLibrary_ = library;
        activeSource_->setMediaLibrary(library);
        if (outgoingSource_)
            outgoingSource_->setMediaLibrary(library);
    }
    if (previous) {
        std::lock_guard oldLock(previous->getMutex());
        previous->removeListener(this);
    }
    // Made once and kept across changes of library. The listener owns a share of it, so the hook
    // is still there if a notification comes after the feed is gone.
    if (!libraryHook_) {
        libraryHook_ = std::make_shared<LibraryHook>();
        libraryHook_->feed = this;
    }
    std::shared_ptr<LibraryHook> hook = libraryHook_;
    std::lock_guard newLock(library->getMutex());
    // The listener captures the hook and not the feed, so that it can find out whether the feed
    // still exists.
    library->addListener(this, [hook](const Patch& patch) {
        // Parsed before the hook is locked, which keeps the time the feed's destructor may have to
        // wait short.
        const auto changes = MediaLibraryPatchParser::parsePatch(patch);
        PlaylistEntryMoves moves(changes.entriesMoved.begin(), changes.entriesMoved.end());
        // The locks are taken in the order library, hook, feed. The hook stays locked during the
        // call, so the feed cannot be destroyed in the middle of it.
        std::shared_lock hookLock(hook->mutex);
        if (hook->feed)
            hook->feed->handleMediaLibraryUpdate(moves);
    });
}

// The active source follows the moved playlist entries. The outgoing one is told that something
// changed, but gets no moves.
void Feed::handleMediaLibraryUpdate(const PlaylistEntryMoves& moves) {
    const Touch touch{*this};
    std::lock_guard lock(mutex_);
    activeSource_->handleMediaLibraryUpdate(moves);
    if (outgoingSource_)
        outgoingSource_->handleMediaLibraryUpdate({});
}

// ---- Frame updates.

bool Feed::isAtRest() const {
    // Each part means work for coming frames: a running take, a pending swap, a block by a take,
    // or a source still on its way out. Called with mutex_ held, since it reads several fields
    // that must fit together.
    return !takeInProgress_ && !swapPending_ && !blockedByTake_ && !outgoingSource_ &&
           activeSource_->isIdle();
}

void Feed::touched() {
    // exchange() returns the old value, so only the first touch since a flag was cleared has to
    // wake anyone. Two seeks between two frames cause one wake.
    const bool updatesOwed = !needsUpdates_.exchange(true);
    const bool propertiesOwed = !propertiesMayChange_.exchange(true);
    if (!updatesOwed && !propertiesOwed)
        return;
    // wakeMutex_ guards the queues, which may be replaced or removed at any time. The flags are
    // already set, so whoever wakes finds them.
    std::lock_guard lock(wakeMutex_);
    if (updatesOwed && frameWakeups_)
        frameWakeups_->wake(this);
    if (propertiesOwed && sceneWakeups_)
        sceneWakeups_->wake(this);
}

// The part of touched() for the scene alone. update() uses it, because a feed that is being
// updated need not wake its own frame updates.
void Feed::propertiesTouched() {
    if (propertiesMayChange_.exchange(true))
        return;
    std::lock_guard lock(wakeMutex_);
    if (sceneWakeups_)
        sceneWakeups_->wake(this);
}

// The queue and the time belong to the same driver and are replaced together under the lock.
void Feed::setFrameDriver(WakeQueue wakeups, std::shared_ptr<const FrameTime> time) {
    std::lock_guard lock(wakeMutex_);
    frameWakeups_ = std::move(wakeups);
    frameTime_ = std::move(time);
}

std::pair<long long, long long> Feed::lastFrame() const {
    std::lock_guard lock(wakeMutex_);
    // A feed at rest is not updated, so its own time stands still. If it stopped at 1000 and the
    // driver has reached 5000, the driver's time and period are returned.
    if (frameTime_ && frameTime_->now.load() > now_)
        return {frameTime_->now.load(), frameTime_->period.load()};
    return {now_, period_};
}

// Runs once per frame and takes no lock itself. The time is stored even when the feed is at rest,
// so lastFrame() knows when it was last updated.
void Feed::update(long long now, long long period) {
    now_ = now;
    period_ = period;
    if (isAtRest()) {
        // Whatever is asked of the feed later sets it again, once its change is made.
        needsUpdates_.store(false);
        return;
    }
    // A take moves the preview feed's source too.
    Feed* const takeSource = takeInProgress_ ? takeSourceFeed_ : nullptr;
    // takeSource was read before this call, because the take may end in it. The preview feed is
    // then still told of its last change.
    updateTakeTransition();
    updateSources();
    // Comes after the sources have moved, so the scene reads the new values.
    propertiesTouched();
    if (takeSource)
        takeSource->propertiesTouched();
}

// The outgoing source is moved along for as long as there is one, with the same time as the active
// source.
void Feed::updateSources() {
    activeSource_->update(now_, period_);
    if (outgoingSource_)
        outgoingSource_->update(now_, period_);
}

// ---- Scene.

void Feed::onSceneEnter(Scene* scene) {
    // Without a preview server or a scene path it returns early, before the channel is created and
    // scene updates are enabled.
    std::lock_guard lock(mutex_);
    PreviewServer* server = PreviewServer::get();
    if (!server) {
        TLOG_WARNING("No preview server");
        return;
    }
    Path path;
    // The path names the preview channel, so it has to be known first.
    if (!scene->pathOf(this, path)) {
        TLOG_WARNING("Could not determine scene path");
        return;
    }
    previewChannel_ = server->createChannel(path.toString());
    previewChannel_->createStream("video", PreviewStreamType::Video);
    previewChannel_->createStream("audio", PreviewStreamType::Audio);
    {
        // wakeMutex_ is taken inside mutex_, and onSceneExit() keeps the same order.
        std::lock_guard wakeLock(wakeMutex_);
        sceneWakeups_ = scene->updateWakeQueue();
    }
    // Set before updates are enabled, so the first tick reads the properties.
    propertiesMayChange_.store(true);
    scene->enableUpdates(this);
}

void Feed::onSceneUpdate(Scene* scene) {
    // Cleared before the read: a change made meanwhile sets it again.
    propertiesMayChange_.store(false);
    // Runs before mutex_ is taken, as the getters behind the properties lock it themselves.
    scene->checkAndNotifyChangedProperties(this);
    std::lock_guard lock(mutex_);
    // What plays moves on by itself (positions, pipelines that report late): read every tick.
    if (!isAtRest()) {
        // Puts back the flag cleared above. As long as it is set, propertiesTouched() returns at
        // once and need not wake the scene.
        propertiesMayChange_.store(true);
        return;
    }
    // A feed at rest leaves the walk until something asked of it wakes it: thousands of
    // stopped feeds cost the ticks nothing.
    if (!propertiesMayChange_.load())
        scene->sleepUpdates(this);
}

void Feed::onSceneExit(Scene* scene) {
    std::lock_guard lock(mutex_);
    // The channel exists only if onSceneEnter() got as far as creating it.
    if (previewChannel_) {
        previewChannel_->close();
        previewChannel_ = nullptr;
    }
    scene->disableUpdates(this);
    // Once the queue is gone, later touches still set the flags but wake no scene.
    std::lock_guard wakeLock(wakeMutex_);
    sceneWakeups_.reset();
}

// ---- Registration.

namespace {

// The two computed properties that lock the feed.
class TakeProgressAccessor : public Accessor {
public:
    // The cast relies on this accessor being registered for the Feed type only.
    void get(const Object* obj, const PropertyInfo*, Variant& out) override {
        out = Variant(static_cast<const Feed*>(obj)->getTakeProgress());
    }
    // The progress comes from the take itself, so writes are ignored.
    void set(Object*, const PropertyInfo*, const Variant&) override {}
};

} // namespace

void Feed::registerType() {
    using F = Feed;
    TypeInfo* type = TypeInfo::add("Feed", typeid(Feed), TypeInfo::get(typeid(Object)));
    // Without a type entry nothing can be attached, so no property or method is registered.
    if (!type)
        return;
    // Properties given only a get accessor, like this one, cannot be written through it. Those
    // with a get and set accessor go through the feed's setter and its locking.
    type->addString("media", "", new GetAccessor<F, std::string, &F::getMedia>,
                    "URL of the media playing on this source");
    type->addString("mediaName", "", new GetAccessor<F, std::string, &F::getMediaName>,
                    "Name of the media playing on this source");
    type->addEnum("mediaType", "unknown", enumTable<MediaType>().data(),
                  new EnumGetAccessor<F, MediaType, &F::getMediaType>,
                  "Type of the media playing on this source");
    type->addDouble("position", 0.0, new GetAccessor<F, double, &F::getPosition>,
                    "Current playback position in seconds from inpoint");
    type->addDouble("normalizedPosition", 0.0,
                    new GetAccessor<F, double, &F::getNormalizedPosition>,
                    "Current playback normalized position between inpoint and outpoint");
    type->addDouble("mediaPosition", 0.0,
                    new GetSetAccessor<F, double, &F::getMediaPosition, &F::setMediaPosition>,
                    "Current playback absolute position from start of media");
    type->addDouble("duration", 0.0, new GetAccessor<F, double, &F::getDuration>,
                    "Current media duration in seconds");
    type->addDouble("fps", 30.0, 1.0, 240.0, new GetAccessor<F, double, &F::getFps>,
                    "Current media fps");
    type->addEnum("state", "stop", enumTable<SourcePlayState>().data(),
                  new EnumGetSetAccessor<F, SourcePlayState, &F::getState, &F::setState>,
                  "Requested play state");
    type->addEnum("sourceMode", "invalid", enumTable<SourceMode>().data(),
                  new EnumGetAccessor<F, SourceMode, &F::getSourceMode>,
                  "Depends on source this feed is playing from");
    type->addEnum("endAction", "next", enumTable<EndAction>().data(),
                  new EnumGetSetAccessor<F, EndAction, &F::getEndAction, &F::setEndAction>,
                  "End-action of the playing entry or slot");
    type->addEnum("audioDevice", "off", enumTable<AudioPlaybackDevice>().data(),
                  new EnumGetAccessor<F, AudioPlaybackDevice, &F::getAudioDevice>,
                  "Audio device used for playback");
    type->addBool("muted", false, new GetSetAccessor<F, bool, &F::isMuted, &F::setMuted>,
                  "Audio mute toggle");
    type->addDouble("volume", 1.0, 0.0, 5.0,
                    new GetSetAccessor<F, double, &F::getVolume, &F::setVolume>,
                    "Audio volume adjustment");
    type->addBool("resourceConstrained", false,
                  new GetAccessor<F, bool, &F::isResourceConstrained>,
                  "Indicates if there are not enough resources for playback");
    type->addDouble("takeProgress", 0.0, new TakeProgressAccessor,
                    "Progress of the take process. 0-100%% or -1");
    type->addEnum("feedType", "invalid", enumTable<FeedType>().data(),
                  new EnumGetSetAccessor<F, FeedType, &F::getFeedType, &F::setFeedType>,
                  "Feed type (program or preview)");

    // Each method is added first and then described under the same name, so the two strings have
    // to match. The parameter names follow the order of the C++ signature.
    type->addMethod("step", new MethodImpl(&F::step));
    describeMethod(type, "step", "Jump given number of frames relative to current playback position",
                   {"frameCount"});
    type->addMethod("seekPosition", new MethodImpl(&F::seekPosition));
    describeMethod(type, "seekPosition", "Seek to given position in media between inpoint and outpoint",
                   {"position"});
    type->addMethod("seekNormalized", new MethodImpl(&F::seekNormalized));
    describeMethod(type, "seekNormalized",
                   "Seek to given normalized position in media between inpoint and outpoint",
                   {"normalizedPosition"});
    type->addMethod("seekMedia", new MethodImpl(&F::seekMedia));
    describeMethod(type, "seekMedia", "Seek to given absolute position in media", {"mediaPosition"});
    type->addMethod("seekInpoint", new MethodImpl(&F::seekInpoint));
    describeMethod(type, "seekInpoint", "Seek to media inpoint");
    type->addMethod("seekOutpoint", new MethodImpl(&F::seekOutpoint));
    describeMethod(type, "seekOutpoint", "Seek to media outpoint");
    type->addMethod("nextMedia", new MethodImpl(&F::nextMedia));
    describeMethod(type, "nextMedia", "Jump to next media in playlist");
    type->addMethod("prevMedia", new MethodImpl(&F::prevMedia));
    describeMethod(type, "prevMedia", "Jump to previous media in playlist");
    // selectAudioDevice is overloaded, so the cast picks the version that takes the device as a
    // string.
    type->addMethod("selectAudioDevice", new MethodImpl(static_cast<void (F::*)(const std::string&)>(
                                               &F::selectAudioDevice)));
    describeMethod(type, "selectAudioDevice", "Replaces current audio device with another",
                   {"device"});
    type->addMethod("playMedia", new MethodImpl(&F::playMedia));
    describeMethod(type, "playMedia", "Select and play given media", {"mediaUrl"});
}

} // namespace tessarine
