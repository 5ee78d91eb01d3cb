#pragma once
// What the fuzz targets of the preview stream do with one input (see fuzz_checks.h), in both
// directions: the packets a preview client reads from a server, and the bytes a client sends
// to the preview server, which reads nothing from its clients and must go on sending them
// every packet whole.
#include "fuzz_checks.h"
#include "fuzz_checks_wire.h"
#include "fuzz_stub_transport.h"

#include "glimvane/core/frame.h"
#include "glimvane/core/surface.h"
#include "glimvane/network/abstract_tcp_client.h"
#include "glimvane/network/preview_channel.h"
#include "glimvane/network/preview_client.h"
#include "glimvane/network/preview_packet.h"
#include "glimvane/network/preview_server.h"
#include "glimvane/util/malloc_allocator.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace glim_fuzz {

// A frame as the client hands it out, in values that compare.
struct PreviewFrameValue {
    std::string channel;
    bool hasSurface = false;
    tessarine::SurfaceType type = tessarine::SurfaceType::rgb24;
    uint32_t width = 0, height = 0, rate = 0, channels = 0, samples = 0;
    long long pts = 0;
    std::vector<uint8_t> bytes; // the samples, or the rows of the picture without padding

    bool operator==(const PreviewFrameValue&) const = default;
};

inline PreviewFrameValue valueOf(const tessarine::PreviewFrame& frame) {
    PreviewFrameValue value;
    value.channel = frame.channelName;
    value.pts = frame.frame.getPts();
    const tessarine::Surface* surface = frame.frame.getSurface();
    if (!surface)
        return value;
    value.hasSurface = true;
    value.type = surface->type;
    value.width = surface->width;
    value.height = surface->height;
    value.rate = surface->rate;
    value.channels = surface->channels;
    value.samples = surface->samples;
    if (surface->type == tessarine::SurfaceType::audio) {
        const uint8_t* samples = surface->planes[0];
        value.bytes.assign(samples, samples + uint64_t{surface->channels} * surface->samples * 4);
    } else {
        const size_t row = size_t{surface->width} * 3;
        for (uint32_t y = 0; y < surface->height; ++y) {
            const uint8_t* at = surface->planes[0] + size_t{y} * surface->linesizes[0];
            value.bytes.insert(value.bytes.end(), at, at + row);
        }
    }
    return value;
}

// Every frame the client queued, oldest first.
inline std::vector<PreviewFrameValue> framesOf(tessarine::PreviewClient& client) {
    std::vector<PreviewFrameValue> frames;
    for (tessarine::PreviewFrame frame; client.pollFrame(frame, 0);)
        frames.push_back(valueOf(frame));
    return frames;
}

// A client of the preview server that keeps what the server writes to it.
class RecordingTransport : public StubTransport {
public:
    RecordingTransport() : StubTransport("local", "recorder") {}
    int64_t write(const void* data, uint64_t length, uint32_t) override {
        std::lock_guard lock(mutex_);
        const auto* bytes = static_cast<const uint8_t*>(data);
        written_.insert(written_.end(), bytes, bytes + length);
        return static_cast<int64_t>(length);
    }

    std::vector<uint8_t> take() {
        std::lock_guard lock(mutex_);
        return std::move(written_);
    }

private:
    std::mutex mutex_;
    std::vector<uint8_t> written_;
};

// A preview server, never listening, whose one client records the packets; kept for the life
// of the process like the servers of fuzz_checks_wire.h.
struct PreviewEncoder {
    tessarine::PreviewServer* server;
    std::shared_ptr<RecordingTransport> recorder;
};

inline PreviewEncoder& previewEncoder() {
    static PreviewEncoder encoder = [] {
        PreviewEncoder made{new tessarine::PreviewServer, std::make_shared<RecordingTransport>()};
        made.server->incRef();
        made.server->onConnection(made.recorder);
        return made;
    }();
    return encoder;
}

// The packet the server sends for a frame the client decoded: audio as audio, pictures raw.
inline std::vector<uint8_t> packetOf(const tessarine::PreviewFrame& frame) {
    PreviewEncoder& encoder = previewEncoder();
    tessarine::Ref<tessarine::PreviewChannel> channel(new tessarine::PreviewChannel(frame.channelName));
    encoder.recorder->take();
    if (frame.frame.getSurface()->type == tessarine::SurfaceType::audio)
        encoder.server->sendAudio(frame.frame, channel.get());
    else
        encoder.server->sendVideoRGB(frame.frame, channel.get());
    return encoder.recorder->take();
}

