#pragma once
// Matroska files (".mkv") that hold uncompressed 4:2:0 pictures (codec "V_UNCOMPRESSED", four
// character code "I420"), as the demo writes its clips: the first such video track, its
// simple blocks as packets, codec "rawvideo". Anything else in the file is skipped; a file
// without such a track is not played.
#include "file_demuxer.h"

namespace tessarine::modules {

class MatroskaDemuxer : public FileDemuxer {
public:
    static void registerType();

protected:
    bool index(std::ifstream& file, uint64_t fileSize) override;
};

} // namespace tessarine::modules
