// The preview thread against an SDK preview server of the test's own (raw and compressed
// pictures of known sizes), and against hosts that refuse or never answer, while a watch of
// the GUI thread checks that it never waits.
#include "channels_fixture.h"

#include "common/session/previewthread.h"

#include "glimvane/core/surface.h"
#include "glimvane/network/preview_client.h"
#include "glimvane/network/preview_server.h"
#include "glimvane/playback/playbackenums.h"
#include "glimvane/util/malloc_allocator.h"

#include "support/loopback.h"

#include <QtGui/QPixmap>
#include <QtTest/QSignalSpy>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <map>
#include <set>

namespace tessarine::test {
namespace {

// The preview server's own address: the loopback server keeps 127.0.0.1.
const char* const kPreviewHost = "127.0.0.9";
// Nothing listens there.
const char* const kClosedHost = "127.0.0.3";
// A listener whose accept queue is full: connection requests go unanswered.
const char* const kSilentHost = "127.0.0.2";

Frame picture(uint32_t width, uint32_t height) {
    auto surface = std::make_unique<Surface>(SurfaceType::rgb24);
    surface->width = width;
    surface->height = height;
    surface->buffer = MallocAllocator::get()->alloc(uint64_t{width} * height * 3, 0);
    surface->planes[0] = surface->buffer->data;
    surface->linesizes[0] = width * 3;
    for (uint64_t i = 0; i < uint64_t{width} * height * 3; ++i)
        surface->planes[0][i] = static_cast<uint8_t>(i * 7);
    return Frame(std::move(surface), 0);
}

struct Received {
    explicit Received(PreviewThread& thread) {
        QObject::connect(&thread, &PreviewThread::previewFrame,
                         [this](const PreviewFrame& frame, const QPixmap& pixmap) {
                             names.push_back(frame.channelName);
                             streams.push_back(frame.frame.getStreamIndex());
                             sizes.push_back(pixmap.size());
                         });
    }
    void clear() {
        names.clear();
        streams.clear();
        sizes.clear();
    }
    std::vector<std::string> names;
    std::vector<int> streams;
    std::vector<QSize> sizes;
};

class PreviewThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_PROCESS_NETWORK_NAMESPACE();
        server = new PreviewServer();
        ASSERT_TRUE(server->listen(kPreviewHost, PreviewThread::kPreviewPort));
    }
    void subscribed() {
        thread.subscribe(QString::fromLatin1(kPreviewHost));
        ASSERT_TRUE(waitFor([&] { return server->getClientCount() == 1; }));
    }

    Ref<PreviewServer> server;
    PreviewThread thread;
    Received received{thread};
};

TEST_F(PreviewThreadTest, RawAndCompressedPicturesArriveAsPixmapsOfTheirSize) {
    ASSERT_NO_FATAL_FAILURE(subscribed());
    thread.showStream("feed", 0);
    Ref<PreviewChannel> channel(new PreviewChannel("feed"));
    const QSize sizes[] = {{1280, 720}, {1920, 1080}, {64, 36}};
    for (const QSize& size : sizes) {
        const Frame frame =
            picture(static_cast<uint32_t>(size.width()), static_cast<uint32_t>(size.height()));
        server->sendVideoRGB(frame, channel.get());
        server->sendVideoYUV(frame, channel.get());
    }
    ASSERT_TRUE(waitFor([&] { return received.sizes.size() == 6; }));
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(received.sizes[i], sizes[i / 2]) << (i % 2 ? "compressed" : "raw");
        EXPECT_EQ(received.names[i], "feed");
    }
}

