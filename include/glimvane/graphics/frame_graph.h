#pragma once
// The render passes of one output frame over virtual textures. The graph keeps only the
// passes a side-effect pass depends on, runs them so that every texture is written before it
// is read, and makes each transient texture real just for the passes that use it.
#include "glimvane/graphics/fg_pass.h"
#include "glimvane/graphics/fg_texture.h"
#include "glimvane/util/export.h"

#include <functional>
#include <list>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

namespace tessarine {

class FGContext;

class GLIM_EXPORT FrameGraph {
public:
    using ProcessedCallback = std::function<void(FrameGraph&)>;

    FrameGraph() = default;
    // Passes point at the graph's own textures: a copy would point at the original's.
    FrameGraph(const FrameGraph&) = delete;
    FrameGraph& operator=(const FrameGraph&) = delete;

    // Addresses stay valid until clear.
    FGTexture* createTexture(const FGTextureDesc& desc);
    FGPass* createPass(const FGPassDesc& desc);

    // Registers the texture under the name, replacing an earlier one of that name.
    void nameTexture(FGTexture* texture, const std::string& name);
    FGTexture* getNamedTexture(const std::string& name) const;

    // Runs once, in queue order, at the start of the next execute. A callback may queue
    // another one: that one waits for the execute after.
    void onProcessed(const ProcessedCallback& callback);

    void execute(FGContext& context);

    // Null is ignored. delRef releases a transient texture whose count reaches 0.
    void addRef(FGTexture* texture);
    void delRef(FGContext& context, FGTexture* texture);
    // Creates the real resource of a texture that is neither imported nor real yet.
    void makeReal(FGContext& context, FGTexture* texture);

    // The traversal from the side-effect passes: marks what is reached, appends each pass
    // after the passes that read its outputs, and counts every use of a reached texture.
    void toposort(FGPass* pass);
    void toposort(FGTexture* texture);

    // Drops every pass and texture and the names; callbacks, marks and order stay.
    void clear();

    // The passes of the last execute, in the order they ran.
    const std::vector<FGPass*>& executionOrder() const { return order_; }
    // Whether the last execute reached the pass or texture.
    bool wasVisited(const void* node) const;
    const std::list<FGPass>& passes() const { return passes_; }
    const std::list<FGTexture>& textures() const { return textures_; }

private:
    void runProcessedCallbacks();
    // Puts the reached passes in an order where every texture's writers come before its
    // readers, staying as close to the traversal's order as that allows.
    void orderWritersBeforeReaders();
    void runPass(FGContext& context, FGPass* pass);
    // The passes that name each texture, in creation order, for the traversal of execute.
    void indexUsers();

    std::map<const void*, bool> visited_;
    std::vector<FGPass*> order_;
    std::list<FGPass> passes_;
    std::list<FGTexture> textures_;
    std::map<std::string, FGTexture*> namedTextures_;
    std::vector<ProcessedCallback> processedCallbacks_;
    std::unordered_map<const FGTexture*, std::vector<FGPass*>> users_;
    bool indexed_ = false;
};

} // namespace tessarine
