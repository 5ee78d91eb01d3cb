#include "matroska_demuxer.h"

#include "stand_in_type.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>

namespace tessarine::modules {

void MatroskaDemuxer::registerType() {
    registerStandInType<MatroskaDemuxer, Demuxer>("MatroskaDemuxer");
}

namespace {

// Element ids, with their length markers, as the format writes them.
constexpr uint32_t kEbml = 0x1A45DFA3;
constexpr uint32_t kDocType = 0x4282;
constexpr uint32_t kSegment = 0x18538067;
constexpr uint32_t kInfo = 0x1549A966;
constexpr uint32_t kTimestampScale = 0x2AD7B1;
constexpr uint32_t kTracks = 0x1654AE6B;
constexpr uint32_t kTrackEntry = 0xAE;
constexpr uint32_t kTrackNumber = 0xD7;
constexpr uint32_t kTrackType = 0x83;
constexpr uint32_t kCodecId = 0x86;
constexpr uint32_t kDefaultDuration = 0x23E383;
constexpr uint32_t kVideo = 0xE0;
constexpr uint32_t kPixelWidth = 0xB0;
constexpr uint32_t kPixelHeight = 0xBA;
constexpr uint32_t kFourCc = 0x2EB524;
constexpr uint32_t kCluster = 0x1F43B675;
constexpr uint32_t kSimpleBlock = 0xA3;
// Elements of the segment's own level: one of them ends a cluster of unknown size.
constexpr uint32_t kSegmentLevel[] = {kInfo,      kTracks,    kCluster,   0x1C53BB6B,
                                      0x1254C367, 0x114D9B74, 0x1043A770, 0x1941A469};

struct Element {
    uint32_t id = 0;
    uint64_t data = 0; // where its content starts
    uint64_t end = 0;  // where it ends (the parent's end for an unknown size)
    bool unknownSize = false;
};

// Reads the file's bytes through positions that never go past the end given.
class Reader {
public:
    Reader(std::ifstream& file, uint64_t size) : file_(file), size_(size) {}

    bool bytes(uint64_t at, void* out, uint64_t count) {
        if (at > size_ || count > size_ - at)
            return false;
        file_.clear();
        file_.seekg(std::streamoff(at));
        return bool(file_.read(static_cast<char*>(out), std::streamsize(count)));
    }

    // A variable-length number: its value (marker kept for an id) and its length in bytes.
    std::optional<std::pair<uint64_t, int>> number(uint64_t at, int maxLength, bool keepMarker) {
        uint8_t first = 0;
        if (!bytes(at, &first, 1) || first == 0)
            return std::nullopt;
        int length = 1;
        while (!(first & (0x80 >> (length - 1))))
            ++length;
        if (length > maxLength)
            return std::nullopt;
        uint8_t rest[8] = {};
        if (length > 1 && !bytes(at + 1, rest, uint64_t(length - 1)))
            return std::nullopt;
        uint64_t value = keepMarker ? first : (first & (0xFF >> length));
        for (int i = 0; i < length - 1; ++i)
            value = value << 8 | rest[i];
        return std::pair{value, length};
    }

    // The element at that position, inside a parent that ends at parentEnd.
    std::optional<Element> element(uint64_t at, uint64_t parentEnd) {
        const auto id = number(at, 4, true);
        if (!id)
            return std::nullopt;
        const auto size = number(at + uint64_t(id->second), 8, false);
        if (!size)
            return std::nullopt;
        Element element;
        element.id = uint32_t(id->first);
        element.data = at + uint64_t(id->second) + uint64_t(size->second);
        const uint64_t unknown = (uint64_t(1) << (7 * size->second)) - 1;
        element.unknownSize = size->first == unknown;
        if (element.data > parentEnd)
            return std::nullopt;
        // A size past the parent's end is a file cut short: what is there is read.
        element.end = element.unknownSize || size->first > parentEnd - element.data
                          ? parentEnd
                          : element.data + size->first;
        return element;
    }

    std::optional<uint64_t> unsignedValue(const Element& element) {
        const uint64_t length = element.end - element.data;
        if (length > 8)
            return std::nullopt;
        uint8_t data[8] = {};
        if (!bytes(element.data, data, length))
            return std::nullopt;
        uint64_t value = 0;
        for (uint64_t i = 0; i < length; ++i)
            value = value << 8 | data[i];
        return value;
    }

