#pragma once
// Builds frame graphs for tests: textures and passes by name, each pass recording its name
// when it runs.
#include "glimvane/graphics/frame_graph.h"

#include <string>
#include <vector>

namespace tessarine::testing {

struct GraphBuilder {
    FrameGraph graph;
    std::vector<std::string> ran;

    // name must outlive the graph (a literal).
    FGTexture* texture(const char* name, int width = 4, int height = 4) {
        FGTextureDesc desc;
        desc.name = name;
        desc.width = width;
        desc.height = height;
        return graph.createTexture(desc);
    }

    FGPass* pass(const char* name, std::vector<FGTexture*> inputs,
                 std::vector<FGTexture*> outputs, bool sideEffect = false) {
        FGPassDesc desc;
        desc.name = name;
        desc.sideEffect = sideEffect;
        for (size_t slot = 0; slot < inputs.size(); ++slot)
            desc.setInput(int(slot), inputs[slot]);
        for (size_t slot = 0; slot < outputs.size(); ++slot)
            desc.setOutput(int(slot), outputs[slot]);
        desc.setFunc([this, name](FGContext&) { ran.push_back(name); });
        return graph.createPass(desc);
    }

    std::vector<std::string> order() const {
        std::vector<std::string> names;
        for (const FGPass* p : graph.executionOrder())
            names.push_back(p->name);
        return names;
    }
};

} // namespace tessarine::testing
