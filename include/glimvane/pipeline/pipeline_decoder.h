#pragma once
// One elementary stream of a decode pipeline: a format decoder behind a queue of packets it
// has not taken yet, with every decoded frame moved onto the pipeline's continuous time line
// and the stream cut at the outpoint. Runs on the pipeline's thread only; nothing is locked.
#include "glimvane/core/decoder.h"
#include "glimvane/core/demuxer.h"
#include "glimvane/core/frame.h"
#include "glimvane/util/export.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

namespace tessarine {

struct StreamInfo;

// The shift of the time line, shared by the video and audio decoders of one pipeline so that
// both streams move together when the media loops.
class GLIM_EXPORT PipelineFrameSynchronizer {
public:
    // Empties the start offset and zeroes the loop offset; the endpoints stay.
    void resetOffsets();
    // The first report after a reset fixes the start offset at -inpoint.
    void setMediaEndpoints(long long inpoint, long long outpoint);
    int64_t getCurrentOffset() const;
    // Adds the played range (outpoint - inpoint), or -inpoint before any outpoint is known.
    void applyLoopOffset(long long inpoint);
    std::optional<int64_t> getOutpoint() const { return outpoint_; }

private:
    std::optional<int64_t> startOffset_;
    int64_t loopOffset_ = 0;
    std::optional<int64_t> inpoint_;
    std::optional<int64_t> outpoint_;
};

enum class PipelineDecodeStatus : int32_t {
    Ok = 0,
    // The stream has ended; the last frame, cut at the outpoint, may come with it.
    EndOfStream = 1,
    SendFailed = 2,
    ReceiveFailed = 3,
};

struct GLIM_EXPORT PipelineDecodeResult {
    std::optional<Frame> frame;
    PipelineDecodeStatus status = PipelineDecodeStatus::Ok;
};

class GLIM_EXPORT PipelineDecoder {
public:
    PipelineDecoder(Ref<Decoder> decoder, std::shared_ptr<PipelineFrameSynchronizer> sync);
    // Closes the format decoder.
    ~PipelineDecoder();
    PipelineDecoder(const PipelineDecoder&) = delete;
    PipelineDecoder& operator=(const PipelineDecoder&) = delete;

    // A decoder for the stream's codec, opened; absent (logged, except for an empty codec
    // name) when none can be had.
    static std::unique_ptr<PipelineDecoder> open(DecoderOptions options, const StreamInfo& stream,
                                                 std::shared_ptr<PipelineFrameSynchronizer> sync);

    // Dropped once the stream has ended.
    void sendFrame(Frame packet);
    // Offers at most one packet and takes at most one frame.
    PipelineDecodeResult receiveFrame();
    // The decoder's answer to the oldest packet (0 with none queued).
    int32_t processPendingInput();
    PipelineDecodeResult processPendingOutput();
    void clearPendingInput();
    // Resets the decoder and the end of stream; queued packets stay.
    void flush();
    int32_t pendingInputCount() const { return static_cast<int32_t>(pending_.size()); }
    bool isEndOfStream() const { return endOfStream_; }

private:
    Ref<Decoder> decoder_;
    std::deque<Frame> pending_;
    bool endOfStream_ = false;
    std::shared_ptr<PipelineFrameSynchronizer> sync_;
};

class GLIM_EXPORT PipelineFunctional {
public:
    // The key frame packet of the stream at or before time. Without a demuxer a new one is
    // made and opened for the URL. Never throws; failures give nothing and one WARNING.
    static std::optional<Frame> findPreviousKeyFrame(const std::string& url, long long time,
                                                     Ref<Demuxer> demuxer, DemuxerOptions options,
                                                     int streamIndex);
};

} // namespace tessarine
