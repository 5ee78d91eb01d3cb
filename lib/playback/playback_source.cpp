// The playback source's items, transport, end actions and transitions.
#include "glimvane/playback/playback_source.h"

#include "glimvane/media/media_library.h"
#include "glimvane/media/media_library_utils.h"
#include "glimvane/pipeline/pipeline.h"
#include "glimvane/playback/playback_functional.h"
#include "glimvane/playback/source_mode_of.h"
#include "glimvane/util/log.h"
#include "media_input.h"

namespace tessarine {

namespace {
// Output of a ready pipeline is scheduled this far (100 ms) ahead of the current frame.
constexpr long long ScheduleAhead = 100000000;

// Truncates just as the conversion in playback_functional.cpp does, so times set at start match
// those pushed later for the same slot.
int64_t toNanoseconds(double seconds) { return static_cast<int64_t>(seconds * 1e9); }

// Items without a live pipeline are skipped, so callers need not check which of the three items
// are in use.
void pushPlayState(const PlaybackItem& item, SourcePlayState state) {
    if (std::shared_ptr<Pipeline> pipeline = item.pipeline.lock())
        pipeline->pushEvent({PipelineEventType::SetPlayState, int64_t(state), true});
}
} // namespace

PlaybackSource::PlaybackSource(std::shared_ptr<PipelinePool> pool, FeedType feedType)
    : pipelinePool_(std::move(pool)), feedType_(feedType) {
    // Called in the body because it also derives priority_ from the type; no item has a pipeline
    // yet.
    setFeedType(feedType);
}

// Items refer to pipelines only weakly, so without stopSource() nothing here would give them back
// to the pool.
PlaybackSource::~PlaybackSource() {
    stopSource();
    mediaLibrary_ = nullptr;
}

// Live pipelines are told at once, and later ones receive the type in startItemPipeline. The
// program feed ranks above the others when pipelines are requested from the pool.
void PlaybackSource::setFeedType(FeedType type) {
    feedType_ = type;
    for (PlaybackItem* item : {&outgoing_, &current_, &next_})
        if (std::shared_ptr<Pipeline> pipeline = item->pipeline.lock())
            pipeline->setFeedType(type);
    setPipelinePriority(type == FeedType::program ? PipelinePriority::High
                                                  : PipelinePriority::Normal);
}

void PlaybackSource::setPipelinePriority(PipelinePriority priority) {
    // Stored even without live pipelines, because startItemPipeline passes it along with each
    // request.
    priority_ = priority;
    if (!pipelinePool_)
        return;
    for (PlaybackItem* item : {&outgoing_, &current_, &next_})
        if (std::shared_ptr<Pipeline> pipeline = item->pipeline.lock())
            pipelinePool_->updatePriority(*pipeline, priority);
}

void PlaybackSource::setMediaLibrary(MediaLibrary* library) {
    Ref<MediaLibrary> next(library);
    mediaLibrary_ = std::move(next);
}

void PlaybackSource::reset() { stopSource(); }

// Unlike setState(stop), this also clears current_, so getMode() reports invalid afterwards and
// there is nothing left to resume.
void PlaybackSource::stopSource() {
    resetItem(outgoing_);
    resetItem(current_);
    resetItem(next_);
    state_ = SourcePlayState::stop;
    dropTransition();
}

// The pipeline goes back to the pool before the weak pointer is cleared, since that pointer is the
// item's only link to it. Clearing pipelineState as well makes getItemRuntimeLeft return 0 until a
// new pipeline is started.
void PlaybackSource::releasePipeline(PlaybackItem& item) const {
    if (std::shared_ptr<Pipeline> pipeline = item.pipeline.lock(); pipeline && pipelinePool_)
        pipelinePool_->release(pipeline);
    item.pipeline.reset();
    item.pipelineState.reset();
}

void PlaybackSource::resetItem(PlaybackItem& item) const {
    releasePipeline(item);
    item = PlaybackItem{};
}

// Loads the media into next_ and then moves it to current_ through transitionToNextItem. The
// current item is left alone until then, because the transition may still need it as the outgoing
// side. An empty URL is a request to stop and succeeds; a failure after the library check stops
// the source.
bool PlaybackSource::setMedia(const std::string& url, SetMediaParams params) {
    if (!mediaLibrary_) {
        TLOG_WARNING("Cannot set media without media library");
        return false;
    }
    if (url.empty()) {
        stopSource();
        return true;
    }
    TLOG_INFO("Set media {}", url);
    resetItem(outgoing_);
    resetItem(next_);
    dropTransition();
    // Must be set before the transition: it decides whether the old item is kept for one, and the
    // new pipeline starts in this state.
    state_ = params.state;
    if (!PlaybackFunctional::prepareItem(next_, *mediaLibrary_, urlToId(url))) {
        TLOG_WARNING("Could not prepare next media");
        stopSource();
        return false;
    }
    // The overrides belong to the item, so they apply to this change only and not to the entries
    // that follow.
    next_.transitionTypeOverride = params.transitionType;
    next_.transitionDurationOverride = params.transitionDuration;
    if (!transitionToNextItem(NoTime)) {
        TLOG_ERROR("Could not transition to next media");
        stopSource();
        return false;
    }
    return true;
}

// Shifts next_ to current_ and current_ to outgoing_, then starts the new current item if it is
// not running yet. The old item is kept only if it has a live pipeline and the source is not
// stopped; otherwise it is reset. With NoTime as start, nothing is scheduled here and
// updateTransition sets the start later.
bool PlaybackSource::transitionToNextItem(long long start) {
    dropTransition();
    resetItem(outgoing_);
    const std::shared_ptr<Pipeline> running = current_.pipeline.lock();
    if (running && state_ != SourcePlayState::stop) {
        Transition transition;
        transition.span.setStart(start);
        // A paused source changes items with a zero-length cut, whatever type the new item asks
        // for.
        if (state_ == SourcePlayState::pause) {
            transition.type = TransitionType::directCut;
            transition.span.setDuration(0);
        } else {
            transition.type = PlaybackFunctional::getItemInTransitionType(next_);
            transition.span.setDuration(
                PlaybackFunctional::calculateTransitionDurationBetweenItems(current_, next_));
        }
        transition_ = transition;
    } else {
        resetItem(current_);
    }
    // outgoing_ was reset above, so after the two swaps the empty item ends up in next_ and no
    // pipeline is lost.
    std::swap(current_, outgoing_);
    std::swap(next_, current_);
    if (!startItemPipeline(current_))
        return false;
    if (start != NoTime)
        PlaybackFunctional::scheduleItem(current_, start);
    // Prepares the entry after the new one, but its pipeline is only started by
    // handleEndActionNext near the end.
    if (getMode() == SourceMode::playlist)
        prepareFollowingEntry();
    return true;
}

std::optional<EntryIdentifier> PlaybackSource::followingEntry(bool backwards) const {
    if (!mediaLibrary_)
        return std::nullopt;
    return MediaLibraryUtils::findNextPlaylistEntryId(*mediaLibrary_, current_.id, backwards);
}

void PlaybackSource::prepareFollowingEntry() {
    // A following entry is found only while mediaLibrary_ is set, which the dereferences below
    // rely on. The refresh in the condition returns true for a changed URL, and then the started
    // pipeline has to go.
    std::optional<EntryIdentifier> following = followingEntry(false);
    // A next item that is still the following entry keeps its started pipeline; any other
    // gives its pipeline back before it is replaced, or the pool would lose it.
    if (following && MediaItemIdentifier(*following) == next_.id && !next_.pipeline.expired() &&
        !PlaybackFunctional::updateItemPlaylistEntryFromMediaLibrary(*mediaLibrary_, next_))
        return;
    resetItem(next_);
    // If this fails, next_ stays empty, and handleEndActionNext tries again because its id is not
    // valid.
    if (following)
        PlaybackFunctional::prepareItem(next_, *mediaLibrary_, *following);
}

// Returns true at once if the item's pipeline is live and not stopped, so repeated calls are
// harmless. Otherwise any stopped pipeline or leftover state is released before a new pipeline is
// requested.
bool PlaybackSource::startItemPipeline(PlaybackItem& item) const {
    if (std::shared_ptr<Pipeline> pipeline = item.pipeline.lock()) {
        if (!pipeline->isStopped())
            return true;
    }
    if (!item.pipeline.expired() || item.pipelineState)
        releasePipeline(item);
    const std::string& url = item.slot.getUrl();
    if (url.empty()) {
        TLOG_WARNING("Cannot start pipeline without valid slot");
        return false;
    }
    // Resolved before the pool is asked, so a refused URL does not take up a pipeline.
    const std::optional<std::string> input = resolveMediaInput(url);
    if (!input)
        return false;
    std::shared_ptr<Pipeline> pipeline = pipelinePool_ ? pipelinePool_->request(priority_) : nullptr;
    if (!pipeline) {
        TLOG_WARNING("No pipelines available in pool!");
        return false;
    }
    item.pipeline = pipeline;
    pipeline->setFeedType(feedType_);

    const MediaSlot& slot = item.slot;
    PipelineConfig config;
    config.loop = PlaybackFunctional::itemMediaShouldLoop(item);
    if (slot.isFinite()) {
        config.inpoint = toNanoseconds(slot.getInpoint());
        if (slot.getOutpoint())
            config.outpoint = toNanoseconds(*slot.getOutpoint());
        config.duration = toNanoseconds(slot.getEffectiveMediaDuration());
        config.finite = true;
    } else {
        config.finite = false;
    }
    config.frameRate = slot.getFrameRate();
    config.firstFrameNumber = slot.getFirstFrameNum();
    config.lastFrameNumber = slot.getLastFrameNum();
    pipeline->setInput(*input);
    pipeline->setInitialConfig(config);

    // This state stands in until the pipeline reports its own. Without it getItemRuntimeLeft would
    // return 0, and update(), which applies the end action before reading the pipelines, would
    // stop or skip the item at once.
    PipelineState state;
    state.playState = state_;
    state.position = config.inpoint;
    state.config = config;
    item.pipelineState = state;

    // Pushed before start(), so the play state is already queued when the pipeline begins.
    pipeline->pushEvent({PipelineEventType::SetPlayState, int64_t(state_), true});
    pipeline->start();
    return true;
}

// A stopped pipeline empties the whole item. If updateOutput has nothing new, the last known state
// stays in place.
void PlaybackSource::updateItemPipeline(PlaybackItem& item, long long now) const {
    std::shared_ptr<Pipeline> pipeline = item.pipeline.lock();
    if (!pipeline)
        return;
    if (pipeline->isStopped()) {
        pipeline.reset();
        resetItem(item);
        return;
    }
    if (std::optional<PipelineState> state = pipeline->updateOutput(now))
        item.pipelineState = *state;
}

// Passes the state on to the live pipelines. Stopping drops the outgoing and next items but keeps
// current_; update() clears that one when it finds its pipeline stopped.
void PlaybackSource::setState(SourcePlayState state) {
    if (state == state_)
        return;
    const SourcePlayState previous = state_;
    state_ = state;
    if (state == SourcePlayState::stop) {
        resetItem(outgoing_);
        resetItem(next_);
        dropTransition();
    }
    for (const PlaybackItem* item : {&outgoing_, &current_, &next_})
        pushPlayState(*item, state);
    // The rest handles one case: resuming from pause at the end of the media, where there is
    // nothing left to play. A slot, or an entry set to repeat, restarts from its inpoint; other
    // entries move on to the next one.
    if (state != SourcePlayState::play || previous != SourcePlayState::pause ||
        PlaybackFunctional::getItemRuntimeLeft(current_) > 0)
        return;
    if (!isValid(current_.id))
        return;
    if (getMode() == SourceMode::media) {
        setMediaPosition(current_.slot.getInpoint());
    } else if (current_.entry.getEndAction() == EndAction::repeat) {
        setMediaPosition(current_.slot.getInpoint());
    } else {
        playNextPlaylistEntry();
    }
}

EndAction PlaybackSource::getEndAction() const {
    return PlaybackFunctional::getItemEndAction(current_);
}

// Applies only while a slot is playing, since playlist entries bring their own end action. The
// other actions are refused because a lone slot has no next item.
void PlaybackSource::setEndAction(EndAction action) {
    if (getMode() != SourceMode::media)
        return;
    if (action != EndAction::pause && action != EndAction::stop && action != EndAction::repeat) {
        TLOG_ERROR("Only 'pause', 'stop' and 'repeat' are allowed end-actions when playing a slot");
        return;
    }
    current_.slotEndAction = action;
    if (std::shared_ptr<Pipeline> pipeline = current_.pipeline.lock())
        pipeline->pushEvent({PipelineEventType::SetLoop,
                             PlaybackFunctional::itemMediaShouldLoop(current_) ? 1 : 0, true});
}

SourceMode PlaybackSource::getMode() const {
    return isValid(current_.id) ? idToSourceMode(current_.id) : SourceMode::invalid;
}

bool PlaybackSource::isSuspended() const {
    std::shared_ptr<Pipeline> pipeline = current_.pipeline.lock();
    return pipeline && pipeline->isSuspended();
}

// Expired pipelines are not enough: a leftover pipelineState or transition also means there is
// something for update() to do.
bool PlaybackSource::isIdle() const {
    const auto holdsNothing = [](const PlaybackItem& item) {
        return item.pipeline.expired() && !item.pipelineState;
    };
    return state_ != SourcePlayState::play && !transition_ && holdsNothing(outgoing_) &&
           holdsNothing(current_) && holdsNothing(next_);
}

void PlaybackSource::scheduleOutput(long long t) const {
    PlaybackFunctional::scheduleItem(current_, t);
}

// Runs once per frame and returns whether a transition is in progress. The end action goes first
// and so works with the positions read in the previous update; new positions are read afterwards,
// and the transition advances last.
bool PlaybackSource::update(long long now, long long period) {
    if (std::shared_ptr<Pipeline> pipeline = current_.pipeline.lock();
        pipeline && pipeline->isStopped()) {
        pipeline.reset();
        stopSource();
    }
    // Kept as members because the end-action and transition steps below read them.
    now_ = now;
    period_ = period;
    if (state_ == SourcePlayState::play)
        applyEndAction(getMode() == SourceMode::playlist ? current_.entry.getEndAction()
                                                         : current_.slotEndAction);
    // A pipeline that becomes ready at 5 s is scheduled for 5.1 s. next_ is left out, so a
    // preloaded item gets no output time here before it becomes current.
    const long long t = now + ScheduleAhead;
    for (const PlaybackItem* item : {&outgoing_, &current_}) {
        std::shared_ptr<Pipeline> pipeline = item->pipeline.lock();
        if (pipeline && pipeline->isReadyToOutput() && !pipeline->isOutputScheduled())
            PlaybackFunctional::scheduleItemImmediate(*item, t);
    }
    for (PlaybackItem* item : {&outgoing_, &current_, &next_})
        updateItemPipeline(*item, now);
    handlePipelineChanges();
    return updateTransition();
}

void PlaybackSource::applyEndAction(EndAction action) {
    switch (action) {
    case EndAction::stop:
        handleEndActionStop();
        break;
    case EndAction::pause:
        handleEndActionPause();
        break;
    case EndAction::next:
        handleEndActionNext();
        break;
    default:
        // The pipeline loops the media.
        break;
    }
}

void PlaybackSource::handleEndAction(EndAction action) { applyEndAction(action); }

void PlaybackSource::handleEndActionStop() {
    if (PlaybackFunctional::getItemRuntimeLeft(current_) <= 0)
        setState(SourcePlayState::stop);
}

// endPauseDone_ makes the pause happen once per arrival at the end. Without it, pressing play
// there would be undone by the next update for as long as the time left still reads 0. It is
// cleared once there is time left again.
void PlaybackSource::handleEndActionPause() {
    if (PlaybackFunctional::getItemRuntimeLeft(current_) > 0) {
        endPauseDone_ = false;
    } else if (!endPauseDone_) {
        endPauseDone_ = true;
        setState(SourcePlayState::pause);
    }
}

// Starts the next pipeline one period before the transition is due, then begins the transition.
// With a 1 s transition and a 20 ms period, 1.03 s left does nothing, 1.01 s left starts the
// pipeline, and 0.99 s left begins the transition.
void PlaybackSource::handleEndActionNext() {
    if (getMode() != SourceMode::playlist || !mediaLibrary_)
        return;
    if (!isValid(next_.id))
        prepareFollowingEntry();
    const int64_t left = PlaybackFunctional::getItemRuntimeLeft(current_);
    const int64_t duration =
        PlaybackFunctional::calculateTransitionDurationBetweenItems(current_, next_);
    // Endless media (the largest value left) never reaches its end.
    if (left - period_ >= duration)
        return;
    // An earlier transition that is still running ends here, because outgoing_ is needed for the
    // item that is about to leave.
    resetItem(outgoing_);
    dropTransition();
    startItemPipeline(next_);
    // The exact start is known only if the current output is scheduled. In the example above, 0.99
    // s left gives a start 10 ms before now_, so the transition still ends with the media.
    const long long start = PlaybackFunctional::isItemOutputScheduled(current_)
                                ? now_ + left - duration
                                : NoTime;
    if (left <= duration) {
        transitionToNextItem(start);
        return;
    }
    // A suspended current item does not wait for the remaining time to run down.
    if (isSuspended())
        transitionToNextItem(start);
}

// Waits for the new item's output to set the start, then moves the span to now_. Returns true also
// in the update that ends the transition.
bool PlaybackSource::updateTransition() {
    if (!transition_)
        return false;
    TransitionSpan& span = transition_->span;
    if (!span.hasStart()) {
        std::shared_ptr<Pipeline> pipeline = current_.pipeline.lock();
        // Audio-only media has no frame to wait for. With video, the start waits for the first
        // output frame, so the transition does not run before there is a picture to show.
        if (pipeline && (!pipeline->hasVideo() || pipeline->hasVideoOutputFrame())) {
            if (std::optional<int64_t> time = pipeline->getScheduledOutputTime()) {
                // While paused there is nothing to blend, so the old item is dropped as soon as
                // the new one has output.
                if (state_ == SourcePlayState::pause) {
                    pipeline.reset();
                    resetItem(outgoing_);
                    dropTransition();
                    return true;
                }
                span.setStart(*time);
            }
        }
    }
    if (state_ == SourcePlayState::pause)
        span.applyOffset(now_);
    span.setPosition(now_);
    if (span.isFinished(0)) {
        resetItem(outgoing_);
        dropTransition();
    }
    return true;
}

// Without a following entry next_ is empty, its pipeline cannot start, and the source stops.
void PlaybackSource::playNextPlaylistEntry() {
    if (getMode() != SourceMode::playlist)
        return;
    prepareFollowingEntry();
    if (!transitionToNextItem(NoTime))
        stopSource();
}

void PlaybackSource::playPreviousPlaylistEntry() {
    if (getMode() != SourceMode::playlist)
        return;
    // Unlike the step forward, having no previous entry leaves the current one playing.
    std::optional<EntryIdentifier> previous = followingEntry(true);
    if (!previous)
        return;
    if (!PlaybackFunctional::prepareItem(next_, *mediaLibrary_, *previous)) {
        TLOG_WARNING("Could not prepare previous playlist entry");
        stopSource();
        return;
    }
    if (!transitionToNextItem(NoTime)) {
        TLOG_WARNING("Could not transition to the previous playlist entry");
        stopSource();
    }
}

std::optional<TransitionType> PlaybackSource::getTransitionType() const {
    if (!transition_)
        return std::nullopt;
    return transition_->type;
}

// Points into transition_, so the pointer must not be kept across calls that change or end the
// transition, such as update().
const TransitionSpan* PlaybackSource::getTransitionSpan() const {
    return transition_ ? &transition_->span : nullptr;
}

} // namespace tessarine
