#pragma once
// Where the loopback server keeps its media and what it knows of them, all inside its data
// folder: the media files (the root of every "file://" media URL), their ".meta" and ".thumb"
// sidecars, and a scratch folder where sidecars are written before they are moved in place,
// so that watchers of the sidecar folders never see one half written.
#include <string>

namespace tessarine {

struct MediaFolders {
    std::string media;
    std::string metadata;
    std::string thumbnails;
    std::string scratch;

    static MediaFolders inside(const std::string& dataFolder) {
        return {dataFolder + "/media", dataFolder + "/cache/metadata", dataFolder + "/cache/thumbnails",
                dataFolder + "/cache/scratch"};
    }
};

} // namespace tessarine
