#include "glimvane/media/media_library_service.h"

#include "glimvane/core/json.h"
#include "glimvane/core/patch.h"
#include "glimvane/media/media_library.h"
#include "glimvane/media/media_library_events.h"
#include "glimvane/media/media_library_utils.h"
#include "glimvane/media/metadata_service.h"
#include "glimvane/util/log.h"
#include "media/slot_snapshots.h"

#include <map>
#include <mutex>
#include <vector>

namespace tessarine {

MediaLibraryService::MediaLibraryService(Ref<MediaLibrary> library, MetadataService& metadata)
    : m_library(std::move(library)), m_metadata(metadata) {
    m_metadata.addListener(this, [this](std::shared_ptr<const MetadataEvent> event) {
        onMetadataEventReceived(std::move(event));
    });
    std::lock_guard lock(m_library->getMutex());
    m_library->addListener(this, [this](const Patch& patch) { onMedialibraryPatch(patch); });
}

MediaLibraryService::~MediaLibraryService() {
    m_metadata.removeListener(this);
    std::lock_guard lock(m_library->getMutex());
    m_library->removeListener(this);
}

namespace {

// updateSlots one address at a time, each change seen by the snapshots.
void updateWatched(CollectionLibrary& collections, SlotSnapshots& snapshots,
                   const std::vector<MediaAddress>& addresses, const MediaMetadata* metadata) {
    for (const MediaAddress& address : addresses) {
        snapshots.before(collections, address);
        MediaLibraryService::updateSlots(collections, {address}, metadata);
        snapshots.after(collections);
    }
}

} // namespace

template <class Update>
void MediaLibraryService::publishPass(Update&& update) {
    Patch patch;
    {
        std::lock_guard lock(m_library->getMutex());
        // Only the slots a pass updates can change: their JSON before and after gives the
        // patch that the whole library's JSON before and after would.
        SlotSnapshots snapshots;
        update(m_library->collections, snapshots);
        snapshots.diff(m_library->collections, patch);
    }
    m_library->notifyListeners(patch);
}

void MediaLibraryService::updateAllMedias() {
    std::set<std::string> urls;
    {
        std::lock_guard lock(m_library->getMutex());
        for (const auto& [index, collection] : m_library->collections.getCollections())
            for (const auto& [slotIndex, slot] : collection.slots)
                urls.insert(slot.getUrl());
    }
    updateAllSlotDurations(urls);
}

void MediaLibraryService::updateAllSlotDurations(const std::set<std::string>& urls) {
    publishPass([&](CollectionLibrary& collections, SlotSnapshots& snapshots) {
        // The slots of every URL from one walk of the library, in collection then slot order as
        // findSlotsUsingUrl gives them: a search per URL would take as long as the library
        // times the number of URLs, minutes for a full library.
        std::map<std::string, std::vector<MediaAddress>> slotsByUrl;
        for (const auto& [index, collection] : collections.getCollections())
            for (const auto& [slotIndex, slot] : collection.slots)
                if (urls.count(slot.getUrl()))
                    slotsByUrl[slot.getUrl()].push_back(MediaAddress{index, slotIndex});
        for (const std::string& url : urls) {
            const auto found = slotsByUrl.find(url);
            if (found == slotsByUrl.end()) {
                updateSlots(collections, {}, m_metadata.getMetadata(url));
                continue;
            }
            updateWatched(collections, snapshots, found->second, m_metadata.getMetadata(url));
        }
    });
}

void MediaLibraryService::updateSlotDurationsForMediaUrl(const std::string& url,
                                                         const MediaMetadata* metadata) {
    publishPass([&](CollectionLibrary& collections, SlotSnapshots& snapshots) {
        updateWatched(collections, snapshots, MediaLibraryUtils::findSlotsUsingUrl(collections, url), metadata);
    });
}

void MediaLibraryService::onMetadataEventReceived(std::shared_ptr<const MetadataEvent> event) {
    if (!event)
        return;
    if (dynamic_cast<const MetadataAddedEvent*>(event.get()) ||
        dynamic_cast<const MetadataChangedEvent*>(event.get()))
        onMetadataChanged(event->getMediaUrl());
    else if (dynamic_cast<const MetadataRemovedEvent*>(event.get()))
        onMetadataRemoved(event->getMediaUrl());
}

void MediaLibraryService::onMetadataChanged(const std::string& url) {
    updateSlotDurationsForMediaUrl(url, m_metadata.getMetadata(url));
    TLOG_INFO("Media metadata changed: {}", url);
}

void MediaLibraryService::onMetadataRemoved(const std::string& url) {
    updateSlotDurationsForMediaUrl(url, nullptr);
    TLOG_INFO("Media metadata removed: {}", url);
}

void MediaLibraryService::updateSlots(CollectionLibrary& collections,
                                      const std::vector<MediaAddress>& addresses,
                                      const MediaMetadata* metadata) {
    for (const MediaAddress& address : addresses) {
        if (MediaSlot* slot = MediaLibraryUtils::findSlot(collections, address.collection, address.slot))
            updateSlot(*slot, metadata);
        else
            TLOG_ERROR("Slot missing: {}", address.toString());
    }
}

void MediaLibraryService::updateSlot(MediaSlot& slot, const MediaMetadata* metadata) {
    if (!metadata) {
        // Once when the media goes, not again at every pass (every start) while it stays away.
        if (slot.getMediaExists())
            TLOG_WARNING("Media {} is no longer playable. Metadata missing.", slot.getUrl());
        slot.setMediaExists(false);
        return;
    }
    slot.setMediaExists(true);
    slot.setIsPlayable(metadata->supported);
    slot.setMetadata(*metadata);
    switch (metadata->type) {
    case MediaType::videoFile:
        if (!metadata->video.empty())
            updateVideoSlot(slot, *metadata);
        break;
    case MediaType::audioFile:
        if (!metadata->audio.empty())
            updateAudioSlot(slot, *metadata);
        break;
    case MediaType::imageSequence:
        if (metadata->imageSequence)
            updateImageSequenceSlot(slot, *metadata);
        break;
    default:
        break;
    }
}

void MediaLibraryService::updateVideoSlot(MediaSlot& slot, const MediaMetadata& metadata) {
    slot.setInherentMediaDuration(metadata.duration);
    slot.setFrameRate(metadata.video.front().framerate);
}

void MediaLibraryService::updateAudioSlot(MediaSlot& slot, const MediaMetadata& metadata) {
    slot.setInherentMediaDuration(metadata.duration);
}

void MediaLibraryService::updateImageSequenceSlot(MediaSlot& slot, const MediaMetadata& metadata) {
    const auto& first = slot.getFirstFrameNum();
    const auto& last = slot.getLastFrameNum();
    const auto& rate = slot.getFrameRate();
    if (!first || !last || !rate) {
        TLOG_WARNING("Expected image sequence in slot {}", slot.getUrl());
        slot.setIsPlayable(false);
        return;
    }
    const ImageSequenceInfo& sequence = *metadata.imageSequence;
    const bool fits = sequence.start <= static_cast<uint32_t>(*first) &&
                      static_cast<uint32_t>(*last) <= sequence.end;
    if (fits) {
        const auto frames = static_cast<int32_t>(static_cast<uint32_t>(*last) - static_cast<uint32_t>(*first) + 1u);
        slot.setInherentMediaDuration((1.0 / *rate) * frames);
    } else if (slot.getIsPlayable()) {
        slot.setIsPlayable(false);
        TLOG_WARNING("Image sequence {} is no longer playable", slot.getUrl());
    }
}

void MediaLibraryService::onMedialibraryPatch(const Patch& patch) {
    const auto events = MediaLibraryUtils::createEventsFromPatch(patch);
    if (events.empty())
        return;
    Patch output;
    {
        std::lock_guard lock(m_library->getMutex());
        for (const auto& event : events) {
            const auto* slotEvent = dynamic_cast<const MediaSlotEvent*>(event.get());
            if (!slotEvent || slotEvent->getInstanceType() == SlotClearedEvent::getClassType())
                continue;
            const MediaAddress address = slotEvent->getAddress();
            // Only slots that are there now: the same patch may have removed the slot or its
            // collection after changing it, and creating it again would make an item that
            // clients were told is gone.
            MediaSlot* slot = MediaLibraryUtils::findSlot(m_library->collections, address.collection,
                                                          address.slot);
            if (!slot) {
                TLOG_DEBUG("Slot no longer exists: {}", address.toString());
                continue;
            }
            const Json before = slot->toJson();
            updateSlot(*slot, m_metadata.getMetadata(slot->getUrl()));
            Patch changes;
            Patch::diff(before, slot->toJson(), changes);
            const Path prefix = Path("/collections") / std::to_string(address.collection) / "slots" /
                                std::to_string(address.slot);
            for (const PatchOp& change : changes.ops) {
                PatchOp op = change;
                op.path = Path(prefix);
                op.path /= change.path;
                output.append(std::move(op));
            }
        }
    }
    m_library->notifyListeners(output);
}

} // namespace tessarine
