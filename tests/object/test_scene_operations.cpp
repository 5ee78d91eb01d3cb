// Scene operations by path text, the change records they deliver and the order of those.
#include "scene_test_types.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace tessarine::test {
namespace {

using Lines = std::vector<std::string>;

// Gives each test a new scene over a TestDevice, with a journal that records the change batches
// the scene delivers. A test acts through path text or a ScenePointer, then compares the tree, the
// journal and the captured log with exact expectations. The journal is attached in SetUp before
// the test body runs, so records from a test's preparation are in it too; tests that want just the
// later ones clear journal.batches first. Types is declared before scene, hence built before it
// and destroyed after it.
class SceneOperationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = new Scene(new TestDevice);
        journal.attach(*scene);
    }

    // Resolved by path at each call and not kept, so a test that changes the tree goes on reading
    // the current container.
    ObjectArray* players() { return Scene::asObjectArray(scene->findObject("/device/players")); }
    ObjectMap* storages() {
        return Scene::asObjectMap(scene->findObject("/device/system/storages"));
    }
    // The cast is unchecked: the index must be that of an existing item, and the item must be a
    // TestPlayer.
    TestPlayer* player(int index) { return static_cast<TestPlayer*>(players()->at(index)); }
    // Adds a player with a take, two mappings and two feeds of its own.
    void addFullPlayer(const std::string& name) {
        // The current size is the index the appended player will get, so the later paths reach
        // this player: with one player present, at is "/device/players/1". A failed ASSERT in this
        // helper ends just the helper, not the test that called it.
        const std::string at = "/device/players/" + std::to_string(players()->size());
        ASSERT_TRUE(scene->addObject(at, {{"name", Variant(name)}, {"volume", Variant(0.5)}}));
        // The take is not added first: it comes with the player as a fixed child, while mappings
        // and feeds start empty and need their items added.
        ASSERT_TRUE(scene->replaceProperty(at + "/take/properties/duration", Variant(2.5)));
        ASSERT_TRUE(scene->addObject(at + "/mappings/0", {{"target", Variant(name + "-out1")}}));
        ASSERT_TRUE(scene->addObject(at + "/mappings/1", {{"target", Variant(name + "-out2")}}));
        ASSERT_TRUE(scene->addObject(at + "/feeds/program", {{"channel", Variant(1)}}));
        ASSERT_TRUE(scene->addObject(at + "/feeds/preview", {{"channel", Variant(2)}}));
    }
    // What a player carries, as text: properties, take, mappings, feeds.
    std::string describe(TestPlayer* p) {
        // Two players that carry the same values give the same text, whatever their addresses. A
        // full player "p0" reads "p0 0.5 take 2.5 m:p0-out1 m:p0-out2 f:preview=2 f:program=1";
        // volume and duration show one decimal, and feeds come in key order, not in the order they
        // were added.
        std::string text = p->name + " " + Variant(p->volume).asString(1) + " take " +
                           Variant(static_cast<TestTake*>(p->findChildByName("take", false))->duration).asString(1);
        for (Object* mapping : Scene::asObjectArray(p->findChildByName("mappings", false))->items())
            text += " m:" + static_cast<TestMapping*>(mapping)->target;
        for (const auto& [key, feed] : Scene::asObjectMap(p->findChildByName("feeds", false))->items())
            text += " f:" + key + "=" + std::to_string(static_cast<TestFeed*>(feed)->channel);
        return text;
    }

    SceneTestTypes types;
    Ref<Scene> scene;
    ChangeJournal journal;
};

// Index 7 in an empty array is no error: the player lands at 0, and the record names that real
// place. A given property that the type doesn't have leaves the add successful.
TEST_F(SceneOperationsTest, AddAppendsWhateverTheIndexAndSetsPropertiesQuietly) {
    ASSERT_TRUE(scene->addObject("/device/players/7",
                                 {{"name", Variant("A")}, {"nosuch", Variant(1)}}));
    ASSERT_EQ(players()->size(), 1);
    EXPECT_EQ(player(0)->name, "A");
    EXPECT_EQ(player(0)->getParent(), players());
    // One batch with one record: the name set on the way brings no "modified" record of its own.
    EXPECT_EQ(journal.batches, (std::vector<Lines>{{"add /device/players/0"}}));
    LogCapture capture(LogLevel::WARNING);
    // Finding an index past the end still gives an Element pointer, which is what lets an add name
    // a place that holds nothing yet. Just its deref comes back null.
    const ScenePointer seven = scene->find("/device/players/7");
    EXPECT_EQ(seven.kind, ScenePointer::Kind::Element);
    EXPECT_EQ(seven.deref(), nullptr);
}

