// Patches applied to a scene: each operation as the scene operation it maps onto.
#include "glimvane/core/patch.h"
#include "glimvane/object/scene_patcher.h"
#include "save_test_types.h"
#include "support/deep_documents.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace tessarine::test {
namespace {

using Lines = std::vector<std::string>;

// Gives each test a new scene over a SaveDevice, with a journal of the changes it delivers. Tests
// state patches as JSON text, apply them through the scene and then check the objects reached by
// path, the journal and the log. Types is built before the scene and destroyed after it, by the
// order of the members.
class ScenePatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = new Scene(new SaveDevice);
        journal.attach(*scene);
    }
    // A text that fails to parse marks the test as failed and prints the text, but the function
    // still goes on to apply the patch. The result is that of the apply alone. The text may be one
    // operation or an array of them.
    bool applyText(const std::string& text, bool stopOnFailure = true) {
        Patch patch;
        EXPECT_TRUE(patch.parseString(text)) << text;
        return scene->apply(patch, stopOnFailure);
    }
    ObjectArray* players() { return Scene::asObjectArray(scene->findObject("/device/players")); }
    SavePlayer* player(int index) { return static_cast<SavePlayer*>(players()->at(index)); }

    SaveTestTypes types;
    Ref<Scene> scene;
    ChangeJournal journal;
};

TEST_F(ScenePatchTest, AddIgnoresTheValue) {
    EXPECT_TRUE(applyText(R"({"op":"add","path":"/device/players/3","value":{"name":"X"}})"));
    ASSERT_EQ(players()->size(), 1);
    // The name given in the value is dropped; properties need replace operations of their own.
    EXPECT_EQ(player(0)->name, "");
    // A patch without operations succeeds.
    EXPECT_TRUE(applyText(R"([])"));
}

// An add names where an object is to be; one that is there already satisfies it, so that a
// saved part applied to a scene that holds it makes no second item.
TEST_F(ScenePatchTest, AnAddOfAPlaceThatHoldsAnObjectKeepsIt) {
    ASSERT_TRUE(scene->addObject("/device/players/0", {{"name", Variant("p0")}}));
    ASSERT_TRUE(scene->addObject("/device/system/storages/a"));
    // Kept as addresses, so that the checks can tell the same object from an equal one made anew.
    Object* first = player(0);
    Object* storage = scene->findObject("/device/system/storages/a");
    journal.batches.clear();
    LogCapture capture(LogLevel::WARNING);
    // Covers the root, fixed children, both an array and a map item, and a container. No log line
    // and no record may come of them: the operation is met by what is there.
    for (const char* path : {"/", "/device", "/device/system", "/device/players", "/device/players/0",
                             "/device/players/0/take", "/device/system/storages/a"})
        EXPECT_TRUE(scene->apply(PatchOp::add(path, Json()))) << path;
    EXPECT_TRUE(capture.messages().empty());
    EXPECT_TRUE(journal.batches.empty());
    ASSERT_EQ(players()->size(), 1);
    EXPECT_EQ(player(0), first);
    EXPECT_EQ(scene->findObject("/device/system/storages/a"), storage);
    // Beyond the items, or not an index, it makes one, at the end.
    EXPECT_TRUE(applyText(R"({"op":"add","path":"/device/players/5","value":{}})"));
    EXPECT_TRUE(applyText(R"({"op":"add","path":"/device/players/-","value":{}})"));
    EXPECT_TRUE(applyText(R"({"op":"add","path":"/device/system/storages/b","value":{}})"));
    EXPECT_EQ(players()->size(), 3);
    EXPECT_EQ(player(0), first);
    EXPECT_EQ(journal.flat(), (Lines{"add /device/players/1", "add /device/players/2",
                                     "add /device/system/storages/b"}));
}

TEST_F(ScenePatchTest, RemoveMoveAndCopy) {
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(scene->addObject("/device/players/0", {{"name", Variant("p" + std::to_string(i))}}));
    // Trace: the copy of p0 makes [p0, p1, p0], the move of index 1 gives [p0, p0, p1], and the
    // removal of index 0 leaves [p0, p1]. Index 9 stands for the end in both cases.
    EXPECT_TRUE(applyText(R"({"op":"copy","from":"/device/players/0","path":"/device/players/9"})"));
    EXPECT_TRUE(applyText(R"({"op":"move","from":"/device/players/1","path":"/device/players/9"})"));
    EXPECT_TRUE(applyText(R"({"op":"remove","path":"/device/players/0"})"));
    ASSERT_EQ(players()->size(), 2);
    EXPECT_EQ(player(0)->name, "p0");
    EXPECT_EQ(player(1)->name, "p1");
}

