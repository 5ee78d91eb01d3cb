#pragma once
// A back end that draws nothing and records what the graph asks of it, as texts such as
// "allocate T", "begin A", "end A", "release T", "beginFrame".
#include "cpu_graphics/null_fg_context.h"

#include "glimvane/graphics/fg_pass.h"
#include "glimvane/graphics/fg_texture.h"

#include <string>
#include <vector>

namespace tessarine::testing {

class RecordingContext : public NullFGContext {
public:
    std::vector<std::string> events;
    // What each pass saw bound, in slot order ("-" for an empty slot).
    std::vector<std::string> bindings;

    static std::string nameOf(const FGTexture* texture) {
        return texture ? texture->name : "-";
    }

    Program getProgram(const std::string& vs, const std::string& fs) override {
        events.push_back("program " + vs + " " + fs);
        return nullptr;
    }
    void bindInput(int slot, FGTexture* texture) override {
        pendingBinding += (slot == 0 ? "in:" : ",") + nameOf(texture);
    }
    void bindOutput(int slot, FGTexture* texture) override {
        pendingBinding += (slot == 0 ? " out:" : ",") + nameOf(texture);
    }
    void allocateTexture(FGTexture* texture) override {
        events.push_back("allocate " + nameOf(texture));
        texture->resource = texture;
    }
    void releaseTexture(FGTexture* texture) override {
        events.push_back("release " + nameOf(texture));
        texture->resource = nullptr;
    }
    void beginFrame() override { events.push_back("beginFrame"); }
    void beginPass(FGPass* pass) override {
        events.push_back(std::string("begin ") + pass->name);
        bindings.push_back(pass->name + (": " + pendingBinding));
        pendingBinding.clear();
    }
    void endPass(FGPass* pass) override { events.push_back(std::string("end ") + pass->name); }
    void endFrame() override { events.push_back("endFrame"); }

private:
    std::string pendingBinding;
};

} // namespace tessarine::testing
