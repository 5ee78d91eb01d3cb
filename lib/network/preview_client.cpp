/*
 * Turns the byte stream of a preview connection into frames that other threads can poll. run reads
 * blocks and passes them to recvBytes, which collects them in pending_ and cuts out whole packets;
 * recvPreview checks and decodes one packet, and queueFrame stores the result and runs the
 * callbacks. A packet with bad contents is skipped, but a bad length ends the connection through
 * peerDropped_. lock_ covers the queue, its limit and the callbacks, while pending_ and
 * decompressed_ are used without it and belong to the reading thread.
 */
#include "glimvane/network/preview_client.h"

#include "glimvane/core/surface.h"
#include "glimvane/network/preview_packet.h"
#include "glimvane/util/buffer.h"
#include "glimvane/util/malloc_allocator.h"
#include "network/preview_colour.h"
#include "network/preview_log.h"
#include "network/preview_wire.h"

#include <lz4.h>

#include <chrono>
#include <cstring>
#include <memory>

namespace tessarine {
namespace {

namespace wire = preview_wire;

bool isPicture(uint16_t type) {
    return type == static_cast<uint16_t>(PreviewPacketType::Rgb) ||
           type == static_cast<uint16_t>(PreviewPacketType::YuvLz4);
}

// A picture surface whose first plane is a fresh buffer of width × height × 3 bytes; null when
// the allocator has none (it logs why).
std::unique_ptr<Surface> newPicture(MallocAllocator& allocator, uint32_t width, uint32_t height) {
    auto surface = std::make_unique<Surface>(SurfaceType::rgb24);
    surface->width = width;
    surface->height = height;
    surface->buffer = allocator.alloc(uint64_t{width} * height * 3, 0);
    if (!surface->buffer)
        return nullptr;
    surface->planes[0] = surface->buffer->data;
    // Rows have no padding, so a whole picture can be copied or decoded into the plane in one go.
    surface->linesizes[0] = width * 3;
    return surface;
}

} // namespace

PreviewClient::PreviewClient() : readBuffer_(kReadBufferSize), allocator_(MallocAllocator::get()) {}

PreviewClient::~PreviewClient() = default;

void PreviewClient::run() {
    // Bytes left from an earlier connection would be taken for the start of the new stream, and a
    // drop flag still set would make recvBytes ignore everything.
    pending_.clear();
    peerDropped_ = false;
    for (;;) {
        const int64_t received = read(readBuffer_.data(), readBuffer_.size(), 0);
        if (received <= 0) {
            PREVIEW_LOG(WARNING, "Failed to read");
            break;
        }
        recvBytes(readBuffer_.data(), static_cast<uint64_t>(received));
        // recvBytes cannot return a failure, so it reports a lost stream through this flag.
        if (peerDropped_) {
            disconnect();
            break;
        }
    }
    pending_.clear();
}

void PreviewClient::dropPeer() {
    PREVIEW_LOG(WARNING, "Closing the preview connection from {}: its stream cannot be read on",
                getRemoteAddressString());
    peerDropped_ = true;
    pending_.clear();
}

// Blocks need not match packets. If a packet with a 100-byte payload arrives first as header and
// 40 bytes, the loop stops with consumed at 0; the next 60 bytes complete it, and it is then
// decoded and erased.
void PreviewClient::recvBytes(const uint8_t* data, uint64_t length) {
    if (peerDropped_)
        return;
    pending_.insert(pending_.end(), data, data + length);
    size_t consumed = 0;
    while (pending_.size() - consumed >= kPreviewHeaderSize) {
        const uint8_t* packet = pending_.data() + consumed;
        const uint32_t payload = wire::get32(packet + wire::kPayloadLength);
        // The format has no marker to find the next packet by, and a length past the bound
        // would have the whole of it buffered: either way the stream is lost.
        if (payload == 0) {
            PREVIEW_LOG(WARNING, "Empty payload on header?");
            // dropPeer empties pending_, so packet and consumed no longer fit it. Returning at
            // once skips the erase below, which would run past the end.
            dropPeer();
            return;
        }
        if (payload > kMaxPayloadLength) {
            PREVIEW_LOG(WARNING, "Preview packet of {} bytes is over the limit of {} bytes",
                        payload, kMaxPayloadLength);
            dropPeer();
            return;
        }
        const size_t whole = kPreviewHeaderSize + size_t{payload};
        if (pending_.size() - consumed < whole) {
            // Makes room for the rest of the packet in one step. This may move the buffer and
            // leave packet dangling, which is harmless only because the loop ends here.
            pending_.reserve(consumed + whole);
            break;
        }
        recvPreview(packet, whole);
        consumed += whole;
    }
    // Erased once after the loop, so the remaining bytes are moved once per block and not once per
    // packet.
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<ptrdiff_t>(consumed));
}

