/*
 * Carries a PlaybackItem between the media library and its pipeline and answers timing questions
 * about it. An identifier is first resolved to an entry and slot copied out of the library; later
 * refreshes renew those copies and send changed settings to the pipeline as events. The transition
 * and runtime calculations use only the item's copies and its last pipelineState, so they touch
 * neither library nor pipeline. No state is kept here between calls. An item holds its pipeline
 * weakly, so functions that need it lock it first and do nothing, or return false, once it has
 * expired.
 */
#include "glimvane/playback/playback_functional.h"

#include "glimvane/graphics/frame_graph.h"
#include "glimvane/graphics/standard_passes.h"
#include "glimvane/media/media_library.h"
#include "glimvane/media/media_library_utils.h"
#include "glimvane/media/playlist.h"
#include "glimvane/pipeline/pipeline.h"
#include "glimvane/playback/renderoptions.h"
#include "glimvane/playback/source_mode_of.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <mutex>

namespace tessarine {

namespace {

// Library times are seconds; pipeline times nanoseconds, truncated toward zero.
int64_t toNanoseconds(double seconds) { return static_cast<int64_t>(seconds * 1e9); }

// Less than this left (0.1 ms) counts as the end.
constexpr int64_t EndMargin = 100000;

// With hasValue false the event carries no usable value, which is how endless media clears the
// duration in updateSlotToPipeline.
void push(Pipeline& pipeline, PipelineEventType type, int64_t value, bool hasValue = true) {
    pipeline.pushEvent({type, value, hasValue});
}

} // namespace

bool PlaybackFunctional::isPlaylistItem(const PlaybackItem& item) {
    return isValid(item.id) && idToSourceMode(item.id) == SourceMode::playlist;
}

// Fills the item from the library and returns true only if it ends up with a slot that has a URL.
// A playlist identifier is replaced by that of its first entry; an empty playlist yields no entry,
// so the item is reset and the result is false.
bool PlaybackFunctional::prepareItem(PlaybackItem& item, const MediaLibrary& library,
                                     const MediaItemIdentifier& id) {
    item.id = id;
    if (const auto* playlistId = std::get_if<PlaylistIdentifier>(&id);
        playlistId && isValid(id)) {
        std::optional<EntryIdentifier> first;
        {
            // The lock covers only this lookup, because the update functions called below take the
            // same mutex themselves.
            std::lock_guard lock(library.getMutex());
            const Playlist* playlist = library.playlists.find(playlistId->playlist);
            if (!playlist)
                return false;
            if (!playlist->getEntries().empty())
                first = EntryIdentifier(playlistId->playlist,
                                        playlist->getEntries().begin()->first);
        }
        if (first)
            item.id = *first;
    }
    // The update functions return whether the URL changed, not whether the lookup worked, so
    // success is judged by the slot's URL instead.
    bool known = false;
    if (std::holds_alternative<SlotIdentifier>(item.id)) {
        updateItemSlotFromMediaLibrary(library, item);
        known = true;
    } else if (std::holds_alternative<EntryIdentifier>(item.id)) {
        updateItemPlaylistEntryFromMediaLibrary(library, item);
        known = true;
    }
    if (known && !item.slot.getUrl().empty())
        return true;
    item = PlaybackItem{};
    return false;
}

// Returns true when the URL changed, meaning a pipeline already started for the item has the wrong
// input. With the same URL the new settings are pushed to the running pipeline and the result is
// false. A slot gone from the library becomes an empty one, which counts as a change if there was
// a URL before.
bool PlaybackFunctional::updateItemSlotFromMediaLibrary(const MediaLibrary& library,
                                                        PlaybackItem& item) {
    const std::string oldUrl = item.slot.getUrl();
    {
        std::lock_guard lock(library.getMutex());
        auto [entry, slot] = MediaLibraryUtils::findEntryAndSlot(library, item.id);
        item.entry = entry ? *entry : PlaylistEntry{};
        item.slot = slot ? *slot : MediaSlot{};
    }
    if (item.slot.getUrl() != oldUrl)
        return true;
    updateSlotToPipeline(item);
    return false;
}

// Works like the slot version, but entry and slot are taken together or both cleared, so an entry
// whose slot is missing never keeps half of its data.
bool PlaybackFunctional::updateItemPlaylistEntryFromMediaLibrary(const MediaLibrary& library,
                                                                 PlaybackItem& item) {
    const std::string oldEntryUrl = item.entry.getMediaUrl();
    const std::string oldSlotUrl = item.slot.getUrl();
    {
        std::lock_guard lock(library.getMutex());
        auto [entry, slot] = MediaLibraryUtils::findEntryAndSlot(library, item.id);
        if (entry && slot) {
            item.entry = *entry;
            item.slot = *slot;
        } else {
            item.entry = PlaylistEntry{};
            item.slot = MediaSlot{};
        }
    }
    if (item.entry.getMediaUrl() != oldEntryUrl || item.slot.getUrl() != oldSlotUrl)
        return true;
    updateSlotToPipeline(item);
    return false;
}

void PlaybackFunctional::updateSlotToPipeline(const PlaybackItem& item) {
    // The lock keeps the pipeline alive until the last event is pushed.
    std::shared_ptr<Pipeline> pipeline = item.pipeline.lock();
    if (!pipeline)
        return;
    const MediaSlot& slot = item.slot;
    if (slot.isFinite()) {
        push(*pipeline, PipelineEventType::SetInpoint, toNanoseconds(slot.getInpoint()));
        if (slot.getOutpoint())
            push(*pipeline, PipelineEventType::SetOutpoint, toNanoseconds(*slot.getOutpoint()));
        push(*pipeline, PipelineEventType::SetDuration,
             toNanoseconds(slot.getEffectiveMediaDuration()));
    } else {
        push(*pipeline, PipelineEventType::SetDuration, 0, false);
    }
    push(*pipeline, PipelineEventType::SetLoop, itemMediaShouldLoop(item) ? 1 : 0);
}

EndAction PlaybackFunctional::getItemEndAction(const PlaybackItem& item) {
    return isPlaylistItem(item) ? item.entry.getEndAction() : item.slotEndAction;
}

// Compares by numeric value, so every action from repeat upward loops; reordering the EndAction
// values would change which media loops.
bool PlaybackFunctional::itemMediaShouldLoop(const PlaybackItem& item) {
    return static_cast<int32_t>(getItemEndAction(item)) >= static_cast<int32_t>(EndAction::repeat);
}

TransitionType PlaybackFunctional::getItemInTransitionType(const PlaybackItem& item) {
    if (item.transitionTypeOverride)
        return *item.transitionTypeOverride;
    return isPlaylistItem(item) ? item.entry.getTransitionType() : TransitionType::directCut;
}

// The override is already in nanoseconds, while the entry's duration is in seconds and needs
// converting.
int64_t PlaybackFunctional::getItemInTransitionDuration(const PlaybackItem& item) {
    if (item.transitionDurationOverride)
        return *item.transitionDurationOverride;
    return isPlaylistItem(item) ? toNanoseconds(item.entry.getTransitionDuration()) : 0;
}

// Gives 0 for a direct cut, and otherwise the wanted duration capped by the shorter finite item,
// so that a transition never outlasts either side. With 10 s going to 3 s and a wanted 5 s, the
// result is 3 s. Endless items set no cap.
int64_t PlaybackFunctional::calculateTransitionDurationBetweenItems(const PlaybackItem& from,
                                                                   const PlaybackItem& to) {
    if (to.transitionTypeOverride) {
        if (*to.transitionTypeOverride == TransitionType::directCut)
            return 0;
    } else if (!isPlaylistItem(to) || to.entry.getTransitionType() == TransitionType::directCut) {
        return 0;
    }
    std::optional<double> limit;
    for (const PlaybackItem* item : {&from, &to}) {
        const std::optional<double> length = item->slot.getEffectivePlaybackDuration();
        if (length)
            limit = limit ? std::min(*limit, *length) : *length;
    }
    int64_t duration = 0;
    if (to.transitionDurationOverride)
        duration = *to.transitionDurationOverride;
    else if (isPlaylistItem(to))
        duration = toNanoseconds(to.entry.getTransitionDuration());
    if (!limit)
        return duration;
    return std::min(duration, toNanoseconds(*limit));
}

// Nanoseconds until the outpoint, or until the end of the media if there is none. Without a
// pipelineState the answer is 0, the same as at the end; endless media gives the largest value.
// With an outpoint of 8 s and a position of 7.99995 s, 50000 ns remain, which is below EndMargin
// and becomes 0. A position past the end also gives 0.
int64_t PlaybackFunctional::getItemRuntimeLeft(const PlaybackItem& item) {
    if (!item.pipelineState)
        return 0;
    const PipelineState& state = *item.pipelineState;
    if (!item.slot.isFinite() || !state.config.duration)
        return std::numeric_limits<int64_t>::max();
    const int64_t end = state.config.outpoint ? *state.config.outpoint : *state.config.duration;
    const int64_t left = end - state.position;
    return left < EndMargin ? 0 : left;
}

std::optional<double> PlaybackFunctional::getItemNormalizedPosition(const PlaybackItem& item) {
    const std::optional<double> duration = item.slot.getEffectivePlaybackDuration();
    if (!item.pipelineState || !duration || *duration <= 0.0)
        return std::nullopt;
    // Position is media time, so the inpoint is subtracted first: inpoint 2 s, length 8 s and
    // position 4 s give 0.25. The result is not clamped to 0..1.
    return (double(item.pipelineState->position) / 1e9 - item.slot.getInpoint()) / *duration;
}

void PlaybackFunctional::scheduleItem(const PlaybackItem& item, long long t) {
    if (std::shared_ptr<Pipeline> pipeline = item.pipeline.lock())
        push(*pipeline, PipelineEventType::ScheduleOutput, t);
}

// Calls the pipeline directly, where scheduleItem pushes an event.
void PlaybackFunctional::scheduleItemImmediate(const PlaybackItem& item, long long t) {
    if (std::shared_ptr<Pipeline> pipeline = item.pipeline.lock())
        pipeline->scheduleOutputImmediate(t);
}

bool PlaybackFunctional::isItemOutputScheduled(const PlaybackItem& item) {
    std::shared_ptr<Pipeline> pipeline = item.pipeline.lock();
    return pipeline && pipeline->isOutputScheduled();
}

// Returns false, with no pass added to the graph, when the pipeline is not running, has no frame
// or the frame cannot be turned into a pass.
bool PlaybackFunctional::renderItem(const PlaybackItem& item, FrameGraph& graph,
                                    FGTexture* target) {
    std::shared_ptr<Pipeline> pipeline = item.pipeline.lock();
    if (!pipeline || !pipeline->isRunning())
        return false;
    std::optional<Frame> frame = pipeline->requestVideoFrame();
    if (!frame)
        return false;
    RenderOptions options;
    const StreamInfo info = pipeline->getVideoStreamInfo();
    // The rotation arrives as text; strtod gives 0 for text that is not a number, so such a value
    // means no rotation.
    if (auto rotate = info.metadata.find("rotate"); rotate != info.metadata.end())
        options.rotation = std::strtod(rotate->second.c_str(), nullptr);
    options.geometryAdjustments = item.slot.getGeometryAdjustments();
    options.colorAdjustments = item.slot.getColorAdjustments();
    std::optional<FGPassDesc> pass = createFrameRenderPassDesc(*frame, target, options);
    if (!pass)
        return false;
    graph.createPass(*pass);
    return true;
}

} // namespace tessarine
