#pragma once
// The contract of the decoders that modules supply: packets of one stream in, decoded frames
// out, on one pipeline thread.
#include "glimvane/core/object.h"
#include "glimvane/util/export.h"

#include <cstdint>

namespace tessarine {

class Frame;
struct StreamInfo;

struct GLIM_EXPORT DecoderOptions {
    // Meaningful to the decoders only.
    int32_t values[2] = {0, 0};
};

class GLIM_EXPORT Decoder : public Object {
public:
    // sendFrame: the packet was taken; refused for now (offer it again after receiving); or
    // failed (the caller drops it).
    static constexpr int32_t Taken = 0;
    static constexpr int32_t SendFailed = 3;
    // receiveFrame results.
    static constexpr int32_t FrameDelivered = 0;
    static constexpr int32_t NoFrameYet = 1;
    static constexpr int32_t EndOfStream = 2;
    static constexpr int32_t ReceiveFailed = 3;

    Decoder();
    ~Decoder() override;

    virtual bool open(const DecoderOptions& options, const StreamInfo& stream) = 0;
    // Called before the last reference goes.
    virtual void close() = 0;
    // A frame without payload (as Frame() makes one) ends the input: the decoder delivers
    // what it holds and then reports the end of the stream.
    virtual int32_t sendFrame(const Frame& packet) = 0;
    // Delivered frames carry nanosecond times and may carry the skip-output flag.
    virtual int32_t receiveFrame(Frame& frame) = 0;
    // Drops the decoder's state after a seek; the base keeps none.
    virtual void flush();

    static void registerType();
};

} // namespace tessarine
