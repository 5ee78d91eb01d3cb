#pragma once
// One timed unit of media: a compressed packet (buffer), a decoded picture or block of sound
// (surface), or a picture in hardware memory. Times are nanoseconds; NoTime means not set.
#include "glimvane/core/hw_frame.h"
#include "glimvane/core/surface.h"
#include "glimvane/util/buffer.h"
#include "glimvane/util/export.h"

#include <cstdint>
#include <memory>

namespace tessarine {

class GLIM_EXPORT Frame {
public:
    static constexpr int64_t NoTime = INT64_MIN;
    // Flag bits that this library tests; the others belong to the producers.
    static constexpr uint32_t KeyFrameFlag = 0x200;
    static constexpr uint32_t SkipOutputFlag = 0x800;

    Frame();
    Frame(std::unique_ptr<Surface> surface, long long pts);
    // A packet: takes a reference on the buffer (null allowed).
    Frame(Buffer* buffer, long long pts);
    // Shares the buffer and the hardware picture, duplicates the surface, copies extradata.
    Frame(const Frame& other);
    // Leaves other as Frame() makes a frame.
    Frame(Frame&& other) noexcept;
    Frame& operator=(Frame other) noexcept;
    ~Frame();

    void swap(Frame& other) noexcept;

    // No reference taken.
    Buffer* getBuffer() const { return buffer_.get(); }
    Surface* getSurface() const { return surface_.get(); }
    // A duplicate of the surface, or null. Duplications of all threads run one at a time.
    std::unique_ptr<Surface> getSurfaceCopy() const;
    const std::shared_ptr<HWFrame>& getHWFrame() const { return hwFrame_; }
    void setHWFrame(std::shared_ptr<HWFrame> frame) { hwFrame_ = std::move(frame); }

    long long getPts() const { return pts_; }
    void setPts(long long pts) { pts_ = pts; }
    long long getRelativePts() const { return relativePts_; }
    void setRelativePts(long long pts) { relativePts_ = pts; }
    void setDuration(long long duration) { duration_ = duration; }
    // The stored duration when set; otherwise one frame period at the frame's rate for a
    // picture, 0 without a surface, and NoTime for sound or an unknown rate.
    long long getDuration() const;
    void setFPS(float fps) { fps_ = fps; }
    float getFPS() const { return fps_; }
    void setFrameNumber(unsigned long long number) { frameNumber_ = number; }
    unsigned long long getFrameNumber() const { return frameNumber_; }
    void setStreamIndex(int index) { streamIndex_ = index; }
    int getStreamIndex() const { return streamIndex_; }

    // True when any of the bits is set.
    bool getFlag(unsigned int bits) const { return (flags_ & bits) != 0; }
    void setFlags(unsigned int bits, bool on) { flags_ = on ? flags_ | bits : flags_ & ~bits; }
    unsigned int getAllFlags() const { return flags_; }
    void setAllFlags(unsigned int flags) { flags_ = flags; }

    // Replaces the side data with a copy of size bytes; a null data drops it (type and size
    // then keep their values).
    void setExtradata(int type, int size, const void* data);
    int getExtradataType() const { return extradataType_; }
    int getExtradataSize() const { return extradataSize_; }
    const uint8_t* getExtradata() const { return extradata_.get(); }

    // Bytes of the surface's main buffer plus those of the packet buffer.
    int64_t getPayloadSize() const;

    // Set by producers; this library only copies it.
    uint64_t producerWord = 0;

private:
    Ref<Buffer> buffer_;
    std::unique_ptr<Surface> surface_;
    std::shared_ptr<HWFrame> hwFrame_;
    int64_t pts_ = NoTime;
    int64_t relativePts_ = 0;
    int64_t duration_ = 0;
    int32_t streamIndex_ = 0;
    uint32_t flags_ = 0;
    float fps_ = -1.0f;
    uint64_t frameNumber_ = 0;
    int32_t extradataType_ = -1;
    int32_t extradataSize_ = 0;
    std::unique_ptr<uint8_t[]> extradata_;
};

} // namespace tessarine
