#pragma once
// An SDK preview server in the test on the program's preview port, with the session's preview
// thread subscribed to it, and solid pictures to send on its channels.
#include "session/gui_thread_watch.h"

#include "common/session/previewthread.h"
#include "common/session/session.h"

#include "glimvane/core/frame.h"
#include "glimvane/network/preview_server.h"
#include "glimvane/util/malloc_allocator.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QColor>
#include <QtGui/QImage>

#include <functional>

namespace tessarine::test {

// A picture of one colour for a stream of a source.
inline Frame solidPicture(uint32_t width, uint32_t height, QColor colour, int streamIndex = 0) {
    auto surface = std::make_unique<Surface>(SurfaceType::rgb24);
    surface->width = width;
    surface->height = height;
    surface->buffer = MallocAllocator::get()->alloc(uint64_t{width} * height * 3, 0);
    surface->planes[0] = surface->buffer->data;
    surface->linesizes[0] = width * 3;
    for (uint64_t pixel = 0; pixel < uint64_t{width} * height; ++pixel) {
        uint8_t* p = surface->planes[0] + pixel * 3;
        p[0] = static_cast<uint8_t>(colour.red());
        p[1] = static_cast<uint8_t>(colour.green());
        p[2] = static_cast<uint8_t>(colour.blue());
    }
    Frame frame(std::move(surface), 0);
    frame.setStreamIndex(streamIndex);
    return frame;
}

// Near one of the pure colours the tests send, after the stream's lossy colour planes.
inline bool near(QRgb pixel, QColor colour) {
    return std::abs(qRed(pixel) - colour.red()) < 40 &&
           std::abs(qGreen(pixel) - colour.green()) < 40 &&
           std::abs(qBlue(pixel) - colour.blue()) < 40;
}

class PreviewStream {
public:
    bool listen() { return server_.listen("127.0.0.1", PreviewThread::kPreviewPort); }
    void subscribe() { Session::instance()->preview()->subscribe(QStringLiteral("127.0.0.1")); }
    // A channel named after a feed's path with count picture streams.
    Ref<PreviewChannel> channel(const std::string& name, int streams = 1) {
        Ref<PreviewChannel> made = server_.createChannel(name);
        for (int i = 0; i < streams; ++i)
            made->createStream("video" + std::to_string(i), PreviewStreamType::Video);
        return made;
    }
    // Sends the frame every 40 ms until done holds: the client may connect after the first.
    static bool sendUntil(PreviewChannel& channel, const Frame& frame,
                          const std::function<bool()>& done) {
        QElapsedTimer since;
        bool sent = false;
        return waitFor([&] {
            if (done())
                return true;
            if (!sent || since.elapsed() >= 40) {
                channel.sendFrame(frame);
                since.restart();
                sent = true;
            }
            return false;
        });
    }

private:
    PreviewServer server_;
};

} // namespace tessarine::test