// The clients of every input, as clients that connect again: a fresh one costs a 1 MiB read
// buffer, which at every input would slow the target tenfold. Unconnected, run() fails its
// first read and empties the pending bytes, as it does at every new connection; the queues are
// taken empty.
inline tessarine::PreviewClient& reusedClient(size_t which) {
    static const std::array<std::unique_ptr<tessarine::PreviewClient>, 3> clients = [] {
        std::array<std::unique_ptr<tessarine::PreviewClient>, 3> made;
        for (auto& client : made) {
            client = std::make_unique<tessarine::PreviewClient>();
            client->setMaxQueueSize(std::numeric_limits<uint32_t>::max());
        }
        return made;
    }();
    tessarine::PreviewClient& client = *clients[which];
    client.run();
    return client;
}

// Whether a client that read the stream keeps more than a megabyte for it: room for the
// packet the stream leaves unfinished, or the planes of a compressed picture.
inline bool leavesLargeBuffers(std::string_view stream) {
    constexpr uint64_t kLarge = 1u << 20;
    const auto field = [](const uint8_t* at) {
        return at[0] | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
    };
    size_t at = 0;
    while (stream.size() - at >= tessarine::kPreviewHeaderSize) {
        const auto* header = reinterpret_cast<const uint8_t*>(stream.data() + at);
        const uint32_t payload = field(header + 40);
        if (payload == 0 || payload > tessarine::PreviewClient::kMaxPayloadLength)
            return false;
        if (stream.size() - at < tessarine::kPreviewHeaderSize + size_t{payload})
            return payload > kLarge;
        const bool compressed = (header[32] | header[33] << 8) ==
                                static_cast<int>(tessarine::PreviewPacketType::YuvLz4);
        const uint32_t width = field(header + 44), height = field(header + 48);
        if (compressed && width <= tessarine::kPreviewMaxDimension &&
            height <= tessarine::kPreviewMaxDimension && uint64_t{width} * height * 3 > kLarge)
            return true;
        at += tessarine::kPreviewHeaderSize + size_t{payload};
    }
    return false;
}

// The stream (cutTextOf) a client reads arrives whole or in pieces: either way the client
// queues the same frames and logs the same lines. Every frame with samples or pixels, sent
// again by a server, reads back as the same frame (the channel name cut to the 31 bytes that a
// header carries). Streams for which a client would keep more than a megabyte are left out:
// under the sanitizers each costs seconds (and the reused clients would keep it, for the leak
// checks to scan at every later input), while their bytes reach no further than smaller ones.
inline void checkPreviewPackets(const uint8_t* data, size_t size) {
    using namespace tessarine;
    const std::optional<CutText> stream = cutTextOf(data, size);
    if (!stream)
        return;
    if (leavesLargeBuffers(stream->text))
        return;
    const auto* bytes = reinterpret_cast<const uint8_t*>(stream->text.data());

    PreviewClient& whole = reusedClient(0);
    std::vector<std::string> wholeLines;
    {
        LogLines log("preview.cc");
        whole.recvBytes(bytes, stream->text.size());
        wholeLines = log.take();
    }
    PreviewClient& pieces = reusedClient(1);
    std::vector<std::string> piecesLines;
    {
        LogLines log("preview.cc");
        for (std::string_view piece : stream->pieces())
            pieces.recvBytes(reinterpret_cast<const uint8_t*>(piece.data()), piece.size());
        piecesLines = log.take();
    }
    GLIM_FUZZ_CHECK(piecesLines == wholeLines);

    std::vector<PreviewFrameValue> wholeFrames, expected;
    PreviewClient& again = reusedClient(2);
    for (PreviewFrame frame; whole.pollFrame(frame, 0);) {
        wholeFrames.push_back(valueOf(frame));
        const PreviewFrameValue& value = wholeFrames.back();
        if (!value.hasSurface || value.bytes.empty())
            continue;
        const std::vector<uint8_t> packet = packetOf(frame);
        again.recvBytes(packet.data(), packet.size());
        expected.push_back(value);
        expected.back().channel = value.channel.substr(0, kPreviewMaxNameLength);
    }
    GLIM_FUZZ_CHECK(framesOf(again) == expected);
    GLIM_FUZZ_CHECK(framesOf(pieces) == wholeFrames);
}

// --- bytes from a preview client ------------------------------------------------------------