// Each operation of a patch reaches what the tree holds at its turn, also when a listener of an
// earlier one took an item out and the next item took its index.
TEST_F(ScenePatchTest, EachOperationReachesWhatTheTreeHoldsAtItsTurn) {
    for (const char* name : {"p0", "p1", "p2", "p3"})
        ASSERT_TRUE(scene->addObject("/device/players/-", {{"name", Variant(name)}}));
    // References taken by the initial positions: they keep the removed players alive, so that the
    // values written to them can still be read.
    const std::vector<Ref<SavePlayer>> before{player(0), player(1), player(2), player(3)};
    int key = 0;
    scene->addChangeCallback(
        [](Scene* changed, int count, const SceneChange* changes, void*) {
            for (int i = 0; i < count; ++i) {
                auto* named = dynamic_cast<SavePlayer*>(changes[i].object);
                // Reacts to the name "drop" by removing index 0 while the patch is still being
                // applied, which moves the next player into the place that the following operation
                // names.
                if (changes[i].type == SceneChangeType::modified && named && named->name == "drop")
                    changed->removeObject("/device/players/0");
            }
        },
        &key);
    // Index 0 stands for p0 in the first two operations, for p1 after the removal, and for p2 once
    // the listener has removed p1. The last operation's index 1 is then p3. An object remembered
    // from an earlier operation for the same path would get the wrong writes.
    EXPECT_TRUE(applyText(R"([{"op":"replace","path":"/device/players/0/properties/volume","value":0.5},)"
                          R"({"op":"remove","path":"/device/players/0"},)"
                          R"({"op":"replace","path":"/device/players/0/take/properties/transitionDuration","value":2.5},)"
                          R"({"op":"replace","path":"/device/players/0/properties/name","value":"drop"},)"
                          R"({"op":"replace","path":"/device/players/0/properties/name","value":"third"},)"
                          R"({"op":"replace","path":"/device/players/1/properties/volume","value":0.25}])",
                          false));
    // The address passed at registration identifies the callback; it has to be the same one here.
    scene->removeChangeCallback(&key);
    EXPECT_EQ(before[0]->volume, 0.5);
    EXPECT_EQ(before[1]->name, "drop");
    EXPECT_EQ(before[2]->name, "third");
    EXPECT_EQ(before[3]->volume, 0.25);
    // The later volume write went to p3, so p1 still has its default.
    EXPECT_EQ(before[1]->volume, 1.0);
    EXPECT_EQ(static_cast<Take*>(before[1]->findChildByName("take", false))->getTransitionDuration(), 2.5);
    ASSERT_EQ(players()->size(), 2);
    EXPECT_EQ(player(0), before[2].get());
}

TEST_F(ScenePatchTest, ReplaceEmptiesContainersAndAnnouncesEachItem) {
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(scene->addObject("/device/players/0"));
    for (const char* key : {"a", "b"})
        ASSERT_TRUE(scene->addObject(std::string("/device/system/storages/") + key));
    journal.batches.clear();
    EXPECT_TRUE(applyText(R"({"op":"replace","path":"/device/players","value":[]})"));
    EXPECT_TRUE(applyText(R"({"op":"replace","path":"/device/system/storages","value":{}})"));
    std::vector<std::string> last;
    // The last line of a batch names the item itself, after its children. The array is emptied
    // from the front, hence index 0 twice, and the map backwards by key.
    for (const Lines& batch : journal.batches)
        last.push_back(batch.back());
    EXPECT_EQ(last, (Lines{"remove /device/players/0", "remove /device/players/0",
                           "remove /device/system/storages/b", "remove /device/system/storages/a"}));
}

// One patch text and the single log message its refusal must give, word for word.
struct Refusal {
    const char* patch;
    const char* message;
};

