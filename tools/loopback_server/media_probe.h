#pragma once
// What the loopback server tells of one media file: its metadata record, probed with the
// demuxers that the loaded media modules register (so "supported" means the server can play
// it), and the picture its thumbnail is made from.
#include "glimvane/media/image_sequence_info.h"
#include "glimvane/media/media_metadata.h"

#include <QByteArray>
#include <QImage>

#include <optional>
#include <string>

namespace tessarine {

struct ProbedMedia {
    MediaMetadata metadata;
    // The first video frame or the still, scaled into the thumbnail box; null for sound.
    QImage thumbnail;
};

// Largest thumbnail edges; the picture's aspect ratio is kept and it is never enlarged.
constexpr int kThumbnailWidth = 320;
constexpr int kThumbnailHeight = 180;

// A sequence of pictures has no rate of its own: it is described at the rate the desktop
// program imports sequences at unless told otherwise. A slot plays it at the slot's rate.
constexpr double kImageSequenceFramerate = 60.0;

// The route that serves a media file's thumbnail, for the metadata's thumbnail references.
std::string thumbnailUrlOf(const std::string& contentUrl);

// Nothing for a file whose name is not that of a media file (by its extension). A media file
// that no module can open is described as not supported.
std::optional<ProbedMedia> probeMediaFile(const std::string& path, const std::string& contentUrl);

// The sequence of frames in folder (its format names them without the folder): the range,
// the frames' total size, the first frame's picture properties and thumbnail. A first frame
// that does not read leaves the container not supported.
ProbedMedia probeImageSequence(const std::string& folder, const ImageSequenceInfo& sequence,
                               const std::string& contentUrl);

// The thumbnail as JPEG; empty for a null picture.
QByteArray encodeThumbnail(const QImage& thumbnail);

} // namespace tessarine