// Listeners that mirror a new object read it when it is announced: by then its given
// properties are set, and a copy's fixed children carry the source's values (its containers'
// items follow, each announced on its own).
TEST_F(SceneOperationsTest, AnAddIsAnnouncedWithItsPropertiesAndACopysFixedChildrenSet) {
    // Added before the callback is registered, so the source player's own records don't reach
    // seen.
    addFullPlayer("P");
    std::vector<std::string> seen;
    scene->addChangeCallback(
        [this, &seen](Scene*, int count, const SceneChange* changes, void*) {
            for (int i = 0; i < count; ++i) {
                if (changes[i].type != SceneChangeType::add)
                    continue;
                // The cast gives null for mappings and feeds, which are then noted by type name; a
                // player is described at the very moment its record arrives.
                auto* added = dynamic_cast<TestPlayer*>(changes[i].object);
                seen.push_back(added ? describe(added) : changes[i].object->getTypeName());
            }
        },
        &seen);
    ASSERT_TRUE(scene->addObject("/device/players/1", {{"name", Variant("Q")}}));
    ASSERT_TRUE(scene->copyObject("/device/players/0", "/device/players/2"));
    // Q shows the default volume 1.0 beside its given name. The copy already has volume 0.5 and
    // duration 2.5 but no "m:" or "f:" part, because its containers are still empty then; the two
    // mappings and two feeds follow as records of their own.
    EXPECT_EQ(seen, (Lines{"Q 1.0 take 1.0", "P 0.5 take 2.5", "TestMapping", "TestMapping",
                           "TestFeed", "TestFeed"}));
    // After copyObject has returned, the containers are filled as well and the two texts agree in
    // full.
    EXPECT_EQ(describe(player(2)), describe(player(0)));
}

// A map keeps the key from the path, while an array replaces the index: "program" stays in its
// record, but mappings/5 is announced as mappings/0.
TEST_F(SceneOperationsTest, AddIntoMapsAndTheirItems) {
    ASSERT_TRUE(scene->addObject("/device/system/storages/sda1", {{"label", Variant("Disk")}}));
    ASSERT_TRUE(scene->addObject("/device/players/0"));
    ASSERT_TRUE(scene->addObject("/device/players/0/feeds/program"));
    ASSERT_TRUE(scene->addObject("/device/players/0/mappings/5"));
    EXPECT_EQ(journal.flat(),
              (Lines{"add /device/system/storages/sda1", "add /device/players/0",
                     "add /device/players/0/feeds/program", "add /device/players/0/mappings/0"}));
    // The inherited property was found by name and set.
    EXPECT_EQ(static_cast<TestStorage*>(storages()->at("sda1"))->label, "Disk");
}

// A type with a registered name whose factory yields nothing, which leads addObject past the
// factory lookup to the check of the result.
class Unmakeable : public Object {};
class NullFactory : public ObjectFactory {
public:
    // An empty Ref stands for a factory that ran and made no object.
    Ref<Object> instantiate(const TypeInfo*) override { return {}; }
};

TEST_F(SceneOperationsTest, AddRefusals) {
    // Registered with Object as its base, and given the factory that returns an empty Ref.
    TypeInfo::add("Unmakeable", typeid(Unmakeable), TypeInfo::get("Object"))
        ->setFactory(new NullFactory);
    Object* device = scene->findObject("/device");
    // Three arrays, each failing at another step: one has no item type, one has an item type that
    // can't be instantiated, and one has a type whose factory returns nothing. They are attached
    // to the device directly, which leaves no record in the journal.
    device->addChild("loose", new ObjectArray(nullptr));
    device->addChild("abstract", new ObjectArray(TypeInfo::get("TestItem")));
    device->addChild("broken", new ObjectArray(TypeInfo::get("Unmakeable")));
    ScenePointer empty;
    // The kind claims an element, but no object is set, so there is no container to add to.
    empty.kind = ScenePointer::Kind::Element;

    LogCapture capture(LogLevel::WARNING);
    EXPECT_FALSE(scene->addObject("/device/system"));
    EXPECT_FALSE(scene->addObject(empty));
    EXPECT_FALSE(scene->addObject("/device/loose/0"));
    EXPECT_FALSE(scene->addObject("/device/abstract/0"));
    EXPECT_FALSE(scene->addObject("/device/broken/0"));
    // One message for each refused call, in call order; the texts are compared whole, so a change
    // of wording in the scene shows up here.
    EXPECT_EQ(capture.messages(),
              (Lines{"Can't add object as child (is <object TestSystem>)",
                     "Trying to use an empty object pointer", "ObjectArray without item type assigned",
                     "Cant instantiate object of type 'TestItem', abstract class?",
                     "Could not instantiate object of type 'Unmakeable'"}));
    // A refused add delivers no record, so listeners hear nothing of an object that never came to
    // be.
    EXPECT_TRUE(journal.batches.empty());
}

