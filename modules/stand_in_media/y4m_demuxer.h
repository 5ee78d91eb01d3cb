#pragma once
// YUV4MPEG2 files (".y4m"): one raw picture stream, 4:2:0, 4:2:2, 4:4:4 or mono, codec
// "rawvideo-y4m".
#include "file_demuxer.h"

namespace tessarine::modules {

class Y4mDemuxer : public FileDemuxer {
public:
    static void registerType();

protected:
    bool index(std::ifstream& file, uint64_t fileSize) override;
};

} // namespace tessarine::modules
