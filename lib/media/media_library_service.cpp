#include "glimvane/media/media_library_service.h"

#include "glimvane/core/json.h"
#include "glimvane/core/patch.h"
#include "glimvane/media/media_library.h"
#include "glimvane/media/media_library_events.h"
#include "glimvane/media/media_library_utils.h"
#include "glimvane/media/metadata_service.h"
#include "glimvane/util/log.h"
#include "media/slot_snapshots.h"

#include <algorithm>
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

// updateSlots one address at a time, each change seen by the snapshots. A slot whose media is
// missing and that is told so again is left alone without a copy: the update would change
// nothing and log nothing.
void updateWatched(CollectionLibrary& collections, SlotSnapshots& snapshots,
                   const MediaAddress* first, const MediaAddress* last, const MediaMetadata* metadata) {
    for (const MediaAddress* address = first; address != last; ++address) {
        if (metadata == nullptr) {
            const MediaSlot* slot =
                MediaLibraryUtils::findSlot(collections, address->collection, address->slot);
            if (slot != nullptr && !slot->getMediaExists())
                continue;
        }
        snapshots.before(collections, *address);
        MediaLibraryService::updateSlots(collections, {*address}, metadata);
        snapshots.after(collections);
    }
}

// Calls visit(url, first, last) for every URL of the library's slots, in ascending order, with
// the addresses of its slots in collection then slot order as findSlotsUsingUrl gives them,
// from one walk of the library: a search per URL would take as long as the library times the
// number of URLs, minutes for a full library. Updating slots leaves their URLs as they are.
template <class Visit>
void forEachUrl(const CollectionLibrary& collections, Visit&& visit) {
    struct Use {
        const std::string* url;
        MediaAddress address;
    };
    std::size_t slots = 0;
    for (const auto& [index, collection] : collections.getCollections())
        slots += collection.slots.size();
    std::vector<Use> uses;
    uses.reserve(slots);
    for (const auto& [index, collection] : collections.getCollections())
        for (const auto& [slotIndex, slot] : collection.slots)
            uses.push_back({&slot.getUrl(), MediaAddress{index, slotIndex}});
    std::stable_sort(uses.begin(), uses.end(), [](const Use& a, const Use& b) { return *a.url < *b.url; });
    std::vector<MediaAddress> addresses;
    for (auto use = uses.begin(); use != uses.end();) {
        const std::string& url = *use->url;
        addresses.clear();
        for (; use != uses.end() && *use->url == url; ++use)
            addresses.push_back(use->address);
        visit(url, addresses.data(), addresses.data() + addresses.size());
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
        m_library->queueNotification(patch);
    }
    m_library->deliverNotifications();
}

void MediaLibraryService::updateAllMedias() {
    // One pass over every URL there is, as updateAllSlotDurations with the set of them, without
    // making that set: it is as large as the library's URLs.
    publishPass([&](CollectionLibrary& collections, SlotSnapshots& snapshots) {
        forEachUrl(collections, [&](const std::string& url, const MediaAddress* first, const MediaAddress* last) {
            updateWatched(collections, snapshots, first, last, m_metadata.getMetadata(url));
        });
    });
}

void MediaLibraryService::updateAllSlotDurations(const std::set<std::string>& urls) {
    publishPass([&](CollectionLibrary& collections, SlotSnapshots& snapshots) {
        // A URL that no slot uses has nothing to update.
        forEachUrl(collections, [&](const std::string& url, const MediaAddress* first, const MediaAddress* last) {
            if (urls.count(url))
                updateWatched(collections, snapshots, first, last, m_metadata.getMetadata(url));
        });
    });
}

void MediaLibraryService::updateSlotDurationsForMediaUrl(const std::string& url,
                                                         const MediaMetadata* metadata) {
    publishPass([&](CollectionLibrary& collections, SlotSnapshots& snapshots) {
        const std::vector<MediaAddress> addresses = MediaLibraryUtils::findSlotsUsingUrl(collections, url);
        updateWatched(collections, snapshots, addresses.data(), addresses.data() + addresses.size(), metadata);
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
        m_library->queueNotification(output);
    }
    m_library->deliverNotifications();
}

} // namespace tessarine
