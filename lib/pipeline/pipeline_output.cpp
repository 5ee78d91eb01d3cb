// The output side of the pipeline: uploads, presentation at scheduled clock times, dropped
// and repeated frames, audio trimmed to the range, and the position following the clock.
#include "glimvane/audio/audio_renderer.h"
#include "glimvane/core/hw_context.h"
#include "glimvane/pipeline/metric.h"
#include "glimvane/pipeline/pipeline.h"
#include "glimvane/pipeline/pipeline_decoder.h"
#include "glimvane/util/log.h"

#include <algorithm>
#include <limits>

namespace tessarine {

namespace {
// A frame is shown from this long before its output time.
constexpr int64_t PresentEarly = 2000000;
// When catching up, the latest frame due within this much is shown.
constexpr int64_t CatchUpLimit = 1000000;

// Decrements while positive.
void consumeStep(std::atomic<int32_t>& steps) {
    // A failed exchange reloads current, so the loop tests the fresh value again and concurrent
    // callers cannot take the counter below zero.
    int32_t current = steps.load();
    while (current > 0 && !steps.compare_exchange_weak(current, current - 1)) {
    }
}
} // namespace

// scheduleLock_ guards basePts_ and scheduledOutputTime_. Together they are the anchor of the
// schedule: the media time basePts_ falls on the clock time scheduledOutputTime_.
std::optional<int64_t> Pipeline::basePts() const {
    std::lock_guard guard(scheduleLock_);
    return basePts_;
}

void Pipeline::setBasePts(std::optional<int64_t> pts) {
    std::lock_guard guard(scheduleLock_);
    basePts_ = pts;
}

// With the schedule at 5000 ms and the base PTS at 200 ms, a PTS of 240 ms is due at 5040 ms.
// Without an anchor the result is 0, which is no real time, so callers make sure of the anchor
// first.
int64_t Pipeline::outputTimeOf(int64_t pts) const {
    std::lock_guard guard(scheduleLock_);
    if (!scheduledOutputTime_ || !basePts_)
        return 0;
    return *scheduledOutputTime_ + (pts - *basePts_);
}

// The picture is chosen first, because the metrics and the position are both worked out from
// outputFrame_.
std::optional<PipelineState> Pipeline::updateOutput(long long now) {
    const bool presented = updateVideoOutput(now);
    updateOutputMetrics(now, presented);
    updatePlaybackPosition(now);
    const PipelineRunState run = runState_.load();
    if (run == PipelineRunState::Stopped || run == PipelineRunState::Starting)
        return std::nullopt;
    std::lock_guard guard(eventLock_);
    // Copied before the flags are cleared, so each change is reported to the owner in one
    // snapshot. While the pipeline is stopped or starting the function has returned above and the
    // flags wait.
    PipelineState snapshot = state_;
    state_.inpointChanged = false;
    state_.outpointChanged = false;
    return snapshot;
}

// Hands out a copy, so the caller can use the frame without holding outputLock_.
std::optional<Frame> Pipeline::requestVideoFrame() {
    std::lock_guard guard(outputLock_);
    return outputFrame_;
}

bool Pipeline::hasVideoOutputFrame() const {
    std::lock_guard guard(outputLock_);
    return outputFrame_.has_value();
}

void Pipeline::scheduleOutputImmediate(long long time) {
    std::lock_guard guard(scheduleLock_);
    scheduledOutputTime_ = time;
}

std::optional<int64_t> Pipeline::getScheduledOutputTime() const {
    std::lock_guard guard(scheduleLock_);
    return scheduledOutputTime_;
}

// Counts a schedule that is still waiting in the event queue, not only one already in force.
bool Pipeline::isOutputScheduled() const {
    if (getScheduledOutputTime())
        return true;
    std::lock_guard guard(eventLock_);
    return std::any_of(events_.begin(), events_.end(), [](const PipelineEvent& event) {
        return event.type == PipelineEventType::ScheduleOutput;
    });
}

bool Pipeline::isReadyToOutput() const {
    const PipelineRunState run = runState_.load();
    if (run == PipelineRunState::Stopped || run == PipelineRunState::Starting)
        return false;
    // With video, enough frames must be queued, counted against the target that openVideo() may
    // have lowered. Without video a running pipeline is ready at once.
    return !hasVideo() || queuedVideoFrames() >= pausedQueueTarget_;
}

// Moves the picture that is due from the queue to outputFrame_ and returns true only if there was
// one. Without a schedule nothing is shown.
bool Pipeline::updateVideoOutput(long long now) {
    if (!getScheduledOutputTime())
        return false;
    // Copied first, so eventLock_ is already released when outputLock_ is taken.
    SourcePlayState playState;
    int64_t position;
    {
        std::lock_guard guard(eventLock_);
        playState = state_.playState;
        position = state_.position;
    }
    std::lock_guard output(outputLock_);
    // Sets the anchor from the oldest frame. With that frame at 2.00 s lasting 40 ms and the
    // position at 2.01 s, the base PTS lies 10 ms into the frame. The clamp keeps the base within
    // the frame when the position lies outside it.
    if (!basePts() && !videoFrames_.empty()) {
        const Frame& oldest = videoFrames_.front();
        const int64_t into = std::clamp<int64_t>(position - oldest.getRelativePts(), 0,
                                                 std::max<int64_t>(0, oldest.getDuration()));
        setBasePts(oldest.getPts() + into);
    }
    if (!getScheduledOutputTime() || !basePts() || videoFrames_.empty())
        return false;
    // A frame needs its uploaded picture, and outside play also a pending step.
    const auto presentable = [&](const Frame& frame) {
        return frame.getHWFrame() &&
               (playState == SourcePlayState::play || pendingSteps_.load() > 0);
    };
    if (!presentable(videoFrames_.front()))
        return false;
    // A frame due at 100 ms is taken from 98 ms on.
    if (outputTimeOf(videoFrames_.front().getPts()) > now + PresentEarly)
        return false;
    outputFrame_ = std::move(videoFrames_.front());
    videoFrames_.pop_front();
    consumeStep(pendingSteps_);
    const int64_t limit = now + CatchUpLimit;
    // With frames due at 120, 160 and 200 ms and the clock at 200 ms, the first two are dropped
    // and counted and the third is shown. Outside play each frame taken uses up a step, so a
    // single step moves one frame and the loop ends.
    while (!videoFrames_.empty()) {
        const Frame& next = videoFrames_.front();
        if (!presentable(next) || outputTimeOf(next.getPts()) > limit)
            break;
        onFrameDropped(now - outputTimeOf(outputFrame_->getPts()));
        outputFrame_ = std::move(videoFrames_.front());
        videoFrames_.pop_front();
        consumeStep(pendingSteps_);
    }
    return true;
}

// Works out the position from the picture on screen and the clock. It applies only during play;
// audio without video sets its position in outputAudio().
void Pipeline::updatePlaybackPosition(long long now) {
    SourcePlayState playState;
    int64_t end;
    {
        std::lock_guard guard(eventLock_);
        playState = state_.playState;
        const PipelineConfig& config = state_.config;
        // With neither an outpoint nor a duration there is no upper limit.
        end = config.outpoint ? *config.outpoint
                              : config.duration.value_or(std::numeric_limits<int64_t>::max());
    }
    std::lock_guard output(outputLock_);
    if (!outputFrame_ || playState != SourcePlayState::play)
        return;
    {
        // While suspended the clock runs on but the position must stay where it is.
        std::lock_guard guard(stateLock_);
        if (suspendRequested_ || runState_.load() == PipelineRunState::Suspended)
            return;
    }
    int64_t base;
    int64_t scheduled;
    {
        std::lock_guard guard(scheduleLock_);
        if (!basePts_ || !scheduledOutputTime_)
            return;
        base = *basePts_;
        scheduled = *scheduledOutputTime_;
    }
    // The clock runs on from the picture on screen, but not past that picture's end: when
    // presentation falls behind the schedule (an owner that presents seldom, pictures that
    // come late) the clock alone runs ahead of what is shown, up to the media's end while the
    // pictures still play, and end actions would fire early.
    int64_t intoFrame = base + std::max<int64_t>(0, now - scheduled) - outputFrame_->getPts();
    // With the base at 1000 ms scheduled for 5000 ms and a picture at 1080 ms lasting 40 ms, the
    // clock at 5100 ms gives 20 ms into the picture. At 5300 ms it would give 220 ms and is cut to
    // 40 ms. A picture without a duration is not limited.
    if (const int64_t duration = outputFrame_->getDuration(); duration > 0)
        intoFrame = std::min(intoFrame, duration);
    // Built on the relative PTS, as the PTS itself may carry a loop offset. A picture shown
    // slightly before its time gives a negative intoFrame, which the inner limit keeps from going
    // below zero.
    const int64_t position =
        std::min(end, std::max<int64_t>(0, outputFrame_->getRelativePts() + intoFrame));
    setPositionInState(position);
}

void Pipeline::onFrameDropped(long long diff) {
    TLOG_WARNING("[{}] Frame dropped, diff: {:.3f} ms", name_, double(diff) / 1e6);
    droppedFrames_->increment();
}

// Uploads queued frames from the front until the context has no room, because updateVideoOutput()
// shows only frames that have their picture. Returns true if at least one was uploaded.
bool Pipeline::outputVideo() {
    if (!hasVideo())
        return false;
    if (stillImage_)
        return outputStillImage();
    if (!hwContext_)
        return false;
    bool uploaded = false;
    std::lock_guard guard(outputLock_);
    for (Frame& frame : videoFrames_) {
        // Ends the loop instead of skipping a frame, so the front of the queue, which is shown
        // first, is also filled first.
        if (!hwContext_->canUpload())
            break;
        if (frame.getHWFrame())
            continue;
        std::unique_ptr<HWFrame, HWFrameDeleter> picture = hwContext_->upload(frame);
        if (!picture) {
            TLOG_WARNING("Failed to upload frame");
            break;
        }
        // The shared pointer takes over the deleter, so the picture is released through it when
        // the last frame sharing it goes.
        frame.setHWFrame(std::shared_ptr<HWFrame>(std::move(picture)));
        uploaded = true;
    }
    return uploaded;
}

// The frame is uploaded once, and the copies queued from it are made after that, so they carry the
// picture with them.
bool Pipeline::outputStillImage() {
    if (!stillFrame_ || !hwContext_)
        return false;
    if (!stillFrame_->getHWFrame()) {
        if (!hwContext_->canUpload())
            return false;
        std::unique_ptr<HWFrame, HWFrameDeleter> picture = hwContext_->upload(*stillFrame_);
        if (!picture) {
            TLOG_WARNING("Failed to upload frame");
            return false;
        }
        stillFrame_->setHWFrame(std::shared_ptr<HWFrame>(std::move(picture)));
    }
    const PipelineConfig config = configSnapshot();
    std::lock_guard guard(outputLock_);
    // A looping image is queued ahead, up to three copies. One that does not loop gets a copy only
    // when the queue is empty.
    if (videoFrames_.size() <= 2 && (config.loop || videoFrames_.empty())) {
        Frame copy(*stillFrame_);
        // Only the PTS moves with the loop offset. The relative PTS stays, so the position repeats
        // while output times move on.
        copy.setPts(copy.getRelativePts() +
                    (synchronizer_ ? synchronizer_->getCurrentOffset() : 0));
        videoFrames_.push_back(std::move(copy));
        // The next copy is due one range length later.
        if (config.loop && synchronizer_)
            synchronizer_->applyLoopOffset(config.inpoint);
    }
    return true;
}

// Uses audioRenderer_ unchecked, so it is called only after the check in outputAudio().
void Pipeline::updateAudioMetrics() {
    audioDriftSeconds_->set(double(audioRenderer_->getCurrentDriftTime()) / 1e9);
    audioCorrectionState_->set(double(audioRenderer_->getCurrentCorrectionState()));
    availableAudioSamples_->set(double(audioRenderer_->getBufferedSamplesCount()));
}

// Sends at most one queued frame per call, cut to the range and stamped with its clock time.
// Nothing is sent while paused.
bool Pipeline::outputAudio() {
    if (!hasAudio())
        return false;
    PipelineConfig config;
    {
        std::lock_guard guard(eventLock_);
        if (state_.playState == SourcePlayState::pause)
            return false;
        config = state_.config;
    }
    if (!audioRenderer_)
        return false;
    audioRenderer_->update();
    updateAudioMetrics();
    const std::optional<int64_t> scheduled = getScheduledOutputTime();
    // With video, the picture sets the base PTS and audio waits for it, so both run on one anchor.
    // Audio alone sets the base from its first frame below.
    if (hasVideo() && (!scheduled || !basePts()))
        return false;
    if (!scheduled || !audioRenderer_->hasSpace())
        return false;
    if (audioFrames_.empty())
        return audioRenderer_->hasPendingFrame();
    Frame frame = std::move(audioFrames_.front());
    audioFrames_.pop_front();
    if (Surface* surface = frame.getSurface()) {
        if (!basePts())
            setBasePts(frame.getPts());
        int64_t duration = frame.getDuration();
        // With the inpoint at 1000 ms, a frame at 990 ms lasting 21 ms loses 10 ms: it starts at
        // 1000 ms and 11 ms remain. The PTS moves by the same amount, or the rest would sound too
        // early.
        if (frame.getRelativePts() < config.inpoint) {
            const int64_t trim = config.inpoint - frame.getRelativePts();
            surface->trimAudioStart(trim);
            frame.setRelativePts(frame.getRelativePts() + trim);
            frame.setPts(frame.getPts() + trim);
            duration -= trim;
        }
        const int64_t outpoint = config.effectiveOutpoint();
        // With the outpoint at 2000 ms, a frame at 1990 ms lasting 21 ms loses its last 11 ms. The
        // start and duration used here are already those left by the trim above.
        if (frame.getRelativePts() + duration > outpoint) {
            const int64_t trim = frame.getRelativePts() + duration - outpoint;
            surface->trimAudioEnd(trim);
            duration -= trim;
        }
        frame.setDuration(duration);
        // A frame wholly outside the range ends up with zero or less and is discarded: 21 ms at
        // 900 ms with the inpoint at 1000 ms gives -79 ms.
        if (duration > 0) {
            if (!hasVideo())
                setPositionInState(frame.getRelativePts());
            // The renderer gets clock time, so the PTS is converted last, after the trims that
            // work in media time.
            frame.setPts(outputTimeOf(frame.getPts()));
            audioRenderer_->sendFrame(frame);
            updateAudioMetrics();
        }
    }
    return true;
}

} // namespace tessarine
