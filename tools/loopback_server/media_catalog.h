#pragma once
// The server's knowledge of its media: the files of the media folder described into sidecars,
// the sidecars read by the SDK's metadata service, and the library's slots kept in step with
// them by the SDK's media library service. Metadata changes reach the event channels.
#include "media_folders.h"
#include "media_indexer.h"
#include "metadata_announcer.h"

#include <functional>
#include <memory>
#include <string>

namespace tessarine {

class Event;
class Json;
class LibraryEditor;
class MediaLibraryService;
class MetadataService;

class MediaCatalog {
public:
    using Publish = std::function<void(const Event&)>;

    // Where a media URL leads.
    struct Location {
        enum Status { found, invalidUrl, outsideMediaFolder, missing } status = missing;
        std::string metadataSidecar;
        std::string thumbnailSidecar;
    };

    MediaCatalog(MediaFolders folders, LibraryEditor& library, Publish publish);
    ~MediaCatalog();

    MediaCatalog(const MediaCatalog&) = delete;
    MediaCatalog& operator=(const MediaCatalog&) = delete;

    // Describes the folder's media, reads their sidecars, brings the library's slots up to
    // date and follows the folder from then on.
    void start();
    // Hands the sidecar changes made since the last call to the slots and the listeners.
    void update();

    // Any thread. Only "file" URLs (or plain paths) below the media folder lead to a file, and
    // only when no link on the way leads out of it; found means that the file exists, whether
    // or not it has been described yet. An image sequence's URL names the pattern of its
    // frames ("shot_%04d.png"): it counts as found, and its sidecars tell whether it is there.
    Location locate(const std::string& mediaUrl) const;
    // The metadata sidecar's JSON as written; false when there is none (yet) or it is not a
    // metadata record.
    bool readMetadata(const std::string& sidecar, Json& out) const;

    const MediaFolders& folders() const { return folders_; }

private:
    MediaFolders folders_;
    LibraryEditor& library_;
    MetadataAnnouncer announcer_;
    MediaIndexer indexer_;
    std::unique_ptr<MetadataService> metadata_;
    // Declared after the service it listens to, so that it goes first.
    std::unique_ptr<MediaLibraryService> slots_;
};

} // namespace tessarine