// Every rejection here just returns: recvBytes already knows where the next packet starts, so one
// bad packet costs one frame and not the connection.
void PreviewClient::recvPreview(const uint8_t* data, uint64_t length) {
    if (length < kPreviewHeaderSize) {
        PREVIEW_LOG(WARNING, "Received truncated preview packet");
        return;
    }
    const uint16_t type = wire::get16(data + wire::kType);
    const uint32_t width = wire::get32(data + wire::kRateOrWidth);
    const uint32_t height = wire::get32(data + wire::kChannelsOrHeight);
    // Limited to pictures because audio packets carry the sample rate and channel count in the
    // same two fields, and a rate may well exceed a picture's limit.
    if (isPicture(type) && (width > kPreviewMaxDimension || height > kPreviewMaxDimension)) {
        PREVIEW_LOG(WARNING, "Received packet with too large dimensions");
        return;
    }
    const uint64_t payloadLength = wire::get32(data + wire::kPayloadLength);
    // The subtraction cannot wrap, since length was found to be at least the header size above.
    if (payloadLength > length - kPreviewHeaderSize) {
        PREVIEW_LOG(WARNING, "Received truncated packet");
        return;
    }
    if (payloadLength < length - kPreviewHeaderSize) {
        PREVIEW_LOG(WARNING, "Trailing data on packet");
        return;
    }
    const uint8_t* payload = data + kPreviewHeaderSize;
    const char* nameBytes = reinterpret_cast<const char*>(data + wire::kName);
    PreviewFrame result;
    // strnlen stops at the field's end, so a name that fills the field needs no terminating zero.
    result.channelName.assign(nameBytes, strnlen(nameBytes, wire::kNameSize));
    // Widened before multiplying: 5000 becomes 5,000,000,000, which no longer fits in 32 bits.
    const long long time = static_cast<long long>(wire::get32(data + wire::kTime)) * 1000000;

    std::unique_ptr<Surface> surface;
    switch (static_cast<PreviewPacketType>(type)) {
    case PreviewPacketType::Audio: {
        const uint32_t samples = wire::get32(data + wire::kSamplesOrFrameRate);
        // Both counts come from the network: their product is taken in 64 bits and must be
        // exactly what the packet holds.
        const uint64_t bytes = uint64_t{height} * samples * 4;
        // Two channels of 1024 samples must hold exactly 2 × 1024 × 4 = 8192 bytes.
        if (bytes != payloadLength) {
            PREVIEW_LOG(WARNING, "Audio packet of {} channels × {} samples holds {} bytes", height,
                        samples, payloadLength);
            return;
        }
        surface = std::make_unique<Surface>(SurfaceType::audio);
        surface->samples = samples;
        surface->channels = height;
        surface->rate = width;
        surface->buffer = allocator_->alloc(bytes, 0);
        if (!surface->buffer)
            return;
        surface->planes[0] = surface->buffer->data;
        std::memcpy(surface->planes[0], payload, bytes);
        break;
    }
    case PreviewPacketType::Rgb: {
        const uint64_t bytes = uint64_t{width} * height * 3;
        // 640 × 480 pixels must hold exactly 921,600 bytes; the copy below relies on this
        // equality.
        if (bytes != payloadLength) {
            PREVIEW_LOG(WARNING, "Picture packet of {} × {} pixels holds {} bytes", width, height,
                        payloadLength);
            return;
        }
        surface = newPicture(*allocator_, width, height);
        if (!surface)
            return;
        std::memcpy(surface->planes[0], payload, bytes);
        break;
    }
    case PreviewPacketType::YuvLz4: {
        const uint64_t bytes = uint64_t{width} * height * 3;
        // A member, so its storage is reused from packet to packet.
        decompressed_.resize(bytes);
        const int produced = LZ4_decompress_safe(
            reinterpret_cast<const char*>(payload), reinterpret_cast<char*>(decompressed_.data()),
            static_cast<int>(payloadLength), static_cast<int>(bytes));
        // A short block would leave the last packet's planes in the buffer: a corrupt picture.
        if (produced < 0 || static_cast<uint64_t>(produced) != bytes) {
            PREVIEW_LOG(ERROR, "Failed to decompress preview frame");
            return;
        }
        surface = newPicture(*allocator_, width, height);
        if (!surface)
            return;
        // The block holds three full-size planes one after another. At 640 × 480 they start at 0,
        // 307,200 and 614,400, and are woven into 3-byte pixels.
        decodePreviewPlanes(decompressed_.data(), width, height, surface->planes[0]);
        break;
    }
    // The surface stays null for other types, yet the frame is still queued with its name, time
    // and stream index, so receivers must check for a surface.
    default: break;
    }
    result.frame = Frame(std::move(surface), time);
    // The receiver tells a source's streams apart by it (a feed's picture from its sound).
    result.frame.setStreamIndex(wire::get16(data + wire::kStream));
    queueFrame(std::move(result));
}