TEST_F(ServerTest, TheLoopbackServersPreviewArrives) {
    ASSERT_NO_FATAL_FAILURE(startServer());
    PreviewThread thread;
    Received received(thread);
    // The players' feeds, as their panes show them.
    for (const char* feed : {"/device/players/0/preview", "/device/players/0/program",
                             "/device/players/1/preview", "/device/players/1/program"})
        thread.showStream(feed, 0);
    thread.subscribe(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(waitFor([&] { return received.sizes.size() >= 3; }));
    EXPECT_FALSE(received.sizes.front().isEmpty());
    EXPECT_FALSE(received.names.front().empty());
    thread.unsubscribe();
}

TEST_F(PreviewThreadTest, APausedSourcePassesEveryTenthFrame) {
    ASSERT_NO_FATAL_FAILURE(subscribed());
    Ref<PreviewChannel> feed(new PreviewChannel("feed"));
    Ref<PreviewChannel> other(new PreviewChannel("other"));
    thread.showStream("feed", 0);
    thread.showStream("other", 0);
    thread.setPlayState("feed", 0, SourcePlayState::pause);
    for (int i = 0; i < 25; ++i)
        server->sendVideoYUV(picture(32, 18), feed.get());
    // Another source passes whole; its frame comes after every frame before it.
    server->sendVideoYUV(picture(16, 16), other.get());
    ASSERT_TRUE(
        waitFor([&] { return !received.names.empty() && received.names.back() == "other"; }));
    EXPECT_EQ(std::count(received.names.begin(), received.names.end(), "feed"), 2);

    thread.setPlayState("feed", 0, SourcePlayState::play);
    for (int i = 0; i < 5; ++i)
        server->sendVideoYUV(picture(32, 18), feed.get());
    ASSERT_TRUE(waitFor(
        [&] { return std::count(received.names.begin(), received.names.end(), "feed") == 7; }));
}

TEST_F(PreviewThreadTest, AReceiverMaySetAPlayStateWhileHandlingAFrame) {
    ASSERT_NO_FATAL_FAILURE(subscribed());
    int handled = 0;
    QObject::connect(&thread, &PreviewThread::previewFrame,
                     [&](const PreviewFrame& frame, const QPixmap&) {
                         thread.setPlayState(frame.channelName, 0, SourcePlayState::play);
                         ++handled;
                     });
    thread.showStream("feed", 0);
    Ref<PreviewChannel> feed(new PreviewChannel("feed"));
    for (int i = 0; i < 3; ++i)
        server->sendVideoYUV(picture(32, 18), feed.get());
    ASSERT_TRUE(waitFor([&] { return handled == 3; }));
}

TEST_F(PreviewThreadTest, SubscribingAgainEndsTheFirstStream) {
    ASSERT_NO_FATAL_FAILURE(subscribed());
    thread.showStream("feed", 0);
    thread.subscribe(QString::fromLatin1(kPreviewHost));
    Ref<PreviewChannel> feed(new PreviewChannel("feed"));
    ASSERT_TRUE(waitFor([&] {
        server->sendVideoYUV(picture(32, 18), feed.get());
        return !received.names.empty();
    }));
    EXPECT_EQ(server->getClientCount(), 1u);
    thread.unsubscribe();
    ASSERT_TRUE(waitFor([&] {
        server->sendVideoYUV(picture(32, 18), feed.get());
        return server->getClientCount() == 0;
    }));
}

// Waits, without running the event loop (the GUI thread is busy elsewhere), until the thread
// has taken count frames from its client.
bool receivedWhileBusy(const PreviewThread& thread, uint64_t count) {
    return testing::eventually([&] { return thread.framesReceived() >= count; },
                               std::chrono::milliseconds(testing::patienceMs(30000)));
}

// Frames that come while the GUI thread does not take them wait within the thread's bounds:
// past them each stream keeps only its newest picture, and the oldest go first. Without the
// bounds every frame waited, and a GUI thread busy for a minute held gigabytes of pictures.
TEST_F(PreviewThreadTest, FramesWaitingForABusyGuiThreadStayWithinTheirBounds) {
    ASSERT_NO_FATAL_FAILURE(subscribed());
    struct Case {
        const char* what;
        int sources;
        int framesEach;
        QSize size;
    };
    const Case cases[] = {
        // 40 sources × 20 small frames: the count bound (256) is passed, the bytes bound not.
        {"many small frames", 40, 20, {16, 16}},
        // 3 sources × 12 frames of 2.6 MiB: the bytes bound (64 MiB) is passed.
        {"few large frames", 3, 12, {1280, 720}},
    };
    uint64_t taken = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        received.clear();
        std::vector<Ref<PreviewChannel>> channels;
        for (int source = 0; source < c.sources; ++source) {
            channels.emplace_back(new PreviewChannel("feed" + std::to_string(source)));
            thread.showStream("feed" + std::to_string(source), 0);
        }
        // Each source's last frame is one pixel taller than the ones before it.
        for (int frame = 0; frame < c.framesEach; ++frame)
            for (int source = 0; source < c.sources; ++source) {
                const bool last = frame == c.framesEach - 1;
                server->sendVideoYUV(
                    picture(uint32_t(c.size.width()), uint32_t(c.size.height() + (last ? 2 : 0))),
                    channels[size_t(source)].get());
            }
        taken += uint64_t(c.sources) * uint64_t(c.framesEach);
        ASSERT_TRUE(receivedWhileBusy(thread, taken)) << thread.framesReceived() << " of " << taken;

        const QSize newest(c.size.width(), c.size.height() + 2);
        ASSERT_TRUE(waitFor([&] {
            return std::count(received.sizes.begin(), received.sizes.end(), newest) == c.sources;
        })) << "newest pictures shown: "
            << std::count(received.sizes.begin(), received.sizes.end(), newest);
        const qint64 frameBytes = qint64(c.size.width()) * (c.size.height() + 2) * 3;
        EXPECT_LE(qsizetype(received.sizes.size()), PreviewThread::kMaxPendingFrames);
        EXPECT_LE(qint64(received.sizes.size()) * frameBytes,
                  PreviewThread::kMaxPendingBytes + frameBytes);
        // The newest pictures come last, each stream's once.
        std::set<std::string> newestOf;
        for (size_t i = received.sizes.size() - size_t(c.sources); i < received.sizes.size(); ++i) {
            EXPECT_EQ(received.sizes[i], newest);
            newestOf.insert(received.names[i]);
        }
        EXPECT_EQ(newestOf.size(), size_t(c.sources));
    }
}

