/*
 * Keeps an in-memory index of the metadata sidecars in one folder, keyed by sidecar path, and
 * tells listeners when it changes. The constructor starts watching, reads the folder and leaves
 * out sidecars whose media is not there, without sending events. After that the index stays as it
 * is until update() is called, which takes the waiting file events one by one, changes the index
 * and calls the listeners before it returns. getMetadata finds entries by content URL.
 */
#include "glimvane/media/metadata_service.h"

#include "glimvane/core/json.h"
#include "glimvane/filesystem/local_filesystem.h"
#include "glimvane/media/image_sequence_info.h"
#include "glimvane/media/media_library_events.h"
#include "glimvane/util/log.h"
#include "glimvane/util/uriutils.h"

#include <filesystem>

namespace tessarine {

namespace {

// The registered local file system; made directly when the type registry does not hold it,
// since the folder is local either way.
Ref<Filesystem> localFilesystem() {
    Ref<Filesystem> filesystem = LocalFilesystem::get();
    if (!filesystem)
        filesystem = Ref<Filesystem>(new LocalFilesystem);
    return filesystem;
}

// An image sequence's URL names the pattern of its frames, which no file bears: the sequence is
// there when its first frame is.
bool mediaExists(Filesystem& filesystem, const MediaMetadata& metadata, const std::string& mediaPath) {
    if (filesystem.exists(mediaPath))
        return true;
    if (metadata.type != MediaType::imageSequence || !metadata.imageSequence)
        return false;
    const std::filesystem::path pattern(mediaPath);
    // Only the last path component is taken as the pattern; the first frame's file name then
    // replaces it in the same folder. A name that gives no format makes the media count as
    // missing.
    const auto format = ImageSequenceFormat::fromFormatString(pattern.filename().string());
    return format &&
           filesystem.exists((pattern.parent_path() / format->toFileName(metadata.imageSequence->start)).string());
}

} // namespace

MetadataService::MetadataService(std::string directory, std::string mediaRoot)
    : m_filesystem(localFilesystem()), m_fileEvents(m_filewatch), m_directory(std::move(directory)),
      m_mediaRoot(std::move(mediaRoot)) {
    m_filewatch.addPath(m_directory);
    // Watching starts before the folder is read, so that a sidecar written meanwhile is not
    // missed (it is then read twice, which changes nothing).
    m_fileEvents.addPath(m_directory);
    std::vector<std::pair<std::string, MediaMetadata>> sidecars;
    readAllMetadata(sidecars);
    Ref<Filesystem> local = localFilesystem();
    for (auto& [path, metadata] : sidecars) {
        const std::string mediaPath = URIUtils::fileUrlToPath(metadata.contentUrl, m_mediaRoot.c_str());
        if (!mediaExists(*local, metadata, mediaPath)) {
            TLOG_WARNING("Media file missing: {}", mediaPath);
            continue;
        }
        m_index[path] = std::move(metadata);
    }
}

MetadataService::~MetadataService() = default;

// A file moved into the folder counts as added and one moved out as removed, so moves reach the
// same handlers as creation and deletion.
void MetadataService::update() {
    FilewatchEvent event;
    while (m_filewatch.poll(&event, 0)) {
        switch (event.type) {
        case FilewatchEventType::FILE_CREATED:
        case FilewatchEventType::FILE_MOVED_TO:
            onAddMetadata(event.path);
            break;
        case FilewatchEventType::FILE_MOVED_FROM:
        case FilewatchEventType::FILE_REMOVED:
            onRemoveMetadata(event.path);
            break;
        case FilewatchEventType::FILE_MODIFIED:
            onUpdateMetadata(event.path);
            break;
        default:
            break;
        }
    }
}

// The key is the listener's identity: a second callback under the same key is refused and the
// first stays.
bool MetadataService::addListener(void* key, const Listener& callback) {
    if (key == nullptr)
        return false;
    if (!m_listeners.try_emplace(key, callback).second) {
        TLOG_WARNING("Listener already exists");
        return false;
    }
    return true;
}

bool MetadataService::removeListener(void* key) {
    return key != nullptr && m_listeners.erase(key) > 0;
}

// Walks m_listeners itself, so a callback must not add or remove listeners while it runs.
void MetadataService::notifyListeners(std::shared_ptr<const MetadataEvent> event) const {
    for (const auto& [key, callback] : m_listeners)
        if (callback)
            callback(event);
}

// A scan, since the index is keyed by path; of two sidecars with the same URL the first one met
// wins. The pointer leads into the index, so do not keep it across update().
const MediaMetadata* MetadataService::getMetadata(std::string_view url) const {
    for (const auto& [path, metadata] : m_index)
        if (metadata.contentUrl == url)
            return &metadata;
    return nullptr;
}

void MetadataService::readAllMetadata(std::vector<std::pair<std::string, MediaMetadata>>& out) const {
    std::vector<FileInfo> entries;
    if (!m_filesystem->listDirectory(m_directory, entries)) {
        TLOG_WARNING("Missing metadata directory: {}", m_directory);
        return;
    }
    for (const FileInfo& entry : entries) {
        MediaMetadata metadata;
        if (readMetadataFile(metadata, entry.path))
            out.emplace_back(entry.path, std::move(metadata));
    }
}

bool MetadataService::readMetadataFile(MediaMetadata& out, const std::string& path) const {
    Json json;
    if (!Json::parseFile(path, json)) {
        TLOG_WARNING("Couldn't parse file: {}", path);
        return false;
    }
    return out.parseJson(json);
}

template <class Event>
void MetadataService::storeAndNotify(const std::string& path) {
    MediaMetadata metadata;
    // A file that cannot be read leaves the old entry in place and sends no event.
    if (!readMetadataFile(metadata, path)) {
        TLOG_WARNING("Couldn't read metadata from: {}", path);
        return;
    }
    // The event takes the URL before metadata is moved away, and the index is changed before the
    // listeners run, so a listener that calls getMetadata finds the new content.
    auto event = std::make_shared<const Event>(metadata.contentUrl);
    m_index[path] = std::move(metadata);
    notifyListeners(std::move(event));
}

void MetadataService::onAddMetadata(const std::string& path) {
    storeAndNotify<MetadataAddedEvent>(path);
}

void MetadataService::onUpdateMetadata(const std::string& path) {
    storeAndNotify<MetadataChangedEvent>(path);
}

void MetadataService::onRemoveMetadata(const std::string& path) {
    const auto found = m_index.find(path);
    if (found == m_index.end()) {
        TLOG_ERROR("Metadata entry does not exist for url: {}", path);
        return;
    }
    // Built before the erase, while the URL can still be read from the entry; the listeners run
    // after it, when the entry is gone.
    auto event = std::make_shared<const MetadataRemovedEvent>(found->second.contentUrl);
    m_index.erase(found);
    notifyListeners(std::move(event));
}

} // namespace tessarine
