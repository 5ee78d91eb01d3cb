#pragma once
// Clients of the server's playing feeds, on its sockets only: a patch-link client that sends
// operations and watches the changes the server tells, and a preview stream receiver. Plus
// the smallest media the tests play: solid-colour Y4M clips written into the server's media
// folder.
#include "glimvane/core/patch.h"
#include "glimvane/core/surface.h"
#include "glimvane/network/json_client.h"
#include "glimvane/network/preview_client.h"
#include "support/patience.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace tessarine::test {

// Y, Cb, Cr of the BT.601 primaries at video levels.
struct YuvColour {
    uint8_t y, cb, cr;
};
inline constexpr YuvColour kRed{81, 90, 240};
inline constexpr YuvColour kBlue{41, 240, 110};
// Where the tests that play the clips put them: a collection of their own.
inline const std::string kRedSlot = "core://collections/9/slots/1";
inline const std::string kBlueSlot = "core://collections/9/slots/2";

// A 4:2:0 clip of one colour, 25 frames a second.
inline bool writeSolidClip(const std::string& path, YuvColour colour, int seconds, int width = 32,
                           int height = 18) {
    std::ofstream out(path, std::ios::binary);
    out << "YUV4MPEG2 W" << width << " H" << height << " F25:1 Ip A1:1 C420jpeg\n";
    const std::string luma(size_t(width) * size_t(height), char(colour.y));
    const size_t chromaSize = size_t((width + 1) / 2) * size_t((height + 1) / 2);
    const std::string cb(chromaSize, char(colour.cb));
    const std::string cr(chromaSize, char(colour.cr));
    for (int frame = 0; frame < seconds * 25; ++frame)
        out << "FRAME\n" << luma << cb << cr;
    return bool(out);
}

// A library slot of the file (under the media folder). Whether it plays, and for how long,
// the server judges from its description of the file, whatever a client claims.
inline std::string slotJson(const std::string& name, const std::string& file) {
    return R"({"name":")" + name + R"(","contentUrl":"file:///)" + file + R"("})";
}

