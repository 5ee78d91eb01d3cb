// Random graphs: whatever the creation order, the graph runs exactly the passes its
// side-effect passes depend on, every texture's writers before its readers, and each
// transient texture is real from before its first use to after its last.
#include "recording_context.h"
#include "support/log_capture.h"

#include "glimvane/graphics/frame_graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace tessarine {
namespace {

// The kind decides what checkExecution() expects: a transient texture is allocated and released in
// each frame that uses it, a persistent one is allocated in the first frame and then kept, and an
// imported one brings its own resource and is never allocated or released.
enum class Kind { transient, persistent, imported };

// Both lists hold indices into Plan::textures, and the position in a list becomes the slot in
// build(). An index may stand twice in a list, which binds one texture to two slots.
struct PlannedPass {
    std::vector<int> inputs;
    std::vector<int> outputs;
    bool sideEffect = false;
};

struct Plan {
    std::vector<Kind> textures;
    // In an order that writes every texture before reading it.
    std::vector<PlannedPass> passes;
};

// Builds the passes in a valid order by moving each texture forward through the phases below and
// never back. Only phase 1 textures accept writes, and anything from phase 1 up can be read, so
// the first read closes a texture to later writers. The generator is shared with the caller, so
// adding or removing a draw changes the graphs that follow.
Plan makePlan(std::mt19937& random) {
    auto chance = [&](int percent) { return int(random() % 100) < percent; };
    // 0 never written, 1 written, 2 updated in place, 3 read: writers, then at most one
    // pass that reads and writes, then readers.
    std::vector<int> phase;
    Plan plan;
    auto newTexture = [&](Kind kind) {
        plan.textures.push_back(kind);
        // Imported textures start as already read, so passes can read them but never write them.
        phase.push_back(kind == Kind::imported ? 3 : 0);
        return int(plan.textures.size()) - 1;
    };
    for (int i = 0, imported = int(random() % 3); i < imported; ++i)
        newTexture(Kind::imported);

    const int passCount = 1 + int(random() % 30);
    for (int p = 0; p < passCount; ++p) {
        PlannedPass pass;
        pass.sideEffect = chance(20);
        std::vector<int> readable;
        for (int t = 0; t < int(plan.textures.size()); ++t)
            if (phase[t] >= 1)
                readable.push_back(t);
        std::shuffle(readable.begin(), readable.end(), random);
        const int reads = std::min<int>(int(random() % 4), int(readable.size()));
        for (int k = 0; k < reads; ++k) {
            pass.inputs.push_back(readable[k]);
            phase[readable[k]] = 3;
        }
        // Now and then one texture is read through two slots. There are at most three inputs
        // before this, so the list stays within four entries.
        if (!pass.inputs.empty() && pass.inputs.size() < 4 && chance(10))
            pass.inputs.push_back(pass.inputs.front());

        const int writes = int(random() % 3);
        for (int k = 0; k < writes; ++k) {
            std::vector<int> writable, updatable;
            for (int t = 0; t < int(plan.textures.size()); ++t) {
                // Keeps a pass from picking its own output again: a texture created for k = 0 is
                // in phase 1 and would otherwise be a candidate for k = 1.
                const bool mine = std::count(pass.inputs.begin(), pass.inputs.end(), t) ||
                                  std::count(pass.outputs.begin(), pass.outputs.end(), t);
                if (mine)
                    continue;
                if (phase[t] == 1) {
                    writable.push_back(t);
                    updatable.push_back(t);
                }
            }
            // Rolls 0 and 1 add another writer to an existing texture, roll 2 updates one in
            // place, and the other rolls, or one that cannot be used, create a texture. An added
            // writer leaves the phase at 1, so further writers or an updater can still follow.
            const int roll = int(random() % 10);
            if (roll < 2 && !writable.empty()) {
                pass.outputs.push_back(writable[random() % writable.size()]);
            } else if (roll < 3 && !updatable.empty() && pass.inputs.size() < 4) {
                const int t = updatable[random() % updatable.size()];
                pass.inputs.push_back(t);
                pass.outputs.push_back(t);
                // Phase 2 bars further writers and a second updater, which is why checkExecution()
                // can keep the updater in a single variable.
                phase[t] = 2;
            } else {
                const int t = newTexture(chance(15) ? Kind::persistent : Kind::transient);
                phase[t] = 1;
                pass.outputs.push_back(t);
                // The same texture may fill two output slots; with at most two rounds of writes, a
                // pass has no more than four outputs.
                if (chance(5))
                    pass.outputs.push_back(t);
            }
        }
        plan.passes.push_back(pass);
    }
    return plan;
}

// Checks each pass against the textures' state as it begins.
class CheckingContext : public testing::RecordingContext {
public:
    std::map<const FGTexture*, int> allocations, releases;
    std::vector<const FGPass*> begun;
    std::vector<std::string> faults;
    // The test fills this before execute() with the reached passes that use each texture, and
    // endPass() empties it. A texture may be released only once its set is empty.
    std::map<const FGTexture*, std::set<const FGPass*>> usesLeft;
    bool frameOpen = false;