TEST_F(ScenePatchTest, Refusals) {
    // The player and mapping must exist, since some cases are to fail for their value and not for
    // a path that leads nowhere.
    ASSERT_TRUE(scene->addObject("/device/players/0"));
    ASSERT_TRUE(scene->addObject("/device/players/0/mappings/0"));
    journal.batches.clear();
    const Refusal cases[] = {
        {R"({"op":"replace","path":"/device/players","value":[{}]})",
         "Can't replace /device/players with a non-empty array"},
        {R"({"op":"replace","path":"/device/players","value":{}})",
         "Can't replace /device/players with a non-array"},
        {R"({"op":"replace","path":"/device/system/storages","value":{"a":1}})",
         "Can't replace /device/system/storages with a non-empty map"},
        {R"({"op":"replace","path":"/device/system/storages","value":[]})",
         "Can't replace /device/system/storages with a non-map"},
        {R"({"op":"replace","path":"/device/system","value":{}})",
         "Cannot replace /device/system, as it is not an array or a map"},
        {R"({"op":"replace","path":"/device/players/0","value":{}})",
         "Can't replace /device/players/0 with {}"},
        {R"({"op":"replace","path":"/device/players/0/mappings/0/properties/backgroundColor","value":"red"})",
         "Could not convert \"red\" to variant"},
        // Beyond a double's range: an infinity, which would go out to peers as null.
        {R"({"op":"replace","path":"/device/players/0/properties/volume","value":1e999})",
         "Could not convert null to variant"},
        {R"({"op":"replace","path":"/device/players/0/properties/volume","value":-1e400})",
         "Could not convert null to variant"},
        {R"({"op":"invoke","path":"/device/players/0/methods/configure","value":{"label":"x","volume":1e999}})",
         R"(Could not convert {"label":"x","volume":null} to variant)"},
        {R"({"op":"add","path":"/device/properties","value":{}})",
         "Can't add object as child (is <object properties>)"},
        {R"({"op":"get","path":"/device"})", "Scene does not support GET operations"},
    };
    for (const Refusal& refusal : cases) {
        // A new capture in each round holds the messages of that case alone, so one message too
        // many or too few is pinned to its patch.
        LogCapture capture(LogLevel::WARNING);
        EXPECT_FALSE(applyText(refusal.patch)) << refusal.patch;
        EXPECT_EQ(capture.messages(), Lines{refusal.message}) << refusal.patch;
    }
    EXPECT_EQ(players()->size(), 1);
    // The infinite volumes were turned away before the write, and the infinite argument before the
    // call: the default volume stands and calls is empty.
    EXPECT_EQ(player(0)->volume, 1.0);
    EXPECT_TRUE(player(0)->calls.empty());
    EXPECT_TRUE(journal.batches.empty());
    // The step functions log under their own names.
    LogCapture capture(LogLevel::WARNING);
    applyText(R"({"op":"get","path":"/device"})");
    // The recorded function name is part of what is checked, so renaming these functions breaks
    // the test.
    EXPECT_STREQ(capture.entries().at(0).location.function, "handleGet");
    applyText(R"({"op":"replace","path":"/device/system","value":{}})");
    EXPECT_STREQ(capture.entries().at(1).location.function, "handleReplaceObject");
}

TEST_F(ScenePatchTest, StopOnFailureOrGoOn) {
    // The failing operation comes first, so the hostname shows whether the second one was reached.
    const std::string patch =
        R"([{"op":"replace","path":"/device/system/properties/nosuch","value":"x"},)"
        R"({"op":"replace","path":"/device/system/properties/hostname","value":"srv2"}])";
    auto* system = static_cast<SaveSystem*>(scene->findObject("/device/system"));
    LogCapture capture(LogLevel::WARNING);
    EXPECT_FALSE(applyText(patch, true));
    EXPECT_EQ(system->hostname, "srv1");
    // The others are applied, yet the result tells of the failure, and the failure is logged.
    EXPECT_FALSE(applyText(patch, false));
    EXPECT_EQ(system->hostname, "srv2");
    const std::string refused = "Can't replace /device/system/properties/nosuch with \"x\"";
    // Each failure gives two lines, one for the missing property and one for the refused
    // operation; two runs make four.
    EXPECT_EQ(capture.messages(), (Lines{"No such property in SaveSystem: 'nosuch'", refused,
                                         "No such property in SaveSystem: 'nosuch'", refused}));
    EXPECT_TRUE(applyText(R"([{"op":"replace","path":"/device/system/properties/hostname","value":"a"}])",
                          false));
    PatchOp unknown;
    // A value outside the named operations, handed straight to patchScene, reaches the branch for
    // unknown ones.
    unknown.op = static_cast<PatchOpType>(9);
    EXPECT_FALSE(patchScene(*scene, unknown));
    EXPECT_EQ(capture.messages().back(), "Can't apply unknown operation 9");
}

