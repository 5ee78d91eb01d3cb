#include "y4m_demuxer.h"

#include "stand_in_type.h"

#include <charconv>
#include <limits>
#include <optional>
#include <sstream>
#include <string_view>

namespace tessarine::modules {

void Y4mDemuxer::registerType() { registerStandInType<Y4mDemuxer, Demuxer>("Y4mDemuxer"); }

namespace {

// A whole field value as a positive decimal number no larger than limit; nullopt otherwise.
std::optional<int64_t> positiveNumber(std::string_view text, int64_t limit) {
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value <= 0 || value > limit)
        return std::nullopt;
    return value;
}

} // namespace

bool Y4mDemuxer::index(std::ifstream& file, uint64_t fileSize) {
    std::string header;
    if (!std::getline(file, header) || header.rfind("YUV4MPEG2", 0) != 0)
        return false;
    int width = 0;
    int height = 0;
    int64_t rateNum = 25;
    int64_t rateDen = 1;
    std::string chroma = "420jpeg";
    std::istringstream fields(header.substr(9));
    std::string field;
    // A field that does not read is a file this demuxer cannot play, never an exception: the
    // file may be anything that was dropped into a media folder.
    constexpr int64_t kIntLimit = std::numeric_limits<int32_t>::max();
    while (fields >> field) {
        const std::string_view value = std::string_view(field).substr(1);
        switch (field[0]) {
        case 'W':
        case 'H': {
            const std::optional<int64_t> size = positiveNumber(value, kIntLimit);
            if (!size)
                return false;
            (field[0] == 'W' ? width : height) = int(*size);
            break;
        }
        case 'F': {
            const size_t colon = value.find(':');
            if (colon == std::string_view::npos)
                return false;
            const std::optional<int64_t> num = positiveNumber(value.substr(0, colon), kIntLimit);
            const std::optional<int64_t> den = positiveNumber(value.substr(colon + 1), kIntLimit);
            if (!num || !den)
                return false;
            rateNum = *num;
            rateDen = *den;
            break;
        }
        case 'C': chroma = value; break;
        default: break;
        }
    }
    if (width <= 0 || height <= 0)
        return false;
    const uint64_t luma = uint64_t(width) * uint64_t(height);
    const uint64_t halfWidth = (uint64_t(width) + 1) / 2;
    const uint64_t halfHeight = (uint64_t(height) + 1) / 2;
    uint64_t frameSize = 0;
    if (chroma.rfind("420", 0) == 0) {
        stream_.surfaceType = SurfaceType::yuv420;
        frameSize = luma + 2 * halfWidth * halfHeight;
    } else if (chroma == "422") {
        stream_.surfaceType = SurfaceType::yuv422;
        frameSize = luma + 2 * halfWidth * uint64_t(height);
    } else if (chroma == "444") {
        stream_.surfaceType = SurfaceType::yuv444;
        frameSize = 3 * luma;
    } else if (chroma == "mono") {
        stream_.surfaceType = SurfaceType::gray;
        frameSize = luma;
    } else {
        return false;
    }
    // Both terms are below 2^31, so this neither overflows nor loses precision; a rate so high
    // that a frame lasts under half a nanosecond has no time line.
    const int64_t frameDuration = (1000000000 * rateDen + rateNum / 2) / rateNum;
    if (frameDuration <= 0)
        return false;
    std::string frameHeader;
    for (;;) {
        // A frame header that the file ends in, without its newline, has no picture after it.
        if (!std::getline(file, frameHeader) || file.eof())
            break;
        if (frameHeader.rfind("FRAME", 0) != 0)
            return false;
        const auto offset = uint64_t(file.tellg());
        if (offset + frameSize > fileSize)
            break;
        Packet packet;
        packet.offset = offset;
        packet.size = frameSize;
        // Frames so long that the clip's end is past the time line's end make no playable file.
        if (__builtin_mul_overflow(int64_t(packets_.size()), frameDuration, &packet.pts) ||
            packet.pts > std::numeric_limits<int64_t>::max() - frameDuration)
            return false;
        packet.duration = frameDuration;
        packets_.push_back(packet);
        file.seekg(std::streamoff(offset + frameSize));
    }
    file.clear();
    stream_.type = StreamType::video;
    stream_.codec = "rawvideo-y4m";
    stream_.codecDescription = "C" + chroma;
    stream_.width = width;
    stream_.height = height;
    stream_.fps = double(rateNum) / double(rateDen);
    stream_.frameCount = int32_t(packets_.size());
    return true;
}

} // namespace tessarine::modules