// The server streams every feed, and a page of thousands of players shows a few: only the
// pictures of streams some preview shows reach the GUI thread. Pictures nobody shows used to be
// turned into pixmaps there all the same, and, waiting in their hundreds for a busy GUI thread,
// pushed the shown ones out of the bounded list.
TEST_F(PreviewThreadTest, OnlyShownStreamsReachTheGuiThreadUnstarvedByTheOthers) {
    ASSERT_NO_FATAL_FAILURE(subscribed());
    struct Stream {
        const char* what;
        std::string source;
        int index;
        int shows;
        int hides;
        bool passes;
    };
    const Stream streams[] = {
        {"shown", "shown", 0, 1, 0, true},
        {"another stream of a shown source", "shown", 1, 0, 0, false},
        {"shown by two previews, hidden by one", "twice", 0, 2, 1, true},
        {"shown, then hidden", "gone", 0, 1, 1, false},
        {"hidden more often than shown, then shown", "again", 0, 1, 0, true},
        {"never shown", "never", 0, 0, 0, false},
    };
    thread.hideStream("again", 0);
    thread.hideStream("again", 0);
    for (const Stream& stream : streams) {
        for (int i = 0; i < stream.shows; ++i)
            thread.showStream(stream.source, stream.index);
        for (int i = 0; i < stream.hides; ++i)
            thread.hideStream(stream.source, stream.index);
    }
    std::map<std::string, Ref<PreviewChannel>> channels;
    for (const Stream& stream : streams)
        channels.try_emplace(stream.source, new PreviewChannel(stream.source));
    // More unshown sources than the waiting list holds (kMaxPendingFrames).
    const int crowd = 300;
    std::vector<Ref<PreviewChannel>> unshown;
    for (int source = 0; source < crowd; ++source)
        unshown.emplace_back(new PreviewChannel("crowd" + std::to_string(source)));

    // Three rounds while the GUI thread is busy: each stream's picture (a round's one row
    // taller), then the crowd's; the last frame of all marks the end.
    const int rounds = 3;
    for (int round = 0; round < rounds; ++round) {
        for (const Stream& stream : streams) {
            Frame frame = picture(32, uint32_t(18 + round));
            frame.setStreamIndex(stream.index);
            server->sendVideoYUV(frame, channels.at(stream.source).get());
        }
        for (const Ref<PreviewChannel>& channel : unshown)
            server->sendVideoYUV(picture(16, 16), channel.get());
    }
    server->sendVideoYUV(picture(32, 99), channels.at("shown").get());
    const uint64_t sent = uint64_t(rounds) * (std::size(streams) + crowd) + 1;
    ASSERT_TRUE(receivedWhileBusy(thread, sent)) << thread.framesReceived() << " of " << sent;
    ASSERT_TRUE(waitFor([&] {
        return !received.sizes.empty() && received.sizes.back().height() == 99;
    })) << received.sizes.size()
        << " pictures, the end not among them";
    received.names.pop_back();
    received.streams.pop_back();
    received.sizes.pop_back();

    for (const Stream& stream : streams) {
        SCOPED_TRACE(stream.what);
        std::vector<int> heights;
        for (size_t i = 0; i < received.names.size(); ++i)
            if (received.names[i] == stream.source && received.streams[i] == stream.index)
                heights.push_back(received.sizes[i].height());
        // A shown stream's every picture, in order.
        const std::vector<int> expected =
            stream.passes ? std::vector<int>{18, 19, 20} : std::vector<int>{};
        EXPECT_EQ(heights, expected);
    }
    EXPECT_EQ(std::count_if(received.names.begin(), received.names.end(),
                            [](const std::string& name) { return name.starts_with("crowd"); }),
              0);
}

