#pragma once
// The decode pipeline's way onto the CPU back end: hardware contexts whose "upload" turns a
// decoded picture (gray, planar 8-bit YUV or packed 8-bit RGB) into an RGBA CpuImage that
// CpuFGContext::drawHWFrame reads. A host without a GPU hands the factory to its players.
#include "cpu_image.h"

#include "glimvane/core/hw_context.h"
#include "glimvane/core/renderer.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>

namespace tessarine {

class Surface;

// The picture of a decoded surface as RGBA (opaque); nothing for a surface type without a
// conversion here. YUV is read as BT.601 with video levels (16 to 235), as Y4M files carry it.
std::optional<CpuImage> cpuImageOfSurface(const Surface& surface);

class CpuUploadFactory : public IHwContextFactory {
public:
    // Pictures uploaded and not yet handed back, per context, before canUpload says no.
    explicit CpuUploadFactory(int maxInFlight = 8);
    ~CpuUploadFactory() override;

    HwContext* createContext(const StreamInfo& stream) override;
    // The context goes once its last picture is back.
    void releaseContext(HwContext* context) override;

    // Contexts made and not yet released; pictures out across all contexts.
    int64_t liveContexts() const { return counts_->contexts.load(); }
    int64_t picturesOut() const { return counts_->pictures.load(); }

    // Shared with the contexts, which may outlive the factory while pictures are out.
    struct Counts {
        std::atomic<int64_t> contexts{0};
        std::atomic<int64_t> pictures{0};
    };

private:
    const int maxInFlight_;
    std::shared_ptr<Counts> counts_;
};

} // namespace tessarine
