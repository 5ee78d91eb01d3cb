/*
 * Converts decoded surfaces to RGBA pictures and hands them out as hardware frames whose handle is
 * the picture's address. The factory creates contexts; upload converts a frame and records its
 * picture, and releaseFrame drops it again. A context can outlive its factory, so the counters are
 * shared between them.
 */
#include "cpu_upload.h"

#include "glimvane/core/frame.h"
#include "glimvane/core/surface.h"

#include <map>
#include <mutex>

namespace tessarine {

namespace {

// How far a pixel position is shifted right to find its chroma sample. Pixel (5, 3) uses sample
// (2, 1) in yuv420, (2, 3) in yuv422 and (5, 3) in yuv444.
struct YuvLayout {
    int chromaShiftX;
    int chromaShiftY;
};

std::optional<YuvLayout> yuvLayoutOf(SurfaceType type) {
    switch (type) {
    case SurfaceType::yuv420:
        return YuvLayout{1, 1};
    case SurfaceType::yuv422:
        return YuvLayout{1, 0};
    case SurfaceType::yuv444:
        return YuvLayout{0, 0};
    default:
        return std::nullopt;
    }
}

void yuvToRgba(int y, int u, int v, uint8_t* out) {
    // With u and v at 128 the result is grey: y 16 gives 0, and y 235 gives 254.9, stored as 255.
    // Sums outside the byte range are clamped by toByte.
    const float luma = 1.164f * float(y - 16);
    const float cb = float(u - 128);
    const float cr = float(v - 128);
    out[0] = toByte(luma + 1.596f * cr);
    out[1] = toByte(luma - 0.392f * cb - 0.813f * cr);
    out[2] = toByte(luma + 2.017f * cb);
    out[3] = 255;
}

} // namespace

std::optional<CpuImage> cpuImageOfSurface(const Surface& surface) {
    const int width = int(surface.width);
    const int height = int(surface.height);
    if (width <= 0 || height <= 0 || !surface.planes[0])
        return std::nullopt;
    CpuImage image(width, height);
    if (const auto layout = yuvLayoutOf(surface.type)) {
        if (!surface.planes[1] || !surface.planes[2])
            return std::nullopt;
        for (int y = 0; y < height; ++y) {
            // Rows are found through the line size, which may be larger than the visible width;
            // the resulting picture has no such padding.
            const uint8_t* luma = surface.planes[0] + size_t(y) * surface.linesizes[0];
            const size_t chromaRow = size_t(y >> layout->chromaShiftY);
            const uint8_t* cb = surface.planes[1] + chromaRow * surface.linesizes[1];
            const uint8_t* cr = surface.planes[2] + chromaRow * surface.linesizes[2];
            uint8_t* out = image.row(y);
            for (int x = 0; x < width; ++x) {
                const int cx = x >> layout->chromaShiftX;
                yuvToRgba(luma[x], cb[cx], cr[cx], out + size_t(x) * 4);
            }
        }
        return image;
    }
    const bool gray = surface.type == SurfaceType::gray;
    const bool rgb = surface.type == SurfaceType::rgb24;
    const bool bgr = surface.type == SurfaceType::bgr24;
    if (!gray && !rgb && !bgr)
        return std::nullopt;
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = surface.planes[0] + size_t(y) * surface.linesizes[0];
        uint8_t* out = image.row(y);
        for (int x = 0; x < width; ++x, out += 4) {
            if (gray) {
                out[0] = out[1] = out[2] = in[x];
            } else {
                const uint8_t* p = in + size_t(x) * 3;
                // Both formats have green in the middle, so only the outer two bytes trade places
                // for bgr24.
                out[0] = p[rgb ? 0 : 2];
                out[1] = p[1];
                out[2] = p[rgb ? 2 : 0];
            }
            out[3] = 255;
        }
    }
    return image;
}

// Keeps each uploaded picture until the pipeline hands its frame back; deletes itself once
// released by the factory with no picture out.
class CpuUploadContext : public HwContext {
public:
    CpuUploadContext(std::shared_ptr<CpuUploadFactory::Counts> counts, int maxInFlight)
        : counts_(std::move(counts)), maxInFlight_(maxInFlight) {
        counts_->contexts.fetch_add(1);
    }
    ~CpuUploadContext() override { counts_->contexts.fetch_sub(1); }

    bool canUpload() override {
        // The answer can be out of date by the time upload runs, so upload checks the limit again.
        std::lock_guard lock(lock_);
        return int(pictures_.size()) < maxInFlight_;
    }

    std::unique_ptr<HWFrame, HWFrameDeleter> upload(Frame& frame) override {
        const Surface* surface = frame.getSurface();
        std::optional<CpuImage> image = surface ? cpuImageOfSurface(*surface) : std::nullopt;
        if (!image)
            return {nullptr, HWFrameDeleter{this}};
        auto picture = std::make_shared<CpuImage>(std::move(*image));
        // The handle is the picture, as cpuHWFramePicture reads it.
        auto* hw = new HWFrame(reinterpret_cast<uint64_t>(picture.get()), picture->width,
                               picture->height);
        {
            // The conversion is done before locking, so other threads can release frames
            // meanwhile. The check and the insertion share one lock, which keeps the limit exact.
            std::lock_guard lock(lock_);
            if (int(pictures_.size()) >= maxInFlight_) {
                delete hw;
                return {nullptr, HWFrameDeleter{this}};
            }
            pictures_.emplace(hw, std::move(picture));
        }
        // The frame has not been handed out yet, so its release cannot be counted before this.
        counts_->pictures.fetch_add(1);
        return {hw, HWFrameDeleter{this}};
    }

    void releaseFrame(HWFrame* frame) override {
        std::unique_lock lock(lock_);
        // A frame that this context does not hold is neither counted nor deleted.
        if (pictures_.erase(frame)) {
            counts_->pictures.fetch_sub(1);
            delete frame;
        }
        // Has to come last, as the context may no longer exist afterwards.
        deleteIfDone(lock);
    }

    void detach() {
        std::unique_lock lock(lock_);
        detached_ = true;
        deleteIfDone(lock);
    }

private:
    void deleteIfDone(std::unique_lock<std::mutex>& lock) {
        if (!detached_ || !pictures_.empty())
            return;
        // The mutex is a member, so it must be unlocked before the object goes; the caller's lock
        // then has nothing left to unlock.
        lock.unlock();
        delete this;
    }

    std::shared_ptr<CpuUploadFactory::Counts> counts_;
    const int maxInFlight_;
    std::mutex lock_;
    // The frames still out, each with the picture its handle points to; the entry is what keeps
    // those pixels alive.
    std::map<HWFrame*, std::shared_ptr<const CpuImage>> pictures_;
    bool detached_ = false;
};

CpuUploadFactory::CpuUploadFactory(int maxInFlight)
    : maxInFlight_(maxInFlight), counts_(std::make_shared<Counts>()) {}

CpuUploadFactory::~CpuUploadFactory() = default;

HwContext* CpuUploadFactory::createContext(const StreamInfo&) {
    return new CpuUploadContext(counts_, maxInFlight_);
}

void CpuUploadFactory::releaseContext(HwContext* context) {
    // A null or foreign context fails the cast and is left alone. With frames still out, the
    // context lives on until the last one is released.
    if (auto* own = dynamic_cast<CpuUploadContext*>(context))
        own->detach();
}

} // namespace tessarine
