/*
 * Checks who owns what a Frame carries: a counted packet Buffer, a Surface of its own or a shared
 * hardware frame, next to times, rate, flags and extradata. The tests build frames from the
 * helpers packet and picture, then copy, move, assign or swap them. Ownership is read from outside
 * the frame: from the buffer's reference count, from whether two surfaces are the same object, and
 * from the handles that RecordingContext gets back. The last test is separate and covers the
 * printed names of the media enumerations.
 */
#include "glimvane/core/frame.h"
#include "glimvane/core/hw_context.h"
#include "glimvane/core/media_types.h"
#include "glimvane/util/malloc_allocator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace tessarine {
namespace {

// The returned Ref holds one reference, so the counts checked in the tests are one higher than the
// number of frames that share the packet.
Ref<Buffer> packet(uint64_t size) { return Ref<Buffer>(MallocAllocator::get()->alloc(size, 0)); }

// Width and height have to be set before allocate, which takes no size and so reads it from the
// surface.
std::unique_ptr<Surface> picture() {
    auto s = std::make_unique<Surface>(SurfaceType::rgb32);
    s->width = 4;
    s->height = 2;
    s->allocate(MallocAllocator::get().get(), 0);
    return s;
}

// An empty frame has no time and a relative time of 0; the other two constructors put the given
// time in both. Frame numbers start at 0, except for packets, which start at UINT64_MAX.
TEST(Frame, ConstructorsStartFromTheirOwnDefaults) {
    const Frame empty;
    EXPECT_EQ(empty.getBuffer(), nullptr);
    EXPECT_EQ(empty.getSurface(), nullptr);
    EXPECT_FALSE(empty.getHWFrame());
    EXPECT_EQ(empty.getPts(), Frame::NoTime);
    EXPECT_EQ(empty.getRelativePts(), 0);
    EXPECT_EQ(empty.getDuration(), 0);
    EXPECT_EQ(empty.getFPS(), -1.0f);
    EXPECT_EQ(empty.getFrameNumber(), 0u);
    EXPECT_EQ(empty.getExtradataType(), -1);
    EXPECT_EQ(empty.getExtradataSize(), 0);
    EXPECT_EQ(empty.getExtradata(), nullptr);
    EXPECT_EQ(empty.producerWord, 0u);

    auto surface = picture();
    // Kept because the unique_ptr is empty after the move: it shows that the frame took over this
    // very surface and did not copy it.
    Surface* raw = surface.get();
    const Frame decoded(std::move(surface), 1000);
    EXPECT_EQ(surface, nullptr);
    EXPECT_EQ(decoded.getSurface(), raw);
    EXPECT_EQ(decoded.getPts(), 1000);
    EXPECT_EQ(decoded.getRelativePts(), 1000);
    EXPECT_EQ(decoded.getFrameNumber(), 0u);

    Ref<Buffer> bytes = packet(10);
    const Frame compressed(bytes.get(), 2000);
    // The frame takes a reference of its own from the plain pointer: one for bytes and one for the
    // frame.
    EXPECT_EQ(bytes->refCount(), 2);
    EXPECT_EQ(compressed.getBuffer(), bytes.get());
    EXPECT_EQ(compressed.getRelativePts(), 2000);
    // Without a duration of its own and without a picture to take one from.
    EXPECT_EQ(compressed.getDuration(), 0);
    EXPECT_EQ(compressed.getFrameNumber(), UINT64_MAX);

    // The cast chooses the constructor for packets, as a bare nullptr would also fit the one that
    // takes a unique_ptr.
    const Frame nothing(static_cast<Buffer*>(nullptr), 5);
    EXPECT_EQ(nothing.getBuffer(), nullptr);
}

TEST(Frame, DurationFollowsTheRateOnlyWhenTheRateIsKnown) {
    struct Case {
        const char* name;
        float fps;
        long long expected;
    };
    // Durations are in nanoseconds with the fraction cut off: 1,000,000,000 / 60 is 16,666,666.67
    // and gives 16,666,666. For 1e-20 the quotient would be 1e29, far beyond what 64 bits can
    // hold, so it counts as unknown.
    const Case cases[] = {
        {"25 fps", 25.0f, 40'000'000},
        {"29.97 fps", 29.97f, 33'366'700},
        {"60 fps", 60.0f, 16'666'666},
        // An unknown rate gives an unknown duration, not minus one second.
        {"unknown rate", -1.0f, Frame::NoTime},
        {"zero rate", 0.0f, Frame::NoTime},
        {"negative rate", -25.0f, Frame::NoTime},
        {"not a number", std::nanf(""), Frame::NoTime},
        {"rate too small for a duration", 1e-20f, Frame::NoTime},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Frame frame(picture(), 0);
        // Needed because a surface frame starts with duration 0, which is returned as it is. Only
        // NoTime makes getDuration work it out from the rate.
        frame.setDuration(Frame::NoTime);
        frame.setFPS(c.fps);
        // 29.97 has no exact float, so the quotient is only close to the round figure.
        if (c.expected == 33'366'700)
            EXPECT_NEAR(double(frame.getDuration()), 33'366'700.0, 100.0);
        else
            EXPECT_EQ(frame.getDuration(), c.expected);
    }
}

TEST(Frame, DurationOfFramesWithoutPictures) {
    Frame stored(picture(), 0);
    EXPECT_EQ(stored.getDuration(), 0) << "a surface frame starts with duration 0";
    stored.setDuration(123);
    EXPECT_EQ(stored.getDuration(), 123);

    // With neither a duration nor a surface the answer is 0, not NoTime.
    Frame empty;
    empty.setDuration(Frame::NoTime);
    EXPECT_EQ(empty.getDuration(), 0);

    auto sound = std::make_unique<Surface>(SurfaceType::audio);
    Frame audio(std::move(sound), 0);
    // For a picture 25 fps would give 40,000,000; an audio surface ignores the rate and stays
    // unknown.
    audio.setDuration(Frame::NoTime);
    audio.setFPS(25.0f);
    EXPECT_EQ(audio.getDuration(), Frame::NoTime);
}

TEST(Frame, CopiesSharePacketsAndDuplicatePictures) {
    Ref<Buffer> bytes = packet(32);
    Frame original(bytes.get(), 7);
    original.setFPS(50.0f);
    original.setStreamIndex(3);
    original.setFrameNumber(99);
    original.setAllFlags(0x201);
    original.producerWord = 0xABCD;
    original.setExtradata(4, 3, "xyz");
    original.setHWFrame(std::make_shared<HWFrame>(1, 1920, 1080));

    const Frame copy(original);
    EXPECT_EQ(copy.getBuffer(), bytes.get());
    // The references are those of bytes, original and copy: the packet is shared, not duplicated.
    EXPECT_EQ(bytes->refCount(), 3);
    EXPECT_EQ(copy.getPts(), 7);
    EXPECT_EQ(copy.getFPS(), 50.0f);
    EXPECT_EQ(copy.getStreamIndex(), 3);
    EXPECT_EQ(copy.getFrameNumber(), 99u);
    EXPECT_EQ(copy.getAllFlags(), 0x201u);
    EXPECT_EQ(copy.producerWord, 0xABCDu);
    EXPECT_EQ(copy.getExtradataType(), 4);
    ASSERT_EQ(copy.getExtradataSize(), 3);
    // Another address but the same bytes, so each frame has extradata of its own and one can go
    // without hurting the other.
    EXPECT_NE(copy.getExtradata(), original.getExtradata());
    EXPECT_EQ(std::memcmp(copy.getExtradata(), "xyz", 3), 0);
    EXPECT_EQ(copy.getHWFrame(), original.getHWFrame());
    EXPECT_EQ(copy.getHWFrame()->getWidth(), 1920);

    Frame decoded(picture(), 0);
    const Frame decodedCopy(decoded);
    ASSERT_NE(decodedCopy.getSurface(), nullptr);
    // The Surface object is new, but both point to the same Buffer. The fields of one can be
    // changed alone, while the pixels are common to both.
    EXPECT_NE(decodedCopy.getSurface(), decoded.getSurface());
    EXPECT_EQ(decodedCopy.getSurface()->buffer, decoded.getSurface()->buffer);
    EXPECT_EQ(original.getPayloadSize(), 32);
    EXPECT_EQ(decoded.getPayloadSize(), int64_t(decoded.getSurface()->buffer->size));
}

TEST(Frame, MovedFromFrameIsLikeANewOne) {
    Frame original(picture(), 5);
    original.setFPS(25.0f);
    original.setExtradata(1, 1, "a");
    Frame moved(std::move(original));
    EXPECT_EQ(moved.getPts(), 5);
    EXPECT_NE(moved.getSurface(), nullptr);
    // Reading a frame that was moved from is intended here: the move has to leave the same
    // defaults a new Frame has, not just any valid state.
    EXPECT_EQ(original.getPts(), Frame::NoTime);
    EXPECT_EQ(original.getFPS(), -1.0f);
    EXPECT_EQ(original.getSurface(), nullptr);
    EXPECT_EQ(original.getExtradataType(), -1);
    EXPECT_EQ(original.getExtradata(), nullptr);

    Frame assigned;
    assigned = moved;
    EXPECT_EQ(assigned.getPts(), 5);
    // Assignment duplicates the surface just as the copy constructor does.
    EXPECT_NE(assigned.getSurface(), moved.getSurface());
    Frame swapped;
    swapped.swap(assigned);
    EXPECT_EQ(swapped.getPts(), 5);
    // The swap hands the defaults of the new frame to the other side, so assigned ends up empty.
    EXPECT_EQ(assigned.getPts(), Frame::NoTime);
}

TEST(Frame, ExtradataWithoutBytesIsDropped) {
    Frame frame;
    frame.setExtradata(2, 4, "abcd");
    // The null pointer drops the stored bytes, and the type 3 passed with it is not taken over.
    frame.setExtradata(3, 4, nullptr);
    EXPECT_EQ(frame.getExtradata(), nullptr);
    EXPECT_EQ(frame.getExtradataType(), 2) << "type and size keep their values";
    const Frame copy(frame);
    // A copy takes type and size only along with bytes, so it goes back to -1 and 0 while its
    // source still says 2.
    EXPECT_EQ(copy.getExtradataType(), -1);
    EXPECT_EQ(copy.getExtradataSize(), 0);
    // A size of 0 with a real pointer counts as present, so the result is not null: only a null
    // pointer means there is none.
    frame.setExtradata(5, 0, "");
    EXPECT_NE(frame.getExtradata(), nullptr);
    EXPECT_EQ(frame.getExtradataSize(), 0);
}

TEST(Frame, FlagsAndPayload) {
    Frame frame;
    // getFlag asks whether at least one of the given bits is set, so a mask of two flags turns
    // true below with only one of them set.
    EXPECT_FALSE(frame.getFlag(Frame::KeyFrameFlag | Frame::SkipOutputFlag));
    frame.setFlags(Frame::SkipOutputFlag, true);
    EXPECT_TRUE(frame.getFlag(Frame::KeyFrameFlag | Frame::SkipOutputFlag));
    EXPECT_FALSE(frame.getFlag(Frame::KeyFrameFlag));
    frame.setFlags(Frame::SkipOutputFlag | 1, false);
    EXPECT_EQ(frame.getAllFlags(), 0u);

    EXPECT_EQ(frame.getPayloadSize(), 0);
    Frame both(picture(), 0);
    EXPECT_EQ(both.getPayloadSize(), 64 * 2) << "the main buffer: two rows of 64 bytes";
}

// Four threads make 200 copies each of one frame, and each copy takes and drops a reference to the
// same pixel buffer. If the counting were not safe between threads, the final count could miss 1.
TEST(Frame, SurfaceCopiesFromManyThreads) {
    Frame frame(picture(), 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&frame] {
            for (int i = 0; i < 200; ++i) {
                Frame copy(frame);
                ASSERT_NE(copy.getSurface(), nullptr);
            }
        });
    // The count may be read only after all threads have ended and their copies are gone.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(frame.getSurface()->buffer->refCount(), 1);
    EXPECT_EQ(Frame().getSurfaceCopy(), nullptr);
}