    std::string text(const Element& element, uint64_t limit = 64) {
        const uint64_t length = std::min(element.end - element.data, limit);
        std::string value(length, '\0');
        if (!bytes(element.data, value.data(), length))
            return {};
        // Strings may be padded with zero bytes.
        value.resize(std::strlen(value.c_str()));
        return value;
    }

private:
    std::ifstream& file_;
    uint64_t size_;
};

struct Track {
    uint64_t number = 0;
    uint64_t type = 0;
    std::string codec;
    std::string fourCc;
    uint64_t width = 0;
    uint64_t height = 0;
    uint64_t defaultDuration = 0;
};

struct Block {
    uint64_t track = 0;
    uint64_t offset = 0;
    uint64_t size = 0;
};

// Calls visit for every child of parent, in order; a child of unknown size ends where the next
// element of the segment's level starts.
template <typename Visit>
void children(Reader& reader, const Element& parent, Visit&& visit) {
    uint64_t at = parent.data;
    while (at < parent.end) {
        const std::optional<Element> child = reader.element(at, parent.end);
        if (!child)
            return;
        visit(*child);
        if (child->end <= at)
            return;
        at = child->end;
    }
}

Track readTrack(Reader& reader, const Element& entry) {
    Track track;
    children(reader, entry, [&](const Element& e) {
        switch (e.id) {
        case kTrackNumber: track.number = reader.unsignedValue(e).value_or(0); break;
        case kTrackType: track.type = reader.unsignedValue(e).value_or(0); break;
        case kCodecId: track.codec = reader.text(e); break;
        case kDefaultDuration: track.defaultDuration = reader.unsignedValue(e).value_or(0); break;
        case kVideo:
            children(reader, e, [&](const Element& v) {
                if (v.id == kPixelWidth)
                    track.width = reader.unsignedValue(v).value_or(0);
                else if (v.id == kPixelHeight)
                    track.height = reader.unsignedValue(v).value_or(0);
                else if (v.id == kFourCc && v.end - v.data == 4)
                    track.fourCc = reader.text(v, 4);
            });
            break;
        default: break;
        }
    });
    return track;
}

// The blocks of a cluster; next is where the segment's reading goes on.
void readCluster(Reader& reader, const Element& cluster, std::vector<Block>& blocks,
                 uint64_t& next) {
    uint64_t at = cluster.data;
    while (at < cluster.end) {
        const std::optional<Element> e = reader.element(at, cluster.end);
        if (!e)
            break;
        if (cluster.unknownSize && std::find(std::begin(kSegmentLevel), std::end(kSegmentLevel),
                                             e->id) != std::end(kSegmentLevel))
            break;
        if (e->id == kSimpleBlock) {
            const auto track = reader.number(e->data, 8, false);
            uint8_t header[3] = {};
            if (track && reader.bytes(e->data + uint64_t(track->second), header, 3)) {
                const uint64_t offset = e->data + uint64_t(track->second) + 3;
                // Laced blocks hold several frames: not written by the demo, not played.
                if (!(header[2] & 0x06) && offset <= e->end)
                    blocks.push_back({track->first, offset, e->end - offset});
            }
        }
        at = e->end;
    }
    next = at;
}

} // namespace

bool MatroskaDemuxer::index(std::ifstream& file, uint64_t fileSize) {
    Reader reader(file, fileSize);
    const std::optional<Element> header = reader.element(0, fileSize);
    if (!header || header->id != kEbml)
        return false;
    std::string docType;
    children(reader, *header, [&](const Element& e) {
        if (e.id == kDocType)
            docType = reader.text(e);
    });
    if (docType != "matroska" && docType != "webm")
        return false;
    const std::optional<Element> segment = reader.element(header->end, fileSize);
    if (!segment || segment->id != kSegment)
        return false;

    std::vector<Track> tracks;
    std::vector<Block> blocks;
    uint64_t at = segment->data;
    while (at < segment->end) {
        const std::optional<Element> e = reader.element(at, segment->end);
        if (!e)
            break;
        uint64_t next = e->end;
        switch (e->id) {
        case kTracks:
            children(reader, *e, [&](const Element& t) {
                if (t.id == kTrackEntry)
                    tracks.push_back(readTrack(reader, t));
            });
            break;
        case kCluster: readCluster(reader, *e, blocks, next); break;
        default: break;
        }
        if (next <= at)
            break;
        at = next;
    }

    const auto playable = std::find_if(tracks.begin(), tracks.end(), [](const Track& t) {
        constexpr uint64_t kLimit = 1 << 16;
        return t.type == 1 && t.number > 0 && t.codec == "V_UNCOMPRESSED" && t.fourCc == "I420" &&
               t.width > 0 && t.width <= kLimit && t.height > 0 && t.height <= kLimit;
    });
    if (playable == tracks.end())
        return false;
    const uint64_t frameSize = playable->width * playable->height +
                               2 * ((playable->width + 1) / 2) * ((playable->height + 1) / 2);
    // Frames of a rate over 1000 a second, or under one in ten seconds, are none the demo wrote.
    uint64_t frameDuration = playable->defaultDuration;
    if (frameDuration < 1000000 || frameDuration > 10000000000)
        frameDuration = 40000000;
    // Pictures follow one another at the track's rate, in the order the file holds them (the
    // demo writes them so); the blocks' own times are not read.
    for (const Block& block : blocks) {
        // A block of another size would have the decoder read past its picture.
        if (block.track != playable->number || block.size != frameSize)
            continue;
        Packet packet;
        packet.offset = block.offset;
        packet.size = block.size;
        packet.duration = int64_t(frameDuration);
        if (__builtin_mul_overflow(int64_t(packets_.size()), packet.duration, &packet.pts) ||
            packet.pts > std::numeric_limits<int64_t>::max() - packet.duration)
            break;
        packets_.push_back(packet);
    }
    stream_.type = StreamType::video;
    stream_.codec = "rawvideo";
    stream_.codecDescription = "I420";
    stream_.surfaceType = SurfaceType::yuv420;
    stream_.width = int(playable->width);
    stream_.height = int(playable->height);
    stream_.fps = 1e9 / double(frameDuration);
    stream_.frameCount =
        int32_t(std::min<size_t>(packets_.size(), size_t(std::numeric_limits<int32_t>::max())));
    return true;
}

} // namespace tessarine::modules
