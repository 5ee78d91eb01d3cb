#pragma once
// The receiving end of the preview stream: reads packets from a media server, decodes each
// into a frame (24-bit pixels or audio samples) and keeps the frames in a small bounded queue.
// The owner connects it, runs run() on a thread of its own and takes frames with pollFrame.
#include "glimvane/core/frame.h"
#include "glimvane/core/refcounted.h"
#include "glimvane/network/tcp_client.h"
#include "glimvane/util/export.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tessarine {

class MallocAllocator;

struct GLIM_EXPORT PreviewFrame {
    std::string channelName;
    // Without a surface for a packet type the client does not know.
    Frame frame;
};

class GLIM_EXPORT PreviewClient : public TcpClient {
public:
    // Well above the largest packet a server sends (a raw 8191 × 8191 picture is 192 MiB,
    // and LZ4 adds less than 1 % to it); a peer that announces more is dropped.
    static constexpr uint32_t kMaxPayloadLength = 256u << 20;
    static constexpr uint32_t kReadBufferSize = 1u << 20;

    PreviewClient();
    ~PreviewClient() override;

    // Reads and decodes until the connection fails or the peer breaks the format; frames
    // already queued stay.
    void run();
    // Takes the oldest frame, waiting up to timeoutMs for one (0: no wait). False, out
    // untouched, when none came.
    bool pollFrame(PreviewFrame& out, uint32_t timeoutMs);
    // Called on the receiving thread after each queued frame, outside the client's lock.
    void addFrameCallback(std::function<void()> callback);
    // Frames already queued stay.
    void setMaxQueueSize(uint32_t size);

    // Cuts the received bytes into packets. A header that announces an empty payload or one
    // over kMaxPayloadLength leaves the stream unreadable: the peer is dropped, and bytes are
    // ignored until the next run.
    void recvBytes(const uint8_t* data, uint64_t length);
    // Decodes one whole packet and queues its frame; a malformed packet is dropped (logged).
    // A compressed picture's three planes become pixels through the exact inverse of the
    // servers' encoding, which gives every colour back within one step per byte. The formula
    // with the rounded factors (byte 0 = 1.4·(plane 1 − 128) + luma, byte 1 = luma −
    // 0.711·(plane 1 − 128) − 0.343·(plane 2 − 128), byte 2 = 1.765·(plane 2 − 128) + luma,
    // truncated) is not used: against this encoding it is up to 64 steps off.
    void recvPreview(const uint8_t* data, uint64_t length);

private:
    void queueFrame(PreviewFrame&& frame);
    void dropPeer();

    std::mutex lock_;
    std::condition_variable frameReady_;
    std::vector<uint8_t> readBuffer_;
    std::vector<uint8_t> decompressed_;
    std::vector<uint8_t> pending_;
    uint32_t maxQueueSize_ = 5;
    std::deque<PreviewFrame> queue_;
    std::vector<std::function<void()>> callbacks_;
    Ref<MallocAllocator> allocator_;
    bool peerDropped_ = false;
};

} // namespace tessarine