// Records what is handed back to it.
class RecordingContext : public HwContext {
public:
    bool canUpload() override { return true; }
    // Ignores the given frame and hands out a fixed one with handle 7. The deleter carries this
    // context, and that is how a dying frame finds its way to releaseFrame.
    std::unique_ptr<HWFrame, HWFrameDeleter> upload(Frame&) override {
        return std::unique_ptr<HWFrame, HWFrameDeleter>(new HWFrame(7, 64, 32),
                                                        HWFrameDeleter{this});
    }
    // The context owns the frame again at this point, so it has to delete it, after noting the
    // handle.
    void releaseFrame(HWFrame* frame) override {
        released.push_back(frame->handle);
        delete frame;
    }
    std::vector<uint64_t> released;
};

TEST(Frame, HardwarePicturesGoBackToTheirContextWithTheLastHolder) {
    // Declared before the frames, as the deleter inside them points to it and it has to outlive
    // them.
    RecordingContext context;
    Frame source;
    {
        // Turning the unique_ptr into a shared_ptr takes the deleter along, so whichever holder
        // goes last returns the picture.
        std::shared_ptr<HWFrame> shared = context.upload(source);
        Frame frame;
        frame.setHWFrame(shared);
        Frame copy(frame);
        shared.reset();
        frame = Frame();
        // shared and frame have let go, but copy still holds the picture; only the end of the
        // block releases it, and exactly once.
        EXPECT_TRUE(context.released.empty());
    }
    EXPECT_EQ(context.released, std::vector<uint64_t>{7});

    // A null frame has to be ignored with or without a context, so the count below stays at 1.
    HWFrameDeleter{nullptr}(nullptr);
    HWFrameDeleter{&context}(nullptr);
    EXPECT_EQ(context.released.size(), 1u);
}