TEST_F(SceneOperationsTest, RemoveAnnouncesTheSubtreeWhileItIsStillThere) {
    addFullPlayer("p0");
    // Drops the records of building the player, so that the comparison sees the removal alone.
    journal.batches.clear();
    ASSERT_TRUE(scene->removeObject("/device/players/0"));
    // Named children first, the player last, in one batch; the items of its containers get
    // no record of their own. Every path was still computable.
    EXPECT_EQ(journal.batches,
              (std::vector<Lines>{{"remove /device/players/0/take",
                                   "remove /device/players/0/mappings",
                                   "remove /device/players/0/feeds", "remove /device/players/0"}}));
    EXPECT_EQ(players()->size(), 0);
}

TEST_F(SceneOperationsTest, RemoveRefusals) {
    ASSERT_TRUE(scene->addObject("/device/players/0"));
    // No path leads to an object outside the tree, so its pointer is put together by hand; the Ref
    // keeps the object alive while the raw pointer is in use.
    Ref<Object> orphan(new Object);
    ScenePointer orphanPointer;
    orphanPointer.kind = ScenePointer::Kind::Object;
    orphanPointer.object = orphan.get();

    LogCapture capture(LogLevel::WARNING);
    EXPECT_FALSE(scene->removeObject("/device/system"));
    EXPECT_FALSE(scene->removeObject("/device/system/properties"));
    EXPECT_FALSE(scene->removeObject("/device/players/3"));
    EXPECT_FALSE(scene->removeObject(orphanPointer));
    // Four calls give five messages: the index past the end is logged once for the range and once
    // for the failed deref.
    EXPECT_EQ(capture.messages(),
              (Lines{"Can't remove object not parented to an ObjectArray or ObjectMap",
                     "Can't remove <object properties>", "Index 3 out of range",
                     "Scene pointer deref failed", "Can't remove object without parent"}));
    EXPECT_EQ(players()->size(), 1);
}

TEST_F(SceneOperationsTest, RemovedItemsLeaveTheTreeCompletely) {
    addFullPlayer("p0");
    // This reference keeps the player alive after the array has let go of it; the checks below
    // read it and its children.
    Ref<Object> kept(player(0));
    ASSERT_TRUE(scene->removeObject("/device/players/0"));
    EXPECT_EQ(kept->getParent(), nullptr);
    // Its mappings no longer tick.
    Object* mapping = Scene::asObjectArray(kept->findChildByName("mappings", false))->at(0);
    // Counted after the removal, so a single update that still reached the mapping would show as a
    // difference.
    const int ticks = static_cast<TestMapping*>(mapping)->ticks;
    scene->update();
    EXPECT_EQ(static_cast<TestMapping*>(mapping)->ticks, ticks);
}