class PatchLink {
public:
    // Connects and asks for the subtree, as a client does: the server tells later changes
    // inside what a client asked for. Returns once the answer came, so that the answers
    // current() waits for are those of its own gets.
    bool connect(uint16_t port, const std::string& subtree) {
        client_ = std::make_shared<JsonClient>();
        client_->setRecvCallback(&PatchLink::onReceive, this);
        if (!client_->connect("127.0.0.1", port, 2000, nullptr))
            return false;
        reader_ = std::thread([client = client_] { client->run(); });
        return send(R"({"op":"get","path":")" + subtree + R"("})") &&
               waitFor([](const PatchOp& op) {
                   return op.op == PatchOpType::add && op.path == Path();
               });
    }
    ~PatchLink() {
        if (client_)
            client_->disconnect();
        if (reader_.joinable())
            reader_.join();
    }
    bool send(const std::string& text) {
        Patch patch;
        return client_ && patch.parseString(text) && client_->sendPatch(patch);
    }
    // Waits until handle has taken an operation the server sent for which it returns true;
    // false when none came for half a minute.
    bool waitFor(const std::function<bool(const PatchOp&)>& handle) {
        std::unique_lock lock(mutex_);
        while (true) {
            while (!received_.empty()) {
                PatchOp op = std::move(received_.front());
                received_.pop_front();
                if (handle(op))
                    return true;
            }
            if (!arrived_.wait_for(lock,
                                   std::chrono::milliseconds(tessarine::testing::patienceMs(30000)),
                                   [&] { return !received_.empty(); }))
                return false;
        }
    }
    // The property's value as the server answers a get of it now (a null Json when no answer
    // came). Changes told before the answer are passed over.
    Json current(const std::string& propertyPath) {
        if (!send(R"({"op":"get","path":")" + propertyPath + R"("})"))
            return {};
        // An answer starts with the add of the root and holds the property's replace.
        bool answer = false;
        Json value;
        waitFor([&](const PatchOp& op) {
            if (op.op == PatchOpType::add && op.path == Path())
                answer = true;
            else if (answer && op.op == PatchOpType::replace && op.path.toString() == propertyPath)
                value = op.value;
            return answer && value.type() != JSON_NULL;
        });
        return value;
    }
    // Asks until the property holds a value that accepts takes; false when it did not within
    // the patience.
    bool becomes(const std::string& propertyPath, const std::function<bool(const Json&)>& accepts,
                 std::chrono::milliseconds patience = std::chrono::seconds(30)) {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        while (std::chrono::steady_clock::now() < deadline) {
            if (accepts(current(propertyPath)))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }
    bool becomes(const std::string& propertyPath, const std::string& text,
                 std::chrono::milliseconds patience = std::chrono::seconds(30)) {
        return becomes(propertyPath, [&](const Json& value) { return value.asString() == text; }, patience);
    }
private:
    static void onReceive(JsonClient* client, void* data) {
        auto* self = static_cast<PatchLink*>(data);
        Patch patch;
        while (client->recvPatch(patch)) {
            std::lock_guard lock(self->mutex_);
            for (PatchOp& op : patch.ops)
                self->received_.push_back(std::move(op));
            patch = Patch();
        }
        self->arrived_.notify_all();
    }

    std::shared_ptr<JsonClient> client_;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<PatchOp> received_;
};

using Rgb = std::array<int, 3>;

class PreviewWatcher {
public:
    bool connect(uint16_t port) {
        client_.setMaxQueueSize(256);
        if (!client_.connect("127.0.0.1", port, 2000, nullptr))
            return false;
        reader_ = std::thread([this] {
            client_.run();
            ended_ = true;
        });
        return true;
    }
    ~PreviewWatcher() {
        client_.disconnect();
        if (reader_.joinable())
            reader_.join();
    }
    // Waits until a picture of the channel has a centre colour that accepts takes; false when
    // no such picture came within the patience (half a minute unless given), or at once when
    // the stream has ended and every picture it brought was looked at (ended() tells).
    bool waitForPicture(const std::string& channel, const std::function<bool(const Rgb&)>& accepts,
                        std::chrono::seconds patience = std::chrono::seconds(30)) {
        const auto deadline = std::chrono::steady_clock::now() + patience;
        PreviewFrame frame;
        while (std::chrono::steady_clock::now() < deadline) {
            // Read before the poll: a stream that ended after it may still have pictures queued.
            const bool ended = ended_;
            if (!client_.pollFrame(frame, 1000)) {
                if (ended)
                    return false;
                continue;
            }
            if (frame.channelName != channel)
                continue;
            const Surface* picture = frame.frame.getSurface();
            if (!picture || picture->type != SurfaceType::rgb24 || picture->width == 0)
                continue;
            const uint8_t* p = picture->planes[0] + size_t(picture->height / 2) * picture->linesizes[0] +
                               size_t(picture->width / 2) * 3;
            last_ = {p[0], p[1], p[2]};
            if (accepts(last_))
                return true;
        }
        return false;
    }
    // The centre colour of the last picture looked at.
    Rgb last() const { return last_; }
    // Whether the server closed the stream (the preview server drops a client that takes no
    // packet for seconds).
    bool ended() const { return ended_; }

private:
    PreviewClient client_;
    std::thread reader_;
    std::atomic<bool> ended_{false};
    Rgb last_{-1, -1, -1};
};

inline bool isRed(const Rgb& c) { return c[0] > 200 && c[1] < 40 && c[2] < 40; }
inline bool isBlue(const Rgb& c) { return c[2] > 200 && c[0] < 40 && c[1] < 40; }
// Both colours clearly present: a picture from the middle of a crossfade between them.
inline bool isRedBlueBlend(const Rgb& c) { return c[0] > 40 && c[2] > 40 && c[0] < 215 && c[2] < 215; }

} // namespace tessarine::test