// The preview server of the client input target, which says when it has taken on a
// connection: a check waits for that instead of polling for a first packet in steps of
// milliseconds (most of an input's time while the server's threads were busy).
class AnnouncingPreviewServer : public tessarine::PreviewServer {
public:
    void onConnection(std::shared_ptr<tessarine::AbstractTcpClient> client) override {
        PreviewServer::onConnection(std::move(client));
        {
            std::lock_guard lock(mutex_);
            ++taken_;
        }
        changed_.notify_all();
    }
    // Connections taken on so far.
    size_t taken() {
        std::lock_guard lock(mutex_);
        return taken_;
    }
    // Until count connections in all were taken on; false when that took over a generous
    // minute.
    bool waitTaken(size_t count) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::minutes(1), [&] { return taken_ >= count; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    size_t taken_ = 0;
};

inline AnnouncingPreviewServer* previewServer() { return keptServer<AnnouncingPreviewServer>(); }

// A one-sample audio frame carrying its time in milliseconds.
inline tessarine::Frame markerFrame(uint32_t milliseconds) {
    auto surface = std::make_unique<tessarine::Surface>(tessarine::SurfaceType::audio);
    surface->rate = 48000;
    surface->channels = 1;
    surface->samples = 1;
    surface->allocate(tessarine::MallocAllocator::get().get(), 0);
    surface->planes[0] = surface->buffer->data;
    std::memset(surface->planes[0], 0x5a, 4);
    return tessarine::Frame(std::move(surface), static_cast<long long>(milliseconds) * 1000000);
}

// One connection to the preview server: the first byte says whether the client ends sending
// (odd) after the bytes that follow it. Once the server has taken on the connection (on its
// own thread), packets of time 0 go out until the first reaches the client; then one of time 1
// ends the exchange. What the client gets is those packets, whole and in order, whatever it
// sent. Once the client has gone, the server drops it at the packets that follow.
inline void checkPreviewServerInput(const uint8_t* data, size_t size) {
    using namespace tessarine;
    if (size < 1)
        return;
    AnnouncingPreviewServer* server = previewServer();
    const size_t takenBefore = server->taken();
    const size_t clientsBefore = server->getClientCount();
    static const Ref<PreviewChannel> channel(new PreviewChannel("fuzz"));
    const Frame probe = markerFrame(0);
    const Frame last = markerFrame(1);
    // Every packet here is 60 bytes long; the last one's time field reads 1.
    std::string received;
    const auto ended = [&] {
        return received.size() >= 60 && received.size() % 60 == 0 &&
               received[received.size() - 60 + 36] == 1;
    };
    {
        const LoopbackPeer peer(server->getPort());
        GLIM_FUZZ_CHECK(peer.connected());
        if (!peer.connected())
            return;
        peer.send(textOf(data + 1, size - 1));
        if (data[0] & 1)
            peer.endSending();
        GLIM_FUZZ_CHECK(server->waitTaken(takenBefore + 1));

        bool reached = false;
        for (int attempt = 0; attempt < 6000 && !reached; ++attempt) {
            server->sendAudio(probe, channel.get());
            reached = peer.readable(10);
        }
        GLIM_FUZZ_CHECK(reached);
        if (!reached)
            return;
        server->sendAudio(last, channel.get());
        while (!ended() && peer.receiveSome(received)) {
        }
    }
    // A client that has gone makes the next write or the one after fail. Dropped within this
    // input, it leaves nothing allocated for a later input to free, which libFuzzer would take
    // for a possible leak of this one.
    for (int attempt = 0; attempt < 1000 && server->getClientCount() > clientsBefore; ++attempt)
        server->sendAudio(probe, channel.get());
    GLIM_FUZZ_CHECK(server->getClientCount() == clientsBefore);

    GLIM_FUZZ_CHECK(ended());
    PreviewClient& client = reusedClient(2);
    LogLines log("preview.cc");
    client.recvBytes(reinterpret_cast<const uint8_t*>(received.data()), received.size());
    GLIM_FUZZ_CHECK(log.take().empty());
    const std::vector<PreviewFrameValue> frames = framesOf(client);
    GLIM_FUZZ_CHECK(!frames.empty() && frames.size() == received.size() / 60);
    for (size_t i = 0; i < frames.size(); ++i) {
        GLIM_FUZZ_CHECK(frames[i].channel == "fuzz");
        GLIM_FUZZ_CHECK(frames[i].pts == (i + 1 == frames.size() ? 1000000 : 0));
        GLIM_FUZZ_CHECK(frames[i].bytes == std::vector<uint8_t>(4, 0x5a));
    }
}

} // namespace glim_fuzz
