/*
 * Sends the frames queued in preview channels to every connected TCP client, as packets of a
 * fixed-size header and a payload. A worker thread takes at most one frame per channel each pass,
 * turns pictures into LZ4-compressed colour planes or copies audio samples, and writes the packet
 * to the clients; update() does the same for one channel on the caller's thread. Both paths build
 * packets in shared buffers, which sendLock_ guards. Where locks nest, sendLock_ comes before
 * lock_, and lock_ before a channel's own lock or clientsLock_.
 */
#include "glimvane/network/preview_server.h"

#include "glimvane/core/surface.h"
#include "glimvane/network/preview_packet.h"
#include "network/preview_colour.h"
#include "network/preview_log.h"
#include "network/preview_wire.h"

#include <lz4.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tessarine {
namespace {

namespace wire = preview_wire;

// Frame rate × 100 in single precision, truncated, low 16 bits: an unknown rate (-1) gives
// 65436. A rate that no integer holds gives 0 rather than undefined behaviour.
uint16_t frameRateField(float fps) {
    const float scaled = fps * 100.0f;
    // 2147483648 is 2^31, the first value past int32_t; NaN and infinities must be caught too, as
    // converting them is undefined.
    if (!std::isfinite(scaled) || std::fabs(scaled) >= 2147483648.0f)
        return 0;
    // Going through int32_t keeps negative rates defined, and the second cast keeps the low 16
    // bits: 700 frames per second gives 70000, stored as 4464.
    return static_cast<uint16_t>(static_cast<int32_t>(scaled));
}

// Bytes from one row of the picture to the next: the surface's line size when it is set and
// holds a row, else a row without padding.
size_t rowBytes(const Surface& surface) {
    // Widened before multiplying, so a huge width cannot wrap in 32 bits. With width 1920 a row is
    // 5760 bytes: a line size of 5888 is used as it is, while 0 or 4096 falls back to 5760.
    const size_t tight = size_t{surface.width} * 3;
    return surface.linesizes[0] >= tight ? surface.linesizes[0] : tight;
}

// May return null when the surface has neither a first plane nor a buffer; the caller has to
// check.
const uint8_t* sampleData(const Surface& surface) {
    if (surface.planes[0])
        return surface.planes[0];
    return surface.buffer ? surface.buffer->data : nullptr;
}

} // namespace

PreviewServer::PreviewServer() {
    // Started in the constructor's body, once every member is initialised, because the worker uses
    // the locks and lists at once.
    worker_ = std::thread([this] { threadMain(); });
}

PreviewServer::~PreviewServer() {
    // New connections stop first, so that none is added while the lists are torn down.
    stopAccepting();
    {
        // Set under wakeLock_, so the worker cannot test its wait condition, miss the change and
        // then sleep through the notification.
        std::lock_guard guard(wakeLock_);
        stop_ = true;
    }
    wakeUp_.notify_all();
    // Joined before lock_ is taken: the worker needs that lock to finish its pass, so holding it
    // here would deadlock.
    if (worker_.joinable())
        worker_.join();
    std::lock_guard guard(lock_);
    // Feeds may hold their channels longer than the server lives.
    for (auto& channel : channels_)
        channel->setServer(nullptr);
    channels_.clear();
    std::lock_guard clientsGuard(clientsLock_);
    clients_.clear();
}

PreviewServer* PreviewServer::get() {
    // Built on the first call and kept by this static reference until the program ends; callers
    // get a plain pointer and own nothing.
    static Ref<PreviewServer> server(new PreviewServer());
    return server.get();
}

Ref<PreviewChannel> PreviewServer::createChannel(const std::string& name) {
    Ref<PreviewChannel> channel(new PreviewChannel(name));
    {
        std::lock_guard guard(lock_);
        pruneChannels();
        channel->setServer(this);
        channels_.push_back(channel);
    }
    // Called after lock_ is released, so the woken worker does not run straight into it.
    onDataAvailable(channel.get());
    PREVIEW_LOG(INFO, "Preview channel {} created", name);
    return channel;
}

