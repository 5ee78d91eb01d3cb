#pragma once
// A renderer without a graphics device ("MemoryRenderer"): its hardware contexts "upload" a
// picture by keeping a copy of the frame's CPU surface (sharing its memory), allow only a
// bounded number of uploaded pictures in flight per context (back-pressure), and let a picture
// go when its last holder hands it back. A released context lives on until its last picture
// is back. Properties: maxInFlight (per context, for contexts made afterwards), and the
// read-only counters liveContexts, peakContexts, contextsCreated, framesInFlight, uploads.
#include "glimvane/core/hw_context.h"
#include "glimvane/core/renderer.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace tessarine {
class Surface;
}

namespace tessarine::modules {

class MemoryRenderer;

class MemoryHwContext : public HwContext {
public:
    MemoryHwContext(MemoryRenderer& owner, int64_t maxInFlight);
    ~MemoryHwContext() override;

    bool canUpload() override;
    std::unique_ptr<HWFrame, HWFrameDeleter> upload(Frame& frame) override;
    void releaseFrame(HWFrame* frame) override;

    // The factory lets go; the context goes once no picture is out.
    void detach();

private:
    // Under lock_.
    void deleteIfDone(std::unique_lock<std::mutex>& lock);

    MemoryRenderer& owner_;
    const int64_t maxInFlight_;
    std::mutex lock_;
    std::map<HWFrame*, std::shared_ptr<Surface>> pictures_;
    uint64_t nextHandle_ = 1;
    bool detached_ = false;
};

class MemoryRenderer : public Renderer {
public:
    MemoryRenderer();
    ~MemoryRenderer() override;

    void render(VideoDriver* driver) override;
    void afterSwap() override;
    HwContext* createContext(const StreamInfo& stream) override;
    void releaseContext(HwContext* context) override;

    static void registerType();

    int64_t maxInFlight() const { return maxInFlight_.load(); }
    void setMaxInFlight(int64_t count) { maxInFlight_.store(count); }
    int64_t liveContexts() const { return liveContexts_.load(); }
    int64_t peakContexts() const { return peakContexts_.load(); }
    int64_t contextsCreated() const { return contextsCreated_.load(); }
    int64_t framesInFlight() const { return framesInFlight_.load(); }
    int64_t uploads() const { return uploads_.load(); }

private:
    friend class MemoryHwContext;

    std::atomic<int64_t> maxInFlight_{4};
    // Contexts made and not yet released by the pipeline.
    std::atomic<int64_t> liveContexts_{0};
    std::atomic<int64_t> peakContexts_{0};
    std::atomic<int64_t> contextsCreated_{0};
    std::atomic<int64_t> framesInFlight_{0};
    std::atomic<int64_t> uploads_{0};
};

} // namespace tessarine::modules
