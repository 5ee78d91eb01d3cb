#pragma once
// One named source of the preview stream (a feed): its streams ("video", "audio") and the
// frames waiting for the preview server's worker.
#include "glimvane/core/frame.h"
#include "glimvane/core/object.h"
#include "glimvane/util/export.h"

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace tessarine {

class PreviewServer;

enum class PreviewStreamType : int32_t { Video = 0, Audio = 1 };

class GLIM_EXPORT PreviewChannel : public Object {
public:
    // Frames queued beyond this are refused: producers never wait for a slow network.
    static constexpr uint32_t kMaxQueueLength = 20;

    // A channel without a server; PreviewServer::createChannel makes linked ones.
    explicit PreviewChannel(std::string name);
    ~PreviewChannel() override;

    // The new stream's index, or -1 (logged) for an empty or duplicate name.
    int32_t createStream(const std::string& name, PreviewStreamType kind);
    // The first stream with that name or kind, or -1.
    int32_t findStream(const std::string& name) const;
    int32_t findStream(PreviewStreamType kind) const;
    // Streams behind the removed one move down by one; an index out of range is ignored.
    void closeStream(int32_t index);
    // Removes every stream; queued frames stay.
    void close();

    // Queues a copy of the frame and wakes the server's worker. False for a stream index
    // that names no stream (logged) and, silently, when kMaxQueueLength frames wait.
    bool sendFrame(const Frame& frame);
    // Moves the oldest queued frame into frame; false, frame untouched, when none waits.
    bool recvFrame(Frame& frame);

    const std::string& getName() const { return name_; }

private:
    friend class PreviewServer;
    void setServer(PreviewServer* server);

    mutable std::mutex lock_;
    std::string name_;
    std::deque<Frame> queue_;
    PreviewServer* server_ = nullptr;
    std::vector<std::pair<std::string, PreviewStreamType>> streams_;
};

} // namespace tessarine
