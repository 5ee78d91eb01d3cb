// Opening and closing the pipeline's media, and the owner's in-, out- and duration changes.
#include "glimvane/audio/audio_renderer.h"
#include "glimvane/audio/sample_format.h"
#include "glimvane/core/application.h"
#include "glimvane/core/audio_driver.h"
#include "glimvane/core/formats.h"
#include "glimvane/core/hw_context.h"
#include "glimvane/core/renderer.h"
#include "glimvane/core/surface.h"
#include "glimvane/core/video_driver.h"
#include "glimvane/pipeline/metric.h"
#include "glimvane/pipeline/pipeline.h"
#include "glimvane/pipeline/pipeline_decoder.h"
#include "glimvane/time/synchronizable_clock.h"
#include "glimvane/time/ustclock.h"
#include "glimvane/util/log.h"
#include "glimvane/util/uriutils.h"

#include <cstdlib>

namespace tessarine {

namespace {
// Points closer than this (0.1 ms) count as the same point.
constexpr int64_t SamePoint = 100000;
// An inpoint this far (1 ms) from its key frame is snapped to it at opening.
constexpr int64_t SnapDistance = 1000000;

// Used by both openVideo() and openAudio(), so the two decoders of a pipeline are opened with the
// same option values.
DecoderOptions pipelineDecoderOptions() {
    DecoderOptions options;
    options.values[0] = 8;
    options.values[1] = 1;
    return options;
}

// For log lines and metrics only: 1500000000 gives 1.5. The pipeline itself calculates in integer
// nanoseconds.
double seconds(int64_t nanoseconds) { return double(nanoseconds) / 1e9; }
} // namespace

// In- and outpoints are settled on frames of one stream. Video decides when the media has it, and
// audio-only media falls back to the audio stream.
int Pipeline::keyFrameStreamIndex() const {
    return hasVideo() ? videoStreamIndex_.load() : audioStreamIndex_.load();
}

// Opens in a fixed order: the demuxer finds the streams, the video driver supplies the clock, the
// decoders are built on both, and the inpoint is settled last. A video stream that fails to open
// fails the whole opening, while a failing audio stream is only dropped. A false return leaves the
// parts opened so far in place, and closeInput() takes them down.
bool Pipeline::openInput() {
    const int64_t t0 = ustclock_get();
    TLOG_INFO("Opening {}", input_);
    if (!openDemuxer())
        return false;
    Application* application = Application::instance();
    if (!application || application->videoDrivers.empty()) {
        TLOG_WARNING("No video drivers");
        return false;
    }
    // Has to exist before openVideo() and openAudio(), which hand this one object to both
    // decoders. Each opening gets a new one.
    synchronizer_ = std::make_shared<PipelineFrameSynchronizer>();
    videoDriver_ = application->videoDrivers.front().get();
    // The audio renderer is built on this clock in openAudio(), so it is fetched before the
    // streams are opened.
    if (SynchronizableClock* clock = videoDriver_->getClock())
        outputClock_ = Ref<SynchronizableClock>(clock);

    // Index -1 marks the stream as absent. It is set along with dropping the decoder, so no later
    // step picks the stream up again.
    if (hasVideo() && !openVideo()) {
        videoDecoder_.reset();
        videoStreamIndex_.store(-1);
        TLOG_WARNING("Video stream exists, but failed to open");
        return false;
    }
    // Media with a picture plays on without sound. Media with audio alone then has no stream left
    // and is refused by the check below.
    if (hasAudio() && !openAudio()) {
        audioDecoder_.reset();
        audioRenderer_ = nullptr;
        audioStreamIndex_.store(-1);
        TLOG_WARNING("Audio stream exists, but failed to open");
    }
    if (!hasVideo() && !hasAudio()) {
        TLOG_WARNING("No playable video or audio");
        return false;
    }

    const PipelineConfig config = configSnapshot();
    // The search works on the open demuxer. The seek comes after it, so the last positioning
    // before playback is the one for the inpoint.
    std::optional<Frame> keyFrame = PipelineFunctional::findPreviousKeyFrame(
        mediaUrl_, config.inpoint, demuxer_, demuxerOptions_, keyFrameStreamIndex());
    if (!keyFrame) {
        TLOG_WARNING("Failed to get frame at inpoint!");
        return false;
    }
    seekDemuxer(config.inpoint);
    // With an inpoint of 2.0000 s and its key frame at 1.9600 s the distance is 40 ms, so the
    // inpoint becomes 1.9600 s and is flagged as changed. With the key frame at 1.9995 s the
    // distance is 0.5 ms and the inpoint stays as it was set.
    if (std::llabs(keyFrame->getPts() - config.inpoint) > SnapDistance) {
        TLOG_WARNING("Snapped inpoint from {:.4f} to {:.4f}", seconds(config.inpoint),
                     seconds(keyFrame->getPts()));
        // config above is only a copy. The change goes into state_, from where updateOutput()
        // hands it to the owner.
        std::lock_guard guard(eventLock_);
        state_.config.inpoint = keyFrame->getPts();
        state_.inpointChanged = true;
    }
    // Each failure has returned before this point, so the metric holds the time of successful
    // openings only.
    const int64_t elapsed = ustclock_get() - t0;
    TLOG_INFO("[{}] Media open took {:.4f} ms", name_, double(elapsed) / 1e6);
    mediaOpenSeconds_->set(seconds(elapsed));
    return true;
}

// Runs at the first opening and again from handleDurationChange(). It closes the demuxer in use,
// opens a new one with options taken from the config, and then fits the in- and outpoint to the
// duration the demuxer reports. After a failure demuxer_ is null. It takes eventLock_ itself, so
// callers must not hold it.
bool Pipeline::openDemuxer() {
    if (demuxer_) {
        demuxer_->close();
        demuxer_ = nullptr;
    }
    // A file of the media can only come from inside the media folder, whatever the stored
    // URL says ("..", absolute paths, escaped dots).
    Application* application = Application::instance();
    const std::string root = application ? application->getMediaDir() : std::string();
    mediaUrl_ = URIUtils::fileUrlToPath(input_, root.c_str());
    if (mediaUrl_.empty()) {
        TLOG_ERROR("Could not open demuxer for '{}'", input_);
        return false;
    }
    Ref<Demuxer> demuxer = Formats::get()->findDemuxer(mediaUrl_);
    if (!demuxer) {
        TLOG_ERROR("Could not find demuxer for '{}'", input_);
        return false;
    }
    {
        std::lock_guard guard(eventLock_);
        const PipelineConfig& config = state_.config;
        // Kept as a member because the key frame searches for later in- and outpoint changes pass
        // the same options.
        demuxerOptions_ = DemuxerOptions{};
        demuxerOptions_.frameRate = config.frameRate;
        demuxerOptions_.firstFrame = config.firstFrameNumber;
        demuxerOptions_.lastFrame = config.lastFrameNumber;
        demuxerOptions_.duration = config.duration;
        // Read before the demuxer's own duration is written to the config below, as afterwards it
        // could no longer tell whether one had been configured. The in- and outpoint handlers
        // ignore requests while this is false.
        state_.config.finite = config.duration.has_value();
    }
    if (!demuxer->open(demuxerOptions_, mediaUrl_)) {
        TLOG_ERROR("Could not open demuxer for '{}'", input_);
        return false;
    }
    // Stored only once open() has succeeded, so a demuxer_ that is set has been opened.
    demuxer_ = demuxer;
    {
        std::lock_guard guard(eventLock_);
        PipelineConfig& config = state_.config;
        config.duration = demuxer_->getDuration();
        // The inpoint is corrected before the outpoint is compared with it. With a duration of 10
        // s, an inpoint of 12 s and an outpoint of 8 s, the inpoint becomes 0 and the outpoint is
        // kept. In the other order 8 s would lie before 12 s and be dropped.
        if (config.inpoint > *config.duration) {
            config.inpoint = 0;
            state_.inpointChanged = true;
            TLOG_INFO("Setting inpoint to zero");
        }
        if (config.outpoint &&
            (*config.outpoint > *config.duration || *config.outpoint <= config.inpoint)) {
            config.outpoint.reset();
            state_.outpointChanged = true;
            TLOG_INFO("Resetting outpoint");
        }
        // Taken after the corrections, since updateVideoOutput() derives the base PTS of the first
        // picture from this position.
        state_.position = config.inpoint;
    }
    const int32_t streams = demuxer_->getStreamCount();
    // The first stream of each type wins. When the demuxer is re-opened under running decoders,
    // the streams chosen before are kept. A stream that cannot be queried is passed over without
    // failing the opening.
    for (int32_t i = 0; i < streams; ++i) {
        StreamInfo info;
        if (!demuxer_->getStreamInfo(i, info)) {
            TLOG_WARNING("Could not query stream info for stream {}", i);
            continue;
        }
        if (info.type == StreamType::video && !hasVideo() && !videoDecoder_) {
            videoStreamInfo_ = info;
            videoStreamIndex_.store(i);
        } else if (info.type == StreamType::audio && !hasAudio() && !audioDecoder_) {
            audioStreamInfo_ = info;
            audioStreamIndex_.store(i);
        }
    }
    // Clears a ReadFailed left by a failed seek on the previous demuxer.
    demuxStatus_ = Demuxer::PacketDelivered;
    // Exactly one video frame and no audio frames. Such media takes its own path: seekDemuxer()
    // has nothing to read once the frame is there, and outputVideo() repeats that one frame.
    stillImage_ = videoStreamInfo_.frameCount == 1 && audioStreamInfo_.frameCount == 0;
    return true;
}

// Needs the stream info from openDemuxer() and the synchronizer. At the end it lowers
// pausedQueueTarget_ to the frame count, or isReadyToOutput() would wait for frames a short clip
// does not have: with a target of 8, a clip of 3 frames is ready at 3.
bool Pipeline::openVideo() {
    const StreamInfo& info = videoStreamInfo_;
    TLOG_INFO("[{}] Video {} {} {}x{} {:.2f}", name_, info.codec, info.codecDescription, info.width,
              info.height, info.fps);
    if (info.type != StreamType::video) {
        TLOG_WARNING("Cant open non video streams");
        return false;
    }
    // A stream without a codec name gets no decoder, which is not an error. The hardware context
    // is still created for it.
    if (!info.codec.empty()) {
        videoDecoder_ = PipelineDecoder::open(pipelineDecoderOptions(), info, synchronizer_);
        if (!videoDecoder_) {
            TLOG_WARNING("Failed to open video decoder");
            return false;
        }
    }
    // Only logged. The opening goes on with a size of zero.
    if (info.width == 0 || info.height == 0)
        TLOG_INFO("Bad resolution on stream {}x{}", info.width, info.height);
    if (!hwContextFactory_) {
        TLOG_WARNING("Hw context factory missing");
        return false;
    }
    // closeVideo() gives the context back to the same factory.
    hwContext_ = hwContextFactory_->createContext(info);
    if (!hwContext_) {
        TLOG_WARNING("Could not create hwcontext");
        return false;
    }
    // A negative frame count, read as unsigned, leaves the target as it is.
    pausedQueueTarget_ =
        std::min<uint64_t>(pausedQueueTarget_, static_cast<uint64_t>(int64_t(info.frameCount)));
    return true;
}

// Runs after outputClock_ has been set, because the renderer takes the clock when it is built. On
// failure the decoder may still be there, and openInput() drops it.
bool Pipeline::openAudio() {
    const StreamInfo& info = audioStreamInfo_;
    TLOG_INFO("[{}] Audio {} {} {}ch {}Hz", name_, info.codec, surface_type_str(info.surfaceType),
              info.channels, info.sampleRate);
    if (!info.codec.empty()) {
        audioDecoder_ = PipelineDecoder::open(pipelineDecoderOptions(), info, synchronizer_);
        if (!audioDecoder_) {
            TLOG_WARNING("Failed to open audio decoder");
            return false;
        }
    }
    Application* application = Application::instance();
    if (!application || application->audioDrivers.empty()) {
        TLOG_WARNING("No audio drivers");
        return false;
    }
    // Planar float is what the pipeline asks for. The driver is given the format by name, and
    // init() receives what it holds after that call.
    AudioFormat format;
    format.sampleFormat = SampleFormat::float_le;
    format.layout = SampleLayout::planar;
    if (!application->audioDrivers.front()->getOutputFormat(format)) {
        TLOG_WARNING("Could not query output format from audio driver");
        return false;
    }
    audioRenderer_ =
        Ref<AudioRenderer>(new AudioRenderer(application->audioDrivers.front(), outputClock_));
    if (!audioRenderer_->init(format, info)) {
        TLOG_ERROR("Could not initialize audio");
        audioRenderer_ = nullptr;
        return false;
    }
    return true;
}

// Seeks backward, so reading resumes at or before the given time. The outcome is also kept in
// demuxStatus_, which matters to callers such as openInput() that do not look at the return value.
bool Pipeline::seekDemuxer(long long time) {
    if (stillImage_ && stillFrame_)
        return true;
    if (demuxer_ && demuxer_->seek(time, SeekType::backward)) {
        demuxStatus_ = Demuxer::PacketDelivered;
        return true;
    }
    TLOG_ERROR("Could not seek to {:.3f}", seconds(time));
    demuxStatus_ = Demuxer::ReadFailed;
    return false;
}

// Only the queued frames and the decoder go. audioRenderer_ is not touched here.
void Pipeline::closeAudio() {
    audioFrames_.clear();
    audioDecoder_.reset();
}

// The frames go before the hardware context, since their uploaded pictures came from it.
// outputLock_ covers only the frames, which the output side reads and moves under the same lock.
void Pipeline::closeVideo() {
    {
        std::lock_guard guard(outputLock_);
        outputFrame_.reset();
        videoFrames_.clear();
        stillFrame_.reset();
    }
    // Clearing the pointer makes a second close skip this, so a context is handed back once.
    if (hwContextFactory_ && hwContext_) {
        hwContextFactory_->releaseContext(hwContext_);
        hwContext_ = nullptr;
    }
    videoDecoder_.reset();
}

// Each step copes with parts that were not opened, so this also serves after an opening that
// stopped halfway.
void Pipeline::closeInput() {
    closeAudio();
    closeVideo();
    if (demuxer_) {
        demuxer_->close();
        demuxer_ = nullptr;
    }
}

// The new inpoint is the key frame found for the requested time, not the time itself. Requests
// within 0.1 ms of the present inpoint, and those on media that is not finite, change nothing.
void Pipeline::handleInpointChange(long long inpoint) {
    const PipelineConfig config = configSnapshot();
    if (!config.finite || std::llabs(inpoint - config.inpoint) < SamePoint)
        return;
    // Runs without eventLock_ and with no demuxer handed over, so the demuxer in use keeps its
    // read position.
    std::optional<Frame> keyFrame = PipelineFunctional::findPreviousKeyFrame(
        mediaUrl_, inpoint, nullptr, demuxerOptions_, keyFrameStreamIndex());
    if (!keyFrame) {
        TLOG_WARNING("Could not determine keyframe for inpoint");
        return;
    }
    std::lock_guard guard(eventLock_);
    // With the outpoint and the key frame both at 10 s and a frame of 40 ms, the inpoint becomes
    // 9.96 s. Left at 10 s the range would be empty. The result does not go below zero.
    int64_t k = keyFrame->getPts();
    const int64_t outpoint = state_.config.effectiveOutpoint();
    // An inpoint on the last key frame moves one frame earlier.
    if (std::llabs(k - outpoint) < SamePoint)
        k = std::max<int64_t>(0, outpoint - keyFrame->getDuration());
    state_.config.inpoint = k;
    state_.inpointChanged = true;
}

// An outpoint is put at the end of the frame found for it, so that this frame still belongs to the
// range. No value removes the outpoint, and the media then plays to its end.
void Pipeline::handleOutpointChange(std::optional<long long> outpoint) {
    const PipelineConfig config = configSnapshot();
    if (!config.finite)
        return;
    const int64_t duration = config.duration.value_or(0);
    if (outpoint) {
        // With a duration of 10 s, a request beyond 9.999 s means the end of the media and is
        // stored as no outpoint.
        if (*outpoint > duration - SnapDistance) {
            std::lock_guard guard(eventLock_);
            state_.config.outpoint.reset();
            state_.outpointChanged = true;
            return;
        }
        if (config.outpoint && std::llabs(*outpoint - *config.outpoint) < SamePoint)
            return;
    } else {
        if (config.outpoint) {
            std::lock_guard guard(eventLock_);
            state_.config.outpoint.reset();
            state_.outpointChanged = true;
        }
        return;
    }
    std::optional<Frame> keyFrame = PipelineFunctional::findPreviousKeyFrame(
        mediaUrl_, *outpoint, nullptr, demuxerOptions_, keyFrameStreamIndex());
    if (!keyFrame) {
        TLOG_WARNING("Could not determine keyframe for outpoint");
        return;
    }
    const int64_t frameDuration = keyFrame->getDuration();
    // A key frame at 9.60 s lasting 40 ms ends at 9.64 s. If 9.90 s was asked for in media of 10
    // s, the media's end is nearer (0.10 s against 0.26 s) and the outpoint is removed. If 9.70 s
    // was asked for, 9.64 s is nearer and becomes the outpoint.
    const int64_t end = keyFrame->getPts() + frameDuration;
    // Taken only after the search. The inpoint is then read from state_ and not from the copy, as
    // it may have changed meanwhile.
    std::lock_guard guard(eventLock_);
    if (std::llabs(*outpoint - duration) < std::llabs(*outpoint - end)) {
        state_.config.outpoint.reset();
    } else if (std::llabs(end - state_.config.inpoint) < SamePoint) {
        // An outpoint on the inpoint moves one frame later.
        state_.config.outpoint = std::min<int64_t>(duration, state_.config.inpoint + frameDuration);
    } else {
        state_.config.outpoint = end;
    }
    state_.outpointChanged = true;
}

// The duration is one of the options a demuxer is opened with, so a new one means opening again.
// The range starts over, because the old points were set for the old length.
void Pipeline::handleDurationChange(std::optional<long long> duration) {
    {
        // The scope ends before openDemuxer(), which locks eventLock_ itself.
        std::lock_guard guard(eventLock_);
        PipelineConfig& config = state_.config;
        if (duration && config.duration && std::llabs(*duration - *config.duration) < SamePoint)
            return;
        config.duration = duration;
        config.inpoint = 0;
        config.outpoint.reset();
    }
    TLOG_INFO("Re-opening demuxer");
    if (!openDemuxer()) {
        TLOG_ERROR("Failed to re-open demuxer!");
        stop();
    }
    flush();
}

} // namespace tessarine
