#pragma once
// The decode pipeline of one media source: on a thread of its own it opens the input, demuxes
// it, decodes its first video and first audio stream and keeps short queues of decoded frames
// that the output side presents at scheduled clock times. The owner controls it through a
// queue of events and a few direct calls. Times are int64 nanoseconds.
#include "glimvane/core/demuxer.h"
#include "glimvane/core/frame.h"
#include "glimvane/core/object.h"
#include "glimvane/core/stream_info.h"
#include "glimvane/pipeline/pipeline_types.h"
#include "glimvane/util/export.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tessarine {

class AudioRenderer;
class Counter;
class Gauge;
class HwContext;
class IHwContextFactory;
class Metric;
class PipelineDecoder;
class PipelineFrameSynchronizer;
class SynchronizableClock;
class ThreadFunc;
class VideoDriver;

class GLIM_EXPORT Pipeline : public Object {
public:
    explicit Pipeline(std::string name);
    // Stops, wakes and joins the thread.
    ~Pipeline() override;

    static void registerType();

    // Configuration, before start(); refused (WARNING) once the thread was started.
    void setInput(const std::string& url);
    void setInitialConfig(const PipelineConfig& config);
    // Relabels the metrics: the pipeline continues in the series of the new feed.
    void setFeedType(FeedType type);
    void setHwContextFactory(IHwContextFactory* factory);

    // Control, from any thread.
    void start();
    // Does not wait. A stopped pipeline never starts again.
    void stop();
    // The thread waits at the start of its next loop iteration.
    void suspend();
    // Nothing unless suspended or asked to suspend; otherwise resets the frame timing and
    // wakes the thread.
    void resume();
    bool isSuspended() const;
    bool isRunning() const;
    bool isStopped() const;
    PipelineRunState getRunState() const { return runState_.load(); }
    // At most one event of each type is queued: a newer one overwrites the queued one's value.
    void pushEvent(const PipelineEvent& event);
    std::optional<PipelineEvent> popNextEvent();

    // The thread's work; tick() lets a caller drive one round from its own thread.
    void threadMain();
    void tick();
    void handleEvents();
    void handleEvent(const PipelineEvent& event);
    void stepProcessing();
    bool shouldStepProcessing() const;
    bool demuxInput();
    bool decodeNextFrames();
    void handleMediaLoop();
    void handlePlayStateChange(SourcePlayState state);
    void flush();
    void flushVideo();
    void flushAudio();

    bool isLoopPending() const;
    int64_t getEffectiveOutpoint() const;
    void flushAudioOutput();
    void resetFrameTiming();
    void blankVideoOutput();
    void setPositionInState(long long position);
    bool hasVideo() const { return videoStreamIndex_.load() != -1; }
    bool hasAudio() const { return audioStreamIndex_.load() != -1; }
    StreamInfo getVideoStreamInfo() const { return videoStreamInfo_; }
    // Null without sound; made while the media opens, before the run state becomes Running.
    Ref<AudioRenderer> getAudioRenderer() const;
    const std::string& getName() const { return name_; }

    // Media opening and closing, and the range changes (pipeline thread).
    bool openInput();
    bool openDemuxer();
    bool openVideo();
    bool openAudio();
    bool seekDemuxer(long long time);
    void closeInput();
    void closeAudio();
    void closeVideo();
    void handleInpointChange(long long inpoint);
    void handleOutpointChange(std::optional<long long> outpoint);
    void handleDurationChange(std::optional<long long> duration);

    // Output side, on the owner's output thread: present what is due at now and return a
    // snapshot of the state (none while opening or stopped).
    std::optional<PipelineState> updateOutput(long long now);
    std::optional<Frame> requestVideoFrame();
    bool hasVideoOutputFrame() const;
    // Moves the scheduled output time; the anchor stays.
    void scheduleOutputImmediate(long long time);
    std::optional<int64_t> getScheduledOutputTime() const;
    bool isOutputScheduled() const;
    bool isReadyToOutput() const;
    bool updateVideoOutput(long long now);
    void updatePlaybackPosition(long long now);
    void onFrameDropped(long long diff);
    void updateOutputMetrics(long long now, bool presented);
    void updateMetricsLabels();

    // Output preparation (pipeline thread).
    bool outputVideo();
    bool outputStillImage();
    bool outputAudio();