    void allocateTexture(FGTexture* texture) override {
        if (texture->imported)
            faults.push_back(std::string("imported texture allocated: ") + texture->name);
        ++allocations[texture];
        // Any non-null pointer will do as the resource, because beginPass() only tests whether one
        // is present.
        texture->resource = texture;
    }
    void releaseTexture(FGTexture* texture) override {
        if (!texture->isTransient())
            faults.push_back(std::string("non-transient texture released: ") + texture->name);
        if (!usesLeft[texture].empty())
            faults.push_back(std::string("released before its last use: ") + texture->name);
        ++releases[texture];
        texture->resource = nullptr;
    }
    void beginFrame() override { frameOpen = true; }
    void endFrame() override { frameOpen = false; }
    void beginPass(FGPass* pass) override {
        if (!frameOpen)
            faults.push_back(std::string("pass outside the frame: ") + pass->name);
        begun.push_back(pass);
        for (int slot = 0; slot < FGPassDesc::SlotCount; ++slot) {
            for (const FGTexture* texture : {pass->inputs[slot], pass->outputs[slot]}) {
                if (texture && !texture->resource)
                    faults.push_back(std::string("virtual texture bound: ") + texture->name);
            }
        }
    }
    void endPass(FGPass* pass) override {
        // A pass counts as a user until it has ended, so a release between beginPass() and
        // endPass() of the last user is still reported as too early.
        for (auto& [texture, passes] : usesLeft)
            passes.erase(pass);
    }
};

struct BuiltGraph {
    FrameGraph graph;
    std::vector<FGTexture*> textures;
    std::vector<FGPass*> passes; // by plan index
    // The descriptors take c_str() pointers into these strings, textures first and then passes, so
    // the name of pass p is at textures.size() + p.
    std::vector<std::string> names;
};

void build(const Plan& plan, std::mt19937& random, BuiltGraph& built) {
    built.names.clear();
    // All names are added before the first c_str() is taken; a later push_back could reallocate
    // the vector and leave earlier pointers dangling.
    for (size_t t = 0; t < plan.textures.size(); ++t)
        built.names.push_back("T" + std::to_string(t));
    for (size_t p = 0; p < plan.passes.size(); ++p)
        built.names.push_back("P" + std::to_string(p));
    std::vector<size_t> textureOrder(plan.textures.size());
    for (size_t t = 0; t < textureOrder.size(); ++t)
        textureOrder[t] = t;
    std::shuffle(textureOrder.begin(), textureOrder.end(), random);
    built.textures.assign(plan.textures.size(), nullptr);
    for (size_t t : textureOrder) {
        FGTextureDesc desc;
        desc.name = built.names[t].c_str();
        FGTexture* texture = built.graph.createTexture(desc);
        texture->imported = plan.textures[t] == Kind::imported;
        texture->persistent = plan.textures[t] == Kind::persistent;
        // An imported texture needs a resource from the start: CheckingContext reports a fault if
        // it is allocated, and also if it is bound without a resource.
        if (texture->imported)
            texture->resource = texture;
        built.textures[t] = texture;
    }
    std::vector<size_t> passOrder(plan.passes.size());
    for (size_t p = 0; p < passOrder.size(); ++p)
        passOrder[p] = p;
    std::shuffle(passOrder.begin(), passOrder.end(), random);
    built.passes.assign(plan.passes.size(), nullptr);
    for (size_t p : passOrder) {
        FGPassDesc desc;
        desc.name = built.names[plan.textures.size() + p].c_str();
        desc.sideEffect = plan.passes[p].sideEffect;
        for (size_t slot = 0; slot < plan.passes[p].inputs.size(); ++slot)
            desc.setInput(int(slot), built.textures[plan.passes[p].inputs[slot]]);
        for (size_t slot = 0; slot < plan.passes[p].outputs.size(); ++slot)
            desc.setOutput(int(slot), built.textures[plan.passes[p].outputs[slot]]);
        desc.setFunc([](FGContext&) {});
        built.passes[p] = built.graph.createPass(desc);
    }
}

// The passes connected to a side-effect pass through shared textures.
std::set<int> reachable(const Plan& plan) {
    // This flood fill follows shared textures in both directions: if P0 writes T0, P1 and P2 read
    // it and only P2 has a side effect, all three are reached. Two passes that merely read the
    // same texture are joined as well.
    std::set<int> reached;
    std::vector<int> stack;
    for (int p = 0; p < int(plan.passes.size()); ++p)
        if (plan.passes[p].sideEffect)
            stack.push_back(p);
    while (!stack.empty()) {
        const int p = stack.back();
        stack.pop_back();
        // A pass can be pushed many times, even by itself, so only its first insertion expands it
        // and the loop is sure to end.
        if (!reached.insert(p).second)
            continue;
        std::set<int> mine(plan.passes[p].inputs.begin(), plan.passes[p].inputs.end());
        mine.insert(plan.passes[p].outputs.begin(), plan.passes[p].outputs.end());
        for (int q = 0; q < int(plan.passes.size()); ++q) {
            for (int t : mine) {
                const auto& other = plan.passes[q];
                if (std::count(other.inputs.begin(), other.inputs.end(), t) ||
                    std::count(other.outputs.begin(), other.outputs.end(), t))
                    stack.push_back(q);
            }
        }
    }
    return reached;
}

void checkExecution(const Plan& plan, BuiltGraph& built, CheckingContext& context,
                    const std::set<int>& reached, bool firstFrame) {
    SCOPED_TRACE(firstFrame ? "first frame" : "second frame");
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(context.faults.empty()) << context.faults.front();

    // Exactly the reached passes, once each.
    std::map<const FGPass*, int> position;
    for (size_t i = 0; i < context.begun.size(); ++i)
        EXPECT_TRUE(position.emplace(context.begun[i], int(i)).second);
    std::set<int> ran;
    for (int p = 0; p < int(plan.passes.size()); ++p)
        if (position.count(built.passes[p]))
            ran.insert(p);
    EXPECT_EQ(ran, reached);

    // Writers, then the pass that updates in place, then readers.
    for (int t = 0; t < int(plan.textures.size()); ++t) {
        // The start values let missing roles pass: without writers and readers, -1 < INT32_MAX
        // holds. With writers at 2 and 5, an updater at 6 and readers from 8 on, the checks are 5
        // < 8, 5 < 6 and 6 < 8.
        int lastWriter = -1, updater = -1, firstReader = INT32_MAX;
        for (int p : ran) {
            const FGPass* pass = built.passes[p];
            const bool reads = pass->reads(built.textures[t]);
            const bool writes = pass->writes(built.textures[t]);
            const int at = position[pass];
            if (reads && writes)
                updater = at;
            else if (writes)
                lastWriter = std::max(lastWriter, at);
            else if (reads)
                firstReader = std::min(firstReader, at);
        }
        EXPECT_LT(lastWriter, firstReader) << built.names[t];
        if (updater >= 0) {
            EXPECT_LT(lastWriter, updater) << built.names[t];
            EXPECT_LT(updater, firstReader) << built.names[t];
        }
    }

    // Lifetimes.
    for (int t = 0; t < int(plan.textures.size()); ++t) {
        const FGTexture* texture = built.textures[t];
        EXPECT_EQ(texture->refCount, 0) << built.names[t];
        const bool used = built.graph.wasVisited(texture);
        switch (plan.textures[t]) {
        case Kind::imported:
            EXPECT_EQ(context.allocations[texture], 0);
            EXPECT_EQ(context.releases[texture], 0);
            break;
        case Kind::persistent:
            EXPECT_EQ(context.allocations[texture], used && firstFrame ? 1 : 0) << built.names[t];
            EXPECT_EQ(context.releases[texture], 0);
            break;
        case Kind::transient:
            EXPECT_EQ(context.allocations[texture], used ? 1 : 0) << built.names[t];
            EXPECT_EQ(context.releases[texture], used ? 1 : 0) << built.names[t];
            EXPECT_EQ(texture->resource, nullptr);
            break;
        }
    }
}

TEST(FrameGraphRandom, RunsWhatTheRootsNeedInADependencyOrderAndReleasesEveryTransient) {
    // One seeded generator feeds all graphs, so repeating a failing graph means generating the
    // ones before it too.
    std::mt19937 random(20261214);
    test::LogCapture log(LogLevel::WARNING);
    // Summed over 800 runs, two per graph; the final bound of 2000 asks for more than 2.5 passes a
    // run on average.
    int executedPasses = 0;
    for (int graphIndex = 0; graphIndex < 400; ++graphIndex) {
        SCOPED_TRACE("graph " + std::to_string(graphIndex));
        const Plan plan = makePlan(random);
        BuiltGraph built;
        build(plan, random, built);
        const std::set<int> reached = reachable(plan);

        // Each callback is registered once but the graph runs twice. The comparison after both
        // frames therefore demands registration order and also that no callback runs again in the
        // second frame.
        std::vector<int> callbacksRun;
        const int callbacks = int(random() % 3);
        for (int c = 0; c < callbacks; ++c)
            built.graph.onProcessed([&callbacksRun, c](FrameGraph&) { callbacksRun.push_back(c); });

        for (bool firstFrame : {true, false}) {
            CheckingContext context;
            for (int p = 0; p < int(plan.passes.size()); ++p)
                for (FGTexture* texture : built.textures)
                    if (built.passes[p]->reads(texture) || built.passes[p]->writes(texture))
                        context.usesLeft[texture].insert(built.passes[p]);
            // Only the passes that run use a texture.
            for (auto& [texture, passes] : context.usesLeft)
                for (int p = 0; p < int(plan.passes.size()); ++p)
                    if (!reached.count(p))
                        passes.erase(built.passes[p]);
            built.graph.execute(context);
            checkExecution(plan, built, context, reached, firstFrame);
            executedPasses += int(context.begun.size());
            if (::testing::Test::HasFailure())
                return;
        }
        std::vector<int> expectedCallbacks;
        for (int c = 0; c < callbacks; ++c)
            expectedCallbacks.push_back(c);
        EXPECT_EQ(callbacksRun, expectedCallbacks);
    }
    EXPECT_TRUE(log.messages().empty());
    // The graphs are not all trivial.
    EXPECT_GT(executedPasses, 2000);
}

} // namespace
} // namespace tessarine
