#pragma once
// One end of the JSON patch link: patches travel as lines of compact JSON over one TCP
// connection, in both directions. As a client it blocks a thread of its owner in run(); on the
// server it is driven by asynchronous reads and writes on the I/O thread pool.
#include "glimvane/core/patch.h"
#include "glimvane/network/abstract_tcp_client.h"
#include "glimvane/util/export.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tessarine {

class PatchLineReader;

class GLIM_EXPORT JsonClient : public std::enable_shared_from_this<JsonClient> {
public:
    using RecvCallback = void (*)(JsonClient*, void*);

    // Far above the largest scene a server sends as one patch (a few MiB with every output's
    // modelines), and small enough that a peer that never ends its line cannot take the
    // receiver's memory: a peer whose line grows past it is dropped.
    static constexpr std::size_t kMaxLineLength = 32u << 20;

    // With a transport of its own (a TcpClient).
    JsonClient();
    explicit JsonClient(std::shared_ptr<AbstractTcpClient> transport);
    // Releases the transport without disconnecting it.
    virtual ~JsonClient();
    JsonClient(const JsonClient&) = delete;
    JsonClient& operator=(const JsonClient&) = delete;

    bool connect(const std::string& host, uint16_t port, uint32_t timeoutMs, int* error) const;
    void disconnect() const;
    void setVerbose(bool on) const;
    bool resolve(const std::string& host, std::string& address) const;

    // One line, written synchronously with a 10 s time-out; on failure the transport is
    // disconnected (which also ends a blocked run) and the result is false. Two sends must not
    // run at once on one client.
    bool sendPatch(const Patch& patch) const;
    bool sendPatch(const PatchOp& op) const;

    // Called after each received patch has been queued, on the receiving thread, without the
    // queue lock; a null function switches it off.
    void setRecvCallback(RecvCallback callback, void* data);
    // The oldest queued patch; false, out untouched, when none is queued.
    bool recvPatch(Patch& out);
    // Every queued patch, oldest first, appended to out; false, out untouched, when none is.
    bool recvAllPatches(Patch& out);

    // Reads until the connection ends or another thread disconnects, up to 256 KiB per read
    // (a whole scene is megabytes on one line; the server side reads 512 bytes at a time).
    void run();
    // Parses one received line and hands the patch to onPatch. A line that is no JSON or no
    // patch is dropped with a warning; one longer than 200 bytes is quoted cut, as its first
    // 200 bytes (fewer, so as not to cut a UTF-8 character), "..." and " (<length> bytes)".
    void onLine(const std::string& line);
    // Default: queue the patch, then call the receive callback.
    virtual void onPatch(Patch patch);

    // The asynchronous paths of the server side; they need the client to be owned by a
    // std::shared_ptr (else std::bad_weak_ptr).
    void doRead();
    // Writes the queued patches one line after another, oldest first; printed lines waiting
    // one after another go out in one write.
    void sendNextPatchAsync();

    const std::shared_ptr<AbstractTcpClient>& getTransport() const { return transport_; }

protected:
    // One entry of the queue: a patch, or (to be written only) a patch's line printed already,
    // its line feed included, which every peer sent the same change shares.
    struct QueuedPatch {
        Patch patch;
        std::shared_ptr<const std::string> line;
    };
    // Received patches (client use) or patches waiting to be written (server use).
    std::mutex queueMutex_;
    std::deque<QueuedPatch> queue_;

private:
    bool sendLine(std::string line) const;
    // Splits received bytes into lines; false when the peer was dropped for an overlong line.
    bool consume(const char* data, std::size_t length);
    // Hands the patch of a finished line to onPatch, or logs why there is none.
    void lineEnded(PatchLineReader& reader);
    struct ChunkedLine;
    void writeNextChunk(std::shared_ptr<ChunkedLine> line);
    // Writes printed lines taken from the queue, as one write.
    void writeLines(std::vector<std::shared_ptr<const std::string>> lines);
    // A line's write ended: the next queued patch goes out, or a failed peer is dropped.
    void lineWritten(bool written);

    char readBuffer_[512];
    // The line being received, parsed as it arrives; made with the first bytes.
    std::unique_ptr<PatchLineReader> lineReader_;
    RecvCallback callback_ = nullptr;
    void* callbackData_ = nullptr;
    bool sending_ = false;
    std::shared_ptr<AbstractTcpClient> transport_;
};

} // namespace tessarine
