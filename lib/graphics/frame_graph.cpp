#include "glimvane/graphics/frame_graph.h"

#include "glimvane/graphics/fg_context.h"
#include "glimvane/util/log.h"

#include <algorithm>
#include <set>
#include <unordered_map>

namespace tessarine {

namespace {

int slotsHolding(FGTexture* const* slots, const FGTexture* texture) {
    return static_cast<int>(std::count(slots, slots + FGPassDesc::SlotCount, texture));
}

// Calls use once for every texture the pass names, however many slots hold it.
template <typename Use>
void forEachTexture(const FGPass& pass, Use&& use) {
    FGTexture* const* slots[2] = {pass.inputs, pass.outputs};
    for (int i = 0; i < 2 * FGPassDesc::SlotCount; ++i) {
        FGTexture* texture = slots[i / FGPassDesc::SlotCount][i % FGPassDesc::SlotCount];
        if (!texture)
            continue;
        bool seen = false;
        for (int j = 0; j < i && !seen; ++j)
            seen = slots[j / FGPassDesc::SlotCount][j % FGPassDesc::SlotCount] == texture;
        if (!seen)
            use(texture);
    }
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
    // The passes that use the texture, in creation order: from the index while execute
    // runs, else from all passes.
    std::vector<FGPass*> scanned;
    const std::vector<FGPass*>* users = nullptr;
    if (indexed_) {
        auto found = users_.find(texture);
        users = found == users_.end() ? &scanned : &found->second;
    } else {
        for (FGPass& pass : passes_)
            scanned.push_back(&pass);
        users = &scanned;
    }
    // Every slot counts as one use, as execution takes one off per slot: a pass that names
    // the texture twice keeps it alive until its own end.
    for (FGPass* pass : *users) {
        if (const int uses = slotsHolding(pass->inputs, texture)) {
            toposort(pass);
            texture->refCount += uses;
        }
    }
    for (FGPass* pass : *users) {
        if (const int uses = slotsHolding(pass->outputs, texture)) {
            toposort(pass);
            texture->refCount += uses;
        }
    }
}

void FrameGraph::indexUsers() {
    users_.clear();
    for (FGPass& pass : passes_) {
        forEachTexture(pass, [&](FGTexture* texture) { users_[texture].push_back(&pass); });
    }
    indexed_ = true;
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

    struct Uses {
        std::vector<size_t> writers, updaters, readers;
    };
    std::unordered_map<const FGTexture*, Uses> uses;
    for (size_t i = 0; i < count; ++i) {
        const FGPass* pass = order_[i];
        forEachTexture(*pass, [&](FGTexture* texture) {
            const bool reads = pass->reads(texture);
            const bool writes = pass->writes(texture);
            Uses& of = uses[texture];
            (reads && writes ? of.updaters : writes ? of.writers : of.readers).push_back(i);
        });
    }
    for (auto& [texture, of] : uses) {
        const bool firm = texture->isTransient();
        std::vector<size_t>& updaters = of.updaters;
        std::sort(updaters.begin(), updaters.end(), [&](size_t a, size_t b) {
            return creationIndex[order_[a]] < creationIndex[order_[b]];
        });
        for (size_t writer : of.writers) {
            if (!updaters.empty())
                mustPrecede(writer, updaters.front(), firm);
            else
                for (size_t reader : of.readers)
                    mustPrecede(writer, reader, firm);
        }
        for (size_t i = 1; i < updaters.size(); ++i)
            mustPrecede(updaters[i - 1], updaters[i], firm);
        if (!updaters.empty())
            for (size_t reader : of.readers)
                mustPrecede(updaters.back(), reader, firm);
    }

    std::set<size_t> remaining, ready;
    for (size_t i = 0; i < count; ++i) {
        remaining.insert(i);
        if (pending[i] == 0)
            ready.insert(i);
    }
    std::vector<FGPass*> sorted;
    sorted.reserve(count);
    while (!remaining.empty()) {
        size_t next = 0;
        if (!ready.empty()) {
            next = *ready.begin();
        } else {
            // A cycle: the first pass that waits on nothing but earlier content, else the
            // first of all.
            auto loose = std::find_if(remaining.begin(), remaining.end(),
                                      [&](size_t i) { return pendingFirm[i] == 0; });
            next = loose != remaining.end() ? *loose : *remaining.begin();
        }
        ready.erase(next);
        remaining.erase(next);
        sorted.push_back(order_[next]);
        for (const Edge& edge : successors[next]) {
            if (edge.firm)
                --pendingFirm[edge.after];
            if (--pending[edge.after] == 0 && remaining.count(edge.after))
                ready.insert(edge.after);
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
    indexUsers();
    for (FGPass& pass : passes_) {
        if (pass.sideEffect)
            toposort(&pass);
    }
    indexed_ = false;
    users_.clear();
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
