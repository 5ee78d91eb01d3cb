// The pipeline's metrics: labels, loop timing and the presentation counters.
#include "glimvane/pipeline/metric.h"
#include "glimvane/pipeline/pipeline.h"

namespace tessarine {

namespace {
// The single-precision 0.015 s: an iteration of exactly 15 ms counts as a spike.
constexpr double SpikeThreshold = double(0.015f);
} // namespace

// The labels hold the feed type as it is at this moment, so they have to be set again after
// feedType_ changes.
void Pipeline::updateMetricsLabels() {
    const std::map<std::string, std::string> labels{
        {"pipeline", name_},
        {"feed", toStr(feedType_.load())},
    };
    for (const std::unique_ptr<Metric>& metric : metrics_)
        metric->setLabels(labels);
}

// The spike counter grows by the length of the iteration, not by one: 20 ms adds 0.02, and 10 ms
// adds nothing.
void Pipeline::recordIteration(int64_t nanoseconds) {
    const double seconds = double(nanoseconds) / 1e9;
    loopSeconds_->setTimestamped(seconds);
    if (seconds > SpikeThreshold)
        loopSpikes_->increment(seconds);
}

// Called right after updateVideoOutput() with its result. A picture of 40 ms due at 1000 ms and
// presented at 1050 ms is 50 ms late and counts as late; at 1030 ms it does not. When nothing new
// was presented, the picture on screen counts as repeated.
void Pipeline::updateOutputMetrics(long long now, bool presented) {
    int64_t pts = 0;
    int64_t duration = 0;
    {
        std::lock_guard guard(outputLock_);
        if (!outputFrame_)
            return;
        pts = outputFrame_->getPts();
        duration = outputFrame_->getDuration();
    }
    {
        // Outside play a standing picture is intended and is not counted.
        std::lock_guard guard(eventLock_);
        if (state_.playState != SourcePlayState::play)
            return;
    }
    int64_t outputTime = 0;
    {
        std::lock_guard guard(scheduleLock_);
        if (!scheduledOutputTime_ || !basePts_)
            return;
        outputTime = *scheduledOutputTime_ + (pts - *basePts_);
    }
    const int64_t lateness = now - outputTime;
    jitterSeconds_->set(double(lateness) / 1e9);
    if (!presented)
        duplicatedFrames_->increment();
    else if (lateness > duration)
        lateFrames_->increment();
}

} // namespace tessarine
