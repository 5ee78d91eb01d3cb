#pragma once
// On the server: the index of the media metadata sidecars of one folder, read at start and
// kept current from the folder's file events, with listeners told of every sidecar added,
// changed or removed.
#include "glimvane/core/object.h"
#include "glimvane/filesystem/filewatch.h"
#include "glimvane/filesystem/filewatch_inotify_source.h"
#include "glimvane/media/media_metadata.h"
#include "glimvane/util/export.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessarine {

class Filesystem;
class MetadataEvent;

class GLIM_EXPORT MetadataService {
public:
    using Listener = std::function<void(std::shared_ptr<const MetadataEvent>)>;

    // Where content URLs of sidecars read at start are looked for.
    static constexpr const char* defaultMediaRoot = "/moravelle/media";

    // Reads every sidecar of the folder whose media file exists under the media root, and
    // starts watching the folder. No events are sent.
    explicit MetadataService(std::string directory, std::string mediaRoot = defaultMediaRoot);
    ~MetadataService();

    MetadataService(const MetadataService&) = delete;
    MetadataService& operator=(const MetadataService&) = delete;

    // Applies every queued file event without waiting; listeners are called from here.
    void update();

    bool addListener(void* key, const Listener& callback);
    bool removeListener(void* key);
    void notifyListeners(std::shared_ptr<const MetadataEvent> event) const;

    // The entry of the first sidecar path (in byte order) whose content URL equals the URL;
    // valid until the next update().
    const MediaMetadata* getMetadata(std::string_view url) const;
    void readAllMetadata(std::vector<std::pair<std::string, MediaMetadata>>& out) const;
    bool readMetadataFile(MediaMetadata& out, const std::string& path) const;

    void onAddMetadata(const std::string& path);
    void onUpdateMetadata(const std::string& path);
    void onRemoveMetadata(const std::string& path);

private:
    template <class Event>
    void storeAndNotify(const std::string& path);

    std::map<std::string, MediaMetadata> m_index;
    std::map<void*, Listener> m_listeners;
    Ref<Filesystem> m_filesystem;
    Filewatch m_filewatch;
    // Declared after the watch it feeds, so that it stops first.
    FilewatchInotifySource m_fileEvents;
    std::string m_directory;
    std::string m_mediaRoot;
};

} // namespace tessarine
