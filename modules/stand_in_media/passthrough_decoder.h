#pragma once
// The decoder of the synthetic streams ("test-video", "test-audio"): every packet becomes one
// frame at once, a small grey picture or a block of silence of the packet's duration, with the
// packet's times. Holds at most one frame; a packet offered while it holds one is refused.
#include "glimvane/core/decoder.h"
#include "glimvane/core/frame.h"
#include "glimvane/core/stream_info.h"

#include <optional>

namespace tessarine::modules {

class PassThroughDecoder : public Decoder {
public:
    bool open(const DecoderOptions& options, const StreamInfo& stream) override;
    void close() override;
    int32_t sendFrame(const Frame& packet) override;
    int32_t receiveFrame(Frame& frame) override;
    void flush() override;

    static void registerType();

protected:
    // The decoded frame of a packet.
    virtual Frame decode(const Frame& packet);

    StreamInfo stream_;

private:
    std::optional<Frame> held_;
    bool ended_ = false;
};

} // namespace tessarine::modules
