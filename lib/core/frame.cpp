/*
 * Carries one timed piece of media, backed by a surface, a buffer or both, with its timing and
 * extradata. Copying duplicates the surface and the extradata bytes, while moving and assigning go
 * through swap, so swap has to know each field. Duration and payload size are worked out on
 * request from what the frame holds.
 */
#include "glimvane/core/frame.h"

#include <cmath>
#include <cstring>
#include <mutex>

namespace tessarine {

Frame::Frame() = default;

Frame::Frame(std::unique_ptr<Surface> surface, long long pts)
    : surface_(std::move(surface)), pts_(pts), relativePts_(pts) {}

// Without a surface and with duration_ at NoTime, getDuration answers 0 for such a frame, not
// NoTime.
Frame::Frame(Buffer* buffer, long long pts)
    : buffer_(buffer), pts_(pts), relativePts_(pts), duration_(NoTime), frameNumber_(UINT64_MAX) {}

Frame::Frame(const Frame& other)
    : producerWord(other.producerWord), buffer_(other.buffer_), surface_(other.getSurfaceCopy()),
      hwFrame_(other.hwFrame_), pts_(other.pts_), relativePts_(other.relativePts_),
      duration_(other.duration_), streamIndex_(other.streamIndex_), flags_(other.flags_),
      fps_(other.fps_), frameNumber_(other.frameNumber_) {
    // The extradata type and size travel only together with bytes; a source without bytes leaves
    // both at their defaults here.
    if (other.extradata_)
        setExtradata(other.extradataType_, other.extradataSize_, other.extradata_.get());
}

// Swapping with a default-constructed frame leaves the source in the default state, still fit for
// use.
Frame::Frame(Frame&& other) noexcept : Frame() { swap(other); }

// The parameter is already a copy or a moved frame, so a copy that throws leaves this frame
// untouched, and the old contents die with the parameter.
Frame& Frame::operator=(Frame other) noexcept {
    swap(other);
    return *this;
}

Frame::~Frame() = default;

// A field missing here would be silently lost on each move and assignment.
void Frame::swap(Frame& other) noexcept {
    using std::swap;
    swap(buffer_, other.buffer_);
    swap(surface_, other.surface_);
    swap(hwFrame_, other.hwFrame_);
    swap(pts_, other.pts_);
    swap(relativePts_, other.relativePts_);
    swap(duration_, other.duration_);
    swap(streamIndex_, other.streamIndex_);
    swap(flags_, other.flags_);
    swap(fps_, other.fps_);
    swap(frameNumber_, other.frameNumber_);
    swap(producerWord, other.producerWord);
    swap(extradataType_, other.extradataType_);
    swap(extradataSize_, other.extradataSize_);
    swap(extradata_, other.extradata_);
}

std::unique_ptr<Surface> Frame::getSurfaceCopy() const {
    // One mutex for all frames: surfaces are duplicated one at a time, even those of unrelated
    // frames.
    static std::mutex duplication;
    std::lock_guard guard(duplication);
    return surface_ ? surface_->duplicate() : nullptr;
}

// A duration set explicitly wins; otherwise it is one frame period in nanoseconds, so an fps_ of
// 25 gives 40000000.
long long Frame::getDuration() const {
    if (duration_ != NoTime)
        return duration_;
    if (!surface_)
        return 0;
    if (surface_->type == SurfaceType::audio)
        return NoTime;
    // An unknown (-1), zero or absurd rate has no frame period: unknown, not negative.
    const double period = 1.0 / fps_ * 1e9;
    // Written with negations so that a NaN rate is caught too; the upper bound keeps the cast
    // below within the range of long long.
    if (!(fps_ > 0.0f) || !(period < 9.2e18))
        return NoTime;
    return static_cast<long long>(period);
}

void Frame::setExtradata(int type, int size, const void* data) {
    extradata_.reset();
    if (!data)
        return;
    extradataType_ = type;
    extradataSize_ = size;
    // A negative size copies nothing, yet extradataSize_ keeps it as given.
    const size_t bytes = size > 0 ? static_cast<size_t>(size) : 0;
    // At least one byte: the library's allocator answers a zero-byte request with null.
    extradata_.reset(new uint8_t[bytes == 0 ? 1 : bytes]);
    std::memcpy(extradata_.get(), data, bytes);
}

int64_t Frame::getPayloadSize() const {
    int64_t size = 0;
    if (surface_ && surface_->buffer)
        size += static_cast<int64_t>(surface_->buffer->size);
    if (buffer_)
        size += static_cast<int64_t>(buffer_->size);
    return size;
}

} // namespace tessarine
