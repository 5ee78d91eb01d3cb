/*
 * Turns a media file or an image sequence into a metadata record and a small picture. The file's
 * extension picks the way: sound and video go through a demuxer, stills through Qt's image reader,
 * and a sequence is described by its first frame as if it were one video stream. Each way fills
 * the same ProbedMedia and hands its picture to addThumbnail, which needs the record's content URL
 * to be set by then. A failed open or read ends the probing early but keeps what the record
 * already holds.
 */
#include "media_probe.h"

#include "glimvane/core/demuxer.h"
#include "glimvane/core/formats.h"
#include "glimvane/core/frame.h"
#include "glimvane/core/stream_info.h"
#include "glimvane/util/buffer.h"
#include "glimvane/util/log.h"
#include "glimvane/util/uriutils.h"

#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numeric>

namespace tessarine {

namespace {

// Lower case and without the dot: "Clip.MP4" gives "mp4", a name without an extension gives an
// empty string.
std::string lowerExtension(const std::string& path) {
    std::string extension = std::filesystem::path(path).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return extension.empty() ? extension : extension.substr(1);
}

// Compares exactly, so the extension must already be in lower case. The name alone decides; the
// content is not looked at.
MediaType typeOfExtension(const std::string& extension) {
    static const std::pair<const char*, MediaType> known[] = {
        {"y4m", MediaType::videoFile},  {"mp4", MediaType::videoFile},  {"mov", MediaType::videoFile},
        {"mkv", MediaType::videoFile},  {"wav", MediaType::audioFile},  {"mp3", MediaType::audioFile},
        {"flac", MediaType::audioFile}, {"png", MediaType::imageFile},  {"jpg", MediaType::imageFile},
        {"jpeg", MediaType::imageFile}, {"bmp", MediaType::imageFile},  {"gif", MediaType::imageFile},
    };
    for (const auto& [name, type] : known)
        if (extension == name)
            return type;
    return MediaType::unknown;
}

std::pair<int32_t, int32_t> aspectOf(int32_t width, int32_t height) {
    // 1920 x 1080 has the divisor 120 and gives 16:9. The divisor is 0 only when both edges are 0,
    // which gives 0:1 instead of a division by zero.
    const int32_t divisor = std::gcd(width, height);
    return divisor > 0 ? std::pair{width / divisor, height / divisor} : std::pair{0, 1};
}

const char* pixelFormatOf(SurfaceType type) {
    switch (type) {
    case SurfaceType::yuv420: return "yuv420p";
    case SurfaceType::yuv422: return "yuv422p";
    case SurfaceType::yuv444: return "yuv444p";
    case SurfaceType::gray: return "gray";
    default: return "";
    }
}

// The sample format of a PCM codec name ("pcm_s16le" gives "s16").
std::string sampleFormatOf(const std::string& codec) {
    static const std::pair<const char*, const char*> known[] = {
        {"pcm_u8", "u8"}, {"pcm_s16le", "s16"}, {"pcm_s24le", "s24"}, {"pcm_s32le", "s32"}, {"pcm_f32le", "flt"}};
    for (const auto& [name, format] : known)
        if (codec == name)
            return format;
    // A codec outside the table stands for its own sample format: "mp3" stays "mp3".
    return codec;
}

bool decodable(const std::string& codec) { return !Formats::get()->findDecoders(codec).empty(); }

// Planar 8-bit YUV (full range, BT.601) to RGB; a null picture for other layouts.
QImage pictureOf(const StreamInfo& stream, const Buffer& packet) {
    // The halved chroma edges are rounded up, so an odd edge keeps a sample for its last pixel: a
    // width of 5 has 3 chroma columns.
    int chromaWidth = (stream.width + 1) / 2;
    int chromaHeight = (stream.height + 1) / 2;
    switch (stream.surfaceType) {
    case SurfaceType::yuv420: break;
    case SurfaceType::yuv422: chromaHeight = stream.height; break;
    case SurfaceType::yuv444: chromaWidth = stream.width; chromaHeight = stream.height; break;
    // Without chroma planes the size check below asks for luma alone.
    case SurfaceType::gray: chromaWidth = chromaHeight = 0; break;
    default: return {};
    }
    // Widened to size_t before multiplying, so a large picture does not overflow int. A 320 x 180
    // yuv420 picture has 57600 luma bytes and 14400 in each chroma plane, 86400 in all.
    const size_t lumaSize = size_t(stream.width) * stream.height;
    const size_t chromaSize = size_t(chromaWidth) * chromaHeight;
    // The planes are read without further checks, so a packet too short for all three is turned
    // down here.
    if (packet.size < lumaSize + 2 * chromaSize)
        return {};
    const uint8_t* luma = packet.data;
    const uint8_t* blue = luma + lumaSize;
    const uint8_t* red = blue + chromaSize;
    QImage image(stream.width, stream.height, QImage::Format_RGB32);
    for (int y = 0; y < stream.height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const int chromaY = chromaHeight == stream.height ? y : y / 2;
        for (int x = 0; x < stream.width; ++x) {
            const double l = luma[size_t(y) * stream.width + x];
            // Both stay 0 for gray, which makes red, green and blue equal to the luma.
            double u = 0, v = 0;
            if (chromaWidth > 0) {
                const size_t at = size_t(chromaY) * chromaWidth + (chromaWidth == stream.width ? x : x / 2);
                u = blue[at] - 128.0;
                v = red[at] - 128.0;
            }
            // Strong colours leave the byte range: luma 255 with a red sample of 255 gives about
            // 433 and is cut to 255.
            auto channel = [](double value) { return std::clamp(int(std::lround(value)), 0, 255); };
            line[x] = qRgb(channel(l + 1.402 * v), channel(l - 0.344136 * u - 0.714136 * v), channel(l + 1.772 * u));
        }
    }
    return image;
}

// Fills the stream records and the duration, and leaves the first video picture in picture, which
// stays null when there is none. The container's size must be set beforehand, as the bitrate is
// worked out from it.
void probeStreams(const std::string& path, ProbedMedia& probed, QImage& picture) {
    MediaMetadata& metadata = probed.metadata;
    Ref<Demuxer> demuxer = Formats::get()->findDemuxer(path);
    if (!demuxer || !demuxer->open(DemuxerOptions{}, path)) {
        TLOG_WARNING("No module opens {}", path);
        return;
    }
    // The demuxer counts in nanoseconds: 2500000000 becomes 2.5 seconds.
    const double seconds = double(demuxer->getDuration()) / 1e9;
    metadata.duration = seconds;
    metadata.container.supported = true;
    // The average over the whole file, given to each of its streams alike: 1000000 bytes lasting 8
    // seconds make 1000000 bits per second. It is 0 when the size or the duration is unknown.
    const int64_t bitrate =
        metadata.container.size && seconds > 0 ? int64_t(double(*metadata.container.size) * 8 / seconds) : 0;
    int videoStream = -1;
    StreamInfo videoInfo;
    // A container without streams counts as not supported.
    bool allDecodable = demuxer->getStreamCount() > 0;
    for (int index = 0; index < demuxer->getStreamCount(); ++index) {
        StreamInfo stream;
        if (!demuxer->getStreamInfo(index, stream))
            continue;
        const bool supported = decodable(stream.codec);
        // One stream without a decoder makes the whole file not supported, even a stream that is
        // neither video nor audio and gets no record below.
        allDecodable = allDecodable && supported;
        if (stream.type == StreamType::video) {
            VideoInfo video;
            video.frame.width = stream.width;
            video.frame.height = stream.height;
            video.frame.codec = stream.codec;
            video.frame.colorSpace = ColorSpace::rec601;
            video.frame.pixelFormatDescription = pixelFormatOf(stream.surfaceType);
            video.frame.profileDescription = stream.codecDescription;
            video.frame.aspectRatio = aspectOf(stream.width, stream.height);
            video.framerate = stream.fps;
            video.averageFramerate = stream.fps;
            video.duration = seconds;
            video.supported = supported;
            video.bitrate = bitrate;
            metadata.video.push_back(std::move(video));
            // Only the first video stream supplies the thumbnail; its properties are kept because
            // they give the layout of its packets.
            if (videoStream < 0) {
                videoStream = index;
                videoInfo = stream;
            }
        } else if (stream.type == StreamType::audio) {
            AudioInfo audio;
            audio.sampleRate = stream.sampleRate;
            audio.channels = uint16_t(stream.channels);
            audio.codec = stream.codec;
            audio.sampleFormatDescription = sampleFormatOf(stream.codec);
            audio.duration = seconds;
            audio.bitrate = bitrate;
            audio.supported = supported;
            metadata.audio.push_back(std::move(audio));
        }
    }
    metadata.supported = allDecodable;
    // The thumbnail shows the first picture.
    Frame packet;
    // Packets of other streams are passed over until the first one of the chosen stream with data.
    // Its bytes are taken as raw planes, without a decoder. A file with no video stream is not
    // read at all.
    while (videoStream >= 0 && demuxer->readFrame(packet) == Demuxer::PacketDelivered) {
        if (packet.getStreamIndex() != videoStream || !packet.getBuffer())
            continue;
        picture = pictureOf(videoInfo, *packet.getBuffer());
        break;
    }
    demuxer->close();
}

// The picture of a still or of an image sequence's frame, and what it shows of its kind.
bool readPicture(const std::string& path, FrameInfo& frame, QImage& picture) {
    QImageReader reader(QString::fromStdString(path));
    // Known before the read only.
    const QByteArray format = reader.format();
    if (!reader.read(&picture)) {
        TLOG_WARNING("The picture {} does not read: {}", path, reader.errorString().toStdString());
        return false;
    }
    frame.width = picture.width();
    frame.height = picture.height();
    frame.codec = format.toStdString();
    frame.colorSpace = ColorSpace::rec709;
    frame.pixelFormatDescription = picture.hasAlphaChannel() ? "rgba" : "rgb24";
    frame.aspectRatio = aspectOf(frame.width, frame.height);
    return true;
}

// Playable only when a module plays pictures of this kind.
bool picturesPlayable(const std::string& extension) {
    return !Formats::get()->findDemuxersByExtension(extension).empty();
}

void probeStill(const std::string& path, const std::string& extension, ProbedMedia& probed,
                QImage& picture) {
    MediaMetadata& metadata = probed.metadata;
    ImageInfo image;
    if (!readPicture(path, image.frame, picture))
        return;
    // The container is supported once the picture reads; whether the still can be played is a
    // separate question, answered by the modules below.
    metadata.container.supported = true;
    image.supported = picturesPlayable(extension);
    // Copied before the record is moved into the metadata on the next line.
    metadata.supported = image.supported;
    metadata.image = std::move(image);
}

// The thumbnail box's copy of the picture, and its reference in the metadata.
void addThumbnail(ProbedMedia& probed, const QImage& picture) {
    // Sound, or a picture that could not be made, gets neither a thumbnail nor a reference to one.
    if (picture.isNull())
        return;
    // A picture that fits the box is kept as it is. A larger one shrinks until both edges fit:
    // 1920 x 1080 becomes 320 x 180, 1000 x 1000 becomes 180 x 180.
    probed.thumbnail = picture.width() <= kThumbnailWidth && picture.height() <= kThumbnailHeight
                           ? picture
                           : picture.scaled(kThumbnailWidth, kThumbnailHeight, Qt::KeepAspectRatio,
                                            Qt::SmoothTransformation);
    probed.metadata.thumbnails[ThumbnailSize::small] =
        MediaThumbnail(thumbnailUrlOf(probed.metadata.contentUrl),
                       uint32_t(probed.thumbnail.width()), uint32_t(probed.thumbnail.height()));
}

} // namespace

std::string thumbnailUrlOf(const std::string& contentUrl) {
    // The content URL is encoded because it travels as the value of a query parameter.
    return "/api/core/v1/thumbnails/?file=" + URIUtils::uriEncode(contentUrl);
}

std::optional<ProbedMedia> probeMediaFile(const std::string& path, const std::string& contentUrl) {
    const std::string extension = lowerExtension(path);
    const MediaType type = typeOfExtension(extension);
    if (type == MediaType::unknown)
        return std::nullopt;
    ProbedMedia probed;
    MediaMetadata& metadata = probed.metadata;
    metadata.contentUrl = contentUrl;
    metadata.type = type;
    // With an error code file_size does not throw; when it fails the size stays unset and the
    // bitrate comes out as 0.
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (!error)
        metadata.container.size = int64_t(size);
    QImage picture;
    if (type == MediaType::imageFile)
        probeStill(path, extension, probed, picture);
    else
        probeStreams(path, probed, picture);
    addThumbnail(probed, picture);
    return probed;
}

ProbedMedia probeImageSequence(const std::string& folder, const ImageSequenceInfo& sequence,
                               const std::string& contentUrl) {
    ProbedMedia probed;
    MediaMetadata& metadata = probed.metadata;
    metadata.contentUrl = contentUrl;
    metadata.type = MediaType::imageSequence;
    metadata.imageSequence = sequence;
    int64_t size = 0;
    for (const std::string& name : sequence.getFrameFilenames()) {
        std::error_code error;
        const auto bytes = std::filesystem::file_size(std::filesystem::path(folder) / name, error);
        // A frame whose size cannot be read adds nothing, and the others still count.
        if (!error)
            size += int64_t(bytes);
    }
    metadata.container.size = size;
    // The frames make one picture stream; the first one tells its kind and is its thumbnail.
    VideoInfo video;
    QImage picture;
    const std::string first =
        (std::filesystem::path(folder) / sequence.format.toFileName(sequence.start)).string();
    // The record returned here still carries the type, the range and the total size, but no video
    // stream, duration or thumbnail.
    if (!readPicture(first, video.frame, picture))
        return probed;
    metadata.container.supported = true;
    // Both ends belong to the range: frames 1 to 120 are 120 pictures and last 2 seconds at 60 per
    // second. The subtraction is done in double, so a wide range cannot overflow.
    const double frames = double(sequence.end) - double(sequence.start) + 1;
    video.framerate = kImageSequenceFramerate;
    video.averageFramerate = kImageSequenceFramerate;
    video.duration = frames / kImageSequenceFramerate;
    video.supported = picturesPlayable(sequence.format.extension);
    // The duration and the supported flag are read from video before it is moved into the list.
    metadata.duration = video.duration;
    metadata.supported = video.supported;
    metadata.video.push_back(std::move(video));
    addThumbnail(probed, picture);
    return probed;
}

QByteArray encodeThumbnail(const QImage& thumbnail) {
    if (thumbnail.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer writes straight into bytes, which therefore holds the JPEG once save succeeds.
    buffer.open(QIODevice::WriteOnly);
    if (!thumbnail.save(&buffer, "JPG", 85)) {
        TLOG_WARNING("A thumbnail could not be encoded");
        // Partly written bytes are not handed out: the caller gets an empty array, as for a null
        // picture.
        return {};
    }
    return bytes;
}

} // namespace tessarine
