#pragma once
// Keeps the sidecars of the media folder current: each media file, in the folder or in any
// folder below it, gets a ".meta" sidecar with its probed metadata and, when it has a
// picture, a ".thumb" JPEG, named after its content URL; so does each image sequence found
// among a folder's pictures (its frames keep their own sidecars as stills). Whatever goes
// takes its sidecars with it. The SDK's metadata service reads the sidecars from there.
// Hidden entries and links are passed over (media_tree.h).
#include "media_folders.h"

#include "glimvane/media/image_sequence_info.h"

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace tessarine {

class Filewatch;
class FilewatchInotifySource;
struct FilewatchEvent;
struct ProbedMedia;

class MediaIndexer {
public:
    explicit MediaIndexer(MediaFolders folders);
    // Stops following the folder.
    ~MediaIndexer();

    MediaIndexer(const MediaIndexer&) = delete;
    MediaIndexer& operator=(const MediaIndexer&) = delete;

    // Describes every medium whose metadata sidecar is missing or older than its files, and
    // removes the sidecars of media that are gone; returns when done.
    void indexAll();
    // From now on, follows the folders' changes on a thread of its own.
    void start();

    // Any thread. "file:///" and the path below the media folder, encoded; empty for a path
    // outside it.
    std::string contentUrlOf(const std::string& path) const;

    // Writes (or replaces) the file's sidecars; a file that is not media gets none.
    void describe(const std::string& path);
    // Removes the sidecars of the file's URL.
    void forget(const std::string& path);

private:
    // The sequences of a folder, by content URL.
    using Sequences = std::map<std::string, ImageSequenceInfo>;

    void follow();
    // Files are described or forgotten at once; the folders whose files changed are noted for
    // their sequences, which are looked at once per batch of events.
    void handle(const FilewatchEvent& event, std::map<std::string, std::set<std::string>>& changed);
    // Watches the folder and every folder below it, describes their files and finds their
    // sequences: a folder that arrives whole brings no event for its content.
    void adoptFolder(const std::string& folder);
    // Stops watching the folder and those below it and removes the sidecars of their media.
    void dropFolder(const std::string& folder);
    // Finds the folder's sequences again: new ones are described, gone ones forgotten, and
    // those whose range changed or among whose frames a file changed are described anew.
    void refreshSequences(const std::string& folder, const std::set<std::string>& changedNames);
    void describeSequence(const std::string& folder, const std::string& url,
                          const ImageSequenceInfo& sequence);
    // The thumbnail first, then the metadata: whoever hears of the metadata finds its thumbnail.
    void writeSidecars(const ProbedMedia& probed);
    // Writes the bytes aside, then moves them over the sidecar in one step.
    bool placeSidecar(const std::string& folder, const std::string& name, const std::string& bytes);
    void removeSidecars(const std::string& contentUrl);
    // The content URLs of the sidecars in the metadata folder.
    std::vector<std::string> describedUrls() const;

    MediaFolders folders_;
    std::unique_ptr<Filewatch> watch_;
    std::unique_ptr<FilewatchInotifySource> source_;
    // Watched folders (follower thread only).
    std::set<std::string> watched_;
    // The sequences described, by folder (indexAll, then the follower thread only).
    std::map<std::string, Sequences> sequences_;
    std::thread follower_;
    std::atomic<bool> stopping_{false};
};

} // namespace tessarine
