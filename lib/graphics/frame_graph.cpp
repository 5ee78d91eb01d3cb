#include "glimvane/graphics/frame_graph.h"

#include "glimvane/graphics/fg_context.h"
#include "glimvane/util/log.h"

#include <algorithm>
#include <optional>
#include <set>
#include <unordered_map>

namespace tessarine {

namespace {

int slotsHolding(FGTexture* const* slots, const FGTexture* texture) {
    return static_cast<int>(std::count(slots, slots + FGPassDesc::SlotCount, texture));
}

} // namespace

FGTexture* FrameGraph::createTexture(const FGTextureDesc& desc) {
    return &textures_.emplace_back(desc);
}

FGPass* FrameGraph::createPass(const FGPassDesc& desc) { return &passes_.emplace_back(desc); }

void FrameGraph::nameTexture(FGTexture* texture, const std::string& name) {
    namedTextures_[name] = texture;
}

FGTexture* FrameGraph::getNamedTexture(const std::string& name) const {
    auto found = namedTextures_.find(name);
    return found == namedTextures_.end() ? nullptr : found->second;
}

void FrameGraph::onProcessed(const ProcessedCallback& callback) {
    processedCallbacks_.push_back(callback);
}

void FrameGraph::addRef(FGTexture* texture) {
    if (texture)
        ++texture->refCount;
}

void FrameGraph::delRef(FGContext& context, FGTexture* texture) {
    if (!texture)
        return;
    if (--texture->refCount == 0 && texture->isTransient())
        context.releaseTexture(texture);
}

void FrameGraph::makeReal(FGContext& context, FGTexture* texture) {
    if (texture && !texture->imported && !texture->resource)
        context.allocateTexture(texture);
}

bool FrameGraph::wasVisited(const void* node) const {
    auto found = visited_.find(node);
    return found != visited_.end() && found->second;
}

void FrameGraph::toposort(FGPass* pass) {
    if (wasVisited(pass))
        return;
    visited_[pass] = true;
    for (FGTexture* output : pass->outputs)
        toposort(output);
    order_.push_back(pass);
    for (FGTexture* input : pass->inputs)
        toposort(input);
}

void FrameGraph::toposort(FGTexture* texture) {
    if (!texture || wasVisited(texture))
        return;
    visited_[texture] = true;
    // Every slot counts as one use, as execution takes one off per slot: a pass that names
    // the texture twice keeps it alive until its own end.
    for (FGPass& pass : passes_) {
        if (const int uses = slotsHolding(pass.inputs, texture)) {
            toposort(&pass);
            texture->refCount += uses;
        }
    }
    for (FGPass& pass : passes_) {
        if (const int uses = slotsHolding(pass.outputs, texture)) {
            toposort(&pass);
            texture->refCount += uses;
        }
    }
}

void FrameGraph::runProcessedCallbacks() {
    // Taken out first: a callback may queue the next frame's callbacks.
    std::vector<ProcessedCallback> callbacks;
    callbacks.swap(processedCallbacks_);
    for (ProcessedCallback& callback : callbacks)
        callback(*this);
}

void FrameGraph::orderWritersBeforeReaders() {
    // The traversal alone can put a reader before the writer of its texture (a pass that
    // writes what a side-effect pass reads, created before that pass's other readers). So:
    // for each texture, the passes that only write it come first, then the ones that read
    // and write it (in creation order), then the ones that only read it; among the passes
    // free to run, the traversal's order decides. Where no order can satisfy every texture
    // (a cycle), a read of an imported or persistent texture, which holds content from before
    // the frame, gives way first; then the pass the traversal put first runs.
    const size_t count = order_.size();
    if (count < 2)
        return;
    std::unordered_map<const FGPass*, size_t> creationIndex;
    size_t created = 0;
    for (const FGPass& pass : passes_)
        creationIndex[&pass] = created++;

    struct Edge {
        size_t after;
        bool firm;
    };
    std::vector<std::vector<Edge>> successors(count);
    std::vector<size_t> pending(count, 0);
    std::vector<size_t> pendingFirm(count, 0);
    auto mustPrecede = [&](size_t before, size_t after, bool firm) {
        successors[before].push_back({after, firm});
        ++pending[after];
        if (firm)
            ++pendingFirm[after];
    };

    std::set<const FGTexture*> textures;
    for (const FGPass* pass : order_) {
        for (int slot = 0; slot < FGPassDesc::SlotCount; ++slot) {
            if (pass->inputs[slot])
                textures.insert(pass->inputs[slot]);
            if (pass->outputs[slot])
                textures.insert(pass->outputs[slot]);
        }
    }
    for (const FGTexture* texture : textures) {
        const bool firm = texture->isTransient();
        std::vector<size_t> writers, updaters, readers;
        for (size_t i = 0; i < count; ++i) {
            const bool reads = order_[i]->reads(texture);
            const bool writes = order_[i]->writes(texture);
            if (reads && writes)
                updaters.push_back(i);
            else if (writes)
                writers.push_back(i);
            else if (reads)
                readers.push_back(i);
        }
        std::sort(updaters.begin(), updaters.end(), [&](size_t a, size_t b) {
            return creationIndex[order_[a]] < creationIndex[order_[b]];
        });
        for (size_t writer : writers) {
            if (!updaters.empty())
                mustPrecede(writer, updaters.front(), firm);
            else
                for (size_t reader : readers)
                    mustPrecede(writer, reader, firm);
        }
        for (size_t i = 1; i < updaters.size(); ++i)
            mustPrecede(updaters[i - 1], updaters[i], firm);
        if (!updaters.empty())
            for (size_t reader : readers)
                mustPrecede(updaters.back(), reader, firm);
    }

    std::set<size_t> remaining;
    for (size_t i = 0; i < count; ++i)
        remaining.insert(i);
    std::vector<FGPass*> sorted;
    sorted.reserve(count);
    auto firstWhere = [&](auto&& condition) -> std::optional<size_t> {
        for (size_t i : remaining)
            if (condition(i))
                return i;
        return std::nullopt;
    };
    while (!remaining.empty()) {
        std::optional<size_t> next = firstWhere([&](size_t i) { return pending[i] == 0; });
        if (!next)
            next = firstWhere([&](size_t i) { return pendingFirm[i] == 0; });
        if (!next)
            next = *remaining.begin();
        remaining.erase(*next);
        sorted.push_back(order_[*next]);
        for (const Edge& edge : successors[*next]) {
            --pending[edge.after];
            if (edge.firm)
                --pendingFirm[edge.after];
        }
    }
    order_ = std::move(sorted);
}

void FrameGraph::runPass(FGContext& context, FGPass* pass) {
    for (int slot = 0; slot < FGPassDesc::SlotCount; ++slot) {
        makeReal(context, pass->inputs[slot]);
        context.bindInput(slot, pass->inputs[slot]);
    }
    for (int slot = 0; slot < FGPassDesc::SlotCount; ++slot) {
        makeReal(context, pass->outputs[slot]);
        context.bindOutput(slot, pass->outputs[slot]);
    }
    context.beginPass(pass);
    pass->func(context);
    context.endPass(pass);
    for (FGTexture* input : pass->inputs)
        delRef(context, input);
    for (FGTexture* output : pass->outputs)
        delRef(context, output);
}

void FrameGraph::execute(FGContext& context) {
    visited_.clear();
    order_.clear();
    runProcessedCallbacks();
    for (FGPass& pass : passes_) {
        if (pass.sideEffect)
            toposort(&pass);
    }
    std::reverse(order_.begin(), order_.end());
    orderWritersBeforeReaders();

    context.beginFrame();
    for (FGPass* pass : order_)
        runPass(context, pass);
    context.endFrame();

    for (const FGTexture& texture : textures_) {
        if (texture.refCount > 0)
            TLOG_WARNING("Hanging refs on texture {} ({})", texture.name ? texture.name : "",
                         texture.refCount);
    }
}

void FrameGraph::clear() {
    passes_.clear();
    textures_.clear();
    namedTextures_.clear();
}

} // namespace tessarine