void PreviewClient::queueFrame(PreviewFrame&& frame) {
    std::vector<std::function<void()>> callbacks;
    {
        std::lock_guard guard(lock_);
        // When the queue is full the new frame is dropped and no callback runs; a limit of 0 drops
        // every frame.
        if (queue_.size() >= maxQueueSize_)
            return;
        queue_.push_back(std::move(frame));
        frameReady_.notify_one();
        // A snapshot: a callback added meanwhile waits for the next frame.
        callbacks = callbacks_;
    }
    // Called after lock_ is released, so a callback may itself call pollFrame. They run on the
    // thread that delivered the bytes and hold up reading until they return.
    for (auto& callback : callbacks)
        callback();
}

// On false, out is left untouched. A timeout of 0 only looks at the queue and never waits.
bool PreviewClient::pollFrame(PreviewFrame& out, uint32_t timeoutMs) {
    std::unique_lock lock(lock_);
    if (queue_.empty()) {
        if (timeoutMs == 0)
            return false;
        frameReady_.wait_until(lock, std::chrono::steady_clock::now() +
                                         std::chrono::milliseconds(timeoutMs));
        // Tested again because the wait can also end by timeout, by a spurious wake-up, or after
        // another poller has taken the frame.
        if (queue_.empty())
            return false;
    }
    out.channelName = std::move(queue_.front().channelName);
    out.frame = std::move(queue_.front().frame);
    queue_.pop_front();
    return true;
}

// The callback is kept, so whatever it refers to must outlive its last call.
void PreviewClient::addFrameCallback(std::function<void()> callback) {
    std::lock_guard guard(lock_);
    callbacks_.push_back(std::move(callback));
}

// Lowering the limit discards nothing: with five frames queued and a limit of 2, new ones are
// refused until only one is left.
void PreviewClient::setMaxQueueSize(uint32_t size) {
    std::lock_guard guard(lock_);
    maxQueueSize_ = size;
}

} // namespace tessarine
