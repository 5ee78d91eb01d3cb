/*
 * Checks which passes a frame graph runs, in what order, and how long textures stay allocated.
 * GraphBuilder declares textures and passes with their inputs, outputs and an optional side-effect
 * flag, and notes in ran the passes whose functions were called. Executing the graph against a
 * RecordingContext turns allocations, passes and releases into strings, so most tests compare a
 * whole event list and catch a misplaced step as well as an absent one. Work starts from
 * side-effect passes and spreads through shared textures.
 */
#include "graph_builder.h"
#include "recording_context.h"
#include "support/log_capture.h"

#include "glimvane/graphics/frame_graph.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tessarine {
namespace {

using testing::GraphBuilder;
using testing::RecordingContext;
using Events = std::vector<std::string>;

TEST(FrameGraphParts, DescriptionsStartEmpty) {
    const FGTextureDesc desc;
    EXPECT_STREQ(desc.name, "");
    EXPECT_EQ(desc.width, 0);
    EXPECT_EQ(desc.height, 0);
    EXPECT_EQ(desc.format, TextureFormat::rgba8);
    EXPECT_FALSE(desc.backendFlag);
    EXPECT_EQ(desc.backgroundColor, Color{});
    EXPECT_EQ(desc.backendValues[0], 0);
    // The second backend value starts at 1 while the first starts at 0, so a description filled
    // with zeros would not equal a default one.
    EXPECT_EQ(desc.backendValues[1], 1);

    FrameGraph graph;
    FGTextureDesc named;
    named.name = "T";
    named.width = 7;
    named.backgroundColor = {0.5f, 0.25f, 0.0f, 1.0f};
    const FGTexture* texture = graph.createTexture(named);
    EXPECT_STREQ(texture->name, "T");
    EXPECT_EQ(texture->width, 7);
    EXPECT_EQ(texture->backgroundColor, named.backgroundColor);
    // Creating a texture takes no reference and allocates nothing; both wait until the graph is
    // executed or asked for them directly.
    EXPECT_EQ(texture->refCount, 0);
    EXPECT_FALSE(texture->imported);
    EXPECT_FALSE(texture->persistent);
    EXPECT_EQ(texture->resource, nullptr);

    const FGPassDesc pass{};
    // An unset pass name is null, unlike a texture's, which is an empty string, so it can't be
    // printed without a check.
    EXPECT_EQ(pass.name, nullptr);
    EXPECT_FALSE(pass.sideEffect);
    for (int slot = 0; slot < FGPassDesc::SlotCount; ++slot) {
        EXPECT_EQ(pass.inputs[slot], nullptr);
        EXPECT_EQ(pass.outputs[slot], nullptr);
    }
    EXPECT_FALSE(pass.func);
}

// A pass is run only if a side-effect pass leads to it. With none, A and B are both dropped
// although they are linked through T, and the context still gets its beginFrame and endFrame pair.
TEST(FrameGraph, WithoutSideEffectPassNothingRuns) {
    GraphBuilder b;
    FGTexture* t = b.texture("T");
    b.pass("A", {}, {t});
    b.pass("B", {t}, {});
    RecordingContext context;
    b.graph.execute(context);
    EXPECT_EQ(context.events, (Events{"beginFrame", "endFrame"}));
    EXPECT_TRUE(b.ran.empty());
    EXPECT_EQ(t->resource, nullptr);
    EXPECT_FALSE(b.graph.wasVisited(t));
}

TEST(FrameGraph, ChainRunsInOrderAndEachTextureLivesForItsPasses) {
    GraphBuilder b;
    FGTexture* t1 = b.texture("T1");
    FGTexture* t2 = b.texture("T2");
    b.pass("A", {}, {t1});
    b.pass("B", {t1}, {t2});
    b.pass("C", {t2}, {}, true);
    RecordingContext context;
    b.graph.execute(context);
    EXPECT_EQ(b.order(), (Events{"A", "B", "C"}));
    // A texture is allocated just before the first pass that uses it and released right after the
    // last one. T1 goes once B has read it, before C begins, so at no time do more than two
    // textures exist.
    EXPECT_EQ(context.events,
              (Events{"beginFrame", "allocate T1", "begin A", "end A", "allocate T2", "begin B",
                      "end B", "release T1", "begin C", "end C", "release T2", "endFrame"}));
    // Every slot is bound for each pass, empty ones with null.
    EXPECT_EQ(context.bindings, (Events{"A: in:-,-,-,- out:T1,-,-,-",
                                        "B: in:T1,-,-,- out:T2,-,-,-",
                                        "C: in:T2,-,-,- out:-,-,-,-"}));
    EXPECT_EQ(t1->refCount, 0);
    EXPECT_EQ(t2->refCount, 0);
}

// D has no side effect and is declared first, yet it runs: the root reaches it through U, and it
// has to wait until R has written U.
TEST(FrameGraph, PassReadingWhatTheRootWritesRunsAfterTheRoot) {
    GraphBuilder b;
    FGTexture* u = b.texture("U");
    b.pass("D", {u}, {});
    b.pass("R", {}, {u}, true);
    RecordingContext context;
    b.graph.execute(context);
    EXPECT_EQ(b.order(), (Events{"R", "D"}));
    EXPECT_EQ(b.ran, (Events{"R", "D"}));
}

// The traversal alone gives R, A, B here: R would read T before A wrote it.
TEST(FrameGraph, EveryTextureIsWrittenBeforeItIsRead) {
    GraphBuilder b;
    FGTexture* t = b.texture("T");
    FGTexture* u = b.texture("U");
    b.pass("A", {}, {t});
    b.pass("R", {t}, {u}, true);
    b.pass("B", {t, u}, {});
    RecordingContext context;
    b.graph.execute(context);
    EXPECT_EQ(b.order(), (Events{"A", "R", "B"}));
    // T outlives R because B reads it too; both textures are released only after B, their last
    // user.
    EXPECT_EQ(context.events,
              (Events{"beginFrame", "allocate T", "begin A", "end A", "allocate U", "begin R",
                      "end R", "begin B", "end B", "release T", "release U", "endFrame"}));
}

TEST(FrameGraph, PassesOutsideTheRootsReachAreNeverRun) {
    GraphBuilder b;
    FGTexture* used = b.texture("used");
    FGTexture* spare = b.texture("spare");
    FGPass* writer = b.pass("writer", {}, {used});
    FGPass* root = b.pass("root", {used}, {}, true);
    // These two passes are linked to each other through the spare texture but to nothing the root
    // uses, so a link alone does not make them run.
    FGPass* loner = b.pass("loner", {}, {spare});
    FGPass* lonerReader = b.pass("lonerReader", {spare}, {});
    RecordingContext context;
    b.graph.execute(context);
    EXPECT_EQ(b.ran, (Events{"writer", "root"}));
    EXPECT_TRUE(b.graph.wasVisited(writer));
    EXPECT_TRUE(b.graph.wasVisited(root));
    EXPECT_TRUE(b.graph.wasVisited(used));
    EXPECT_FALSE(b.graph.wasVisited(loner));
    EXPECT_FALSE(b.graph.wasVisited(lonerReader));
    EXPECT_FALSE(b.graph.wasVisited(spare));
    // Searching every event for the name also rules out an allocation or release of the texture
    // without any pass running.
    for (const std::string& event : context.events)
        EXPECT_EQ(event.find("spare"), std::string::npos) << event;
}

TEST(FrameGraph, ImportedTexturesAreNeverMadeOrFreedPersistentOnesNeverFreed) {
    GraphBuilder b;
    FGTexture* screen = b.texture("screen");
    // The flags are set on the texture after it is created, which works because the graph acts on
    // them only during execute.
    screen->imported = true;
    FGTexture* history = b.texture("history");
    history->persistent = true;
    FGTexture* scratch = b.texture("scratch");
    // The two passes need each other: draw reads history, which present writes, and present reads
    // scratch, which draw writes. The expected order puts draw first, so on a second execute it
    // reads the history left by the frame before.
    b.pass("draw", {history}, {scratch});
    b.pass("present", {scratch}, {screen, history}, true);
    RecordingContext context;
    b.graph.execute(context);
    EXPECT_EQ(context.events,
              (Events{"beginFrame", "allocate history", "allocate scratch", "begin draw",
                      "end draw", "begin present", "end present", "release scratch",
                      "endFrame"}));
    // The next frame finds the persistent texture real already.
    context.events.clear();
    b.graph.execute(context);
    EXPECT_EQ(context.events,
              (Events{"beginFrame", "allocate scratch", "begin draw", "end draw",
                      "begin present", "end present", "release scratch", "endFrame"}));
    // The imported texture never got a resource, and the graph did not give it one even though a
    // pass writes to it.
    EXPECT_EQ(screen->resource, nullptr);
    EXPECT_NE(history->resource, nullptr);
}

// Every slot counts as a use, so a texture named twice by one pass stays real until that
// pass is over, and no count is left behind.
TEST(FrameGraph, TextureNamedInSeveralSlotsIsReleasedAfterItsLastUse) {
    GraphBuilder b;
    FGTexture* t = b.texture("T");
    FGTexture* u = b.texture("U");
    b.pass("A", {}, {t, t});
    b.pass("B", {t, t}, {u});
    // With one count for each slot, T has 2 + 2 + 1 = 5 uses and U has 1 + 2 = 3. C takes the last
    // of both, which is why the two releases come together at the end.
    b.pass("C", {u, t}, {u}, true);
    RecordingContext context;
    // Captures warnings because a count left over after the frame would be reported as a hanging
    // reference.
    test::LogCapture log(LogLevel::WARNING);
    b.graph.execute(context);
    EXPECT_EQ(b.order(), (Events{"A", "B", "C"}));
    EXPECT_EQ(context.events,
              (Events{"beginFrame", "allocate T", "begin A", "end A", "allocate U", "begin B",
                      "end B", "begin C", "end C", "release T", "release U", "endFrame"}));
    EXPECT_EQ(t->refCount, 0);
    EXPECT_EQ(u->refCount, 0);
    EXPECT_TRUE(log.messages().empty());
}

// The passes are declared in reverse, so the order must come from how they use T: pure writers
// first, then the pass that does both, then pure readers.
TEST(FrameGraph, PassThatReadsAndWritesATextureRunsBetweenItsWritersAndReaders) {
    GraphBuilder b;
    FGTexture* t = b.texture("T");
    b.pass("read", {t}, {}, true);
    b.pass("update", {t}, {t});
    b.pass("write", {}, {t});
    RecordingContext context;
    b.graph.execute(context);
    EXPECT_EQ(b.order(), (Events{"write", "update", "read"}));
    EXPECT_EQ(context.events.back(), "endFrame");
    EXPECT_EQ(context.events[context.events.size() - 2], "release T");
}

TEST(FrameGraph, HangingReferencesAreReported) {
    GraphBuilder b;
    FGTexture* held = b.texture("held");
    FGTexture* unused = b.texture("unused");
    b.pass("root", {}, {held}, true);
    // held has one use from the root and one extra reference, so 1 is left after the frame. unused
    // is in no pass and keeps both of its references; a null texture is ignored.
    b.graph.addRef(held);
    b.graph.addRef(unused);
    b.graph.addRef(unused);
    b.graph.addRef(nullptr);
    RecordingContext context;
    test::LogCapture log(LogLevel::WARNING);
    b.graph.execute(context);
    EXPECT_EQ(log.messagesAt(LogLevel::WARNING),
              (Events{"Hanging refs on texture held (1)", "Hanging refs on texture unused (2)"}));
    // The remaining reference keeps the texture allocated past the end of the frame, and dropping
    // it is what frees the resource.
    EXPECT_NE(held->resource, nullptr);
    b.graph.delRef(context, held);
    EXPECT_EQ(held->resource, nullptr);
    b.graph.delRef(context, nullptr);
}

TEST(FrameGraph, ProcessedCallbacksRunOnceInOrderBeforeThePasses) {
    GraphBuilder b;
    std::vector<std::string> calls;
    b.pass("root", {}, {}, true);
    b.graph.onProcessed([&](FrameGraph&) { calls.push_back("first"); });
    b.graph.onProcessed([&](FrameGraph& graph) {
        calls.push_back("second");
        // Queued while the callbacks run: waits for the next execute.
        graph.onProcessed([&](FrameGraph&) { calls.push_back("queued by second"); });
    });
    // Records how many passes have run so far; the 0 in "third 0" proves that the callbacks come
    // before any pass.
    b.graph.onProcessed([&](FrameGraph&) { calls.push_back("third " + std::to_string(b.ran.size())); });
    RecordingContext context;
    b.graph.execute(context);
    EXPECT_EQ(calls, (Events{"first", "second", "third 0"}));
    EXPECT_EQ(b.ran, (Events{"root"}));
    b.graph.execute(context);
    EXPECT_EQ(calls, (Events{"first", "second", "third 0", "queued by second"}));
    // Callbacks are dropped once they have run, so a third execute adds nothing and the count
    // stays at 4.
    b.graph.execute(context);
    EXPECT_EQ(calls.size(), 4u);
}

// Roots have to be looked for after the callbacks have run; a graph that picked its passes earlier
// would miss both of these and run nothing.
TEST(FrameGraph, CallbackMayDescribeTheFrameItRunsIn) {
    GraphBuilder b;
    b.graph.onProcessed([&](FrameGraph&) {
        FGTexture* t = b.texture("late");
        b.pass("lateWriter", {}, {t});
        b.pass("lateRoot", {t}, {}, true);
    });
    RecordingContext context;
    b.graph.execute(context);
    EXPECT_EQ(b.ran, (Events{"lateWriter", "lateRoot"}));
}

// Calling an empty std::function throws std::bad_function_call, and execute has to let that
// through instead of skipping the callback or pass.
TEST(FrameGraph, EmptyCallablesFailAsCallingThemDoes) {
    RecordingContext context;
    {
        FrameGraph graph;
        graph.onProcessed(FrameGraph::ProcessedCallback{});
        EXPECT_THROW(graph.execute(context), std::bad_function_call);
    }
    {
        FrameGraph graph;
        FGPassDesc desc;
        desc.name = "empty";
        // Without the side effect the pass would never be reached, and its empty function would go
        // unnoticed.
        desc.sideEffect = true;
        graph.createPass(desc);
        EXPECT_THROW(graph.execute(context), std::bad_function_call);
    }
}

TEST(FrameGraph, NamesAndClear) {
    GraphBuilder b;
    FGTexture* first = b.texture("first");
    FGTexture* second = b.texture("second");
    EXPECT_EQ(b.graph.getNamedTexture("out"), nullptr);
    b.graph.nameTexture(first, "out");
    EXPECT_EQ(b.graph.getNamedTexture("out"), first);
    // Giving a name that is already taken moves it to the new texture.
    b.graph.nameTexture(second, "out");
    EXPECT_EQ(b.graph.getNamedTexture("out"), second);

    b.pass("root", {}, {first}, true);
    RecordingContext context;
    b.graph.execute(context);
    b.graph.clear();
    EXPECT_EQ(b.graph.getNamedTexture("out"), nullptr);
    EXPECT_TRUE(b.graph.passes().empty());
    EXPECT_TRUE(b.graph.textures().empty());
    // The order of the last execute stays until the next one.
    EXPECT_EQ(b.graph.executionOrder().size(), 1u);
    context.events.clear();
    // Executing the cleared graph is legal: it still opens and closes a frame, and it replaces the
    // old execution order with an empty one.
    b.graph.execute(context);
    EXPECT_TRUE(b.graph.executionOrder().empty());
    EXPECT_EQ(context.events, (Events{"beginFrame", "endFrame"}));
}

// Of four calls only one allocates: imported and null textures are passed over, and the second
// call for plain finds its resource already there.
TEST(FrameGraph, MakeRealLeavesImportedAndRealTexturesAlone) {
    GraphBuilder b;
    FGTexture* imported = b.texture("imported");
    imported->imported = true;
    FGTexture* plain = b.texture("plain");
    RecordingContext context;
    b.graph.makeReal(context, imported);
    b.graph.makeReal(context, nullptr);
    b.graph.makeReal(context, plain);
    b.graph.makeReal(context, plain);
    EXPECT_EQ(context.events, (Events{"allocate plain"}));
}

} // namespace
} // namespace tessarine