Ref<PreviewChannel> PreviewServer::findChannel(const std::string& name) {
    std::lock_guard guard(lock_);
    pruneChannels();
    // A channel that survived pruning only because its last frames are still going out has a count
    // of 1; it is skipped, so a feed never picks up a channel that is about to be dropped.
    for (auto& channel : channels_)
        if (channel->refCount() > 1 && channel->getName() == name)
            return channel;
    return nullptr;
}

// The caller must hold lock_, which guards both channels_ and sending_.
void PreviewServer::pruneChannels() {
    // Only the server's own reference left: the feed is gone and nobody can find the channel
    // again, since lookups run under the server lock too. Frames it still queued go out first.
    auto dead = [this](const Ref<PreviewChannel>& channel) {
        if (channel->refCount() > 1)
            return false;
        // The worker sends a frame of it without the lock: it stays until that is done.
        if (std::find(sending_.begin(), sending_.end(), channel.get()) != sending_.end())
            return false;
        std::lock_guard guard(channel->lock_);
        return channel->queue_.empty();
    };
    // A partition, unlike remove_if, leaves the dropped references intact behind the kept ones, so
    // each can still be detached from the server before erase releases it. The kept channels stay
    // in order.
    auto dropped = std::stable_partition(channels_.begin(), channels_.end(),
                                         [&](const auto& channel) { return !dead(channel); });
    for (auto it = dropped; it != channels_.end(); ++it)
        (*it)->setServer(nullptr);
    channels_.erase(dropped, channels_.end());
}

void PreviewServer::onConnection(std::shared_ptr<AbstractTcpClient> client) {
    std::lock_guard guard(clientsLock_);
    clients_.push_back(std::move(client));
}

size_t PreviewServer::getClientCount() {
    std::lock_guard guard(clientsLock_);
    return clients_.size();
}

size_t PreviewServer::getChannelCount() {
    std::lock_guard guard(lock_);
    pruneChannels();
    return channels_.size();
}

// The channel is not needed: a pass asks each one for a frame.
void PreviewServer::onDataAvailable(PreviewChannel*) {
    {
        std::lock_guard guard(wakeLock_);
        framesPending_ = true;
    }
    wakeUp_.notify_one();
}

void PreviewServer::threadMain() {
    for (;;) {
        {
            std::lock_guard guard(wakeLock_);
            if (stop_)
                return;
            // Cleared before the pass: a frame queued during it brings the worker round again.
            framesPending_ = false;
        }
        bool tookAny = false;
        {
            // The packets go out without the server lock: a socket write waits for the I/O
            // pool, whose threads may themselves wait for that lock (a feed that enters the
            // scene opens its channel from a client's request).
            std::lock_guard sending(sendLock_);
            // taken[i] and sending_[i] belong together: both grow in the same step, and sending_
            // is empty when a pass starts. The raw pointers stay valid because pruneChannels()
            // keeps any channel listed in sending_.
            std::vector<Frame> taken;
            {
                std::lock_guard guard(lock_);
                pruneChannels();
                for (auto& channel : channels_) {
                    Frame frame;
                    if (channel->recvFrame(frame)) {
                        taken.push_back(std::move(frame));
                        sending_.push_back(channel.get());
                    }
                }
            }
            tookAny = !taken.empty();
            for (size_t i = 0; i < taken.size(); ++i)
                sendTaken(taken[i], sending_[i]);
            // Other threads read sending_ while pruning under lock_, so clearing it needs the lock
            // although the sends did not.
            std::lock_guard guard(lock_);
            sending_.clear();
        }
        // A pass takes one frame per channel, so more may be queued after a successful one; the
        // worker sleeps only after a pass that found nothing.
        if (!tookAny) {
            std::unique_lock wait(wakeLock_);
            wakeUp_.wait(wait, [this] { return stop_ || framesPending_; });
        }
    }
}

bool PreviewServer::update(PreviewChannel* channel) {
    // Held from taking the frame until it is sent, so this frame cannot overtake an earlier one
    // the worker has already taken. The send methods lock it again on the same thread, so
    // sendLock_ has to be a recursive mutex.
    std::lock_guard sending(sendLock_);
    Frame frame;
    if (!channel || !channel->recvFrame(frame))
        return false;
    sendTaken(frame, channel);
    // True means a frame was taken from the queue, not that a client received it.
    return true;
}