// A taken key is not refused: the new object replaces the old one, and the map still has one item
// at the end.
TEST_F(SceneOperationsTest, MapInsertUnderTakenKeyAnnouncesTheRemovalFirst) {
    ASSERT_TRUE(scene->addObject("/device/system/storages/sda1", {{"label", Variant("old")}}));
    Object* old = storages()->at("sda1");
    // A listener that keys its state by address, as the program's wrappers do.
    std::vector<std::string> seen;
    scene->addChangeCallback(
        [&](Scene*, int count, const SceneChange* changes, void*) {
            for (int i = 0; i < count; ++i) {
                // TestItem is a base of the storages and holds the label; objects that are not
                // TestItems are skipped.
                auto* item = dynamic_cast<TestItem*>(changes[i].object);
                if (item)
                    seen.push_back(std::string(toStr(changes[i].type)) + " " + item->label);
            }
        },
        &seen);
    journal.batches.clear();
    ASSERT_TRUE(scene->addObject("/device/system/storages/sda1", {{"label", Variant("new")}}));
    // Removal and add come in two batches. A listener that keys by path or address can thus drop
    // the old entry before it makes the new one.
    EXPECT_EQ(journal.batches, (std::vector<Lines>{{"remove /device/system/storages/sda1"},
                                                   {"add /device/system/storages/sda1"}}));
    // The old object was still whole when its removal was heard; the new one is announced
    // with its properties already set.
    EXPECT_EQ(seen, (Lines{"remove old", "add new"}));
    EXPECT_NE(storages()->at("sda1"), old);
    EXPECT_EQ(static_cast<TestStorage*>(storages()->at("sda1"))->label, "new");
    EXPECT_EQ(storages()->size(), 1);
}

TEST_F(SceneOperationsTest, CopyCarriesTheWholeSubtree) {
    addFullPlayer("p0");
    journal.batches.clear();
    ASSERT_TRUE(scene->copyObject("/device/players/0", "/device/players/1"));
    ASSERT_EQ(players()->size(), 2);
    // The source's feeds were added as program, then preview; both source and copy list them by
    // key, preview first.
    EXPECT_EQ(describe(player(1)), "p0 0.5 take 2.5 m:p0-out1 m:p0-out2 f:preview=2 f:program=1");
    EXPECT_EQ(describe(player(0)), describe(player(1)));
    // Equal text alone would also hold if both players shared one container; different addresses
    // show that the copy has its own.
    EXPECT_NE(player(0)->findChildByName("mappings", false),
              player(1)->findChildByName("mappings", false));
    // The copy is announced before its items, each item once it is in place.
    EXPECT_EQ(journal.flat(),
              (Lines{"add /device/players/1", "add /device/players/1/mappings/0",
                     "add /device/players/1/mappings/1", "add /device/players/1/feeds/preview",
                     "add /device/players/1/feeds/program"}));
}

// A move is a copy followed by the removal of the source, so the moved player is a new object with
// the same contents.
TEST_F(SceneOperationsTest, MoveCarriesTheWholeSubtree) {
    addFullPlayer("p0");
    addFullPlayer("p1");
    const std::string moved = describe(player(0));
    journal.batches.clear();
    // Trace: the copy is appended to [p0, p1] and announced at index 2, not 5. Then p0 leaves
    // index 0, the rest slide down, and the result is [p1, p0] with the copy at index 1.
    ASSERT_TRUE(scene->moveObject("/device/players/0", "/device/players/5"));
    ASSERT_EQ(players()->size(), 2);
    EXPECT_EQ(player(0)->name, "p1");
    EXPECT_EQ(describe(player(1)), moved);
    // The copy's add comes before the source's removal.
    const Lines lines = journal.flat();
    // Guards front() and back(), which must not be called on an empty vector.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "add /device/players/2");
    EXPECT_EQ(lines.back(), "remove /device/players/0");
}

// The target index names the source itself, but an array add appends: the copy goes to index 1,
// the source is removed from index 0, and the copy slides to 0. Both exist at the same time, so
// their addresses differ.
TEST_F(SceneOperationsTest, MoveOntoItselfLeavesAFreshCopy) {
    ASSERT_TRUE(scene->addObject("/device/players/0", {{"name", Variant("solo")}}));
    Object* before = player(0);
    ASSERT_TRUE(scene->moveObject("/device/players/0", "/device/players/0"));
    ASSERT_EQ(players()->size(), 1);
    EXPECT_NE(player(0), before);
    EXPECT_EQ(player(0)->name, "solo");
}

