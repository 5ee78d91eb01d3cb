/*
 * Plays one media source on its own thread: a tick drains the event queue, then, as far as the
 * play state and queue limits allow, reads a packet, decodes a frame and outputs video and audio.
 * Callers steer it by pushing events or raising the stop and suspend requests, which the thread
 * looks at between ticks. eventLock_ guards the event queue and the configuration, play state and
 * position, outputLock_ the decoded video frames, and stateLock_ the suspend request. Input and
 * initial configuration are refused while the thread runs.
 */
#include "glimvane/pipeline/pipeline.h"

#include "glimvane/audio/audio_renderer.h"

#include "glimvane/core/decoder.h"
#include "glimvane/core/hw_context.h"
#include "glimvane/core/renderer.h"
#include "glimvane/core/thread.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/pipeline/metric.h"
#include "glimvane/pipeline/pipeline_decoder.h"
#include "glimvane/time/clock.h"
#include "glimvane/time/synchronizable_clock.h"
#include "glimvane/time/ustclock.h"
#include "glimvane/util/log.h"

#include <algorithm>

namespace tessarine {

namespace {
// An idle step waits this long before the loop looks again.
constexpr long long IdleWait = 1000000;
} // namespace

void registerPipeline() { Pipeline::registerType(); }

void Pipeline::registerType() {
    TypeInfo::add("Pipeline", typeid(Pipeline), TypeInfo::get(typeid(Object)));
}

Pipeline::Pipeline(std::string name) : name_(std::move(name)) {
    loopSeconds_ = addMetric<Gauge>(
        "pipeline_loop_seconds", "Time spent in one pipeline processing loop iteration in seconds");
    loopSpikes_ =
        addMetric<Counter>("pipeline_loop_spikes_seconds_total",
                           "Accumulated times of slow pipeline processing loop iterations");
    loopCount_ = addMetric<Counter>("pipeline_loop_count_total",
                                    "Number of pipeline processing loop iterations");
    mediaOpenSeconds_ =
        addMetric<Gauge>("media_open_seconds", "How long it took to load the media");
    videoDecodeSeconds_ =
        addMetric<Gauge>("video_decode_seconds", "Decoding time of a single video frame");
    audioDecodeSeconds_ =
        addMetric<Gauge>("audio_decode_seconds", "Decoding time of a single audio frame");
    jitterSeconds_ = addMetric<Gauge>("jitter_seconds", "Deviation of frame presentation time");
    availableVideoFrames_ = addMetric<Gauge>("available_video_frames", "Available video frames");
    availableAudioSamples_ = addMetric<Gauge>("available_audio_samples", "Available audio samples");
    audioDriftSeconds_ = addMetric<Gauge>("audio_drift_seconds", "Current audio drift");
    audioCorrectionState_ =
        addMetric<Gauge>("audio_correction_state", "Current audio correction state");
    hwDecodingEnabled_ =
        addMetric<Gauge>("hw_decoding_enabled", "Whether hardware decoding is used");
    droppedFrames_ = addMetric<Counter>("dropped_frames", "Number of dropped frames");
    lateFrames_ = addMetric<Counter>("late_frames", "Number of late frames");
    duplicatedFrames_ = addMetric<Counter>("duplicated_frames", "Number of duplicated frames");
    updateMetricsLabels();

    outputClock_ = Ref<SynchronizableClock>(
        new SynchronizableClock(Ref<Clock>(Clock::get(ClockId::Monotonic))));
    // The thread is only created here and starts in start(), so the metrics and the output clock
    // exist before threadMain() can use them.
    thread_ = std::make_unique<ThreadFunc>([this] { threadMain(); });
    thread_->setName(name_);
}

Pipeline::~Pipeline() {
    // The order matters: the stop request comes first, so that a thread woken by resume() sees it
    // and leaves its loop. Only after the join is the input closed, because the thread uses it
    // until then.
    requestStop();
    resume();
    thread_->join();
    thread_.reset();
    closeInput();
}

template <typename M>
M* Pipeline::addMetric(const std::string& name, const std::string& help) {
    // Passing false creates no unlabelled series, so a write to the metric does nothing until
    // labels have been set.
    auto metric = std::make_unique<M>(name, help, false);
    M* pointer = metric.get();
    metrics_.push_back(std::move(metric));
    return pointer;
}

// Configuration ------------------------------------------------------------------------------

void Pipeline::setInput(const std::string& url) {
    if (thread_->isRunning()) {
        TLOG_WARNING("Cannot change input of a running pipeline!");
        return;
    }
    input_ = url;
}

void Pipeline::setInitialConfig(const PipelineConfig& config) {
    if (thread_->isRunning()) {
        TLOG_WARNING("Cannot set initial configuration of a running pipeline!");
        return;
    }
    std::lock_guard guard(eventLock_);
    state_.config = config;
}

void Pipeline::setFeedType(FeedType type) {
    feedType_.store(type);
    updateMetricsLabels();
}

void Pipeline::setHwContextFactory(IHwContextFactory* factory) { hwContextFactory_ = factory; }

// Control ------------------------------------------------------------------------------------

void Pipeline::start() {
    if (thread_->isRunning()) {
        TLOG_WARNING("Pipeline already started!");
        return;
    }
    // Stopped before it ever ran (a pool may force-stop a pipeline its requester has not
    // started yet): it never runs, so it never takes a hardware context.
    if (stopRequested())
        return;
    runState_.store(PipelineRunState::Starting);
    thread_->start();
}

bool Pipeline::stopRequested() const { return stopRequested_.load() || thread_->isStopRequested(); }

void Pipeline::requestStop() {
    // This only raises the flags. A suspended thread does not notice them until something wakes
    // it, which is why stop() and the destructor call resume() next.
    stopRequested_.store(true);
    thread_->stop();
}

// Does not wait for the thread to end, so the pipeline thread can call it on itself after a read
// or decode failure.
void Pipeline::stop() {
    requestStop();
    resume();
}

void Pipeline::suspend() {
    std::lock_guard guard(stateLock_);
    // Takes effect at the top of the next loop iteration; a tick already under way is finished
    // first.
    suspendRequested_ = true;
}

void Pipeline::resume() {
    {
        std::lock_guard guard(stateLock_);
        // Nothing to do when no suspension is requested or in effect; returning here keeps the
        // timing and the audio buffer of a playing pipeline untouched.
        if (!suspendRequested_ && runState_.load() != PipelineRunState::Suspended)
            return;
    }
    // Timing and buffered audio are cleared before the thread is woken, so it does not continue
    // against a schedule from before the suspension. stateLock_ is released meanwhile, so it is
    // not held while the output locks are taken.
    resetFrameTiming();
    flushAudioOutput();
    std::lock_guard guard(stateLock_);
    suspendRequested_ = false;
    wakeUp_.notify_one();
}

bool Pipeline::isSuspended() const {
    std::lock_guard guard(stateLock_);
    return suspendRequested_ || runState_.load() == PipelineRunState::Suspended;
}

bool Pipeline::isRunning() const {
    const PipelineRunState state = runState_.load();
    // Suspended and Closing count as running too; only Stopped and Starting do not.
    return state != PipelineRunState::Stopped && state != PipelineRunState::Starting;
}

bool Pipeline::isStopped() const { return runState_.load() == PipelineRunState::Stopped; }

void Pipeline::pushEvent(const PipelineEvent& event) {
    std::lock_guard guard(eventLock_);
    for (PipelineEvent& queued : events_) {
        // The queue holds at most one event of each type. A newer one overwrites the value but
        // keeps the old place: Seek 5, SetLoop 1, Seek 9 leaves Seek 9, SetLoop 1. Code that
        // relies on the order of events of different types has to allow for this.
        if (queued.type == event.type) {
            queued.value = event.value;
            queued.hasValue = event.hasValue;
            return;
        }
    }
    events_.push_back(event);
}

std::optional<PipelineEvent> Pipeline::popNextEvent() {
    // The lock covers only the removal. The event is handled after it is released, because
    // handlers take eventLock_ themselves.
    std::lock_guard guard(eventLock_);
    if (events_.empty())
        return std::nullopt;
    PipelineEvent event = events_.front();
    events_.pop_front();
    return event;
}

// The thread ---------------------------------------------------------------------------------

void Pipeline::threadMain() {
    // A stop before the thread got going, or a failed open, ends here. Whatever was opened so far
    // is closed, and the state goes to Stopped without passing through Running.
    if (stopRequested() || !openInput()) {
        closeAudio();
        closeVideo();
        if (demuxer_) {
            demuxer_->close();
            demuxer_ = nullptr;
        }
        runState_.store(PipelineRunState::Stopped);
        return;
    }
    runState_.store(PipelineRunState::Running);
    while (!stopRequested()) {
        const int64_t t0 = ustclock_get();
        {
            std::unique_lock lock(stateLock_);
            if (suspendRequested_) {
                runState_.store(PipelineRunState::Suspended);
                // The wait has no predicate; the continue goes back to check the stop and suspend
                // requests again, so a spurious wake-up just leads to another wait. It also skips
                // recordIteration(), which keeps suspended time out of the loop metrics.
                wakeUp_.wait(lock);
                runState_.store(PipelineRunState::Running);
                continue;
            }
        }
        tick();
        recordIteration(ustclock_get() - t0);
    }
    runState_.store(PipelineRunState::Closing);
    TLOG_INFO("Pipeline thread closing");
    flush();
    blankVideoOutput();
    closeInput();
    runState_.store(PipelineRunState::Stopped);
}

void Pipeline::tick() {
    handleEvents();
    stepProcessing();
}

void Pipeline::handleEvents() {
    // Events pushed while one is being handled are picked up by the same loop, so processing
    // starts only once the queue was found empty.
    while (std::optional<PipelineEvent> event = popNextEvent())
        handleEvent(*event);
}

void Pipeline::handleEvent(const PipelineEvent& event) {
    switch (event.type) {
    case PipelineEventType::ScheduleOutput: {
        // outputLock_ is taken before scheduleLock_, as in resetFrameTiming(). Keep this order
        // wherever both are needed, or two threads can deadlock.
        std::lock_guard output(outputLock_);
        std::lock_guard schedule(scheduleLock_);
        basePts_.reset();
        scheduledOutputTime_ = event.value;
        break;
    }
    case PipelineEventType::Seek: {
        const PipelineConfig config = configSnapshot();
        // The target is clamped to the playable range. With inpoint 2 s and effective outpoint 10
        // s, a seek to 1 s goes to 2 s and one to 12 s goes to 10 s.
        const int64_t target = event.value < config.inpoint
                                   ? config.inpoint
                                   : std::min<int64_t>(event.value, config.effectiveOutpoint());
        // Old packets and frames are dropped before the demuxer moves, so nothing from the
        // previous position is shown after the seek.
        flush();
        seekDemuxer(target);
        setPositionInState(target);
        pendingSteps_.store(1);
        break;
    }
    case PipelineEventType::SetInpoint: handleInpointChange(event.value); break;
    case PipelineEventType::SetOutpoint: handleOutpointChange(event.value); break;
    case PipelineEventType::SetDuration:
        // An event without a value is passed on as an empty duration, which is distinct from a
        // duration of zero.
        handleDurationChange(event.hasValue ? std::optional<long long>(event.value) : std::nullopt);
        break;
    case PipelineEventType::SetLoop: {
        std::lock_guard guard(eventLock_);
        // Only the low byte counts: 1 turns looping on, while 0 and 256 turn it off.
        state_.config.loop = (event.value & 0xff) != 0;
        break;
    }
    case PipelineEventType::Step: pendingSteps_.store(static_cast<int32_t>(event.value)); break;
    case PipelineEventType::SetPlayState:
        handlePlayStateChange(static_cast<SourcePlayState>(static_cast<int32_t>(event.value)));
        break;
    }
}

void Pipeline::handlePlayStateChange(SourcePlayState playState) {
    {
        std::lock_guard guard(eventLock_);
        // Repeating the current state does nothing, so a second play does not disturb the timing.
        // The lock ends with this block because flush() and setPositionInState() below take it
        // again.
        if (state_.playState == playState)
            return;
        state_.playState = playState;
    }
    switch (playState) {
    case SourcePlayState::play:
        resetFrameTiming();
        flushAudioOutput();
        break;
    case SourcePlayState::pause:
        resetFrameTiming();
        flushAudioOutput();
        // Once output is scheduled again one more frame is shown.
        pendingSteps_.store(1);
        break;
    // Stop rewinds to the inpoint and blanks the picture but leaves the thread running, so a later
    // play can continue from there.
    case SourcePlayState::stop: {
        flush();
        blankVideoOutput();
        const int64_t inpoint = configSnapshot().inpoint;
        seekDemuxer(inpoint);
        setPositionInState(inpoint);
        break;
    }
    }
}

// Processing ---------------------------------------------------------------------------------

bool Pipeline::shouldStepProcessing() const {
    SourcePlayState playState;
    {
        std::lock_guard guard(eventLock_);
        playState = state_.playState;
    }
    // Playing steps every time and stop does not step. Pause steps just to fill the video queue up
    // to pausedQueueTarget_, so frames are ready for single steps; without video there is nothing
    // to prepare.
    if (playState == SourcePlayState::play)
        return true;
    if (playState != SourcePlayState::pause)
        return false;
    const PipelineRunState run = runState_.load();
    if (run == PipelineRunState::Stopped || run == PipelineRunState::Starting)
        return true;
    if (!hasVideo())
        return false;
    return queuedVideoFrames() < pausedQueueTarget_;
}

void Pipeline::stepProcessing() {
    if (!shouldStepProcessing()) {
        // A paused pipeline still uploads the frames it holds: pictures not uploaded before
        // the pause could otherwise never be stepped to.
        if (!(hasVideo() && isPaused() && outputVideo()))
            ustclock_wait(IdleWait);
        return;
    }
    // Looping comes first because it flushes the decoders and so clears their end-of-stream marks,
    // which the next lines read.
    handleMediaLoop();
    const bool videoEnded = videoDecoder_ && videoDecoder_->isEndOfStream();
    const bool audioEnded = audioDecoder_ && audioDecoder_->isEndOfStream();
    // Once a stream has ended, the endpoints are no longer refreshed here. applyLoopOffset() then
    // works with the outpoint from before the end, even if the configuration has changed since.
    if (!videoEnded && !audioEnded && synchronizer_) {
        const PipelineConfig config = configSnapshot();
        synchronizer_->setMediaEndpoints(config.inpoint, config.effectiveOutpoint());
    }
    // The four results are stored before they are tested, so that progress in one stage does not
    // short-circuit the others. The thread idles only when none of them got anything done.
    const bool demuxed = demuxInput();
    const bool decoded = decodeNextFrames();
    const bool video = outputVideo();
    const bool audio = outputAudio();
    if (!demuxed && !decoded && !video && !audio)
        ustclock_wait(IdleWait);
}

bool Pipeline::demuxInput() {
    if ((stillImage_ && stillFrame_) || demuxStatus_ == Demuxer::EndOfInput || !demuxer_)
        return false;
    // One full queue stops reading for both streams, since packets come from a single demuxer. The
    // limit is inclusive: reading pauses once MaxVideoPackets are waiting.
    if (videoDecoder_ && videoDecoder_->pendingInputCount() > MaxVideoPackets - 1)
        return false;
    if (audioDecoder_ && audioDecoder_->pendingInputCount() > MaxAudioPackets - 1)
        return false;
    Frame packet;
    demuxStatus_ = demuxer_->readFrame(packet);
    if (demuxStatus_ == Demuxer::EndOfInput) {
        // An empty frame is queued behind the remaining packets to mark the end, so a decoder gets
        // it only after it has taken those packets.
        if (videoDecoder_)
            videoDecoder_->sendFrame(Frame());
        if (audioDecoder_)
            audioDecoder_->sendFrame(Frame());
    } else if (demuxStatus_ == Demuxer::ReadFailed) {
        TLOG_ERROR("DEMUX_ERROR");
        // stop() only raises the request, so the rest of this step still runs before the loop
        // ends.
        stop();
    } else if (demuxStatus_ == Demuxer::PacketDelivered) {
        if (packet.getStreamIndex() == videoStreamIndex_.load() && videoDecoder_)
            videoDecoder_->sendFrame(std::move(packet));
        else if (packet.getStreamIndex() == audioStreamIndex_.load() && audioDecoder_)
            audioDecoder_->sendFrame(std::move(packet));
    }
    // A packet of an unselected stream is dropped but still counts as progress, so the caller
    // reads on without idling.
    return true;
}

bool Pipeline::decodeNextFrames() {
    if (stillImage_ && stillFrame_)
        return false;
    // At most one frame is decoded per call, with video first. Audio gets its turn only when the
    // video queue is full or the video decoder gave no frame.
    if (videoDecoder_ && queuedVideoFrames() <= MaxVideoFrames - 1) {
        const int64_t t0 = ustclock_get();
        PipelineDecodeResult result = videoDecoder_->receiveFrame();
        const int64_t t1 = ustclock_get();
        if (result.frame) {
            // Read before the frame is moved away below, as the surface belongs to the frame.
            const Surface* surface = result.frame->getSurface();
            const bool hardware = surface && surface->hardwareBuffer;
            if (stillImage_) {
                // Once this is set, neither demuxInput() nor decodeNextFrames() does further work.
                stillFrame_ = std::move(result.frame);
            } else {
                std::lock_guard guard(outputLock_);
                videoFrames_.push_back(std::move(*result.frame));
                availableVideoFrames_->set(double(videoFrames_.size()));
            }
            videoDecodeSeconds_->setTimestamped(double(t1 - t0) / 1e9);
            hwDecodingEnabled_->set(hardware ? 1.0 : 0.0);
            return true;
        }
        if (result.status == PipelineDecodeStatus::SendFailed ||
            result.status == PipelineDecodeStatus::ReceiveFailed) {
            TLOG_ERROR("Failed to decode a video frame! Stopping the pipeline gracefully ...");
            stop();
        }
    }
    if (audioDecoder_ && audioFrames_.size() <= MaxAudioFrames - 1) {
        const int64_t t0 = ustclock_get();
        PipelineDecodeResult result = audioDecoder_->receiveFrame();
        const int64_t t1 = ustclock_get();
        if (result.frame) {
            audioFrames_.push_back(std::move(*result.frame));
            audioDecodeSeconds_->setTimestamped(double(t1 - t0) / 1e9);
            return true;
        }
        if (result.status == PipelineDecodeStatus::SendFailed ||
            result.status == PipelineDecodeStatus::ReceiveFailed) {
            TLOG_ERROR("Failed to decode an audio frame! Stopping the pipeline gracefully ...");
            stop();
        }
    }
    return false;
}

void Pipeline::handleMediaLoop() {
    const PipelineConfig config = configSnapshot();
    if (!config.loop || stillImage_)
        return;
    if (!videoDecoder_ && !audioDecoder_)
        return;
    // Every decoder present must have ended, so the shorter stream waits for the longer one; a
    // missing decoder does not hold the loop back.
    if ((videoDecoder_ && !videoDecoder_->isEndOfStream()) ||
        (audioDecoder_ && !audioDecoder_->isEndOfStream()))
        return;
    // Unlike flush(), this keeps the decoded frames still queued, so the end of one pass plays out
    // while the next is being decoded. The loop offset then places the new frames after them.
    if (videoDecoder_)
        videoDecoder_->flush();
    if (audioDecoder_)
        audioDecoder_->flush();
    seekDemuxer(config.inpoint);
    if (synchronizer_)
        synchronizer_->applyLoopOffset(config.inpoint);
}

void Pipeline::flush() {
    flushVideo();
    flushAudio();
    resetFrameTiming();
    if (synchronizer_) {
        // The reset has to come first: setMediaEndpoints() sets the start offset only while it is
        // empty, so in the other order it would be left empty.
        synchronizer_->resetOffsets();
        const PipelineConfig config = configSnapshot();
        synchronizer_->setMediaEndpoints(config.inpoint, config.effectiveOutpoint());
    }
}

void Pipeline::flushVideo() {
    if (videoDecoder_) {
        videoDecoder_->flush();
        videoDecoder_->clearPendingInput();
    }
    std::lock_guard guard(outputLock_);
    videoFrames_.clear();
}

void Pipeline::flushAudio() {
    if (audioDecoder_) {
        audioDecoder_->flush();
        audioDecoder_->clearPendingInput();
        audioFrames_.clear();
    }
    flushAudioOutput();
}

bool Pipeline::isLoopPending() const {
    // Video alone decides when there is a video decoder; audio is asked only without one.
    if (videoDecoder_)
        return videoDecoder_->isEndOfStream();
    return audioDecoder_ && audioDecoder_->isEndOfStream();
}

int64_t Pipeline::getEffectiveOutpoint() const { return configSnapshot().effectiveOutpoint(); }

void Pipeline::flushAudioOutput() {
    if (audioRenderer_)
        audioRenderer_->flush();
}

Ref<AudioRenderer> Pipeline::getAudioRenderer() const { return audioRenderer_; }

void Pipeline::resetFrameTiming() {
    std::lock_guard output(outputLock_);
    std::lock_guard schedule(scheduleLock_);
    basePts_.reset();
    scheduledOutputTime_.reset();
}

void Pipeline::blankVideoOutput() {
    std::lock_guard guard(outputLock_);
    outputFrame_.reset();
}

void Pipeline::setPositionInState(long long position) {
    std::lock_guard guard(eventLock_);
    state_.position = position;
}

size_t Pipeline::queuedVideoFrames() const {
    std::lock_guard guard(outputLock_);
    return videoFrames_.size();
}

bool Pipeline::isPaused() const {
    std::lock_guard guard(eventLock_);
    return state_.playState == SourcePlayState::pause;
}

PipelineConfig Pipeline::configSnapshot() const {
    // Returns a copy, so callers work on one consistent configuration without holding the lock.
    std::lock_guard guard(eventLock_);
    return state_.config;
}

SynchronizableClock* Pipeline::getOutputClock() const { return outputClock_.get(); }

} // namespace tessarine
