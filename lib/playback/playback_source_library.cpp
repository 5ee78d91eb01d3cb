// Keeps a playback source in step with media library edits, and writes the in and out points
// that a pipeline had to move back into the library.
#include "glimvane/core/json.h"
#include "glimvane/core/patch.h"
#include "glimvane/media/media_library.h"
#include "glimvane/media/media_library_utils.h"
#include "glimvane/media/media_slot.h"
#include "glimvane/pipeline/pipeline.h"
#include "glimvane/playback/playback_functional.h"
#include "glimvane/playback/playback_source.h"
#include "glimvane/util/log.h"

#include <mutex>

namespace tessarine {

bool PlaybackSource::playbackItemNeedsUpdate(const PlaybackItem& item,
                                             const EntryMoves& moves) const {
    const auto* entry = std::get_if<EntryIdentifier>(&item.id);
    if (!entry || !isValid(item.id))
        return false;
    for (const auto& [playlist, target, source] : moves)
        if (int32_t(playlist) == entry->playlist && source == entry->address)
            return true;
    return false;
}

void PlaybackSource::handleMediaLibraryUpdate(const EntryMoves& moves) {
    if (!isValid(current_.id) || !mediaLibrary_)
        return;
    if (getMode() == SourceMode::playlist) {
        if (playbackItemNeedsUpdate(current_, moves)) {
            // The moves are followed to the entry's final address before the library is
            // read: the addresses in between belong to the library before the patch, where
            // another entry (or none) may stand now.
            EntryIdentifier moved = std::get<EntryIdentifier>(current_.id);
            for (const auto& [playlist, target, source] : moves)
                if (int32_t(playlist) == moved.playlist && source == moved.address)
                    moved.address = target;
            // The pipeline stays: only the item's address and copies change. An entry that
            // cannot be prepared leaves a default item, so its pipeline goes back to the pool
            // first.
            const std::shared_ptr<Pipeline> held = current_.pipeline.lock();
            if (!PlaybackFunctional::prepareItem(current_, *mediaLibrary_, moved) && held &&
                pipelinePool_)
                pipelinePool_->release(held);
            handlePlayingEntryChanged();
            resetItem(outgoing_);
            dropTransition();
            return;
        }
        if (!PlaybackFunctional::updateItemPlaylistEntryFromMediaLibrary(*mediaLibrary_,
                                                                         current_)) {
            prepareFollowingEntry();
            return;
        }
        setMedia(idToUrl(current_.id).value_or(""), {state_, std::nullopt, std::nullopt});
        resetItem(outgoing_);
        dropTransition();
        return;
    }
    if (!PlaybackFunctional::updateItemSlotFromMediaLibrary(*mediaLibrary_, current_))
        return;
    setMedia(idToUrl(current_.id).value_or(""), {SourcePlayState::stop, std::nullopt, std::nullopt});
    resetItem(outgoing_);
    dropTransition();
}

void PlaybackSource::handlePlayingEntryChanged() {
    if (!mediaLibrary_)
        return;
    bool found = false;
    bool bothUrlsChanged = false;
    {
        std::lock_guard lock(mediaLibrary_->getMutex());
        auto [entry, slot] = MediaLibraryUtils::findEntryAndSlot(*mediaLibrary_, current_.id);
        found = entry && slot;
        if (found)
            bothUrlsChanged = entry->getMediaUrl() != current_.entry.getMediaUrl() &&
                              slot->getUrl() != current_.slot.getUrl();
    }
    if (!found) {
        stopSource();
        return;
    }
    if (bothUrlsChanged) {
        setMedia(idToUrl(current_.id).value_or(""), {state_, std::nullopt, std::nullopt});
        return;
    }
    if (PlaybackFunctional::updateItemPlaylistEntryFromMediaLibrary(*mediaLibrary_, current_))
        setMedia(idToUrl(current_.id).value_or(""), {SourcePlayState::stop, std::nullopt,
                                                     std::nullopt});
    prepareFollowingEntry();
}

void PlaybackSource::updateMediaLibraryItem(std::optional<double> inpoint,
                                            std::optional<std::optional<double>> outpoint) const {
    if (!mediaLibrary_ || !isValid(current_.id)) {
        TLOG_WARNING("Couldn't update medialibrary item");
        return;
    }
    if (!inpoint && !outpoint)
        return;
    Patch patch;
    {
        std::lock_guard lock(mediaLibrary_->getMutex());
        const Json before = mediaLibrary_->toJson();
        auto [entry, slot] = MediaLibraryUtils::findEntryAndSlot(*mediaLibrary_, current_.id);
        if (!slot) {
            TLOG_ERROR("Slot missing from medialibrary: {}",
                       idToUrl(current_.id).value_or("invalid media"));
            return;
        }
        // Only the points the pipeline moved are written: the other one may have been set by a
        // client since the pipeline read the slot, and that edit must stay.
        if (inpoint) {
            TLOG_INFO("Set slot inpoint: {:.4f}", *inpoint);
            slot->setInpoint(*inpoint);
        }
        if (outpoint) {
            if (*outpoint)
                TLOG_INFO("Set slot outpoint: {:.4f}", **outpoint);
            else
                TLOG_INFO("Reset slot outpoint");
            slot->setOutpoint(*outpoint);
        }
        Patch::diff(before, mediaLibrary_->toJson(), patch);
        if (patch.empty())
            return;
        mediaLibrary_->queueNotification(patch);
    }
    mediaLibrary_->deliverNotifications();
}

void PlaybackSource::handlePipelineChanges() const {
    const std::optional<PipelineState>& state = current_.pipelineState;
    if (!state || (!state->inpointChanged && !state->outpointChanged))
        return;
    std::optional<double> inpoint;
    if (state->inpointChanged)
        inpoint = double(state->config.inpoint) / 1e9;
    std::optional<std::optional<double>> outpoint;
    if (state->outpointChanged) {
        outpoint.emplace();
        if (state->config.outpoint)
            *outpoint = double(*state->config.outpoint) / 1e9;
    }
    updateMediaLibraryItem(inpoint, outpoint);
}

} // namespace tessarine
