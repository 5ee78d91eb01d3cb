#pragma once
// What the stand-in file demuxers share: the file, one stream, and packets that are byte
// ranges of the file at known times, every one a key frame.
#include "glimvane/core/demuxer.h"
#include "glimvane/core/stream_info.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace tessarine::modules {

class FileDemuxer : public Demuxer {
public:
    bool open(const DemuxerOptions& options, const std::string& url) override;
    void close() override;
    int32_t getStreamCount() override;
    bool getStreamInfo(int index, StreamInfo& out) override;
    int32_t readFrame(Frame& packet) override;
    int64_t getDuration() override;
    // Every packet is a key frame: positions at the packet holding the time.
    bool seek(long long time, SeekType type) override;

protected:
    struct Packet {
        uint64_t offset = 0;
        uint64_t size = 0;
        int64_t pts = 0;
        int64_t duration = 0;
    };
    // Reads the header, fills stream_ and packets_; false for a file it cannot play.
    virtual bool index(std::ifstream& file, uint64_t fileSize) = 0;

    StreamInfo stream_;
    std::vector<Packet> packets_;

private:
    std::ifstream file_;
    size_t next_ = 0;
    bool open_ = false;
};

// The local file path of a "file://" URL or of a plain path; empty for other protocols.
std::string localPathOf(const std::string& url);

} // namespace tessarine::modules
