#pragma once
// The contract of the demuxers that modules supply: opens a media URL, describes its streams
// and delivers their compressed packets.
#include "glimvane/core/enum.h"
#include "glimvane/core/object.h"
#include "glimvane/util/export.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tessarine {

class Frame;
struct StreamInfo;

enum class SeekType : int32_t { forward = 0, backward = 1, closest = 2 };

// The property table of SeekType: "forward", "backward", "closest", then the ending row.
GLIM_EXPORT extern const Enum seekTypeEnums[];

// What is known of the media before it is opened; an absent value is left to the media.
struct GLIM_EXPORT DemuxerOptions {
    std::optional<double> frameRate;
    std::optional<int32_t> firstFrame;
    std::optional<int32_t> lastFrame;
    // Nanoseconds.
    std::optional<int64_t> duration;
};

class GLIM_EXPORT Demuxer : public Object {
public:
    // readFrame results.
    static constexpr int32_t PacketDelivered = 0;
    static constexpr int32_t EndOfInput = 1;
    static constexpr int32_t ReadFailed = 2;

    Demuxer();
    ~Demuxer() override;

    virtual bool open(const DemuxerOptions& options, const std::string& url) = 0;
    // Meaningful to the demuxers only; the base answers false.
    virtual bool isLive();
    // Called before the demuxer is dropped or opened again.
    virtual void close() = 0;
    virtual int32_t getStreamCount() = 0;
    virtual bool getStreamInfo(int index, StreamInfo& out) = 0;
    // The next packet of any stream, with its stream index and the key-frame flag.
    virtual int32_t readFrame(Frame& packet) = 0;
    // Nanoseconds.
    virtual int64_t getDuration() = 0;
    // Positions the next readFrame at time (nanoseconds); the base cannot and answers false.
    virtual bool seek(long long time, SeekType type);

    static void registerType();
};

} // namespace tessarine