TEST_F(SceneOperationsTest, MoveIntoMapsAndIntoItsOwnSubtree) {
    ASSERT_TRUE(scene->addObject("/device/system/storages/a", {{"label", Variant("A")}}));
    ASSERT_TRUE(scene->moveObject("/device/system/storages/a", "/device/system/storages/b"));
    EXPECT_FALSE(storages()->containsKey("a"));
    EXPECT_EQ(static_cast<TestItem*>(storages()->at("b"))->label, "A");
    // Onto its own key: a fresh copy in its place, not an empty slot.
    Object* before = storages()->at("b");
    // Inserting the copy under "b" already puts the source out, as a taken key does. A further
    // removal by that key would hit the copy, so the size and label check that it is still there.
    ASSERT_TRUE(scene->moveObject("/device/system/storages/b", "/device/system/storages/b"));
    ASSERT_EQ(storages()->size(), 1);
    EXPECT_NE(storages()->at("b"), before);
    EXPECT_EQ(static_cast<TestItem*>(storages()->at("b"))->label, "A");

    addFullPlayer("p0");
    LogCapture capture(LogLevel::WARNING);
    // The target lies inside the source: a copy put there would go away with the source when that
    // is removed. The move is therefore refused before anything changes, as the unchanged
    // description shows.
    EXPECT_FALSE(scene->moveObject("/device/players/0", "/device/players/0/mappings/9"));
    EXPECT_EQ(capture.messages(), Lines{"Can't move an object into itself"});
    EXPECT_EQ(describe(player(0)), "p0 0.5 take 2.5 m:p0-out1 m:p0-out2 f:preview=2 f:program=1");
}

TEST_F(SceneOperationsTest, FailedMoveUndoesExactlyItsCopy) {
    // Each add names index 0 but appends, which gives the order A, B, C; player(1) is B.
    for (const char* name : {"A", "B", "C"})
        ASSERT_TRUE(scene->addObject("/device/players/0", {{"name", Variant(name)}}));
    // A listener removes the source as soon as the copy is announced, so the move's own
    // removal of the source fails.
    Object* source = player(1);
    scene->addChangeCallback(
        [source](Scene* s, int count, const SceneChange* changes, void*) {
            // The parent test makes the listener act once: after it has removed B, B has no parent
            // and later records find nothing to do.
            if (count == 1 && changes[0].type == SceneChangeType::add && source->getParent()) {
                Path path;
                // The path is worked out at that moment, from where the source stands in the tree
                // then.
                s->pathOf(source, path);
                s->removeObject(path.toString());
            }
        },
        &source);
    LogCapture capture(LogLevel::WARNING);
    // Trace: the copy makes [A, B, C, B'], the listener removes B and leaves [A, C, B'], the
    // move's own removal fails, and the undo takes B'. The copy was announced at index 3 but is at
    // 2 by then, so an undo by the announced index would miss it.
    EXPECT_FALSE(scene->moveObject("/device/players/1", "/device/players/0"));
    EXPECT_EQ(capture.messages(), Lines{"Can't remove object without parent"});
    // B is gone (the listener took it) and its copy was undone; A and C are untouched.
    ASSERT_EQ(players()->size(), 2);
    EXPECT_EQ(player(0)->name, "A");
    EXPECT_EQ(player(1)->name, "C");
}

TEST_F(SceneOperationsTest, CopyRefusals) {
    ASSERT_TRUE(scene->addObject("/device/players/0"));
    LogCapture capture(LogLevel::WARNING);
    EXPECT_FALSE(scene->copyObject("/device/players", "/device/players/1"));
    EXPECT_FALSE(scene->copyObject("/device/players/0", "/device/system"));
    // A source that doesn't exist is logged twice, for the index and for the properties that
    // couldn't be read, and leaves no half-made item behind: the size below is still 1.
    EXPECT_FALSE(scene->copyObject("/device/players/4", "/device/players/1"));
    EXPECT_FALSE(scene->moveObject("/device/players", "/device/players/1"));
    EXPECT_EQ(capture.messages(),
              (Lines{"Can only copy objects from collections", "Can only copy objects to collections",
                     "Index 4 out of range", "Could not copy properties",
                     "Can only copy objects from collections"}));
    EXPECT_EQ(players()->size(), 1);
    // The destination's item type decides what is made: a player's properties mean nothing
    // to a storage and are skipped quietly.
    EXPECT_TRUE(scene->copyObject("/device/players/0", "/device/system/storages/x"));
    EXPECT_EQ(storages()->at("x")->getTypeName(), "TestStorage");
    EXPECT_EQ(capture.messages().size(), 5u);
}

