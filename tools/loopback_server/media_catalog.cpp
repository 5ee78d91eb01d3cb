#include "media_catalog.h"

#include "folder_sequences.h"
#include "library_editor.h"
#include "media_tree.h"

#include "glimvane/core/json.h"
#include "glimvane/media/media_metadata.h"

#include "glimvane/media/media_library_events.h"
#include "glimvane/media/media_library_service.h"
#include "glimvane/media/metadata_service.h"
#include "glimvane/media/sidecar_names.h"
#include "glimvane/util/uri.h"
#include "glimvane/util/uriutils.h"

#include <filesystem>

namespace tessarine {

namespace fs = std::filesystem;

MediaCatalog::MediaCatalog(MediaFolders folders, LibraryEditor& library, Publish publish)
    : folders_(std::move(folders)), library_(library), announcer_(std::move(publish)), indexer_(folders_) {}

MediaCatalog::~MediaCatalog() {
    library_.setSlotRefresh({});
    if (metadata_)
        metadata_->removeListener(this);
    // Slot updates of the library service are changes like the editor's: none may be half made.
    library_.inTurn([this] { slots_.reset(); });
}

void MediaCatalog::start() {
    indexer_.indexAll();
    metadata_ = std::make_unique<MetadataService>(folders_.metadata, folders_.media);
    announcer_.learn(folders_.metadata);
    metadata_->addListener(this, [this](std::shared_ptr<const MetadataEvent> event) {
        if (event)
            announcer_.announce(*event);
    });
    library_.inTurn([this] {
        slots_ = std::make_unique<MediaLibraryService>(library_.libraryRef(), *metadata_);
        slots_->updateAllMedias();
    });
    library_.setSlotRefresh([this] { slots_->updateAllMedias(); });
    indexer_.start();
}

void MediaCatalog::update() {
    if (metadata_)
        library_.inTurn([this] { metadata_->update(); });
}

MediaCatalog::Location MediaCatalog::locate(const std::string& mediaUrl) const {
    Location location;
    const std::string scheme = URI(mediaUrl).getScheme();
    if (mediaUrl.empty() || mediaUrl.find('\0') != std::string::npos || (!scheme.empty() && scheme != "file")) {
        location.status = Location::invalidUrl;
        return location;
    }
    const std::string path = URIUtils::fileUrlToPath(mediaUrl, folders_.media.c_str());
    if (path.empty()) {
        location.status = Location::outsideMediaFolder;
        return location;
    }
    // However the URL is spelled, the path must not lead out through a link either.
    std::error_code pathError;
    std::error_code rootError;
    const fs::path real = fs::weakly_canonical(path, pathError);
    const fs::path root = fs::canonical(folders_.media, rootError);
    if (pathError || rootError || !(real == root || isBelowFolder(real.string(), root.string()))) {
        location.status = Location::outsideMediaFolder;
        return location;
    }
    // A file, or an image sequence, which names the pattern of its frames.
    if (std::error_code error; !fs::is_regular_file(path, error) && !isSequencePath(path))
        return location;
    // The sidecars are named after the file's own URL, however the request spelled it.
    const std::string contentUrl = indexer_.contentUrlOf(path);
    location.status = Location::found;
    location.metadataSidecar = (fs::path(folders_.metadata) / createMetadataFilenameForUrl(contentUrl)).string();
    location.thumbnailSidecar = (fs::path(folders_.thumbnails) / createThumbnailFilenameForUrl(contentUrl)).string();
    return location;
}

bool MediaCatalog::readMetadata(const std::string& sidecar, Json& out) const {
    // Served as written: the record's reader drops members that it only writes.
    std::error_code error;
    MediaMetadata record;
    return fs::is_regular_file(sidecar, error) && Json::parseFile(sidecar, out) && record.parseJson(out);
}

} // namespace tessarine
