// The playback source's media description, positions, seeks and steps, and its video and
// audio output.
#include "glimvane/audio/audio_renderer.h"
#include "glimvane/core/audio_driver.h"
#include "glimvane/graphics/frame_graph.h"
#include "glimvane/graphics/standard_passes.h"
#include "glimvane/media/media_type.h"
#include "glimvane/pipeline/pipeline.h"
#include "glimvane/playback/playback_functional.h"
#include "glimvane/playback/playback_source.h"
#include "glimvane/util/log.h"

#include <algorithm>

namespace tessarine {

namespace {
// A gain below this adds nothing audible: the item is skipped.
constexpr double SilentGain = 0.0001;

// Adds the rendered samples on top of what out already holds, so several items can be summed into
// one buffer. A negative gain counts as zero, and the item is then skipped rather than subtracted.
void mixInto(const AudioData& out, AudioRenderer& renderer, double gain) {
    const double g = std::max(0.0, gain);
    if (g < SilentGain)
        return;
    // The array of rendered channels has MaxChannels places. When out has more channels than that,
    // the extra ones are left as they were.
    const uint32_t channels = std::min<uint32_t>(out.channels, AudioRenderer::MaxChannels);
    const std::array<float*, AudioRenderer::MaxChannels> rendered =
        renderer.getRenderedAudio(out.channels);
    const float factor = static_cast<float>(g);
    for (uint32_t i = 0; i < channels; ++i) {
        // The first missing channel ends the mix, so channels after a gap are not added even if
        // they are present.
        if (!rendered[i])
            break;
        float* target = out.data[i];
        const float* source = rendered[i];
        for (uint64_t j = 0; j < out.samples; ++j)
            target[j] += source[j] * factor;
    }
}

// The renderers of the pipelines of outgoing, current and next, in this order.
template <typename F>
void forEachRenderer(const PlaybackItem& outgoing, const PlaybackItem& current,
                     const PlaybackItem& next, F&& action) {
    // Locking keeps each pipeline alive while the action uses its renderer. Items without a
    // pipeline, and pipelines without a renderer, are passed over.
    for (const PlaybackItem* item : {&outgoing, &current, &next}) {
        std::shared_ptr<Pipeline> pipeline = item->pipeline.lock();
        if (!pipeline)
            continue;
        if (Ref<AudioRenderer> renderer = pipeline->getAudioRenderer())
            action(*renderer);
    }
}
} // namespace

std::string PlaybackSource::getMedia() const { return idToUrl(current_.id).value_or(""); }

std::string PlaybackSource::getMediaName() const { return current_.slot.getName(); }

MediaType PlaybackSource::getMediaType() const { return current_.slot.getMetadata().type; }

std::optional<double> PlaybackSource::getDuration() const {
    return current_.slot.getEffectivePlaybackDuration();
}

double PlaybackSource::getFps() const { return current_.slot.getFrameRate().value_or(30.0); }

// The pipeline counts in nanoseconds from the start of the media, not from the in point:
// 12500000000 gives 12.5 seconds. Without a pipeline state the result is 0.
double PlaybackSource::getMediaPosition() const {
    return current_.pipelineState ? double(current_.pipelineState->position) / 1e9 : 0.0;
}

// Counted from the in point: a media position of 12.5 with an in point of 10 gives 2.5. The value
// is negative while the pipeline stands before the in point.
double PlaybackSource::getPosition() const {
    return current_.pipelineState
               ? double(current_.pipelineState->position) / 1e9 - current_.slot.getInpoint()
               : 0.0;
}

double PlaybackSource::getNormalizedPosition() const {
    return PlaybackFunctional::getItemNormalizedPosition(current_).value_or(0.0);
}

// The other seeks end here. Takes seconds from the start of the media and raises them to the in
// point if they lie before it; no upper limit is applied. Without a pipeline the call does
// nothing.
void PlaybackSource::setMediaPosition(double seconds) {
    std::shared_ptr<Pipeline> pipeline = current_.pipeline.lock();
    if (!pipeline)
        return;
    const double target = std::max(seconds, current_.slot.getInpoint());
    const int64_t position = static_cast<int64_t>(target * 1e9);
    // Getters show the new place before the pipeline runs.
    if (current_.pipelineState && !pipeline->isRunning())
        current_.pipelineState->position = position;
    pipeline->pushEvent({PipelineEventType::Seek, position, true});
}

// Takes seconds from the in point. The duration only decides whether the seek is possible; it does
// not limit the target.
void PlaybackSource::setPosition(double seconds) {
    const std::optional<double> duration = getDuration();
    if (!duration || *duration <= 0.0) {
        TLOG_WARNING("Media duration not available. Seek to position not possible");
        return;
    }
    setMediaPosition(current_.slot.getInpoint() + seconds);
}

// The range 0 to 1 spans the part between the in and out points. With an in point of 10 and a
// duration of 40, 0.25 seeks to 10 + 40 * 0.25 = 20 seconds.
void PlaybackSource::setNormalizedPosition(double position) {
    const std::optional<double> duration = getDuration();
    if (!duration || *duration <= 0.0) {
        TLOG_WARNING("Media duration not available. Normalized seek not possible");
        return;
    }
    setMediaPosition(current_.slot.getInpoint() + *duration * std::clamp(position, 0.0, 1.0));
}

void PlaybackSource::seekInpoint() { setMediaPosition(current_.slot.getInpoint()); }

// The target is built from the in point and the effective duration, so it needs no explicit out
// point. A duration of zero is accepted here, unlike in the relative seeks, and leads to the in
// point.
void PlaybackSource::seekOutpoint() {
    const std::optional<double> duration = getDuration();
    if (!duration) {
        TLOG_WARNING("Cannot seek to outpoint of a media with indetermined duration.");
        return;
    }
    setMediaPosition(current_.slot.getInpoint() + *duration);
}

// Steps go forward only, and an item with no runtime left is not stepped any further.
void PlaybackSource::step(int frames) {
    if (frames < 0)
        return;
    std::shared_ptr<Pipeline> pipeline = current_.pipeline.lock();
    if (!pipeline || PlaybackFunctional::getItemRuntimeLeft(current_) <= 0)
        return;
    pipeline->pushEvent({PipelineEventType::Step, frames, true});
}

// The picture depends on the transition: none shows the current item, one that has not begun shows
// the outgoing item, and one that has begun blends both.
void PlaybackSource::renderVideo(FrameGraph& graph, FGTexture* target) {
    if (state_ == SourcePlayState::stop || !target)
        return;
    if (transition_ && transition_->span.isStarted()) {
        // Both items are drawn into textures of their own with the target's description, because
        // the transition pass needs them as separate inputs before it writes the target.
        const FGTextureDesc desc = *target;
        FGTexture* to = graph.createTexture(desc);
        FGTexture* from = graph.createTexture(desc);
        PlaybackFunctional::renderItem(outgoing_, graph, from);
        PlaybackFunctional::renderItem(current_, graph, to);
        graph.createPass(createTransitionPassDesc(
            target, from, to, static_cast<float>(transition_->span.getRelativePosition()),
            transition_->type));
    } else if (transition_) {
        PlaybackFunctional::renderItem(outgoing_, graph, target);
    } else {
        PlaybackFunctional::renderItem(current_, graph, target);
    }
}

// The slot's own volume is applied on top of the gain from the caller, and mute wins over any
// level.
void PlaybackSource::mixItem(const AudioData& out, const PlaybackItem& item, double gain) const {
    std::shared_ptr<Pipeline> pipeline = item.pipeline.lock();
    if (!pipeline)
        return;
    Ref<AudioRenderer> renderer = pipeline->getAudioRenderer();
    if (!renderer)
        return;
    const VolumeAdjustments& volume = item.slot.getVolumeAdjustments();
    const double level = volume.mute ? 0.0 : volume.level;
    mixInto(out, *renderer, gain * level);
}

// Cross-fades linearly, so the two gains add up to the volume: at 0.8 and a quarter of the way,
// the current item gets 0.2 and the outgoing one 0.6. For a direct cut, or without a transition,
// both keep the full volume, and an outgoing item without a pipeline adds nothing.
void PlaybackSource::renderAudio(const AudioData& out, double volume) {
    double gainCurrent = volume;
    double gainOutgoing = volume;
    if (transition_ && transition_->type != TransitionType::directCut) {
        // Before the span starts only the outgoing item is heard, which matches what renderVideo
        // shows at that time.
        const double p =
            transition_->span.isStarted() ? transition_->span.getRelativePosition() : 0.0;
        gainCurrent = volume * p;
        gainOutgoing = volume * (1.0 - p);
    }
    mixItem(out, current_, gainCurrent);
    mixItem(out, outgoing_, gainOutgoing);
}

// Mixes one given pipeline directly: neither a slot's volume or mute nor the transition plays a
// part, so the gain must already contain whatever should apply.
void PlaybackSource::renderAudio(const AudioData& out, const std::shared_ptr<Pipeline>& pipeline,
                                 double gain) {
    if (!pipeline)
        return;
    if (Ref<AudioRenderer> renderer = pipeline->getAudioRenderer())
        mixInto(out, *renderer, gain);
}

void PlaybackSource::refreshPipelineAudioSamples(const AudioData& data) const {
    forEachRenderer(outgoing_, current_, next_,
                    [&](AudioRenderer& renderer) { renderer.renderAudio(data); });
}

void PlaybackSource::flushPipelineAudioSamples() const {
    forEachRenderer(outgoing_, current_, next_, [](AudioRenderer& renderer) { renderer.flush(); });
}

// Reaches only the pipelines that the three items hold at this moment. One attached later does not
// get the driver from this call.
void PlaybackSource::setPipelineAudioRendererDriver(Ref<AudioDriver> driver) const {
    forEachRenderer(outgoing_, current_, next_,
                    [&](AudioRenderer& renderer) { renderer.setAudioDriver(driver); });
}

} // namespace tessarine
