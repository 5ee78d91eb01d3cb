/*
 * Decides what a pipeline may open for a media URL: a scheme other than file passes through
 * unchanged if a registered demuxer serves it, and everything else becomes a path resolved against
 * the media root.
 */
#include "media_input.h"

#include "glimvane/core/application.h"
#include "glimvane/core/formats.h"
#include "glimvane/util/log.h"
#include "glimvane/util/uri.h"
#include "glimvane/util/uriutils.h"

namespace tessarine {

std::string playbackMediaRoot() {
    const Application* application = Application::instance();
    std::string root = application ? application->getMediaDir() : std::string();
    return root.empty() ? std::string("/moravelle/media") : root;
}

std::optional<std::string> resolveMediaInput(const std::string& url) {
    const std::string scheme = URI(url).getScheme();
    // A URL without a scheme takes the same route as a file URL, so a bare path is also resolved
    // against the media root.
    if (!scheme.empty() && scheme != "file") {
        const Formats* formats = Formats::get();
        if (!formats || formats->findDemuxersByProtocol(scheme).empty()) {
            TLOG_WARNING("Refused media URL with unserved scheme: {}", url);
            return std::nullopt;
        }
        return url;
    }
    const std::string root = playbackMediaRoot();
    std::string path = URIUtils::fileUrlToPath(url, root.c_str());
    if (path.empty()) {
        TLOG_WARNING("Refused media URL outside the media folder: {}", url);
        return std::nullopt;
    }
    return path;
}

} // namespace tessarine
