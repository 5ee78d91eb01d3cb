/*
 * Turns each packet into one frame inside sendFrame() and parks it in a single slot until
 * receiveFrame() moves it out. open() stores the stream description that decode() works from, so
 * it has to come first. A packet without a buffer marks the end of input; flush() clears both the
 * slot and that mark, so decoding can start again.
 */
#include "passthrough_decoder.h"

#include "packet.h"

#include "stand_in_type.h"

#include <algorithm>
#include <cstring>

namespace tessarine::modules {

void PassThroughDecoder::registerType() {
    registerStandInType<PassThroughDecoder, Decoder>("PassThroughDecoder");
}

bool PassThroughDecoder::open(const DecoderOptions&, const StreamInfo& stream) {
    stream_ = stream;
    return stream.type == StreamType::video || stream.type == StreamType::audio;
}

void PassThroughDecoder::close() { flush(); }

int32_t PassThroughDecoder::sendFrame(const Frame& packet) {
    // Comes before the end test, so an end packet is also refused while a frame waits and has to
    // be offered again.
    if (held_)
        return 1;
    if (!packet.getBuffer()) {
        ended_ = true;
        return Taken;
    }
    held_ = decode(packet);
    return Taken;
}

int32_t PassThroughDecoder::receiveFrame(Frame& frame) {
    if (held_) {
        frame = std::move(*held_);
        held_.reset();
        return FrameDelivered;
    }
    return ended_ ? EndOfStream : NoFrameYet;
}

void PassThroughDecoder::flush() {
    held_.reset();
    ended_ = false;
}

Frame PassThroughDecoder::decode(const Frame& packet) {
    std::unique_ptr<Surface> surface;
    if (stream_.type == StreamType::video) {
        surface = std::make_unique<Surface>(SurfaceType::gray);
        surface->width = uint32_t(std::max(1, stream_.width));
        surface->height = uint32_t(std::max(1, stream_.height));
        // The grey level is the low byte of the frame number, so frame 257 is filled with 1.
        if (surface->allocate(MallocAllocator::get().get(), 0))
            std::memset(surface->buffer->data, int(packet.getFrameNumber() & 0xff),
                        surface->buffer->size);
    } else {
        surface = std::make_unique<Surface>(SurfaceType::audio);
        surface->rate = uint32_t(stream_.sampleRate);
        surface->channels = uint32_t(stream_.channels);
        // Multiplying before dividing keeps the precision: 20000000 ns at 48000 Hz gives 960
        // samples.
        surface->samples =
            uint32_t(std::max<int64_t>(0, packet.getDuration()) * stream_.sampleRate / 1000000000);
        if (surface->allocate(MallocAllocator::get().get(), 0))
            std::memset(surface->buffer->data, 0, surface->buffer->size);
    }
    Frame frame(std::move(surface), packet.getPts());
    copyTiming(packet, frame);
    return frame;
}

} // namespace tessarine::modules