void PreviewServer::sendTaken(const Frame& frame, PreviewChannel* channel) {
    const Surface* surface = frame.getSurface();
    if (!surface)
        return;
    if (surface->type == SurfaceType::audio)
        sendAudio(frame, channel);
    else
        sendVideoYUV(frame, channel);
}

void PreviewServer::reservePacket(uint64_t payloadLength) {
    // Grown only, never shrunk: resizing down and up again would clear the bytes every time.
    if (packet_.size() < kPreviewHeaderSize + payloadLength)
        packet_.resize(kPreviewHeaderSize + payloadLength);
}

uint8_t* PreviewServer::beginPacket(const Frame& frame, PreviewChannel* channel, uint16_t type,
                                    uint64_t payloadLength) {
    reservePacket(payloadLength);
    // Kept apart from packet_.size(), which may be larger after an earlier, longer packet.
    packetLength_ = kPreviewHeaderSize + payloadLength;
    // Fetched after reservePacket(), since growing the vector can move its bytes.
    uint8_t* header = packet_.data();
    // The buffer is reused: without this, the end of a longer name or fields of the previous
    // packet would show through.
    std::memset(header, 0, kPreviewHeaderSize);
    const std::string& name = channel->getName();
    std::memcpy(header + wire::kName, name.data(),
                std::min<size_t>(name.size(), kPreviewMaxNameLength));
    wire::put16(header + wire::kType, type);
    wire::put16(header + wire::kStream, static_cast<uint16_t>(frame.getStreamIndex()));
    // Pictures carry their time too: the receiver reads this field for every packet type.
    wire::put32(header + wire::kTime, static_cast<uint32_t>(frame.getRelativePts() / 1000000));
    wire::put32(header + wire::kPayloadLength, static_cast<uint32_t>(payloadLength));
    return header;
}

void PreviewServer::beginPicturePacket(const Frame& frame, PreviewChannel* channel,
                                       PreviewPacketType type, uint64_t payloadLength) {
    uint8_t* header = beginPacket(frame, channel, static_cast<uint16_t>(type), payloadLength);
    const Surface& surface = *frame.getSurface();
    wire::put32(header + wire::kRateOrWidth, surface.width);
    wire::put32(header + wire::kChannelsOrHeight, surface.height);
    // The rate travels as a fraction over the divisor below: 25 frames per second is 2500 over
    // 100.
    wire::put16(header + wire::kSamplesOrFrameRate, frameRateField(frame.getFPS()));
    wire::put16(header + wire::kFrameRateDivisor, 100);
}

void PreviewServer::sendAudio(const Frame& frame, PreviewChannel* channel) {
    std::lock_guard sending(sendLock_);
    const Surface* surface = frame.getSurface();
    if (!surface || !channel)
        return;
    // Four bytes per sample and channel: 2 channels of 1024 samples make 8192 bytes.
    const uint64_t payload = uint64_t{surface->channels} * surface->samples * 4;
    const uint8_t* samples = sampleData(*surface);
    uint8_t* header = beginPacket(frame, channel, static_cast<uint16_t>(PreviewPacketType::Audio),
                                  samples ? payload : 0);
    wire::put32(header + wire::kRateOrWidth, surface->rate);
    wire::put32(header + wire::kChannelsOrHeight, surface->channels);
    wire::put32(header + wire::kSamplesOrFrameRate, surface->samples);
    if (payload == 0 || !samples) {
        PREVIEW_LOG(ERROR, "Trying to send packet with empty payload");
        return;
    }
    std::memcpy(packet_.data() + kPreviewHeaderSize, samples, payload);
    sendPacket(packet_.data(), packetLength_);
}

