#pragma once
// The server side of the preview stream: channels hand it frames, a worker thread turns each
// into one packet (pictures as LZ4-compressed luma/colour planes, sound as raw samples) and
// writes it to every connected client. Clients send nothing; each receives every channel.
#include "glimvane/core/frame.h"
#include "glimvane/core/refcounted.h"
#include "glimvane/network/preview_channel.h"
#include "glimvane/network/preview_packet.h"
#include "glimvane/network/tcp_server.h"
#include "glimvane/util/export.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tessarine {

class GLIM_EXPORT PreviewServer : public TcpServer {
public:
    // A client that cannot take a whole packet within this time is dropped.
    static constexpr uint32_t kWriteTimeoutMs = 5000;

    // Starts the worker; connections are accepted once the hosting program calls listen.
    PreviewServer();
    // Stops accepting, stops the worker, and unlinks the channels that outlive the server.
    ~PreviewServer() override;

    // The process-wide server, made on first call and kept until the process ends.
    static PreviewServer* get();

    // A new channel of that name, even when one of that name exists already.
    Ref<PreviewChannel> createChannel(const std::string& name);
    // The oldest live channel of exactly that name, or null.
    Ref<PreviewChannel> findChannel(const std::string& name);

    void onConnection(std::shared_ptr<AbstractTcpClient> client) override;
    // Wakes the worker; channels call it when they queue a frame.
    void onDataAvailable(PreviewChannel* channel);
    // Takes one frame from the channel and sends it as the worker does; true when one was taken.
    bool update(PreviewChannel* channel);

    void sendAudio(const Frame& frame, PreviewChannel* channel);
    void sendVideoYUV(const Frame& frame, PreviewChannel* channel);
    void sendVideoRGB(const Frame& frame, PreviewChannel* channel);
    // Writes the bytes to every client in turn; a client whose write fails is dropped.
    void sendPacket(const uint8_t* data, uint64_t length);

    // Connections that have not failed a write yet.
    size_t getClientCount();
    // Channels that someone besides this server still holds, or that still have frames to send.
    size_t getChannelCount();

private:
    void threadMain();
    // Drops the channels that nobody but this server holds any more. Server lock held.
    void pruneChannels();
    // Encodes and sends one frame by its surface type. Send lock held.
    void sendTaken(const Frame& frame, PreviewChannel* channel);
    // Sizes the packet buffer for the payload and writes the header fields that every packet
    // type shares; the caller writes bytes 44 to 55 and the payload.
    void reservePacket(uint64_t payloadLength);
    uint8_t* beginPacket(const Frame& frame, PreviewChannel* channel, uint16_t type,
                         uint64_t payloadLength);
    // The same for pictures, with their size and rate in bytes 44 to 55.
    void beginPicturePacket(const Frame& frame, PreviewChannel* channel, PreviewPacketType type,
                            uint64_t payloadLength);

    std::thread worker_;
    // Guards the channel list; never held while a socket is written, so opening or finding a
    // channel never waits for the network (nor for the I/O pool that completes the writes).
    std::recursive_mutex lock_;
    // Taken before the server lock when both are. Guards the buffers below and keeps the
    // packets of the worker and of update() callers whole and in order on every client.
    // Recursive: the public encoders take it too, and the worker calls them holding it.
    std::recursive_mutex sendLock_;
    std::vector<uint8_t> conversion_;
    std::vector<uint8_t> packet_;
    // Bytes of packet_ that the packet being built takes.
    uint64_t packetLength_ = 0;
    std::vector<Ref<PreviewChannel>> channels_;
    // The channels whose frames the worker is sending, which pruning keeps. Only the worker
    // changes the list, under the server lock; it reads it without.
    std::vector<PreviewChannel*> sending_;
    // A short lock of its own, so that accepting never waits for the worker's writes.
    std::mutex clientsLock_;
    std::vector<std::shared_ptr<AbstractTcpClient>> clients_;
    // Producers wake the worker through a lock of their own: they never wait for the network.
    std::mutex wakeLock_;
    std::condition_variable wakeUp_;
    bool framesPending_ = false;
    bool stop_ = false;
};

} // namespace tessarine
