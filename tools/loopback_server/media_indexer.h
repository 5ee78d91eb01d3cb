#pragma once
// Keeps the sidecars of the media folder current: each media file gets a ".meta" sidecar with
// its probed metadata and, when it has a picture, a ".thumb" JPEG, named after its content
// URL; a file that goes takes its sidecars with it. The SDK's metadata service reads the
// sidecars from there. Only the folder's direct entries count; hidden files are skipped.
#include "media_folders.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace tessarine {

class Filewatch;
class FilewatchInotifySource;

class MediaIndexer {
public:
    explicit MediaIndexer(MediaFolders folders);
    // Stops following the folder.
    ~MediaIndexer();

    MediaIndexer(const MediaIndexer&) = delete;
    MediaIndexer& operator=(const MediaIndexer&) = delete;

    // Describes every media file whose metadata sidecar is missing or older than the file, and
    // removes the sidecars of files that are gone; returns when done.
    void indexAll();
    // From now on, follows the folder's changes on a thread of its own.
    void start();

    // "file:///" and the path below the media folder, encoded; empty for a path outside it.
    std::string contentUrlOf(const std::string& path) const;

    // Writes (or replaces) the file's sidecars; a file that is not media gets none.
    void describe(const std::string& path);
    // Removes the sidecars of the file's URL.
    void forget(const std::string& path);

private:
    void follow();
    // Writes the bytes aside, then moves them over the sidecar in one step.
    bool placeSidecar(const std::string& folder, const std::string& name, const std::string& bytes);
    void removeSidecars(const std::string& contentUrl);

    MediaFolders folders_;
    std::unique_ptr<Filewatch> watch_;
    std::unique_ptr<FilewatchInotifySource> source_;
    std::thread follower_;
    std::atomic<bool> stopping_{false};
};

} // namespace tessarine
