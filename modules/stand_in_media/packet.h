#pragma once
// Packets and decoded frames of the stand-in media: buffers from the plain allocator and the
// timing fields every stand-in stream fills the same way.
#include "glimvane/core/frame.h"
#include "glimvane/util/buffer.h"
#include "glimvane/util/malloc_allocator.h"

#include <cstdint>
#include <cstring>

namespace tessarine::modules {

// A packet of the stream holding size bytes (copied from data when it is not null).
inline Frame makePacket(int streamIndex, int64_t pts, int64_t duration, bool key, const void* data,
                        uint64_t size) {
    Ref<Buffer> buffer(MallocAllocator::get()->alloc(size, 0));
    if (data && size && buffer)
        std::memcpy(buffer->data, data, size);
    Frame packet(buffer.get(), pts);
    packet.setRelativePts(pts);
    packet.setDuration(duration);
    packet.setStreamIndex(streamIndex);
    packet.setFlags(Frame::KeyFrameFlag, key);
    return packet;
}

// Gives a decoded frame the packet's times, stream and frame number.
inline void copyTiming(const Frame& packet, Frame& frame) {
    frame.setPts(packet.getPts());
    frame.setRelativePts(packet.getRelativePts());
    frame.setDuration(packet.getDuration());
    frame.setStreamIndex(packet.getStreamIndex());
    frame.setFrameNumber(packet.getFrameNumber());
    frame.setFlags(Frame::KeyFrameFlag, packet.getFlag(Frame::KeyFrameFlag));
}

} // namespace tessarine::modules
