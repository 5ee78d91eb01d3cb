/*
 * Passes frames from a producer to the preview worker through a bounded queue, and keeps the list
 * of streams those frames refer to. sendFrame checks a frame, queues it and tells the server;
 * recvFrame takes the oldest one out. One lock guards the streams, the queue and the server
 * pointer.
 */
#include "glimvane/network/preview_channel.h"

#include "glimvane/core/surface.h"
#include "glimvane/network/preview_server.h"
#include "network/preview_log.h"

#include <algorithm>

namespace tessarine {

PreviewChannel::PreviewChannel(std::string name) : name_(std::move(name)) {}

PreviewChannel::~PreviewChannel() = default;

void PreviewChannel::setServer(PreviewServer* server) {
    std::lock_guard guard(lock_);
    server_ = server;
}

int32_t PreviewChannel::createStream(const std::string& name, PreviewStreamType kind) {
    std::lock_guard guard(lock_);
    if (name.empty()) {
        PREVIEW_LOG(WARNING, "Empty stream name");
        return -1;
    }
    const bool taken = std::any_of(streams_.begin(), streams_.end(),
                                   [&](const auto& stream) { return stream.first == name; });
    if (taken) {
        PREVIEW_LOG(WARNING, "Duplicate stream '{}'", name);
        return -1;
    }
    streams_.emplace_back(name, kind);
    // The index is the position in streams_, so the first stream gets 0.
    return static_cast<int32_t>(streams_.size() - 1);
}

int32_t PreviewChannel::findStream(const std::string& name) const {
    std::lock_guard guard(lock_);
    for (size_t i = 0; i < streams_.size(); ++i)
        if (streams_[i].first == name)
            return static_cast<int32_t>(i);
    return -1;
}

// Several streams may share a kind; the one with the lowest index wins.
int32_t PreviewChannel::findStream(PreviewStreamType kind) const {
    std::lock_guard guard(lock_);
    for (size_t i = 0; i < streams_.size(); ++i)
        if (streams_[i].second == kind)
            return static_cast<int32_t>(i);
    return -1;
}

void PreviewChannel::closeStream(int32_t index) {
    std::lock_guard guard(lock_);
    if (index < 0 || static_cast<size_t>(index) >= streams_.size())
        return;
    // Later streams move down by one: after closing 0 of three, the old 1 and 2 are found as 0 and
    // 1. Frames already queued keep the index they were sent with.
    streams_.erase(streams_.begin() + index);
}

void PreviewChannel::close() {
    std::lock_guard guard(lock_);
    while (!streams_.empty())
        streams_.pop_back();
}

bool PreviewChannel::sendFrame(const Frame& frame) {
    std::lock_guard guard(lock_);
    if (frame.getStreamIndex() >= static_cast<int>(streams_.size())) {
        PREVIEW_LOG(WARNING, "Stream does not exist");
        return false;
    }
    // A full queue refuses the new frame and keeps the older ones, without logging.
    if (queue_.size() >= kMaxQueueLength)
        return false;
    // The worker reads pictures as rows of 3-byte pixels; anything else would be misread.
    if (const Surface* surface = frame.getSurface();
        surface && surface->type != SurfaceType::audio &&
        (surface->type != SurfaceType::rgb24 ||
         (surface->linesizes[0] != 0 && surface->linesizes[0] < uint64_t{surface->width} * 3))) {
        // At a width of 640, rgb24 rows of 1919 bytes end up here, while 1920 and 0 pass. Frames
        // with audio or with no surface skip the check.
        PREVIEW_LOG(WARNING, "Unsupported preview picture: {}", surface->toString());
        return false;
    }
    queue_.push_back(frame);
    // Runs with lock_ held, so a recvFrame on another thread waits until the server's handler
    // returns.
    if (server_)
        server_->onDataAvailable(this);
    return true;
}

bool PreviewChannel::recvFrame(Frame& frame) {
    std::lock_guard guard(lock_);
    if (queue_.empty())
        return false;
    frame = std::move(queue_.front());
    queue_.pop_front();
    return true;
}

} // namespace tessarine
