#pragma once
// Tells the event channels of media metadata as a client needs to hear it. The indexer
// replaces a sidecar whole when it describes a media again, which the metadata service reports
// as an addition; a media whose metadata was known before is announced as changed, so that
// clients drop what they hold of it and ask again.
#include <functional>
#include <mutex>
#include <set>
#include <string>

namespace tessarine {

class Event;
class MetadataEvent;

class MetadataAnnouncer {
public:
    using Publish = std::function<void(const Event&)>;

    explicit MetadataAnnouncer(Publish publish) : publish_(std::move(publish)) {}

    // The media described in the metadata folder now.
    void learn(const std::string& metadataFolder);
    // Any thread.
    void announce(const MetadataEvent& event);

private:
    Publish publish_;
    std::mutex mutex_;
    std::set<std::string> known_;
};

} // namespace tessarine