    // The clock the pipeline runs its output on: its own until a video driver's is taken.
    SynchronizableClock* getOutputClock() const;

    // Packets queued at a decoder beyond which demuxing pauses, decoded frames queued beyond
    // which decoding pauses.
    static constexpr int MaxVideoPackets = 60;
    static constexpr int MaxAudioPackets = 200;
    static constexpr size_t MaxVideoFrames = 8;
    static constexpr size_t MaxAudioFrames = 50;

private:
    template <typename M>
    M* addMetric(const std::string& name, const std::string& help);
    bool stopRequested() const;
    void requestStop();
    void recordIteration(int64_t nanoseconds);
    // Under the output lock: the output time of a pts, 0 when the timing is unset.
    int64_t outputTimeOf(int64_t pts) const;
    std::optional<int64_t> basePts() const;
    void setBasePts(std::optional<int64_t> pts);
    size_t queuedVideoFrames() const;
    PipelineConfig configSnapshot() const;
    bool isPaused() const;
    // The three audio gauges from the renderer's state.
    void updateAudioMetrics();
    int keyFrameStreamIndex() const;

    mutable std::mutex eventLock_;
    std::unique_ptr<ThreadFunc> thread_;
    mutable std::mutex stateLock_;
    std::condition_variable_any wakeUp_;
    bool suspendRequested_ = false;
    // Kept apart from the thread's own stop request, which a restart of the thread clears.
    std::atomic<bool> stopRequested_{false};
    PipelineState state_;
    std::deque<PipelineEvent> events_;
    int32_t demuxStatus_ = 0;
    Ref<Demuxer> demuxer_;
    DemuxerOptions demuxerOptions_;
    bool stillImage_ = false;
    std::string name_;
    std::string input_;
    // The input as opened: a file path resolved inside the media folder, other URLs as given.
    std::string mediaUrl_;
    std::atomic<FeedType> feedType_{FeedType::preview};
    std::atomic<int32_t> audioStreamIndex_{-1};
    std::atomic<int32_t> videoStreamIndex_{-1};
    std::atomic<PipelineRunState> runState_{PipelineRunState::Stopped};
    StreamInfo audioStreamInfo_;
    StreamInfo videoStreamInfo_;
    std::atomic<int32_t> pendingSteps_{0};
    mutable std::mutex outputLock_;
    std::deque<Frame> videoFrames_;
    std::optional<Frame> outputFrame_;
    std::deque<Frame> audioFrames_;
    std::unique_ptr<PipelineDecoder> videoDecoder_;
    std::unique_ptr<PipelineDecoder> audioDecoder_;
    VideoDriver* videoDriver_ = nullptr;
    IHwContextFactory* hwContextFactory_ = nullptr;
    HwContext* hwContext_ = nullptr;
    Ref<AudioRenderer> audioRenderer_;
    Ref<SynchronizableClock> outputClock_;
    std::shared_ptr<PipelineFrameSynchronizer> synchronizer_;
    uint64_t pausedQueueTarget_ = 3;
    mutable std::recursive_mutex scheduleLock_;
    std::optional<int64_t> basePts_;
    std::optional<int64_t> scheduledOutputTime_;
    std::optional<Frame> stillFrame_;

    std::vector<std::unique_ptr<Metric>> metrics_;
    Gauge* loopSeconds_ = nullptr;
    Counter* loopSpikes_ = nullptr;
    Counter* loopCount_ = nullptr;
    Gauge* mediaOpenSeconds_ = nullptr;
    Gauge* videoDecodeSeconds_ = nullptr;
    Gauge* audioDecodeSeconds_ = nullptr;
    Gauge* jitterSeconds_ = nullptr;
    Gauge* availableVideoFrames_ = nullptr;
    Gauge* availableAudioSamples_ = nullptr;
    Gauge* audioDriftSeconds_ = nullptr;
    Gauge* audioCorrectionState_ = nullptr;
    Gauge* hwDecodingEnabled_ = nullptr;
    Counter* droppedFrames_ = nullptr;
    Counter* lateFrames_ = nullptr;
    Counter* duplicatedFrames_ = nullptr;
};

// Registers the type "Pipeline".
GLIM_EXPORT void registerPipeline();

} // namespace tessarine
