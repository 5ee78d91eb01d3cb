#pragma once
// The probed description of one media file: kind, playability, duration, container, streams,
// picture properties, image-sequence range and thumbnails. Its JSON form is the content of
// the ".meta" sidecars, the server's metadata replies and a slot's "metadata" member.
//
// parseJson of every record reads the keys it knows into the record as it is (missing keys
// keep their members) and fails on a value that is not an object; numbers read into integer
// members are truncated toward zero and kept in the member's width.
#include "glimvane/graphics/color_enums.h"
#include "glimvane/media/image_sequence_info.h"
#include "glimvane/media/media_type.h"
#include "glimvane/media/thumbnail.h"
#include "glimvane/time/date.h"
#include "glimvane/util/export.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tessarine {

class Json;

struct GLIM_EXPORT MediaContainerInfo {
    bool supported = false;
    std::optional<int64_t> size;
    std::optional<DateTime> created;
    std::optional<DateTime> modified;
    MediaCaveats caveats;

    Json toJson() const;
    // A date that is not ISO text fails the record.
    bool parseJson(const Json& json);
    bool operator==(const MediaContainerInfo&) const = default;
};

// Picture properties shared by video streams and still images; written flat into their
// owner's JSON object.
struct GLIM_EXPORT FrameInfo {
    int32_t width = 0;
    int32_t height = 0;
    std::string codec;
    ColorSpace colorSpace = ColorSpace::unknown;
    std::string pixelFormatDescription;
    std::string profileDescription;
    // Numerator and denominator; rebuilt from width and height in lowest terms when read.
    std::pair<int32_t, int32_t> aspectRatio{0, 1};

    // Adds the picture keys to an object.
    void writeJson(Json& object) const;
    Json toJson() const;
    bool parseJson(const Json& json);
    bool operator==(const FrameInfo&) const = default;
};

struct GLIM_EXPORT VideoInfo {
    // Carried by no JSON form.
    uint16_t reserved = 0;
    int64_t bitrate = 0;
    FrameInfo frame;
    double framerate = 0.0;
    double averageFramerate = 0.0;
    ColorRange colorRange = ColorRange::unknown;
    std::optional<double> duration;
    bool supported = false;
    MediaCaveats caveats;

    Json toJson() const;
    bool parseJson(const Json& json);
    bool operator==(const VideoInfo&) const = default;
};

// "channels", "codec" and "caveats" are written but not read.
struct GLIM_EXPORT AudioInfo {
    // Carried by no JSON form.
    uint16_t reserved = 0;
    int32_t sampleRate = 0;
    uint16_t channels = 0;
    std::string codec;
    int64_t bitrate = 0;
    std::string sampleFormatDescription;
    // Any value read, null included, makes it present.
    std::optional<double> duration;
    std::optional<std::string> language;
    bool supported = false;
    MediaCaveats caveats;

    Json toJson() const;
    bool parseJson(const Json& json);
    bool operator==(const AudioInfo&) const = default;
};

struct GLIM_EXPORT ImageInfo {
    FrameInfo frame;
    bool supported = false;
    MediaCaveats caveats;

    Json toJson() const;
    bool parseJson(const Json& json);
    bool operator==(const ImageInfo&) const = default;
};

struct GLIM_EXPORT MediaMetadata {
    std::string contentUrl;
    MediaType type = MediaType::unknown;
    bool supported = false;
    MediaCaveats caveats;
    std::optional<double> duration;
    MediaContainerInfo container;
    std::vector<VideoInfo> video;
    std::vector<AudioInfo> audio;
    std::optional<ImageSequenceInfo> imageSequence;
    std::optional<ImageInfo> image;
    std::unordered_map<ThumbnailSize, MediaThumbnail> thumbnails;

    Json toJson() const;
    // Keys in ascending order; the first one that fails ends the parse with false, the keys
    // before it applied.
    bool parseJson(const Json& json);
    bool operator==(const MediaMetadata&) const = default;
};

} // namespace tessarine
