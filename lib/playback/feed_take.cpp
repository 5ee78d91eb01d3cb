// The take: the program feed takes the preview feed's source, at once or through a timed
// transition, and afterwards gives the preview feed a source again.
#include "glimvane/playback/feed.h"

#include "glimvane/util/log.h"

#include <limits>
#include <utility>

namespace tessarine {

void Feed::take(Feed* source) {
    const Touch touch{*this};
    const Touch sourceTouch{*source};
    // Program, then preview: the order of the player lock.
    std::lock_guard lock(mutex_);
    std::lock_guard sourceLock(source->mutex_);
    if (source == this) {
        TLOG_ERROR("Cant take from self");
        return;
    }
    if (takeInProgress_) {
        TLOG_INFO("Cannot take. Another take already in progress");
        return;
    }
    // The take settings are copied into the current ones, so changing them during a transition
    // affects the next take and not the running one.
    takeSourceFeed_ = source;
    currentMode_ = takeMode_;
    currentStartPoint_ = takeStartPoint_;
    currentTransitionType_ = takeTransitionType_;
    currentTransitionDuration_ = takeTransitionDuration_;
    TLOG_INFO("TAKE mode={} startPoint={} transitionType={} transitionDuration={:.3f}",
              toStr(currentMode_), toStr(currentStartPoint_), toStr(currentTransitionType_),
              currentTransitionDuration_);
    // Only a swap from the current position can be done on the spot: a crossfade of 0.0 seconds
    // qualifies, while a direct cut in copy mode does not, since the preview must get its media
    // loaded again afterwards.
    const bool immediate = currentMode_ == TakeMode::swap &&
                           currentStartPoint_ == TakeStartPoint::position &&
                           (currentTransitionType_ == TransitionType::directCut ||
                            currentTransitionDuration_ == 0.0);
    if (immediate) {
        swapSourcesImmediate(source);
        takeInProgress_ = false;
        // The sources have changed feeds, so each must be pointed at the driver of the feed it now
        // belongs to.
        updateAudioRendererDriver();
        source->updateAudioRendererDriver();
    } else {
        setupTakeTransition();
    }
}

// Runs with the mutexes of both feeds held by take(). It only arms the transition: the sources
// stay where they are, with swapPending_ set, until updateTakeTransition sees the span start.
void Feed::setupTakeTransition() {
    if (!activeSource_) {
        TLOG_ERROR("Cannot schedule take without a source");
        return;
    }
    Feed* preview = takeSourceFeed_;
    preview->blockedByTake_ = true;
    takeInProgress_ = true;
    swapPending_ = true;
    // The next frame; a feed whose frames were skipped at rest learns its time from its driver.
    const auto [now, period] = lastFrame();
    now_ = now;
    period_ = period;
    // Before the first frame no time is known (and that "time" plus a zero period would read
    // as a start never known, leaving the take pending for good): the first frame starts it.
    const bool timeKnown = now_ != std::numeric_limits<long long>::min();
    // One frame ahead, in nanoseconds: a frame at 2,000,000,000 with a period of 40,000,000 starts
    // the take at 2,040,000,000. A duration of 1.5 seconds likewise becomes 1,500,000,000.
    const long long start = timeKnown ? now_ + period_ : TransitionSpan::kUnknownStart;
    transitionSpan_.setStart(start);
    transitionSpan_.setDuration(currentTransitionType_ == TransitionType::directCut
                                    ? 0
                                    : static_cast<long long>(currentTransitionDuration_ *
                                                             1000000000.0));
    transitionSpan_.setPosition(now_);
    FeedSource& taken = *preview->activeSource_;
    if (currentStartPoint_ == TakeStartPoint::inpoint)
        taken.seekInpoint();
    // Read before play is forced on the next line, so that copy mode can give the preview back the
    // state it had.
    previewStateAtTake_ = taken.getState();
    taken.setState(SourcePlayState::play);
    if (timeKnown)
        taken.scheduleOutput(start);
    previewMediaAtTake_ = taken.getMedia();
    previewPositionAtTake_ = taken.getMediaPosition();
}

// Advances the take by one step: fixes a start still unknown, swaps the sources once when the span
// starts, and hands the preview its source when the span ends. The checks follow one another
// without an else, so one call can both swap and finish.
void Feed::updateTakeTransition() {
    if (takeInProgress_) {
        if (swapPending_ && !transitionSpan_.hasStart()) {
            transitionSpan_.setStart(now_);
            takeSourceFeed_->activeSource_->scheduleOutput(now_);
        }
        transitionSpan_.setPosition(now_);
        if (swapPending_ && transitionSpan_.isStarted()) {
            swapPending_ = false;
            swapSourcesWithTake();
            updateAudioRendererDriver();
            takeSourceFeed_->updateAudioRendererDriver();
        }
        if (transitionSpan_.isFinished(0)) {
            postSwapResumePreview();
            takeInProgress_ = false;
        }
    }
    // Frees an outgoing source that the end of the take did not hand to the preview.
    if (outgoingSource_ && !takeInProgress_)
        outgoingSource_.reset();
}

// The order matters: the feed's own source is set aside before the taken one overwrites it, and
// the preview is reset only after its source has been moved out. That reset must leave the preview
// an active source, as the driver update and copy mode use it straight away.
void Feed::swapSourcesWithTake() {
    outgoingSource_ = std::move(activeSource_);
    activeSource_ = std::move(takeSourceFeed_->activeSource_);
    bindSource(*activeSource_);
    takeSourceFeed_->resetSources();
}

void Feed::postSwapResumePreview() {
    if (!outgoingSource_) {
        TLOG_ERROR("Invalid state");
        return;
    }
    Feed* preview = takeSourceFeed_;
    // Copy drops the old program source and reloads the preview with the media, state and position
    // noted at the start of the take. Swap gives it the old program source instead, replacing the
    // one it held during the transition.
    if (currentMode_ == TakeMode::copy) {
        outgoingSource_.reset();
        SetMediaParams params;
        params.state = previewStateAtTake_;
        preview->activeSource_->setMedia(previewMediaAtTake_, params);
        preview->activeSource_->setMediaPosition(previewPositionAtTake_);
    } else if (currentMode_ == TakeMode::swap) {
        preview->activeSource_ = std::move(outgoingSource_);
        preview->bindSource(*preview->activeSource_);
    }
    // Lets the preview draw again, since renderVideo returns early while this is set.
    preview->blockedByTake_ = false;
}

// Exchanges the two active sources with no transition, so neither feed may keep an outgoing one.
// Both are bound again because each has a new owner.
void Feed::swapSourcesImmediate(Feed* source) {
    outgoingSource_.reset();
    source->outgoingSource_.reset();
    std::swap(activeSource_, source->activeSource_);
    bindSource(*activeSource_);
    source->bindSource(*source->activeSource_);
}

// Gives -1.0 when no take is running, which callers can tell apart from a take at position 0.
double Feed::getTakeProgress() const {
    std::lock_guard lock(mutex_);
    return takeInProgress_ ? transitionSpan_.getRelativePosition() : -1.0;
}

} // namespace tessarine
