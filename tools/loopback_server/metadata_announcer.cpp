/*
 * Keeps the set of media URLs known to have metadata and uses it to turn a repeated addition into
 * a change. learn fills the set from a folder, announce updates it with the events passing
 * through.
 */
#include "metadata_announcer.h"

#include "glimvane/core/json.h"
#include "glimvane/media/media_library_events.h"
#include "glimvane/media/media_metadata.h"

#include <filesystem>

namespace tessarine {

void MetadataAnnouncer::learn(const std::string& metadataFolder) {
    std::set<std::string> urls;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(metadataFolder, error)) {
        Json json;
        MediaMetadata record;
        if (Json::parseFile(entry.path().string(), json) && record.parseJson(json))
            urls.insert(record.contentUrl);
    }
    // Files are parsed before the lock is taken; merge only adds, so URLs announced meanwhile stay
    // known.
    std::lock_guard lock(mutex_);
    known_.merge(urls);
}

void MetadataAnnouncer::announce(const MetadataEvent& event) {
    if (!publish_)
        return;
    const std::string url = event.getMediaUrl();
    bool describedBefore = false;
    {
        std::lock_guard lock(mutex_);
        if (event.getInstanceType() == MetadataRemovedEvent::typeName)
            known_.erase(url);
        else
            describedBefore = !known_.insert(url).second;
    }
    // Published after the mutex is released, so a callback may call announce again without
    // deadlock.
    if (describedBefore && event.getInstanceType() == MetadataAddedEvent::typeName)
        publish_(MetadataChangedEvent(url));
    else
        publish_(event);
}

} // namespace tessarine