TEST_F(SceneOperationsTest, PropertyReadsAndWrites) {
    ASSERT_TRUE(scene->addObject("/device/players/0"));
    journal.batches.clear();
    // The state is given by name and stored as the enum value; reading it back gives the name
    // again.
    ASSERT_TRUE(scene->replaceProperty("/device/players/0/properties/state", Variant("paused")));
    EXPECT_EQ(player(0)->state, PlayState::paused);
    // The record carries the value as given, not as read back.
    ASSERT_TRUE(scene->replaceProperty("/device/players/0/properties/volume", Variant("x")));
    EXPECT_EQ(journal.flat(), (Lines{"modified /device/players/0/properties/state = paused",
                                     "modified /device/players/0/properties/volume = x"}));
    Variant value;
    ASSERT_TRUE(scene->getProperty("/device/players/0/properties/state", value));
    EXPECT_EQ(value.asString(), "paused");
    VariantMap all;
    ASSERT_TRUE(scene->getProperties("/device/players/0/properties", all));
    // The three are name, volume and state; the take, mappings and feeds are children and don't
    // count as properties.
    EXPECT_EQ(all.size(), 3u);
    EXPECT_EQ(all["volume"].asString(1), "0.0");

    LogCapture capture(LogLevel::WARNING);
    // The pointer's kind has to fit the call: a single value needs one property, a whole map needs
    // the properties node. A mismatch returns false without a log line, unlike a property that is
    // missing.
    EXPECT_FALSE(scene->replaceProperty("/device/players/0/properties", Variant(1)));
    EXPECT_FALSE(scene->getProperty("/device/players/0/properties", value));
    EXPECT_FALSE(scene->getProperties("/device/players/0/properties/state", all));
    EXPECT_TRUE(capture.messages().empty());
}

// A property that cannot be read or written: registered without an accessor.
class Sealed : public Object {
public:
    static void registerType() {
        TypeInfo* type = addTestType<Sealed>("Sealed");
        // The null argument is the accessor: the type knows the property by name but has no way to
        // read or write it.
        type->addString("secret", "", nullptr, "No accessor");
        type->addString("open", "", nullptr, "No accessor either");
    }
};

TEST_F(SceneOperationsTest, PropertyRefusals) {
    Sealed::registerType();
    Ref<Sealed> sealed(new Sealed);
    // The object is not in the scene's tree, so no path finds it; the pointers name it directly
    // and must not outlive the Ref.
    ScenePointer property;
    property.kind = ScenePointer::Kind::Property;
    property.object = sealed.get();
    property.element = PathElement("secret");
    // Same object and kind with another name, to tell an unknown property from a known one without
    // accessor.
    ScenePointer missing = property;
    missing.element = PathElement("nosuch");
    ScenePointer all;
    all.kind = ScenePointer::Kind::Properties;
    all.object = sealed.get();

    LogCapture capture(LogLevel::WARNING);
    Variant value;
    EXPECT_FALSE(scene->replaceProperty(property, Variant("x")));
    EXPECT_FALSE(scene->getProperty(property, value));
    EXPECT_FALSE(scene->replaceProperty(missing, Variant("x")));
    EXPECT_FALSE(scene->getProperty(missing, value));
    EXPECT_EQ(capture.messages(),
              (Lines{"Assigning property failed", "Could not get property value",
                     "No such property 'nosuch' on 'Sealed'", "No such property 'nosuch' on 'Sealed'"}));
    VariantMap values;
    // Reading the whole set succeeds even with properties that can't be read; such a value is
    // Undefined.
    ASSERT_TRUE(scene->getProperties(all, values));
    EXPECT_EQ(values["secret"].type(), VariantType::Undefined);
    EXPECT_TRUE(journal.batches.empty());
}

