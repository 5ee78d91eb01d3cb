#include "y4m_demuxer.h"

#include "stand_in_type.h"

#include <cmath>
#include <sstream>

namespace tessarine::modules {

void Y4mDemuxer::registerType() { registerStandInType<Y4mDemuxer, Demuxer>("Y4mDemuxer"); }

bool Y4mDemuxer::index(std::ifstream& file, uint64_t fileSize) {
    std::string header;
    if (!std::getline(file, header) || header.rfind("YUV4MPEG2", 0) != 0)
        return false;
    int width = 0;
    int height = 0;
    long rateNum = 25;
    long rateDen = 1;
    std::string chroma = "420jpeg";
    std::istringstream fields(header.substr(9));
    std::string field;
    while (fields >> field) {
        const std::string value = field.substr(1);
        switch (field[0]) {
        case 'W': width = std::stoi(value); break;
        case 'H': height = std::stoi(value); break;
        case 'F':
            if (std::sscanf(value.c_str(), "%ld:%ld", &rateNum, &rateDen) != 2 || rateNum <= 0 ||
                rateDen <= 0)
                return false;
            break;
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
    const int64_t frameDuration = int64_t(std::llround(1e9 * double(rateDen) / double(rateNum)));
    std::string frameHeader;
    for (;;) {
        if (!std::getline(file, frameHeader))
            break;
        if (frameHeader.rfind("FRAME", 0) != 0)
            return false;
        const auto offset = uint64_t(file.tellg());
        if (offset + frameSize > fileSize)
            break;
        Packet packet;
        packet.offset = offset;
        packet.size = frameSize;
        packet.pts = int64_t(packets_.size()) * frameDuration;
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
