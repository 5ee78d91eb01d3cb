// Scene saves: the patch that describes the scene or a part of it, operation by operation.
#include "glimvane/core/patch.h"
#include "save_test_types.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace tessarine::test {
namespace {

using Lines = std::vector<std::string>;

// Pins down the exact patch that saving a scene, one part of it or several parts gives. The tests
// build a scene through addObject or addChild, save it into a Patch and mostly compare that as
// JSON text, one string per operation, so the order of operations counts as much as their content.
// One test applies a partial save to a second scene and compares root saves of both. Others read
// the same patch for repeated paths, failed reads, logged warnings and refused paths, and the last
// looks at the schema. Reads are made to fail through a static flag that tests must put back.
Lines linesOf(const Patch& patch) {
    Lines lines;
    for (const PatchOp& op : patch)
        lines.push_back(op.toJson().toString());
    return lines;
}

class SceneSaveTest : public ::testing::Test {
protected:
    // googletest makes a new fixture object for each test, so no objects added by one test are
    // seen by the next.
    void SetUp() override { scene = new Scene(new SaveDevice); }
    // Uses EXPECT_TRUE because the fatal ASSERT macros only compile in functions returning void.
    // After a failed save the test therefore carries on with whatever the patch holds, which is
    // why callers check the size before slicing the result.
    Patch saved(const std::string& path) {
        Patch patch;
        EXPECT_TRUE(scene->save(Path(path), patch)) << path;
        return patch;
    }

