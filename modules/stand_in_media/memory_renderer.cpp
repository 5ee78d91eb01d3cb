/*
 * Stands in for a graphics upload path: a context gives out HWFrame pointers and keeps, in a map
 * keyed by them, a surface for each picture that is out. releaseFrame() takes the picture from the
 * map, which frees a slot for the next upload(). A context is made by createContext() and let go
 * by releaseContext(), yet it deletes itself only when it is both detached and empty. Each context
 * guards its map with its own mutex, while the renderer's counters are atomics shared by its
 * contexts.
 */
#include "memory_renderer.h"

#include "glimvane/core/accessor.h"
#include "glimvane/core/frame.h"
#include "glimvane/core/typeinfo.h"

#include <algorithm>

namespace tessarine::modules {

// The owner is held by reference and its counters are still touched after detach(), so the
// renderer must outlive the last picture.
MemoryHwContext::MemoryHwContext(MemoryRenderer& owner, int64_t maxInFlight)
    : owner_(owner), maxInFlight_(maxInFlight) {}

MemoryHwContext::~MemoryHwContext() = default;

bool MemoryHwContext::canUpload() {
    std::lock_guard guard(lock_);
    return int64_t(pictures_.size()) < maxInFlight_;
}

std::unique_ptr<HWFrame, HWFrameDeleter> MemoryHwContext::upload(Frame& frame) {
    const Surface* surface = frame.getSurface();
    if (!surface)
        return {nullptr, HWFrameDeleter{this}};
    std::lock_guard guard(lock_);
    // Tested again because canUpload() drops the lock before its answer is used, and another
    // thread may take the last slot in between.
    if (int64_t(pictures_.size()) >= maxInFlight_)
        return {nullptr, HWFrameDeleter{this}};
    auto* picture = new HWFrame(nextHandle_++, int32_t(surface->width), int32_t(surface->height));
    // The copy shares the surface's memory: the picture holds a reference, not a duplicate.
    pictures_.emplace(picture, std::make_shared<Surface>(*surface));
    owner_.framesInFlight_.fetch_add(1);
    owner_.uploads_.fetch_add(1);
    return {picture, HWFrameDeleter{this}};
}

void MemoryHwContext::releaseFrame(HWFrame* frame) {
    std::unique_lock lock(lock_);
    // A pointer that is not in the map erases nothing, so it neither lowers the counter nor gets
    // deleted.
    if (pictures_.erase(frame)) {
        owner_.framesInFlight_.fetch_sub(1);
        delete frame;
    }
    deleteIfDone(lock);
}

void MemoryHwContext::detach() {
    std::unique_lock lock(lock_);
    detached_ = true;
    deleteIfDone(lock);
}

// May destroy the object, so callers must touch no member afterwards.
void MemoryHwContext::deleteIfDone(std::unique_lock<std::mutex>& lock) {
    if (!detached_ || !pictures_.empty())
        return;
    // The mutex is a member and must not be destroyed while locked; the caller's lock, no longer
    // owning it, then leaves it alone.
    lock.unlock();
    delete this;
}

MemoryRenderer::MemoryRenderer() = default;
MemoryRenderer::~MemoryRenderer() = default;

void MemoryRenderer::render(VideoDriver*) {}
void MemoryRenderer::afterSwap() {}

HwContext* MemoryRenderer::createContext(const StreamInfo&) {
    const int64_t live = liveContexts_.fetch_add(1) + 1;
    int64_t peak = peakContexts_.load();
    // A failed exchange reloads peak: with live 3 and peak 2, another thread storing 5 first ends
    // the loop.
    while (live > peak && !peakContexts_.compare_exchange_weak(peak, live)) {
    }
    contextsCreated_.fetch_add(1);
    return new MemoryHwContext(*this, maxInFlight_.load());
}

void MemoryRenderer::releaseContext(HwContext* context) {
    if (auto* memory = dynamic_cast<MemoryHwContext*>(context)) {
        liveContexts_.fetch_sub(1);
        memory->detach();
    }
}

void MemoryRenderer::registerType() {
    TypeInfo* type =
        TypeInfo::add("MemoryRenderer", typeid(MemoryRenderer), TypeInfo::get(typeid(Renderer)));
    if (!type)
        return;
    using Self = MemoryRenderer;
    type->setFactory(new ObjectFactoryImpl<Self>);
    type->addInt("maxInFlight", 4, 1, 1 << 20,
                 new GetSetAccessor<Self, int64_t, &Self::maxInFlight, &Self::setMaxInFlight>(),
                 "Uploaded pictures one context may have out at once");
    type->addInt("liveContexts", 0, new GetAccessor<Self, int64_t, &Self::liveContexts>(),
                 "Contexts made and not yet released");
    type->addInt("peakContexts", 0, new GetAccessor<Self, int64_t, &Self::peakContexts>(),
                 "Most contexts held at one time");
    type->addInt("contextsCreated", 0, new GetAccessor<Self, int64_t, &Self::contextsCreated>(),
                 "Contexts made so far");
    type->addInt("framesInFlight", 0, new GetAccessor<Self, int64_t, &Self::framesInFlight>(),
                 "Uploaded pictures not yet handed back");
    type->addInt("uploads", 0, new GetAccessor<Self, int64_t, &Self::uploads>(),
                 "Pictures uploaded so far");
}

} // namespace tessarine::modules