TEST_F(SceneOperationsTest, ReplacePropertiesReportsFailedEntries) {
    Sealed::registerType();
    Ref<Sealed> sealed(new Sealed);
    ASSERT_TRUE(scene->addObject("/device/players/0"));
    journal.batches.clear();
    const ScenePointer playerProperties = scene->find("/device/players/0/properties");

    LogCapture capture(LogLevel::WARNING);
    EXPECT_TRUE(scene->replaceProperties(playerProperties,
                                         {{"name", Variant("n")}, {"volume", Variant(0.25)}}));
    // The unknown names stand on both sides of "name", so the test sees that the loop goes on
    // after a failure, while the result still tells of it.
    EXPECT_FALSE(scene->replaceProperties(
        playerProperties, {{"aaa", Variant(1)}, {"name", Variant("m")}, {"zzz", Variant(2)}}));
    EXPECT_EQ(player(0)->name, "m"); // the entries that can be applied are
    ScenePointer sealedProperties;
    sealedProperties.kind = ScenePointer::Kind::Properties;
    sealedProperties.object = sealed.get();
    EXPECT_FALSE(scene->replaceProperties(sealedProperties, {{"secret", Variant("s")}}));
    // A pointer to the player itself is the wrong kind and fails even with nothing to set; it adds
    // no message to the three below.
    EXPECT_FALSE(scene->replaceProperties(scene->find("/device/players/0"), {}));
    EXPECT_EQ(capture.messages(),
              (Lines{"No such property 'aaa' on TestPlayer", "No such property 'zzz' on TestPlayer",
                     "Assigning property 'secret' failed"}));
    EXPECT_TRUE(journal.batches.empty()); // quiet
}

TEST_F(SceneOperationsTest, InvokeWithNamedArguments) {
    ASSERT_TRUE(scene->addObject("/device/players/0"));
    journal.batches.clear();
    ASSERT_TRUE(scene->invokeMethod("/device/players/0/methods/configure",
                                    {{"label", Variant("cue")}, {"volume", Variant(0.5)}}));
    ASSERT_TRUE(scene->invokeMethod("/device/players/0/methods/configure",
                                    {{"label", Variant("def")}}));
    EXPECT_EQ(player(0)->calls, (Lines{"cue@0.5", "def@1.0"}));
    ASSERT_TRUE(scene->invokeMethod("/device/system/methods/reboot", {}));
    EXPECT_EQ(static_cast<TestSystem*>(scene->findObject("/device/system"))->reboots, 1);

    // A real method pointer with its description swapped for one that has just a name: the call
    // gets past the "Not a method" check and fails for want of an implementation. The description
    // is held by address, so it must live until the call is done.
    ScenePointer unimplemented = scene->find("/device/system/methods/reboot");
    MethodInfo hollow;
    hollow.name = "hollow";
    unimplemented.method = &hollow;
    LogCapture capture(LogLevel::WARNING);
    EXPECT_FALSE(scene->invokeMethod("/device/system", {}));
    EXPECT_FALSE(scene->invokeMethod(unimplemented, {}));
    EXPECT_EQ(capture.messagesAt(LogLevel::ERROR),
              (Lines{"Not a method", "Method 'hollow' not implemented"}));
    // Calls are not changes of the tree and leave no record, even when they succeed.
    EXPECT_TRUE(journal.batches.empty());
}

TEST_F(SceneOperationsTest, ClearingContainers) {
    addFullPlayer("p0");
    addFullPlayer("p1");
    // Added as a, c, b so that the removal order c, b, a can be told apart: it is backwards by
    // key, whereas backwards by time of adding would be b, c, a.
    for (const char* key : {"a", "c", "b"})
        ASSERT_TRUE(scene->addObject(std::string("/device/system/storages/") + key));
    journal.batches.clear();
    // An element pointer names the whole array.
    ASSERT_TRUE(scene->clearObjectArray("/device/players/3"));
    ASSERT_TRUE(scene->clearObjectMap("/device/system/storages"));
    EXPECT_EQ(players()->size(), 0);
    EXPECT_EQ(storages()->size(), 0);
    std::vector<std::string> last;
    // A player's batch lists its named children first and the player last, so the last line names
    // the removed item whether or not it has children.
    for (const Lines& batch : journal.batches)
        last.push_back(batch.back());
    // Both players go as index 0: the array is emptied from the front and the second slides into
    // the first's place. From the back the lines would read 1, then 0.
    EXPECT_EQ(last, (Lines{"remove /device/players/0", "remove /device/players/0",
                           "remove /device/system/storages/c", "remove /device/system/storages/b",
                           "remove /device/system/storages/a"}));
    // An array call on a map, a map call on an array and a default pointer are each refused.
    EXPECT_FALSE(scene->clearObjectArray("/device/system/storages"));
    EXPECT_FALSE(scene->clearObjectMap("/device/players"));
    EXPECT_FALSE(scene->clearObjectMap(ScenePointer{}));
}