    // Declared before scene on purpose: members are destroyed in reverse order, so the scene's
    // reference goes while types still exists, and SetUp creates the device only after types is
    // constructed.
    SaveTestTypes types;
    Ref<Scene> scene;
};

TEST_F(SceneSaveTest, RootSave) {
    ASSERT_TRUE(scene->addObject("/device/players/0", {{"name", Variant("P")}}));
    ASSERT_TRUE(scene->addObject("/device/players/0/modelines/0", {{"width", Variant(1920)}}));
    // Storage b is added before a, yet the expected list has a first: items of this map are saved
    // in key order, not in the order they were added.
    ASSERT_TRUE(scene->addObject("/device/system/storages/b"));
    ASSERT_TRUE(scene->addObject("/device/system/storages/a", {{"label", Variant("A")}}));
    Patch patch;
    ASSERT_TRUE(scene->save(Path(), patch));
    // Within an object its own properties come first, then its children. A fixed child such as
    // take gets an add; a container gets a replace with its empty value, [] for an array or {} for
    // a map, followed by its items. Properties that were never set are written too: the modeline
    // is given only a width of 1920, and its height still appears as 0.
    const Lines expected = {
        R"({"op":"add","path":"/","value":{}})",
        R"({"op":"add","path":"/device","value":{}})",
        R"({"op":"add","path":"/device/system","value":{}})",
        R"({"op":"replace","path":"/device/system/properties/hostname","value":"srv1"})",
        R"({"op":"replace","path":"/device/system/gpus","value":[]})",
        R"({"op":"replace","path":"/device/system/storages","value":{}})",
        R"({"op":"add","path":"/device/system/storages/a","value":{}})",
        R"({"op":"replace","path":"/device/system/storages/a/properties/label","value":"A"})",
        R"({"op":"replace","path":"/device/system/storages/a/properties/capacity","value":0})",
        R"({"op":"add","path":"/device/system/storages/b","value":{}})",
        R"({"op":"replace","path":"/device/system/storages/b/properties/label","value":""})",
        R"({"op":"replace","path":"/device/system/storages/b/properties/capacity","value":0})",
        R"({"op":"replace","path":"/device/system/jobs","value":{}})",
        R"({"op":"replace","path":"/device/players","value":[]})",
        R"({"op":"add","path":"/device/players/0","value":{}})",
        R"({"op":"replace","path":"/device/players/0/properties/name","value":"P"})",
        R"({"op":"replace","path":"/device/players/0/properties/volume","value":1})",
        R"({"op":"replace","path":"/device/players/0/properties/state","value":"stopped"})",
        R"({"op":"add","path":"/device/players/0/take","value":{}})",
        R"({"op":"replace","path":"/device/players/0/take/properties/mode","value":"swap"})",
        R"({"op":"replace","path":"/device/players/0/take/properties/startPoint","value":"inpoint"})",
        R"({"op":"replace","path":"/device/players/0/take/properties/transitionType","value":"crossfade"})",
        R"({"op":"replace","path":"/device/players/0/take/properties/transitionDuration","value":0})",
        R"({"op":"replace","path":"/device/players/0/mappings","value":[]})",
        R"({"op":"replace","path":"/device/players/0/modelines","value":[]})",
        R"({"op":"add","path":"/device/players/0/modelines/0","value":{}})",
        R"({"op":"replace","path":"/device/players/0/modelines/0/properties/id","value":""})",
        R"({"op":"replace","path":"/device/players/0/modelines/0/properties/label","value":""})",
        R"({"op":"replace","path":"/device/players/0/modelines/0/properties/width","value":1920})",
        R"({"op":"replace","path":"/device/players/0/modelines/0/properties/height","value":0})",
        R"({"op":"replace","path":"/device/players/0/modelines/0/properties/standard","value":false})",
        R"({"op":"replace","path":"/device/players/0/modelines/0/properties/interlaced","value":false})",
        R"({"op":"replace","path":"/device/players/0/modelines/0/properties/refreshRate","value":0})",
    };
    EXPECT_EQ(linesOf(patch), expected);
}

TEST_F(SceneSaveTest, PropertyOfAFixedChild) {
    // The ancestors' adds lead to the property so that the path can be reached, but nothing else
    // of them is described: hostname is there, while gpus, storages and jobs, which a save of the
    // whole system holds, are not.
    EXPECT_EQ(linesOf(saved("/device/system/properties/hostname")),
              (Lines{R"({"op":"add","path":"/","value":{}})",
                     R"({"op":"add","path":"/device","value":{}})",
                     R"({"op":"add","path":"/device/system","value":{}})",
                     R"({"op":"replace","path":"/device/system/properties/hostname","value":"srv1"})"}));
}

// A part's containers are not emptied by its save: applying it must leave the siblings.
TEST_F(SceneSaveTest, PartsLeaveTheirContainersAlone) {
    ASSERT_TRUE(scene->addObject("/device/system/storages/sda1", {{"label", Variant("S")}}));
    // Between the add of system and the add of sda1 there is no replace of storages. An item of a
    // map is found by its key, so it needs no placeholders for other items either.
    EXPECT_EQ(linesOf(saved("/device/system/storages/sda1")),
              (Lines{R"({"op":"add","path":"/","value":{}})",
                     R"({"op":"add","path":"/device","value":{}})",
                     R"({"op":"add","path":"/device/system","value":{}})",
                     R"({"op":"add","path":"/device/system/storages/sda1","value":{}})",
                     R"({"op":"replace","path":"/device/system/storages/sda1/properties/label","value":"S"})",
                     R"({"op":"replace","path":"/device/system/storages/sda1/properties/capacity","value":0})"}));

    // The index in the path does not choose the place here: three calls with the same path leave
    // items 0, 1 and 2, and the save of item 2 below relies on that.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(scene->addObject("/device/players/0"));
    // The items before an array item are named by placeholders (null), so that on a scene
    // without them the item lands at its own index; a scene that holds them keeps them.
    const Lines player = linesOf(saved("/device/players/2"));
    // Fatal on purpose: the next check forms begin() + 5, which is undefined behaviour on a
    // shorter list.
    ASSERT_GE(player.size(), 5u);
    // Only the lead-in is compared, up to the item's own add; the operations that follow for a
    // player's content are spelled out in RootSave.
    EXPECT_EQ(Lines(player.begin(), player.begin() + 5),
              (Lines{R"({"op":"add","path":"/","value":{}})",
                     R"({"op":"add","path":"/device","value":{}})",
                     R"({"op":"add","path":"/device/players/0","value":null})",
                     R"({"op":"add","path":"/device/players/1","value":null})",
                     R"({"op":"add","path":"/device/players/2","value":{}})"}));
    // Placeholders stop at the item on the way: item 0 is null, item 1 gets a real add with {}
    // because the path goes through it, and item 2, which comes after it, is not mentioned.
    EXPECT_EQ(linesOf(saved("/device/players/1/properties/volume")),
              (Lines{R"({"op":"add","path":"/","value":{}})",
                     R"({"op":"add","path":"/device","value":{}})",
                     R"({"op":"add","path":"/device/players/0","value":null})",
                     R"({"op":"add","path":"/device/players/1","value":{}})",
                     R"({"op":"replace","path":"/device/players/1/properties/volume","value":1})"}));
    // A path ending in "properties" stands for all properties of that object, so the last
    // operation is the last property of take, its transitionDuration.
    EXPECT_EQ(linesOf(saved("/device/players/1/take/properties")).back(),
              R"({"op":"replace","path":"/device/players/1/take/properties/transitionDuration","value":0})");
    // Items on the way to a part get their adds too.
    ASSERT_TRUE(scene->addObject("/device/players/1/mappings/0"));
    const Lines mapping = linesOf(saved("/device/players/1/mappings/0"));
    ASSERT_GE(mapping.size(), 5u);
    // Skips the adds of "/" and "/device". The rule holds at each array on the path: player 1
    // needs a placeholder for player 0, while mapping 0 has no items before it and needs none.
    EXPECT_EQ(Lines(mapping.begin() + 2, mapping.begin() + 5),
              (Lines{R"({"op":"add","path":"/device/players/0","value":null})",
                     R"({"op":"add","path":"/device/players/1","value":{}})",
                     R"({"op":"add","path":"/device/players/1/mappings/0","value":{}})"}));
}

// A container is described as its parent's save holds it: emptied, then its items.
TEST_F(SceneSaveTest, AContainersSaveHoldsItsItems) {
    ASSERT_TRUE(scene->addObject("/device/players/0", {{"name", Variant("P")}}));
    ASSERT_TRUE(scene->addObject("/device/system/storages/a", {{"label", Variant("A")}}));
    const Lines players = linesOf(saved("/device/players"));
    ASSERT_GE(players.size(), 5u);
    // Unlike the save of a single player, this one has the replace with [] before the items, and
    // so no null placeholders: the array is filled again from index 0.
    EXPECT_EQ(Lines(players.begin(), players.begin() + 5),
              (Lines{R"({"op":"add","path":"/","value":{}})",
                     R"({"op":"add","path":"/device","value":{}})",
                     R"({"op":"replace","path":"/device/players","value":[]})",
                     R"({"op":"add","path":"/device/players/0","value":{}})",
                     R"({"op":"replace","path":"/device/players/0/properties/name","value":"P"})"}));
    // The same for a map, emptied with {}. The neighbours in system, such as hostname and jobs,
    // stay out because only the container was asked for.
    EXPECT_EQ(linesOf(saved("/device/system/storages")),
              (Lines{R"({"op":"add","path":"/","value":{}})",
                     R"({"op":"add","path":"/device","value":{}})",
                     R"({"op":"add","path":"/device/system","value":{}})",
                     R"({"op":"replace","path":"/device/system/storages","value":{}})",
                     R"({"op":"add","path":"/device/system/storages/a","value":{}})",
                     R"({"op":"replace","path":"/device/system/storages/a/properties/label","value":"A"})",
                     R"({"op":"replace","path":"/device/system/storages/a/properties/capacity","value":0})"}));
}

// Several paths describe what their single saves describe, in the order asked for, each
// operation once at its first place; a later path that names nothing refuses the whole save,
// also inside an earlier one. (A part asked for before a container that holds it is
// described again after the container's emptying replace: the replica tests apply those.)
TEST_F(SceneSaveTest, SeveralPathsAreTheSingleSavesInOrderWithoutRepeats) {
    ASSERT_TRUE(scene->addObject("/device/system/storages/sda1", {{"label", Variant("S")}}));
    ASSERT_TRUE(scene->addObject("/device/players/0"));
    ASSERT_TRUE(scene->addObject("/device/players/0/mappings/0"));
    // The lists cover a part inside an earlier whole, a part before its whole, overlapping parts
    // and a plain repeat. In the second, the name comes fourth, after the adds of "/", "/device"
    // and the player; the player's own save then adds only what is new, starting with volume.
    const std::vector<std::vector<std::string>> described = {
        {"/device/system", "/device/system/storages/sda1/properties/label"},
        {"/device/players/0/properties/name", "/device/players/0"},
        {"/device/players/0/properties", "/device/players/0/mappings/0/properties/name",
         "/device/players/0/properties/volume"},
        {"/device", "/device/players/0", "/device"},
        {"/device/system/storages/sda1/properties/label", "/device/players/0/mappings/0",
         "/device/system/storages/sda1"},
    };
    for (const auto& list : described) {
        SCOPED_TRACE(list.front() + " .. " + list.back());
        Lines expected;
        // The path alone is the key, not the kind of operation or its value, so a second operation
        // on a path is dropped even where it says something else. The insert reports through its
        // second member whether the path was new.
        std::set<std::string> seen;
        for (const std::string& path : list)
            for (const PatchOp& op : saved(path))
                if (seen.insert(op.path.toString()).second)
                    expected.push_back(op.toJson().toString());
        const std::vector<Path> paths(list.begin(), list.end());
        Patch patch;
        ASSERT_TRUE(scene->save(paths, patch));
        EXPECT_EQ(linesOf(patch), expected);
    }

    // The wrong path stands last in some lists and first in another, so neither an earlier nor a
    // later valid path rescues the save. The lists cover a missing child, an index beyond the
    // single player, an unknown property, a missing map key and a path to a method, which is not
    // something a save describes.
    const std::vector<std::vector<std::string>> refused = {
        {"/device", "/device/nothing"},
        {"/device", "/device/players/7"},
        {"/device", "/device/properties/nothing"},
        {"/", "/device/system/storages/nothing/properties"},
        {"/device/nothing", "/device"},
        {"/device/players/0", "/device/players/0/methods/configure"},
    };
    for (const auto& list : refused) {
        SCOPED_TRACE(list.front() + " .. " + list.back());
        const std::vector<Path> paths(list.begin(), list.end());
        Patch patch;
        EXPECT_FALSE(scene->save(paths, patch));
    }
}

TEST_F(SceneSaveTest, ApplyingAPartialSaveKeepsTheSiblings) {
    // The replica is built by the same calls as the scene, so that both hold players p0 and p1 and
    // storage a before the scene moves ahead. Any difference at the end then comes from the patch.
    Ref<Scene> replica(new Scene(new SaveDevice));
    for (const char* name : {"p0", "p1"}) {
        ASSERT_TRUE(scene->addObject("/device/players/0", {{"name", Variant(name)}}));
        ASSERT_TRUE(replica->addObject("/device/players/0", {{"name", Variant(name)}}));
    }
    ASSERT_TRUE(scene->addObject("/device/system/storages/a", {{"label", Variant("A")}}));
    ASSERT_TRUE(replica->addObject("/device/system/storages/a", {{"label", Variant("A")}}));
    // The server adds a player and a storage; its link sends the saves of the new objects.
    ASSERT_TRUE(scene->addObject("/device/players/0", {{"name", Variant("p2")}}));
    ASSERT_TRUE(scene->addObject("/device/system/storages/b", {{"label", Variant("B")}}));
    // Index 2 because p0 and p1 already take 0 and 1. The storage is named by its key, so its
    // place among the others does not matter.
    const Path added[] = {Path("/device/players/2"), Path("/device/system/storages/b")};
    Patch patch;
    ASSERT_TRUE(scene->save(added, patch));
    LogCapture capture(LogLevel::WARNING);
    // The patch carries adds for "/", "/device" and "/device/system", and null adds for players 0
    // and 1, all of which the replica already has. Applying them must leave those objects as they
    // are, or p0, p1 or storage a would lose their values.
    replica->apply(patch, false);

    Patch original, mirrored;
    ASSERT_TRUE(scene->save(Path(), original));
    ASSERT_TRUE(replica->save(Path(), mirrored));
    // Root saves cover the whole tree, so this finds a lost sibling as well as a missing new
    // object; since the text keeps the order of operations, the items must also stand in the same
    // order.
    EXPECT_EQ(mirrored.toString(), original.toString());
}

TEST_F(SceneSaveTest, SharedAncestorsOnce) {
    ASSERT_TRUE(scene->addObject("/device/players/0"));
    // Saved one by one, each path would give four operations, twelve in all. Six remain: the
    // player's save loses its adds of "/" and "/device", and the repeated hostname loses all four.
    const Path paths[] = {Path("/device/system/properties/hostname"),
                          Path("/device/players/0/properties/name"),
                          Path("/device/system/properties/hostname")};
    Patch patch;
    ASSERT_TRUE(scene->save(paths, patch));
    EXPECT_EQ(linesOf(patch),
              (Lines{R"({"op":"add","path":"/","value":{}})",
                     R"({"op":"add","path":"/device","value":{}})",
                     R"({"op":"add","path":"/device/system","value":{}})",
                     R"({"op":"replace","path":"/device/system/properties/hostname","value":"srv1"})",
                     R"({"op":"add","path":"/device/players/0","value":{}})",
                     R"({"op":"replace","path":"/device/players/0/properties/name","value":""})"}));
}

// Inherits "label" and lists a second one of its own, which the type does not refuse.
class Relabelled : public TestItem {
public:
    // Differs from the value the test gives the inherited label, so the saved text shows which of
    // the two properties was read.
    std::string own = "own";
    static void registerType() {
        // Passing the type info of TestItem makes it the parent type, and that is where the first
        // "label" comes from. The one added below reads own instead of the inherited member.
        TypeInfo* type =
            TypeInfo::add("Relabelled", typeid(Relabelled), TypeInfo::get(typeid(TestItem)));
        type->addString("label", "", new AccessorImpl<Relabelled, std::string, &Relabelled::own>,
                        "");
    }
};

// Returns a bare pointer that no Ref holds yet, so callers hand it straight to addChild. Different
// gains let a test tell which of several like-named objects an operation came from.
SaveSettings* settingsWithGain(double gain) {
    auto* settings = new SaveSettings;
    settings->gain = gain;
    return settings;
}

// Operations on a path already described are dropped, the first one kept, whatever makes
// the paths meet. The root save is also checked against its undropped walk (saveObject drops
// nothing) filtered here.
struct RepeatCase {
    const char* name;
    // Runs on a new scene that already holds storage a, before anything is saved, so it may look
    // that storage up and add to it.
    std::function<void(Scene&)> build;
    std::vector<std::string> paths;
    Lines expected;
    // False where only the list of asked paths repeats something; true where the tree itself has
    // two things under one path, so that a root save would meet it twice.
    bool treeRepeats; // the root save meets a path twice too
};

// Takes the first list by value, which leaves the caller's storageA unchanged for the other cases.
Lines plus(Lines lines, const Lines& more) {
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

TEST_F(SceneSaveTest, RepeatedPathsAreDescribedOnce) {
    Relabelled::registerType();
    // The save of the storage every case starts from.
    const Lines storageA = {
        R"({"op":"add","path":"/","value":{}})",
        R"({"op":"add","path":"/device","value":{}})",
        R"({"op":"add","path":"/device/system","value":{}})",
        R"({"op":"add","path":"/device/system/storages/a","value":{}})",
        R"({"op":"replace","path":"/device/system/storages/a/properties/label","value":"A"})",
        R"({"op":"replace","path":"/device/system/storages/a/properties/capacity","value":0})"};
    const RepeatCase cases[] = {
        {"the same object twice",
         [](Scene&) {},
         {"/device/system/storages/a", "/device/system/storages/a"},
         storageA,
         false},
        {"an object, then its properties and one of them",
         [](Scene&) {},
         {"/device/system/storages/a", "/device/system/storages/a/properties",
          "/device/system/storages/a/properties/capacity"},
         storageA,
         false},
        {"fixed children sharing a name",
         [](Scene& scene) {
             // Both children answer to the path ending in "extra". The first one added is
             // described first, so gain 2 stays, and all three operations of the child with gain 3
             // are dropped.
             scene.findObject("/device/system/storages/a")->addChild("extra", settingsWithGain(2));
             scene.findObject("/device/system/storages/a")->addChild("extra", settingsWithGain(3));
         },
         {"/device/system/storages/a"},
         plus(storageA,
              {R"({"op":"add","path":"/device/system/storages/a/extra","value":{}})",
               R"({"op":"replace","path":"/device/system/storages/a/extra/properties/enabled","value":false})",
               R"({"op":"replace","path":"/device/system/storages/a/extra/properties/gain","value":2})"}),
         true},
        {"a child named properties running into its parent's properties",
         [](Scene& scene) {
             Ref<Object> shadow(new Object);
             // This child's path ends in "properties/label", the same as that of the storage's own
             // label property. The property is described earlier, so the child's add is the one
             // dropped; its enabled and gain lie deeper, on paths of their own, and stay. The
             // expected list therefore has no add for the child itself.
             shadow->addChild("label", settingsWithGain(4));
             // The local Ref keeps the object alive until the scene has it; it lets go when the
             // lambda returns.
             scene.findObject("/device/system/storages/a")->addChild("properties", shadow.get());
         },
         {"/device/system/storages/a"},
         plus(storageA,
              {R"({"op":"add","path":"/device/system/storages/a/properties","value":{}})",
               R"({"op":"replace","path":"/device/system/storages/a/properties/label/properties/enabled","value":false})",
               R"({"op":"replace","path":"/device/system/storages/a/properties/label/properties/gain","value":4})"}),
         true},
        {"a type listing a property name twice",
         [](Scene& scene) {
             auto* relabelled = new Relabelled;
             // Only the inherited label is set. Both properties have the same path, so the
             // expected save holds "inherited", which the type lists first, and the value "own" is
             // dropped.
             relabelled->label = "inherited";
             scene.findObject("/device/system/storages/a")->addChild("relabelled", relabelled);
         },
         {"/device/system/storages/a/relabelled"},
         {R"({"op":"add","path":"/","value":{}})", R"({"op":"add","path":"/device","value":{}})",
          R"({"op":"add","path":"/device/system","value":{}})",
          R"({"op":"add","path":"/device/system/storages/a","value":{}})",
          R"({"op":"add","path":"/device/system/storages/a/relabelled","value":{}})",
          R"({"op":"replace","path":"/device/system/storages/a/relabelled/properties/label","value":"inherited"})"},
         true},
    };
    for (const RepeatCase& test : cases) {
        SCOPED_TRACE(test.name);
        // A new scene for each case, otherwise the children added by one case's build would turn
        // up in the root saves of the next.
        scene = new Scene(new SaveDevice);
        // The label has to be "A", since storageA, from which several expected lists are made,
        // contains it.
        ASSERT_TRUE(scene->addObject("/device/system/storages/a", {{"label", Variant("A")}}));
        test.build(*scene);
        std::vector<Path> paths;
        for (const std::string& path : test.paths)
            paths.emplace_back(path);
        Patch patch;
        ASSERT_TRUE(scene->save(paths, patch));
        EXPECT_EQ(linesOf(patch), test.expected);

        // Two descriptions of the same tree: whole comes from the normal save, walked from the
        // walk that keeps repeats. Filtering walked by hand must give whole exactly, order
        // included.
        Patch whole, walked;
        ASSERT_TRUE(scene->save(Path(), whole));
        ASSERT_TRUE(scene->saveObject(Path(), scene.get(), walked, false));
        Lines firsts;
        std::set<std::string> described;
        for (const PatchOp& op : walked) {
            if (described.insert(op.path.toString()).second)
                firsts.push_back(op.toJson().toString());
        }
        // Compares two truths: the filter shortened the walk, and the case says it should. For
        // "the same object twice" the tree is plain, so both sizes are equal and the flag is
        // false.
        EXPECT_EQ(firsts.size() < walked.size(), test.treeRepeats);
        EXPECT_EQ(linesOf(whole), firsts);
    }
}

// Reads fail on demand.
class Flaky : public Object {
public:
    // Static, so it acts on every Flaky object at once and outlives the test that sets it. A test
    // that turns it on has to turn it off again.
    static bool failing;
    // While failing is set the base class is not asked at all and value is left untouched;
    // otherwise the read is the ordinary one.
    bool getProperty(const PropertyInfo* property, Variant& value) const override {
        return !failing && Object::getProperty(property, value);
    }
    std::string text = "t";
    static void registerType() {
        TypeInfo* type = addTestType<Flaky>("Flaky");
        type->addString("text", "", new AccessorImpl<Flaky, std::string, &Flaky::text>, "");
        // Declared as an Int but read from the std::string member text, so each good read gives
        // the String "t". This is the mismatch that the warnings below are about.
        type->addInt("number", 0, new AccessorImpl<Flaky, std::string, &Flaky::text>, "");
    }
};
bool Flaky::failing = false;

TEST_F(SceneSaveTest, FailuresEndTheSave) {
    Flaky::registerType();
    scene->findObject("/device")->addChild("flaky", new Flaky);
    Patch patch;
    {
        // The block ends this capture before the next one is made, so the later message list
        // starts empty.
        LogCapture capture(LogLevel::WARNING);
        Flaky::failing = false;
        ASSERT_TRUE(scene->save(Path("/device/flaky"), patch));
        // A value of another kind than declared is kept, with a warning.
        EXPECT_EQ(capture.messages(),
                  Lines{"Property 'number' returned 'String' instead of 'Int'"});
        EXPECT_EQ(linesOf(patch).back(),
                  R"({"op":"replace","path":"/device/flaky/properties/number","value":"t"})");
    }
    // The path is the one that was saved without trouble above; only the reads fail now, and one
    // failed read is enough to make the save return false.
    Flaky::failing = true;
    EXPECT_FALSE(scene->save(Path("/device/flaky"), patch));
    EXPECT_FALSE(patch.empty()); // what was described so far, unfiltered
    Flaky::failing = false;

    LogCapture capture(LogLevel::WARNING);
    EXPECT_FALSE(scene->save(Path("/device/nothing"), patch));
    EXPECT_FALSE(scene->save(Path("/device/system/methods/x"), patch));
    // The messages name the type of the object where the lookup stopped: the device for an unknown
    // child, the system for an unknown method.
    EXPECT_EQ(capture.messages(), (Lines{"No such child 'nothing' in 'SaveDevice'",
                                         "No such method: 'x' in 'SaveSystem'"}));
}

// A scene of many objects of one type whose property reads as another kind warns once per
// save, not once per object.
TEST_F(SceneSaveTest, AMisKindedPropertyIsReportedOncePerSave) {
    // The objects share one type and one wrongly declared property, so three reads go wrong in
    // each save while a single message is expected.
    Flaky::registerType();
    for (const char* name : {"first", "second", "third"})
        scene->findObject("/device")->addChild(name, new Flaky);
    LogCapture capture(LogLevel::WARNING);
    Patch patch;
    ASSERT_TRUE(scene->save(Path(), patch));
    EXPECT_EQ(capture.messages(), Lines{"Property 'number' returned 'String' instead of 'Int'"});
    // All three objects still have their value saved, although only one warning was given.
    // Children added by name follow in the order they were added, which puts third at the end.
    EXPECT_EQ(linesOf(patch).back(),
              R"({"op":"replace","path":"/device/third/properties/number","value":"t"})");
    // A second save warns again, which brings the total to two: the memory of what was reported
    // lasts for one save, not for the whole run.
    ASSERT_TRUE(scene->save(Path("/device"), patch));
    EXPECT_EQ(capture.messages().size(), 2u);
}

TEST_F(SceneSaveTest, Schema) {
    // No object has been added, so what is found below about players comes from the types and not
    // from items in the scene.
    const Variant schema = scene->schema();
    ASSERT_EQ(schema.type(), VariantType::VariantMap);
    ASSERT_EQ(schema.asVariantMap().size(), 1u);
    const VariantMap& device = schema.asVariantMap().at("device").asVariantMap();
    EXPECT_EQ(device.at("name").asString(), "SaveDevice");
    // An array is described by its item type: the entry "players" leads directly to the
    // description of SavePlayer, with no index in between. Fixed children such as take are nested
    // inside it by name.
    const VariantMap& player = device.at("players").asVariantMap();
    EXPECT_EQ(player.at("name").asString(), "SavePlayer");
    const VariantMap& take = player.at("take").asVariantMap();
    EXPECT_EQ(take.at("name").asString(), "Take");
    EXPECT_EQ(device.at("system").asVariantMap().count("storages"), 0u); // maps are not described
}

} // namespace
} // namespace tessarine::test
