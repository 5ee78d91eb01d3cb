#pragma once
// On the server: keeps the slots of one media library in step with the metadata service.
// When a media URL's metadata is added, changed or removed, every slot playing that URL is
// updated; when a library patch populates or changes slots, those are updated from the
// current metadata. Each pass is published to the library's listeners as one patch.
#include "glimvane/core/object.h"
#include "glimvane/util/export.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tessarine {

class CollectionLibrary;
struct MediaAddress;
class MediaLibrary;
class MediaSlot;
class MetadataEvent;
class MetadataService;
class Patch;
struct MediaMetadata;

class GLIM_EXPORT MediaLibraryService {
public:
    // Registers with the metadata service and the library under this service's address;
    // updates nothing until updateAllMedias.
    MediaLibraryService(Ref<MediaLibrary> library, MetadataService& metadata);
    // Removes both registrations.
    ~MediaLibraryService();

    MediaLibraryService(const MediaLibraryService&) = delete;
    MediaLibraryService& operator=(const MediaLibraryService&) = delete;

    void updateAllMedias();
    void updateAllSlotDurations(const std::set<std::string>& urls);
    // metadata may be null: the URL's media is gone.
    void updateSlotDurationsForMediaUrl(const std::string& url, const MediaMetadata* metadata);

    void onMetadataEventReceived(std::shared_ptr<const MetadataEvent> event);
    void onMetadataChanged(const std::string& url);
    void onMetadataRemoved(const std::string& url);
    // Updates the slots that the patch populated or changed and still exist.
    void onMedialibraryPatch(const Patch& patch);

    static void updateSlots(CollectionLibrary& collections, const std::vector<MediaAddress>& addresses,
                            const MediaMetadata* metadata);
    static void updateSlot(MediaSlot& slot, const MediaMetadata* metadata);
    static void updateVideoSlot(MediaSlot& slot, const MediaMetadata& metadata);
    static void updateAudioSlot(MediaSlot& slot, const MediaMetadata& metadata);
    static void updateImageSequenceSlot(MediaSlot& slot, const MediaMetadata& metadata);

private:
    // Under the library's mutex: applies the update, diffs the library; then publishes.
    template <class Update>
    void publishPass(Update&& update);

    Ref<MediaLibrary> m_library;
    MetadataService& m_metadata;
};

} // namespace tessarine
