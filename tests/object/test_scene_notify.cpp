// Change callbacks: registration, delivery order, the delayed queue and update ticks, and
// listeners that change the scene while they are told of a change.
#include "scene_test_types.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <thread>

namespace tessarine::test {
namespace {

using Lines = std::vector<std::string>;

class SceneNotifyTest : public ::testing::Test {
protected:
    void SetUp() override { scene = new Scene(new TestDevice); }

    ObjectArray* players() { return Scene::asObjectArray(scene->findObject("/device/players")); }
    TestPlayer* player(int index) { return static_cast<TestPlayer*>(players()->at(index)); }
    void notifyOne() { scene->notifyObjectAdded(scene->findObject("/device/system")); }

    SceneTestTypes types;
    Ref<Scene> scene;
};

TEST(SceneChangeTypeText, Names) {
    EXPECT_STREQ(toStr(SceneChangeType::add), "add");
    EXPECT_STREQ(toStr(SceneChangeType::remove), "remove");
    EXPECT_STREQ(toStr(SceneChangeType::modified), "modified");
    EXPECT_STREQ(toStr(static_cast<SceneChangeType>(3)), "<invalid>");
    EXPECT_STREQ(toStr(static_cast<SceneChangeType>(-1)), "<invalid>");
}

TEST_F(SceneNotifyTest, CallbackAddedInsideACallbackHearsFromTheNextBatchOn) {
    Lines heard;
    int outerKey = 0, innerKey = 0;
    bool added = false;
    scene->addChangeCallback(
        [&](Scene* s, int, const SceneChange*, void*) {
            heard.push_back("outer");
            if (added)
                return;
            added = true;
            s->addChangeCallback([&](Scene*, int, const SceneChange*, void*) { heard.push_back("inner"); },
                                 &innerKey);
            // A nested batch already reaches it.
            s->notifyObjectRemoved(s->findObject("/device"));
        },
        &outerKey);
    notifyOne();
    EXPECT_EQ(heard, (Lines{"outer", "outer", "inner"}));
    heard.clear();
    notifyOne();
    EXPECT_EQ(heard, (Lines{"outer", "inner"}));
}

TEST_F(SceneNotifyTest, RemovalCancelsEveryRegistrationOfItsKeyMadeBefore) {
    int key = 0, other = 0;
    int calls = 0;
    auto count = [&](Scene*, int, const SceneChange*, void*) { ++calls; };
    scene->addChangeCallback(count, &key);
    scene->addChangeCallback(count, &key);
    scene->addChangeCallback(count, &other);
    notifyOne();
    EXPECT_EQ(calls, 3);
    calls = 0;
    // Removal, then a new registration, before any delivery: neither survives.
    scene->removeChangeCallback(&key);
    scene->addChangeCallback(count, &key);
    notifyOne();
    EXPECT_EQ(calls, 1);
    calls = 0;
    scene->removeChangeCallback(Scene::ChangeCallback(count), &other);
    notifyOne();
    EXPECT_EQ(calls, 0);
}

TEST_F(SceneNotifyTest, KeysReachTheirCallbacks) {
    int first = 0, second = 0;
    std::vector<void*> keys;
    auto record = [&](Scene* s, int count, const SceneChange* changes, void* key) {
        EXPECT_EQ(s, scene.get());
        EXPECT_EQ(count, 1);
        EXPECT_EQ(changes[0].type, SceneChangeType::add);
        keys.push_back(key);
    };
    scene->addChangeCallback(record, &first);
    scene->addChangeCallback(record, &second);
    notifyOne();
    EXPECT_EQ(keys, (std::vector<void*>{&first, &second}));
}

TEST_F(SceneNotifyTest, RecordsOfSubtrees) {
    ASSERT_TRUE(scene->addObject("/device/players/0"));
    std::vector<SceneChange> added, removed;
    scene->notifyObjectAddedRecurse(player(0), added);
    scene->notifyObjectRemovedRecurse(player(0), removed);
    auto names = [](const std::vector<SceneChange>& records) {
        Lines out;
        for (const SceneChange& change : records)
            out.push_back(std::string(toStr(change.type)) + " " + change.object->getTypeName());
        return out;
    };
    EXPECT_EQ(names(added), (Lines{"add TestPlayer", "add TestTake", "add ObjectArray", "add ObjectMap"}));
    EXPECT_EQ(names(removed),
              (Lines{"remove TestTake", "remove ObjectArray", "remove ObjectMap", "remove TestPlayer"}));
}

TEST_F(SceneNotifyTest, UpdateDeliversQueuedChangesOnce) {
    ASSERT_TRUE(scene->addObject("/device/players/0"));
    ChangeJournal journal;
    journal.attach(*scene);
    // The first check reports every property with a value.
    scene->checkAndNotifyChangedProperties(player(0));
    EXPECT_TRUE(journal.batches.empty());
    scene->update();
    EXPECT_EQ(journal.batches, (std::vector<Lines>{{"modified /device/players/0/properties/name = ",
                                                    "modified /device/players/0/properties/volume = 1.0",
                                                    "modified /device/players/0/properties/state = stopped"}}));
    journal.batches.clear();
    scene->checkAndNotifyChangedProperties(player(0)); // nothing changed
    scene->update();
    EXPECT_TRUE(journal.batches.empty());

    player(0)->volume = 0.5;
    scene->checkAndNotifyChangedProperties(player(0));
    scene->update();
    scene->update();
    EXPECT_EQ(journal.batches,
              (std::vector<Lines>{{"modified /device/players/0/properties/volume = 0.5"}}));
}

TEST_F(SceneNotifyTest, DelayedRecordsTellTheValueHeldAtTheTick) {
    // An object's own report queued between ticks, then a client's change of that property
    // before the tick: the report goes out with the client's value. Told with the value it
    // recorded, it would undo the change everywhere the changes are told.
    Object* system = scene->findObject("/device/system");
    static_cast<TestSystem*>(system)->hostname = "before";
    scene->checkAndNotifyChangedProperties(system);
    ChangeJournal journal;
    journal.attach(*scene);
    ASSERT_TRUE(scene->replaceProperty("/device/system/properties/hostname", Variant("after")));
    scene->update();
    Lines told;
    for (const std::string& line : journal.flat())
        if (line.find("/hostname") != std::string::npos)
            told.push_back(line);
    ASSERT_GE(told.size(), 2u);
    for (const std::string& line : told)
        EXPECT_EQ(line, "modified /device/system/properties/hostname = after");

    // A record whose property cannot be read goes out as it was given.
    journal.batches.clear();
    SceneChange unreadable{SceneChangeType::modified, system, nullptr, Variant("x")};
    scene->notifyChangeDelayed(1, &unreadable);
    scene->update();
    EXPECT_EQ(journal.flat(), Lines{"modified /device/system = x"});
}

TEST_F(SceneNotifyTest, ACheckComparesWithTheValueAWriteTold) {
    // A write is told with the value as given. The object may not keep it (a feed that plays
    // a playlist keeps its entry's end action), or change it back on its own before the next
    // tick; either way the listeners hold what was told, and the next check must tell them
    // what the object holds. A value the object keeps is not told a second time.
    struct Case {
        const char* name;
        const char* ownValueAfterTheWrite; // null: the object keeps the written value
        Lines told;
    };
    const std::vector<Case> cases = {
        {"kept", nullptr, {"modified /device/players/0/mappings/0/properties/target = hdmi1"}},
        {"back to the value before",
         "",
         {"modified /device/players/0/mappings/0/properties/target = hdmi1",
          "modified /device/players/0/mappings/0/properties/target = "}},
        {"another value",
         "sdi2",
         {"modified /device/players/0/mappings/0/properties/target = hdmi1",
          "modified /device/players/0/mappings/0/properties/target = sdi2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scene = new Scene(new TestDevice);
        ASSERT_TRUE(scene->addObject("/device/players/0"));
        ASSERT_TRUE(scene->addObject("/device/players/0/mappings/0"));
        auto* mapping = static_cast<TestMapping*>(
            Scene::asObjectArray(player(0)->findChildByName("mappings", false))->at(0));
        scene->update(); // first report of every property
        ChangeJournal journal;
        journal.attach(*scene);
        ASSERT_TRUE(scene->replaceProperty("/device/players/0/mappings/0/properties/target",
                                           Variant("hdmi1")));
        if (c.ownValueAfterTheWrite)
            mapping->target = c.ownValueAfterTheWrite;
        scene->update();
        scene->update();
        EXPECT_EQ(journal.flat(), c.told);
        scene->removeChangeCallback(&journal);
    }
}

TEST_F(SceneNotifyTest, ACheckComparesWithTheValueADelayedRecordToldAtTheTick) {
    // Queued between ticks with one value, told at the tick with the one held then: the next
    // check compares with the value told, so the first value coming back is told again.
    ASSERT_TRUE(scene->addObject("/device/players/0"));
    scene->checkAndNotifyChangedProperties(player(0));
    scene->update();
    ChangeJournal journal;
    journal.attach(*scene);
    player(0)->volume = 0.5;
    scene->checkAndNotifyChangedProperties(player(0));
    player(0)->volume = 1.0;
    scene->update();
    EXPECT_EQ(journal.flat(), Lines{"modified /device/players/0/properties/volume = 1.0"});
    journal.batches.clear();
    player(0)->volume = 0.5;
    scene->checkAndNotifyChangedProperties(player(0));
    scene->update();
    EXPECT_EQ(journal.flat(), Lines{"modified /device/players/0/properties/volume = 0.5"});
}

TEST_F(SceneNotifyTest, PolledObjectsReportTheirOwnChangesOnUpdate) {
    ASSERT_TRUE(scene->addObject("/device/players/0"));
    ASSERT_TRUE(scene->addObject("/device/players/0/mappings/0"));
    auto* mapping = static_cast<TestMapping*>(
        Scene::asObjectArray(player(0)->findChildByName("mappings", false))->at(0));
    scene->update(); // first report of every property
    ChangeJournal journal;
    journal.attach(*scene);
    mapping->target = "hdmi1";
    scene->update();
    scene->update();
    EXPECT_EQ(journal.batches,
              (std::vector<Lines>{{"modified /device/players/0/mappings/0/properties/target = hdmi1"}}));
    EXPECT_EQ(mapping->ticks, 3);
}

TEST_F(SceneNotifyTest, UpdateListKeepsDuplicatesAndDisableRemovesThemAll) {
    Ref<TestMapping> polled(new TestMapping);
    scene->enableUpdates(polled.get());
    scene->enableUpdates(polled.get());
    scene->update();
    EXPECT_EQ(polled->ticks, 2);
    scene->disableUpdates(polled.get());
    scene->update();
    EXPECT_EQ(polled->ticks, 2);
}

// Objects that know when they need ticks leave the walk, and come back once woken, from any
// thread, with the listings they had in their places; one that left the scene meanwhile does
// not.
TEST_F(SceneNotifyTest, ASleepingObjectIsWalkedAgainOnlyOnceWoken) {
    ASSERT_TRUE(scene->addObject("/device/players/0"));
    ASSERT_TRUE(scene->addObject("/device/players/0/mappings/0"));
    ASSERT_TRUE(scene->addObject("/device/players/0/mappings/0"));
    auto* mappings = Scene::asObjectArray(player(0)->findChildByName("mappings", false));
    Ref<TestMapping> first(static_cast<TestMapping*>(mappings->at(0)));
    Ref<TestMapping> second(static_cast<TestMapping*>(mappings->at(1)));
    scene->enableUpdates(first.get()); // listed twice
    scene->update();
    EXPECT_EQ(first->ticks, 2);
    EXPECT_EQ(second->ticks, 1);

    const WakeQueue wakeups = scene->updateWakeQueue();
    scene->sleepUpdates(first.get());
    scene->sleepUpdates(second.get());
    scene->update();
    scene->update();
    EXPECT_EQ(first->ticks, 2);
    EXPECT_EQ(second->ticks, 1);

    // Woken from another thread while the scene is busy: walked at the next update, whose
    // records tell the change made before the wake.
    ChangeJournal journal;
    journal.attach(*scene);
    {
        std::lock_guard lock(*scene->getMutex());
        std::thread([&] {
            first->target = "hdmi1";
            wakeups.wake(first.get());
            wakeups.wake(first.get());
        }).join();
    }
    scene->update();
    EXPECT_EQ(first->ticks, 4);
    EXPECT_EQ(second->ticks, 1);
    EXPECT_EQ(journal.batches,
              (std::vector<Lines>{{"modified /device/players/0/mappings/0/properties/target = hdmi1"}}));
    scene->update();
    EXPECT_EQ(first->ticks, 6);

    // Forgotten by disableUpdates and by leaving the scene: a later wake walks nothing.
    scene->sleepUpdates(first.get());
    scene->disableUpdates(first.get());
    wakeups.wake(first.get());
    ASSERT_TRUE(scene->removeObject("/device/players/0/mappings/1"));
    wakeups.wake(second.get());
    scene->update();
    EXPECT_EQ(first->ticks, 6);
    EXPECT_EQ(second->ticks, 1);
    // An address that never slept is passed by; so is sleeping an object that is not listed.
    wakeups.wake(scene.get());
    scene->sleepUpdates(scene.get());
    scene->update();
    EXPECT_EQ(first->ticks, 6);
}

TEST_F(SceneNotifyTest, AWokenObjectIsWalkedInItsPlace) {
    struct Named : Object {
        Named(std::string n, Lines& w) : name(std::move(n)), walked(w) {}
        void onSceneUpdate(Scene*) override { walked.push_back(name); }
        std::string name;
        Lines& walked;
    };
    Lines walked;
    std::vector<Ref<Named>> objects;
    for (const char* name : {"a", "b", "c", "d"}) {
        objects.emplace_back(new Named(name, walked));
        scene->enableUpdates(objects.back().get());
    }
    scene->enableUpdates(objects[1].get()); // b a second time, last
    scene->sleepUpdates(objects[1].get());
    scene->sleepUpdates(objects[2].get());
    scene->update();
    EXPECT_EQ(walked, (Lines{"a", "d"}));
    walked.clear();
    scene->updateWakeQueue().wake(objects[2].get());
    scene->updateWakeQueue().wake(objects[1].get());
    scene->update();
    EXPECT_EQ(walked, (Lines{"a", "b", "c", "d", "b"}));
}

TEST_F(SceneNotifyTest, SceneEnterAndExitWalks) {
    Lines walked;
    struct Walker : Object {
        Lines* out;
        std::string name;
        Walker(Lines* o, std::string n) : out(o), name(std::move(n)) {}
        void onSceneEnter(Scene*) override { out->push_back("enter " + name); }
        void onSceneExit(Scene*) override { out->push_back("exit " + name); }
    };
    auto* top = new Walker(&walked, "top");
    auto* child = new Walker(&walked, "child");
    child->addChild("leaf", new Walker(&walked, "leaf"));
    top->addChild("child", child);
    top->addChild("other", new Walker(&walked, "other"));
    Ref<Object> keep(top);
    scene->notifySceneEnter(top);
    scene->notifySceneExit(top);
    EXPECT_EQ(walked, (Lines{"enter top", "enter child", "enter leaf", "enter other", "exit leaf",
                             "exit child", "exit other", "exit top"}));
    // The scene's own named children enter when they are added and leave when removed.
    walked.clear();
    scene->addChild("extra", new Walker(&walked, "extra"));
    scene->removeChild(scene->findChildByName("extra", false));
    EXPECT_EQ(walked, (Lines{"enter extra", "exit extra"}));
}

TEST_F(SceneNotifyTest, EndlessRecursionStopsAtTheLimit) {
    int depth = 0, deepest = 0;
    scene->addChangeCallback(
        [&](Scene* s, int, const SceneChange*, void*) {
            ++depth;
            deepest = std::max(deepest, depth);
            s->notifyObjectAdded(s->findObject("/device"));
            --depth;
        },
        &depth);
    LogCapture capture(LogLevel::FATAL);
    notifyOne();
    EXPECT_EQ(deepest, 101);
    EXPECT_EQ(capture.messages(), Lines{"Infinite notify recursion detected"});
    // The depth is back at rest: the next batch is delivered.
    deepest = 0;
    scene->beginNotify();
    scene->endNotify();
    notifyOne();
    EXPECT_EQ(deepest, 101);
}

// ---- Listeners that change the scene while they hear of a change --------------------------

TEST_F(SceneNotifyTest, ListenerRemovingTheAddedObject) {
    Lines later;
    scene->addChangeCallback(
        [](Scene* s, int count, const SceneChange* changes, void*) {
            if (count == 1 && changes[0].type == SceneChangeType::add &&
                changes[0].object->getTypeName() == "TestPlayer") {
                Path path;
                ASSERT_TRUE(s->pathOf(changes[0].object, path));
                s->removeObject(path.toString());
            }
        },
        nullptr);
    // A second listener still reads the object after the first one removed it.
    scene->addChangeCallback(
        [&](Scene*, int count, const SceneChange* changes, void*) {
            for (int i = 0; i < count; ++i)
                later.push_back(std::string(toStr(changes[i].type)) + " " + changes[i].object->getTypeName());
        },
        &later);
    ASSERT_TRUE(scene->addObject("/device/players/0", {{"name", Variant("gone")}}));
    EXPECT_EQ(players()->size(), 0);
    EXPECT_EQ(later.back(), "add TestPlayer");
}

TEST_F(SceneNotifyTest, ListenerRemovingObjectsBeingRemoved) {
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(scene->addObject("/device/players/0"));
    ASSERT_TRUE(scene->addObject("/device/players/0/mappings/0"));
    Lines heard;
    // Hearing of a player's removal, remove the player itself again, and its neighbour.
    scene->addChangeCallback(
        [&](Scene* s, int count, const SceneChange* changes, void*) {
            const SceneChange& last = changes[count - 1];
            if (last.type != SceneChangeType::remove || last.object->getTypeName() != "TestPlayer")
                return;
            Path path;
            if (s->pathOf(last.object, path) && last.object->getParent())
                s->removeObject(path.toString());
            if (Scene::asObjectArray(s->findObject("/device/players"))->size() > 1)
                s->removeObject("/device/players/1");
        },
        &heard);
    scene->addChangeCallback(
        [&](Scene*, int count, const SceneChange* changes, void*) {
            for (int i = 0; i < count; ++i)
                heard.push_back(changes[i].object->getTypeName());
        },
        nullptr);
    LogCapture capture(LogLevel::WARNING);
    EXPECT_TRUE(scene->clearObjectArray("/device/players"));
    EXPECT_EQ(players()->size(), 0);
    EXPECT_FALSE(heard.empty());
}

TEST_F(SceneNotifyTest, ListenerRemovingTheObjectOfAModifiedRecord) {
    ASSERT_TRUE(scene->addObject("/device/players/0"));
    ASSERT_TRUE(scene->addObject("/device/players/0"));
    Lines heard;
    scene->addChangeCallback(
        [](Scene* s, int count, const SceneChange* changes, void*) {
            for (int i = 0; i < count; ++i) {
                Path path;
                if (changes[i].type == SceneChangeType::modified && changes[i].object->getParent() &&
                    s->pathOf(changes[i].object, path))
                    s->removeObject(path.toString());
            }
        },
        nullptr);
    scene->addChangeCallback(
        [&](Scene*, int count, const SceneChange* changes, void*) {
            for (int i = 0; i < count; ++i) {
                if (changes[i].type == SceneChangeType::modified)
                    heard.push_back(changes[i].value.asString() + " " +
                                    static_cast<TestPlayer*>(changes[i].object)->name);
            }
        },
        &heard);
    player(0)->name = "a";
    player(1)->name = "b";
    scene->checkAndNotifyChangedProperties(player(0));
    scene->checkAndNotifyChangedProperties(player(1));
    scene->update();
    EXPECT_EQ(players()->size(), 0);
    // Each record of the batch still names a live object.
    ASSERT_EQ(heard.size(), 6u);
    EXPECT_EQ(heard[0], "a a");
    EXPECT_EQ(heard[3], "b b");
}

TEST_F(SceneNotifyTest, QueuedChangesOfARemovedObjectAreDropped) {
    ASSERT_TRUE(scene->addObject("/device/players/0"));
    ASSERT_TRUE(scene->addObject("/device/players/0"));
    ChangeJournal journal;
    scene->checkAndNotifyChangedProperties(player(0));
    scene->checkAndNotifyChangedProperties(player(1));
    ASSERT_TRUE(scene->removeObject("/device/players/0"));
    journal.attach(*scene);
    scene->update();
    // Only the remaining player's changes, under its present path.
    ASSERT_EQ(journal.batches.size(), 1u);
    EXPECT_EQ(journal.batches[0].front(), "modified /device/players/0/properties/name = ");
    EXPECT_EQ(journal.batches[0].size(), 3u);
}

TEST_F(SceneNotifyTest, UpdateHookRemovingAnotherPolledObject) {
    ASSERT_TRUE(scene->addObject("/device/players/0"));
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(scene->addObject("/device/players/0/mappings/0"));
    auto* mappings = Scene::asObjectArray(player(0)->findChildByName("mappings", false));
    std::vector<Ref<TestMapping>> all;
    for (Object* item : mappings->items())
        all.emplace_back(static_cast<TestMapping*>(item));
    // The first tick of the walk removes the first and the third mapping.
    struct Remover : Object {
        void onSceneUpdate(Scene* s) override {
            s->removeObject("/device/players/0/mappings/0");
            s->removeObject("/device/players/0/mappings/1");
            s->disableUpdates(this);
        }
    };
    Ref<Remover> remover(new Remover);
    for (const Ref<TestMapping>& mapping : all)
        scene->disableUpdates(mapping.get());
    scene->enableUpdates(remover.get());
    for (const Ref<TestMapping>& mapping : all)
        scene->enableUpdates(mapping.get());
    scene->update();
    // The walk neither skipped nor repeated a remaining object; the removed ones got no tick.
    EXPECT_EQ(all[0]->ticks, 0);
    EXPECT_EQ(all[1]->ticks, 1);
    EXPECT_EQ(all[2]->ticks, 0);
    EXPECT_EQ(all[3]->ticks, 1);
    scene->update();
    EXPECT_EQ(all[1]->ticks, 2);
    EXPECT_EQ(all[3]->ticks, 2);
    EXPECT_EQ(all[0]->ticks, 0);
}

TEST_F(SceneNotifyTest, CallbacksRegisteredFromAnotherThread) {
    int calls = 0;
    std::thread([&] {
        std::lock_guard lock(*scene->getMutex());
        scene->addChangeCallback([&](Scene*, int, const SceneChange*, void*) { ++calls; }, &calls);
    }).join();
    notifyOne();
    EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace tessarine::test
