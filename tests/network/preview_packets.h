#pragma once
// Test helper for the preview stream: builds packets byte by byte as a server in the field
// would, reads packets back from a raw socket, and makes synthetic frames.
#include "glimvane/core/frame.h"
#include "glimvane/core/surface.h"
#include "glimvane/util/malloc_allocator.h"

#include "support/loopback.h"

#include <lz4.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessarine::testing {

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
inline void put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline uint16_t get16(const Bytes& b, size_t at) {
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}
inline uint32_t get32(const Bytes& b, size_t at) {
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 |
           uint32_t{b[at + 3]} << 24;
}

struct PacketFields {
    std::string name = "feed";
    uint16_t type = 3;
    uint16_t stream = 0;
    uint32_t time = 0;
    uint32_t v44 = 0; // rate or width
    uint32_t v48 = 0; // channels or height
    uint32_t v52 = 0; // samples, or rate × 100 with 100 at 54
};

// A packet whose length field is the payload's size.
inline Bytes packet(const PacketFields& f, const Bytes& payload) {
    Bytes b(56, 0);
    std::memcpy(b.data(), f.name.data(), std::min<size_t>(f.name.size(), 32));
    put16(b, 32, f.type);
    put16(b, 34, f.stream);
    put32(b, 36, f.time);
    put32(b, 40, static_cast<uint32_t>(payload.size()));
    put32(b, 44, f.v44);
    put32(b, 48, f.v48);
    put32(b, 52, f.v52);
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

inline Bytes lz4Block(const Bytes& raw) {
    Bytes out(static_cast<size_t>(LZ4_compressBound(static_cast<int>(raw.size()))));
    const int n = LZ4_compress_default(reinterpret_cast<const char*>(raw.data()),
                                       reinterpret_cast<char*>(out.data()),
                                       static_cast<int>(raw.size()), static_cast<int>(out.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

inline std::optional<Bytes> lz4Unblock(const uint8_t* block, size_t size, size_t rawSize) {
    Bytes out(rawSize);
    const int n = LZ4_decompress_safe(reinterpret_cast<const char*>(block),
                                      reinterpret_cast<char*>(out.data()), static_cast<int>(size),
                                      static_cast<int>(rawSize));
    if (n < 0 || static_cast<size_t>(n) != rawSize)
        return std::nullopt;
    return out;
}

// A compressed picture packet of the given planes (luma, then the two colour differences).
inline Bytes yuvPacket(uint32_t width, uint32_t height, const Bytes& planes, PacketFields f = {}) {
    f.type = 3;
    f.v44 = width;
    f.v48 = height;
    f.v52 = 65436u | (100u << 16);
    return packet(f, lz4Block(planes));
}

// Reads one whole packet from a raw socket; empty when the stream ends first.
inline Bytes readPacket(const LoopbackSocket& socket) {
    auto readExactly = [&](Bytes& into, size_t count) {
        size_t done = into.size();
        into.resize(done + count);
        while (count > 0) {
            ssize_t n = ::recv(socket.fd(), into.data() + done, count, 0);
            if (n <= 0)
                return false;
            done += static_cast<size_t>(n);
            count -= static_cast<size_t>(n);
        }
        return true;
    };
    timeval timeout{20, 0};
    setsockopt(socket.fd(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    Bytes b;
    if (!readExactly(b, 56) || !readExactly(b, get32(b, 40)))
        return {};
    return b;
}

// A frame of an rgb24 surface without row padding, filled by pixel(x, y, rgb).
template <typename Fill>
Frame rgbFrame(uint32_t width, uint32_t height, Fill pixel, long long time = 0) {
    auto surface = std::make_unique<Surface>(SurfaceType::rgb24);
    surface->width = width;
    surface->height = height;
    surface->buffer = MallocAllocator::get()->alloc(uint64_t{width} * height * 3 + 1, 0);
    surface->planes[0] = surface->buffer->data;
    surface->linesizes[0] = width * 3;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            pixel(x, y, surface->planes[0] + (size_t{y} * width + x) * 3);
    return Frame(std::move(surface), time);
}

// A frame of an audio surface whose samples count up from first.
inline Frame audioFrame(uint32_t rate, uint32_t channels, uint32_t samples, float first,
                        long long time = 0) {
    auto surface = std::make_unique<Surface>(SurfaceType::audio);
    surface->rate = rate;
    surface->channels = channels;
    surface->samples = samples;
    surface->allocate(MallocAllocator::get().get(), 0);
    surface->planes[0] = surface->buffer->data;
    auto* values = reinterpret_cast<float*>(surface->buffer->data);
    for (uint64_t i = 0; i < uint64_t{channels} * samples; ++i)
        values[i] = first + static_cast<float>(i);
    return Frame(std::move(surface), time);
}

} // namespace tessarine::testing