TEST(MediaTypes, Names) {
    EXPECT_STREQ(toStr(StreamType::video), "video");
    EXPECT_STREQ(toStr(StreamType::audio), "audio");
    EXPECT_STREQ(toStr(StreamType::other), "other");
    // The first value past the end and a negative one: both sides of the range have to be caught.
    EXPECT_STREQ(toStr(StreamType(3)), "<invalid>");
    EXPECT_STREQ(toStr(StreamType(-1)), "<invalid>");
    EXPECT_STREQ(toStr(StreamKind::file), "file");
    EXPECT_STREQ(toStr(StreamKind::realtime), "realtime");
    EXPECT_STREQ(toStr(StreamKind(2)), "<invalid>");
    EXPECT_STREQ(toStr(ByteOrder::littleEndian), "little-endian");
    EXPECT_STREQ(toStr(ByteOrder::bigEndian), "big-endian");
    EXPECT_STREQ(toStr(ByteOrder(2)), "<invalid>");
    EXPECT_STREQ(toStr(InterlacingType::progressive), "progressive");
    EXPECT_STREQ(toStr(InterlacingType::line), "line");
    EXPECT_STREQ(toStr(InterlacingType::field), "field");
    EXPECT_STREQ(toStr(InterlacingType(3)), "<invalid>");
    EXPECT_STREQ(toStr(InterlacingOrder::oddFirst), "odd-first");
    EXPECT_STREQ(toStr(InterlacingOrder::evenFirst), "even-first");
    EXPECT_STREQ(toStr(InterlacingOrder(9)), "<invalid>");
}

} // namespace
} // namespace tessarine
