#pragma once
// The demuxer of the "test" protocol: media made up from its URL, for tests of the decode
// pipeline. test://<name>?<key>=<value>&... with
//   duration=<ms> (default: the duration the pipeline passes, else 2000)
//   video=0|1 (1), fps=<rate> (25), keyint=<frames between key frames> (1),
//   width=<px> (16), height=<px> (16), still=0|1 (0: one picture)
//   audio=0|1 (0), rate=<Hz> (48000), channels=<n> (2), audioms=<ms per packet> (20)
//   videocodec=<name> ("test-video"), audiocodec=<name> ("test-audio")
//   failopen=1 (open fails), failread=<n> (the n-th read fails, counted from 1)
#include "glimvane/core/demuxer.h"
#include "glimvane/core/stream_info.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tessarine::modules {

class SyntheticDemuxer : public Demuxer {
public:
    bool open(const DemuxerOptions& options, const std::string& url) override;
    void close() override;
    int32_t getStreamCount() override;
    bool getStreamInfo(int index, StreamInfo& out) override;
    int32_t readFrame(Frame& packet) override;
    int64_t getDuration() override;
    bool seek(long long time, SeekType type) override;

    static void registerType();

private:
    int64_t videoPts(int64_t index) const { return index * frameDuration_; }
    int64_t audioPts(int64_t index) const { return index * audioDuration_; }

    std::vector<StreamInfo> streams_;
    int videoIndex_ = -1;
    int audioIndex_ = -1;
    int64_t duration_ = 0;
    int64_t frameDuration_ = 0;
    int64_t audioDuration_ = 0;
    int64_t videoCount_ = 0;
    int64_t audioCount_ = 0;
    int64_t keyInterval_ = 1;
    int64_t nextVideo_ = 0;
    int64_t nextAudio_ = 0;
    int64_t reads_ = 0;
    int64_t failRead_ = 0;
};

} // namespace tessarine::modules