// A listener on the silent host whose one-place accept queue holds a connection: the kernel
// drops the connection requests that follow.
class SilentListener {
public:
    SilentListener() {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(PreviewThread::kPreviewPort);
        inet_pton(AF_INET, kSilentHost, &address.sin_addr);
        listener_ = testing::LoopbackSocket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        filler_ = testing::LoopbackSocket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        ok_ = ::bind(listener_.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
              ::listen(listener_.fd(), 0) == 0 &&
              ::connect(filler_.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    bool ready() const { return ok_; }

private:
    testing::LoopbackSocket listener_;
    testing::LoopbackSocket filler_;
    bool ok_ = false;
};

TEST(PreviewThreadFailures, AHostThatRefusesOrNeverAnswersIsReportedWithoutTheGuiThreadWaiting) {
    REQUIRE_PROCESS_NETWORK_NAMESPACE();
    SilentListener silent;
    ASSERT_TRUE(silent.ready());
    for (const char* host : {kClosedHost, kSilentHost}) {
        SCOPED_TRACE(host);
        PreviewThread thread;
        QSignalSpy failed(&thread, &PreviewThread::subscribeFailed);
        GuiThreadWatch watch;
        thread.subscribe(QString::fromLatin1(host));
        ASSERT_TRUE(waitFor([&] { return failed.count() == 1; }));
        EXPECT_EQ(failed.at(0).at(0).toString(), QString::fromLatin1(host));
        EXPECT_FALSE(failed.at(0).at(1).toString().isEmpty());
        EXPECT_TRUE(watch.neverStalled())
            << "the GUI thread waited " << watch.longestWaitMs() << " ms";
    }
}

} // namespace
} // namespace tessarine::test