TEST_F(ScenePatchTest, InvokeWithNamedArguments) {
    ASSERT_TRUE(scene->addObject("/device/players/0"));
    EXPECT_TRUE(applyText(
        R"({"op":"invoke","path":"/device/players/0/methods/configure","value":{"volume":0.5,"label":"cue"}})"));
    EXPECT_TRUE(applyText(
        R"({"op":"invoke","path":"/device/players/0/methods/configure","value":{"label":"dflt"}})"));
    EXPECT_EQ(player(0)->calls, (Lines{"cue@0.5", "dflt@1.0"}));
    ASSERT_TRUE(scene->addObject("/device/players/0/mappings/0"));
    // A value that is no object counts as no arguments.
    LogCapture capture(LogLevel::WARNING);
    // With no arguments the call lacks its color and fails; the same method succeeds below when
    // the color is given.
    EXPECT_FALSE(applyText(
        R"({"op":"invoke","path":"/device/players/0/mappings/0/methods/selectBackgroundColor","value":null})"));
    EXPECT_TRUE(applyText(
        R"({"op":"invoke","path":"/device/players/0/mappings/0/methods/selectBackgroundColor","value":{"color":"#ff0000"}})"));
    auto* mapping = static_cast<GpuMapping*>(
        Scene::asObjectArray(player(0)->findChildByName("mappings", false))->at(0));
    // ff is 255 of 255, so red is 1.0; the text has no alpha digits, and alpha comes out as 1.0.
    EXPECT_EQ(mapping->getBackgroundColor(), (Color{1.0f, 0.0f, 0.0f, 1.0f}));
}

TEST_F(ScenePatchTest, EnumPropertiesTravelByName) {
    ASSERT_TRUE(scene->addObject("/device/players/0"));
    journal.batches.clear();
    EXPECT_TRUE(applyText(R"([{"op":"replace","path":"/device/players/0/properties/state","value":"paused"},)"
                          R"({"op":"replace","path":"/device/players/0/take/properties/mode","value":"copy"}])"));
    EXPECT_EQ(player(0)->state, PlayState::paused);
    auto* take = static_cast<Take*>(player(0)->findChildByName("take", false));
    EXPECT_EQ(take->getMode(), TakeMode::copy);
    Patch saved;
    ASSERT_TRUE(scene->save(Path("/device/players/0/take/properties/mode"), saved));
    // The last saved operation carries the mode, as its name and not as a number, so it can be
    // applied again as it stands.
    EXPECT_EQ(saved.ops.back().value.asString(), "copy");
    // Writing a name that is no name changes nothing.
    EXPECT_TRUE(applyText(R"({"op":"replace","path":"/device/players/0/take/properties/mode","value":"Copy"})"));
    EXPECT_EQ(take->getMode(), TakeMode::copy);
    EXPECT_EQ(journal.flat().front(), "modified /device/players/0/properties/state = paused");
}

// A custom property keeps its value as a Variant: a value that patches nested deeper than a
// Variant may be is refused on its way in, and what is taken prints, copies and is freed with
// the scene, all on a small stack.
TEST_F(ScenePatchTest, DeepValuesForACustomPropertyAreRefusedOrKeptWhole) {
    ASSERT_TRUE(scene->addObject("/device/players/0"));
    // Starts as an empty map, which prints as "{}"; a refused patch has to leave exactly that.
    ASSERT_TRUE(player(0)->addCustomProperty("deep", Variant(VariantMap{})));
    testing::onSmallStack([this] {
        // The refused depth has to come first: its check expects the initial "{}", which the
        // accepted value of 200 levels replaces.
        for (const int levels : {100000, 200}) {
            SCOPED_TRACE(levels);
            Patch patch;
            patch.append(PatchOp::replace("/device/players/0/properties/deep",
                                          testing::grownByPatches(levels)));
            const bool taken = scene->apply(patch, true);
            Variant value;
            ASSERT_TRUE(scene->getProperty("/device/players/0/properties/deep", value));
            if (!taken) {
                EXPECT_EQ(value.asString(), "{}");
                continue;
            }
            const std::string text = value.asString();
            // For 200 levels that is 200 * 5 + 4 = 1004 characters, so a value cut short on its
            // way in or out is noticed.
            EXPECT_EQ(text.size(), std::size_t(levels) * 5 + 4);
            // Copying, comparing and, at the end of the round, freeing the nested value run on the
            // small stack too.
            const Variant copy(value);
            EXPECT_TRUE(copy == value);
            EXPECT_EQ(journal.flat().back(),
                      "modified /device/players/0/properties/deep = " + text);
        }
        journal.batches.clear();
        // Released inside the function so that the property's nested value is freed on the small
        // stack and not later, when the fixture is torn down.
        scene.reset();
    });
    EXPECT_EQ(scene.get(), nullptr);
}

} // namespace
} // namespace tessarine::test
