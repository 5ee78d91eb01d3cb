// A feed's pictures: its source (or, during a take, the blend of the taken and the leaving
// source) drawn into the target the player chose, and the scaled-down preview pictures of that
// target sent on the feed's preview channel.
#include "glimvane/playback/feed.h"

#include "glimvane/core/frame.h"
#include "glimvane/core/surface.h"
#include "glimvane/graphics/fg_pass.h"
#include "glimvane/graphics/fg_texture.h"
#include "glimvane/graphics/frame_graph.h"
#include "glimvane/graphics/standard_passes.h"
#include "glimvane/network/preview_channel.h"
#include "glimvane/util/malloc_allocator.h"

#include <algorithm>
#include <cstring>
#include <mutex>

namespace tessarine {

namespace {

// The 3-byte picture of the last 4-byte read-back converted. A back end may hand the same
// read-back to many feeds (idle ones read the same picture back alike): they then share one
// picture too, as thumbnail and as queued preview frame, rather than each keeping a copy.
struct SharedConversion {
    std::mutex mutex;
    Ref<Buffer> source;
    Ref<Buffer> rgb;
};

SharedConversion& sharedConversion() {
    static SharedConversion* const shared = new SharedConversion;
    return *shared;
}

// The pixels without their alpha; null when they cannot be had.
Ref<Buffer> withoutAlpha(const Ref<Buffer>& pixels, size_t count) {
    SharedConversion& shared = sharedConversion();
    {
        std::lock_guard lock(shared.mutex);
        if (shared.source.get() == pixels.get())
            return shared.rgb;
    }
    Ref<Buffer> rgb = MallocAllocator::get()->alloc(count * 3, 0);
    if (!rgb)
        return nullptr;
    const uint8_t* from = pixels->data;
    uint8_t* to = rgb->data;
    for (size_t i = 0; i < count; ++i, from += 4, to += 3)
        std::memcpy(to, from, 3);
    std::lock_guard lock(shared.mutex);
    shared.source = pixels;
    shared.rgb = rgb;
    return rgb;
}

} // namespace

void Feed::renderVideo(FrameGraph& graph, FGTexture* target) {
    if (blockedByTake_)
        return;
    if (!takeInProgress_ || swapPending_) {
        activeSource_->renderVideo(graph, target);
        return;
    }
    const FGTextureDesc desc = *target;
    FGTexture* active = graph.createTexture(desc);
    FGTexture* outgoing = outgoingSource_ ? graph.createTexture(desc) : nullptr;
    activeSource_->renderVideo(graph, active);
    if (outgoingSource_)
        outgoingSource_->renderVideo(graph, outgoing);
    const float progress = 1.0f - static_cast<float>(transitionSpan_.getRelativePosition());
    graph.createPass(createTransitionPassDesc(target, active, outgoing, progress,
                                              currentTransitionType_));
}

void Feed::previewSize(int width, int height, int& previewWidth, int& previewHeight) {
    const float ratio = static_cast<float>(width) / static_cast<float>(height);
    const int h1 = width <= 512 ? height : static_cast<int>(512.0f / ratio);
    previewWidth = h1 <= 512 ? std::min(width, 512) : static_cast<int>(ratio * 512.0f);
    previewHeight = std::min(h1, 512);
}

void Feed::renderPreview(FrameGraph& graph, FGTexture* target) {
    if (!previewChannel_ || !target || target->width <= 0 || target->height <= 0)
        return;
    int width = 0;
    int height = 0;
    previewSize(target->width, target->height, width, height);

    // Both passes only read the target and act outside the graph, so they must not be culled.
    FGPassDesc capture;
    capture.name = "capturePreview";
    capture.sideEffect = true;
    capture.setInput(0, target);
    capture.setFunc([this, target, width, height](FGContext& context) {
        context.readTexture(target, width, height, previewReadback_);
    });
    graph.createPass(capture);

    FGPassDesc send;
    send.name = "sendPreview";
    send.sideEffect = true;
    send.setInput(0, target);
    send.setFunc([this](FGContext& context) { sendPreview(context); });
    graph.createPass(send);
}

void Feed::sendPreview(FGContext& context) {
    if (!previewReadback_.pixels)
        return;
    const int width = previewReadback_.width;
    const int height = previewReadback_.height;
    Ref<Buffer> pixels = context.takeReadback(previewReadback_);
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    if (!pixels || width <= 0 || height <= 0)
        return;
    auto surface = std::make_unique<Surface>(SurfaceType::rgb24);
    surface->width = static_cast<uint32_t>(width);
    surface->height = static_cast<uint32_t>(height);
    surface->linesizes[0] = static_cast<uint32_t>(width) * 3;
    if (pixels->size == count * 3) {
        surface->buffer = pixels;
    } else if (pixels->size == count * 4) {
        // Back ends read textures back in their own format: RGBA drops its alpha here.
        Ref<Buffer> rgb = withoutAlpha(pixels, count);
        if (!rgb)
            return;
        surface->buffer = rgb;
    } else {
        return;
    }
    surface->planes[0] = surface->buffer->data;
    latestThumbnail_ = std::shared_ptr<Surface>(surface->duplicate());
    Frame frame(std::move(surface), 0);
    frame.setStreamIndex(0);
    if (previewChannel_)
        previewChannel_->sendFrame(frame);
}

std::shared_ptr<Surface> Feed::getLatestThumbnail() const {
    std::lock_guard lock(mutex_);
    return latestThumbnail_;
}

} // namespace tessarine
