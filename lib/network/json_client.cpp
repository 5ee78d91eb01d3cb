#include "glimvane/network/json_client.h"

#include "glimvane/core/json.h"
#include "glimvane/network/tcp_client.h"
#include "glimvane/util/log.h"

#include "core/patch_line_reader.h"
#include "core/patch_text_chunks.h"
#include "util/log_excerpt.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace tessarine {

namespace {

constexpr uint32_t kWriteTimeoutMs = 10000;
// What one blocking read of the client side may take at once.
constexpr std::size_t kRunReadSize = 256u << 10;
// A line is printed and written this much at a time: the peer reads (and parses) the first
// chunks of a long patch (a whole scene) while the rest is still being printed.
constexpr std::size_t kChunkBytes = 256u << 10;
// Printed lines waiting for a peer go out this much at a time: a peer that fell behind gets a
// write for many lines, and a hundred peers behind at once hold little in copies meanwhile.
constexpr std::size_t kGatheredBytes = 64u << 10;

bool endsLine(char byte) { return byte == '\n' || byte == '\x04'; }

} // namespace

JsonClient::JsonClient() : transport_(std::make_shared<TcpClient>()) {}

JsonClient::JsonClient(std::shared_ptr<AbstractTcpClient> transport)
    : transport_(std::move(transport)) {}

// A patch's line while its chunks are being written.
struct JsonClient::ChunkedLine {
    explicit ChunkedLine(Patch patch) : chunks(std::move(patch)) {}
    PatchTextChunks chunks;
    std::string text;
};

JsonClient::~JsonClient() = default;

bool JsonClient::connect(const std::string& host, uint16_t port, uint32_t timeoutMs,
                         int* error) const {
    return transport_->connect(host, port, timeoutMs, error);
}

void JsonClient::disconnect() const { transport_->disconnect(); }

void JsonClient::setVerbose(bool on) const { transport_->setVerbose(on); }

bool JsonClient::resolve(const std::string& host, std::string& address) const {
    return transport_->resolve(host, address);
}

bool JsonClient::sendLine(std::string line) const {
    line.push_back('\n');
    if (transport_->write(line.data(), line.size(), kWriteTimeoutMs) < 0) {
        TLOG_WARNING("Error writing to socket");
        transport_->disconnect();
        return false;
    }
    return true;
}

bool JsonClient::sendPatch(const Patch& patch) const { return sendLine(patch.toString()); }

bool JsonClient::sendPatch(const PatchOp& op) const { return sendLine(op.toJson().toString(false)); }

void JsonClient::setRecvCallback(RecvCallback callback, void* data) {
    callback_ = callback;
    callbackData_ = data;
}

bool JsonClient::recvPatch(Patch& out) {
    std::lock_guard lock(queueMutex_);
    if (queue_.empty())
        return false;
    out = std::move(queue_.front().patch);
    queue_.pop_front();
    return true;
}

bool JsonClient::recvAllPatches(Patch& out) {
    std::lock_guard lock(queueMutex_);
    if (queue_.empty())
        return false;
    for (QueuedPatch& queued : queue_)
        out.merge(std::move(queued.patch));
    queue_.clear();
    return true;
}

bool JsonClient::consume(const char* data, std::size_t length) {
    // Each line is parsed while it arrives, so that a whole scene's line is a patch soon after
    // its last byte; the line itself is never kept.
    if (!lineReader_)
        lineReader_ = std::make_unique<PatchLineReader>();
    const char* end = data + length;
    while (data != end) {
        const char* stop = std::find_if(data, end, endsLine);
        const std::size_t chunk = static_cast<std::size_t>(stop - data);
        if (lineReader_->length() + chunk > kMaxLineLength) {
            TLOG_WARNING("Line from {} longer than {} bytes; closing the connection",
                         transport_->getRemoteAddressString(), kMaxLineLength);
            lineReader_->reset();
            transport_->disconnect();
            return false;
        }
        lineReader_->feed(std::string_view(data, chunk));
        if (stop == end)
            break;
        lineEnded(*lineReader_);
        data = stop + 1;
    }
    return true;
}