void PreviewServer::sendVideoYUV(const Frame& frame, PreviewChannel* channel) {
    std::lock_guard sending(sendLock_);
    const Surface* surface = frame.getSurface();
    if (!surface || !channel)
        return;
    const uint32_t width = surface->width;
    const uint32_t height = surface->height;
    const uint64_t planeBytes = uint64_t{width} * height * 3;
    // A picture of zero area passes even without a plane, as there are no pixels to read.
    if (planeBytes > 0 && !surface->planes[0]) {
        PREVIEW_LOG(ERROR, "Trying to send packet with empty payload");
        return;
    }
    // Checked before the casts to int below: LZ4 takes no larger input, and its limit fits an int.
    if (planeBytes > static_cast<uint64_t>(LZ4_MAX_INPUT_SIZE)) {
        PREVIEW_LOG(ERROR, "LZ4 compression failed");
        return;
    }
    conversion_.resize(planeBytes);
    encodePreviewPlanes(surface->planes[0], rowBytes(*surface), width, height, conversion_.data());
    const int bound = LZ4_compressBound(static_cast<int>(planeBytes));
    // The compressor writes straight into the packet behind the space for the header, so the worst
    // case must fit before it runs.
    reservePacket(static_cast<uint64_t>(bound));
    const int compressed =
        LZ4_compress_default(reinterpret_cast<const char*>(conversion_.data()),
                             reinterpret_cast<char*>(packet_.data() + kPreviewHeaderSize),
                             static_cast<int>(planeBytes), bound);
    if (compressed < 0) {
        PREVIEW_LOG(ERROR, "LZ4 compression failed");
        return;
    }
    // The header comes after the compression because it holds the compressed length. That length
    // is within the bound already reserved, so the buffer does not move and the payload stays in
    // place.
    beginPicturePacket(frame, channel, PreviewPacketType::YuvLz4,
                       static_cast<uint64_t>(compressed));
    // LZ4_compress_default returns 0 when it fails, so this also keeps a header without its
    // payload from going out.
    if (compressed == 0) {
        PREVIEW_LOG(ERROR, "Trying to send packet with empty payload");
        return;
    }
    sendPacket(packet_.data(), packetLength_);
}

void PreviewServer::sendVideoRGB(const Frame& frame, PreviewChannel* channel) {
    std::lock_guard sending(sendLock_);
    const Surface* surface = frame.getSurface();
    if (!surface || !channel)
        return;
    const uint32_t width = surface->width;
    const uint32_t height = surface->height;
    const size_t row = size_t{width} * 3;
    const uint64_t payload = surface->planes[0] ? uint64_t{row} * height : 0;
    beginPicturePacket(frame, channel, PreviewPacketType::Rgb, payload);
    if (payload == 0) {
        PREVIEW_LOG(ERROR, "Trying to send packet with empty payload");
        return;
    }
    // Rows are packed as they are copied: with width 2 and a stride of 8, row 1 is read at byte 8
    // and written at byte 6 of the payload.
    const size_t stride = rowBytes(*surface);
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(packet_.data() + kPreviewHeaderSize + y * row, surface->planes[0] + y * stride,
                    row);
    sendPacket(packet_.data(), packetLength_);
}

void PreviewServer::sendPacket(const uint8_t* data, uint64_t length) {
    std::lock_guard sending(sendLock_);
    std::vector<std::shared_ptr<AbstractTcpClient>> clients;
    {
        std::lock_guard guard(clientsLock_);
        // Copied so that slow writes do not hold up onConnection() or getClientCount().
        clients = clients_;
    }
    std::vector<AbstractTcpClient*> failed;
    for (auto& client : clients) {
        const int64_t written = client->write(data, length, kWriteTimeoutMs);
        if (written == static_cast<int64_t>(length))
            continue;
        PREVIEW_LOG(WARNING, "Incomplete write");
        // Only a negative result drops the client; a short count is logged and the client stays.
        if (written < 0) {
            PREVIEW_LOG(WARNING, "Error sending data");
            failed.push_back(client.get());
        }
    }
    if (failed.empty())
        return;
    // Clients that connected during the writes are kept. Comparing addresses is sound because the
    // local copy still holds every client, so no new one can reuse a failed one's address.
    std::lock_guard guard(clientsLock_);
    std::erase_if(clients_, [&](const auto& client) {
        return std::find(failed.begin(), failed.end(), client.get()) != failed.end();
    });
}

} // namespace tessarine