TEST_F(SceneOperationsTest, ClearingAMapEndsAtAnItemItCannotRemove) {
    ASSERT_TRUE(scene->addObject("/device/system/storages/a"));
    // Put in behind the scene's back: no parent, so it cannot be removed through a path.
    Ref<Object> stray(new TestStorage);
    // Inserting into the map directly sets no parent. "z" sorts last, and clearing goes backwards
    // by key, so this is the first item it meets.
    storages()->insert("z", stray.get());
    LogCapture capture(LogLevel::WARNING);
    EXPECT_FALSE(scene->clearObjectMap("/device/system/storages"));
    EXPECT_EQ(capture.messages(), Lines{"Can't remove object without parent"});
    // The clear stops at "z" and doesn't go on to "a", so both remain.
    EXPECT_EQ(storages()->size(), 2);
}

TEST_F(SceneOperationsTest, ClearingAMapEndsAtAnItemWithoutAPath) {
    // Its parent pointer names an object that does not list it.
    Ref<Object> stray(new TestStorage);
    // A path is found by asking the parent where the object is; the system has a storages map but
    // doesn't itself list this object, so the search fails before any removal is tried.
    stray->setParent(scene->findObject("/device/system"));
    storages()->insert("z", stray.get());
    LogCapture capture(LogLevel::WARNING);
    EXPECT_FALSE(scene->clearObjectMap("/device/system/storages"));
    EXPECT_EQ(capture.messages(),
              (Lines{"Object not found in its parent", "Could not find path for item z"}));
    EXPECT_EQ(storages()->size(), 1);
}

TEST_F(SceneOperationsTest, ClearEmptiesTheFourCollections) {
    addFullPlayer("p0");
    ASSERT_TRUE(scene->addObject("/device/system/gpus/0"));
    ASSERT_TRUE(scene->addObject("/device/system/storages/s"));
    ASSERT_TRUE(scene->addObject("/device/system/jobs/j"));
    // One item in each of the four makes sure that none is passed over: two are arrays, two are
    // maps. The system's own property is checked afterwards, since a clear leaves the fixed
    // objects as they are.
    EXPECT_TRUE(scene->clear());
    for (const char* path : {"/device/players", "/device/system/gpus"})
        EXPECT_EQ(Scene::asObjectArray(scene->findObject(path))->size(), 0);
    for (const char* path : {"/device/system/storages", "/device/system/jobs"})
        EXPECT_EQ(Scene::asObjectMap(scene->findObject(path))->size(), 0);
    EXPECT_EQ(static_cast<TestSystem*>(scene->findObject("/device/system"))->hostname, "srv1");

    ASSERT_TRUE(scene->addObject("/device/players/0"));
    Object* system = scene->findObject("/device/system");
    // With one collection gone, clear reports failure but still empties the players.
    system->removeChild(system->findChildByName("jobs", false));
    LogCapture capture(LogLevel::WARNING);
    EXPECT_FALSE(scene->clear());
    EXPECT_EQ(players()->size(), 0);
}

TEST_F(SceneOperationsTest, FindAllWalksArraysButNotMaps) {
    addFullPlayer("p0");
    addFullPlayer("p1");
    ASSERT_TRUE(scene->addObject("/device/system/storages/s"));
    const std::vector<Object*> found = scene->findAll(TypeInfo::get("TestPlayer"));
    // Compared by address and in array order: the search hands out the objects of the tree, not
    // copies.
    EXPECT_EQ(found, (std::vector<Object*>{player(0), player(1)}));
    // Two players with two mappings each make four, so the walk goes down into arrays within array
    // items.
    EXPECT_EQ(scene->findAll(TypeInfo::get("TestMapping")).size(), 4u);
    // Storages and feeds exist at this point but sit in maps, so the walk doesn't come upon them.
    EXPECT_TRUE(scene->findAll(TypeInfo::get("TestStorage")).empty());
    EXPECT_TRUE(scene->findAll(TypeInfo::get("TestFeed")).empty());
    // Base types match their derived instances; the scene itself is an Object.
    EXPECT_EQ(scene->findAll(TypeInfo::get("Object")).front(), scene.get());
    LogCapture capture(LogLevel::WARNING);
    std::vector<Object*> none;
    scene->findAllRecurse(nullptr, TypeInfo::get("Object"), none);
    EXPECT_EQ(capture.messages(), Lines{"Tried to recurse a null scene object"});
}

} // namespace
} // namespace tessarine::test