void JsonClient::run() {
    if (lineReader_)
        lineReader_->reset();
    // Each blocking read is a round trip through the I/O pool: a whole scene (megabytes in
    // one line) read 512 bytes at a time cost thousands of them. The small member buffer stays
    // for the asynchronous server side, which keeps one per peer. Left unfilled: a short
    // exchange touches only the pages it reads into.
    const auto buffer = std::make_unique_for_overwrite<char[]>(kRunReadSize);
    while (transport_->isConnected()) {
        const int64_t received = transport_->read(buffer.get(), kRunReadSize, 0);
        if (received < 1 || !consume(buffer.get(), static_cast<std::size_t>(received)))
            break;
    }
}

void JsonClient::onLine(const std::string& line) {
    PatchLineReader reader;
    reader.feed(line);
    lineEnded(reader);
}

void JsonClient::lineEnded(PatchLineReader& reader) {
    Patch patch;
    const PatchLineReader::Result result = reader.finish(patch);
    if (result == PatchLineReader::Result::notJson)
        TLOG_WARNING("Invalid JSON: '{}'", logExcerptOfStart(reader.start(), reader.length()));
    else if (result == PatchLineReader::Result::notPatch)
        TLOG_WARNING("Could not parse patch '{}'", logExcerptOfStart(reader.start(), reader.length()));
    reader.reset();
    if (result == PatchLineReader::Result::patch)
        onPatch(std::move(patch));
}

void JsonClient::onPatch(Patch patch) {
    {
        std::lock_guard lock(queueMutex_);
        queue_.push_back({std::move(patch), nullptr});
    }
    if (callback_)
        callback_(this, callbackData_);
}

void JsonClient::doRead() {
    if (!transport_->isConnected())
        return;
    transport_->readAsync(readBuffer_, sizeof readBuffer_,
                          [self = shared_from_this()](int64_t received) {
                              if (received <= 0)
                                  return;
                              if (self->consume(self->readBuffer_,
                                                static_cast<std::size_t>(received)))
                                  self->doRead();
                          });
}

void JsonClient::sendNextPatchAsync() {
    std::shared_ptr<JsonClient> self;
    Patch next;
    std::vector<std::shared_ptr<const std::string>> lines;
    {
        std::lock_guard lock(queueMutex_);
        if (sending_ || queue_.empty())
            return;
        self = shared_from_this(); // before the flag, so that a throw leaves it clear
        sending_ = true;
        // A peer that fell behind is sent what waits for it in few writes, not a write a line.
        std::size_t bytes = 0;
        while (!queue_.empty() && queue_.front().line && bytes < kGatheredBytes) {
            bytes += queue_.front().line->size();
            lines.push_back(std::move(queue_.front().line));
            queue_.pop_front();
        }
        if (lines.empty()) {
            next = std::move(queue_.front().patch);
            queue_.pop_front();
        }
    }
    if (!lines.empty())
        writeLines(std::move(lines));
    else
        writeNextChunk(std::make_shared<ChunkedLine>(std::move(next)));
}

void JsonClient::writeLines(std::vector<std::shared_ptr<const std::string>> lines) {
    std::shared_ptr<const std::string> text;
    if (lines.size() == 1) {
        text = std::move(lines.front());
    } else {
        auto joined = std::make_shared<std::string>();
        std::size_t bytes = 0;
        for (const auto& line : lines)
            bytes += line->size();
        joined->reserve(bytes);
        for (const auto& line : lines)
            joined->append(*line);
        text = std::move(joined);
    }
    transport_->writeAsync(
        text->data(), text->size(),
        [self = shared_from_this(), text](int64_t written) { self->lineWritten(written >= 0); });
}

void JsonClient::writeNextChunk(std::shared_ptr<ChunkedLine> line) {
    line->chunks.next(kChunkBytes, line->text);
    const bool last = line->chunks.done();
    if (last)
        line->text.push_back('\n');
    transport_->writeAsync(line->text.data(), line->text.size(),
                           [self = shared_from_this(), line, last](int64_t written) {
                               if (written >= 0 && !last)
                                   self->writeNextChunk(line);
                               else
                                   self->lineWritten(written >= 0);
                           });
}

void JsonClient::lineWritten(bool written) {
    {
        std::lock_guard lock(queueMutex_);
        sending_ = false;
    }
    if (written) {
        sendNextPatchAsync();
    } else {
        TLOG_WARNING("Error writing to socket");
        transport_->disconnect();
    }
}

} // namespace tessarine
