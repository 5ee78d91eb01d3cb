/*
 * Fills the type registry with a small device tree and records what a scene reports about it.
 * SceneTestTypes registers everything in its constructor and empties the registry in its
 * destructor, so it has to outlive the scenes and objects that use the types. Container classes
 * add their children in the constructor and declare the same names again in registerType, and the
 * two lists must agree. A ChangeJournal attached to a scene turns each delivered batch into lines
 * of text that a test can compare.
 */
#pragma once
// A small device of test types shaped like the server's tree, registered the way the SDK's
// own classes register themselves:
//   /device                  TestDevice
//   /device/system           TestSystem   (hostname; reboot(); gpus[], storages{}, jobs{})
//   /device/players          array of TestPlayer
//   /device/players/N        TestPlayer   (name, volume, state; configure(label, volume))
//       take                 TestTake     (duration)
//       mappings             array of TestMapping (polled by the scene on update)
//       feeds                map of TestFeed
// TestStorage and TestJob derive from TestItem, whose "label" they inherit.
#include "glimvane/core/accessor.h"
#include "glimvane/core/enum.h"
#include "glimvane/core/method.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/object/object_array.h"
#include "glimvane/object/object_map.h"
#include "glimvane/object/register_objects.h"
#include "glimvane/object/scene.h"

#include <string>
#include <vector>

namespace tessarine::test {

enum class PlayState : int32_t { stopped = 0, playing = 1, paused = 2 };

} // namespace tessarine::test

namespace tessarine {
// A specialisation has to stand in the namespace of its primary template, which is why the test
// namespace is closed and reopened around it. It must also come before the addEnum calls that use
// enumTable for PlayState.
template <>
struct EnumNames<test::PlayState> {
    static constexpr EnumName<test::PlayState> table[] = {
        {test::PlayState::stopped, "stopped"},
        {test::PlayState::playing, "playing"},
        {test::PlayState::paused, "paused"},
    };
};
} // namespace tessarine

namespace tessarine::test {

// Object must be registered already, because its TypeInfo is looked up here as the base. Types
// with another base, TestStorage and TestJob, call TypeInfo::add directly instead.
template <typename T>
TypeInfo* addTestType(const char* name) {
    return TypeInfo::add(name, typeid(T), TypeInfo::get(typeid(Object)));
}

class TestTake : public Object {
public:
    // The initial value equals the default given to addDouble, so a new object starts at its
    // declared default. Change both together.
    double duration = 1.0;
    static void registerType() {
        TypeInfo* type = addTestType<TestTake>("TestTake");
        type->addDouble("duration", 1.0, new AccessorImpl<TestTake, double, &TestTake::duration>,
                        "Transition length");
        type->setFactory(new ObjectFactoryImpl<TestTake>);
    }
};

// Asks for update ticks while it is in a scene and reports its own changes on them.
class TestMapping : public Object {
public:
    std::string target;
    // Counts the updates received. It is not registered, so a rising count is not a property
    // change.
    int ticks = 0;
    void onSceneEnter(Scene* scene) override { scene->enableUpdates(this); }
    // A test can assign target directly without telling the scene; the difference is looked for
    // here, on the next update, and not at the time of the assignment.
    void onSceneUpdate(Scene* scene) override {
        ++ticks;
        scene->checkAndNotifyChangedProperties(this);
    }
    // Undoes the request made on entry, so that the scene does not go on updating a mapping that
    // has left it.
    void onSceneExit(Scene* scene) override { scene->disableUpdates(this); }
    static void registerType() {
        TypeInfo* type = addTestType<TestMapping>("TestMapping");
        type->addString("target", "", new AccessorImpl<TestMapping, std::string, &TestMapping::target>,
                        "Output name");
        type->setFactory(new ObjectFactoryImpl<TestMapping>);
    }
};

class TestFeed : public Object {
public:
    long long channel = 0;
    static void registerType() {
        TypeInfo* type = addTestType<TestFeed>("TestFeed");
        type->addInt("channel", 0, new AccessorImpl<TestFeed, long long, &TestFeed::channel>,
                     "Channel number");
        type->setFactory(new ObjectFactoryImpl<TestFeed>);
    }
};

class TestPlayer : public Object {
public:
    std::string name;
    double volume = 1.0;
    PlayState state = PlayState::stopped;
    std::vector<std::string> calls;

    // These names are the path segments below a player, as in /device/players/0/take, and must
    // match those declared in registerType.
    TestPlayer() {
        addChild("take", new TestTake);
        addChild("mappings", new TypedObjectArray<TestMapping>);
        addChild("feeds", new TypedObjectMap<TestFeed>);
    }
    // Records the call as the label, an "@" and the level as text, so one string comparison checks
    // both arguments.
    void configure(const std::string& label, double level) {
        calls.push_back(label + "@" + Variant(level).asString(1));
    }
    static void registerType() {
        TypeInfo* type = addTestType<TestPlayer>("TestPlayer");
        type->addString("name", "", new AccessorImpl<TestPlayer, std::string, &TestPlayer::name>,
                        "Player name");
        // Declares the range 0.0 to 2.0 around the default 1.0. The range belongs to the property;
        // code that assigns the volume field directly is not held to it.
        type->addDouble("volume", 1.0, 0.0, 2.0,
                        new AccessorImpl<TestPlayer, double, &TestPlayer::volume>, "Volume");
        type->addEnum("state", "stopped", enumTable<PlayState>().data(),
                      new EnumAccessor<TestPlayer, PlayState, &TestPlayer::state>, "Transport");
        type->addMethod("configure", new MethodImpl(&TestPlayer::configure));
        MethodInfo* configure = type->findMethod("configure");
        // Names are set by position and have to follow the order of configure's arguments: 0 is
        // the label, 1 the level, which is called "volume" to callers and defaults to 1.0.
        configure->parameters[0].name = "label";
        configure->parameters[1].name = "volume";
        configure->parameters[1].defaultValue = 1.0;
        type->children.push_back({"take", typeid(TestTake)});
        type->arrays.push_back({"mappings", typeid(TestMapping)});
        type->maps.push_back({"feeds", typeid(TestFeed)});
        type->setFactory(new ObjectFactoryImpl<TestPlayer>);
    }
};

// Has no factory and no container of its own; it is there to be derived from, so that tests meet a
// property declared by a base type.
class TestItem : public Object {
public:
    std::string label;
    static void registerType() {
        TypeInfo* type = addTestType<TestItem>("TestItem");
        type->addString("label", "", new AccessorImpl<TestItem, std::string, &TestItem::label>,
                        "Shown name");
    }
};

class TestStorage : public TestItem {
public:
    long long capacity = 0;
    static void registerType() {
        // TestItem must be registered before this runs, otherwise the base lookup finds nothing to
        // inherit "label" from.
        TypeInfo* type = TypeInfo::add("TestStorage", typeid(TestStorage),
                                       TypeInfo::get(typeid(TestItem)));
        type->addInt("capacity", 0, new AccessorImpl<TestStorage, long long, &TestStorage::capacity>,
                     "Bytes");
        type->setFactory(new ObjectFactoryImpl<TestStorage>);
    }
};

class TestJob : public TestItem {
public:
    static void registerType() {
        TypeInfo* type =
            TypeInfo::add("TestJob", typeid(TestJob), TypeInfo::get(typeid(TestItem)));
        type->setFactory(new ObjectFactoryImpl<TestJob>);
    }
};

class TestGpu : public Object {
public:
    static void registerType() {
        addTestType<TestGpu>("TestGpu")->setFactory(new ObjectFactoryImpl<TestGpu>);
    }
};

class TestSystem : public Object {
public:
    std::string hostname = "srv1";
    // Raised by reboot() in place of any real restart, so a test can check that a call got through
    // and how often.
    int reboots = 0;
    TestSystem() {
        addChild("gpus", new TypedObjectArray<TestGpu>);
        addChild("storages", new TypedObjectMap<TestStorage>);
        addChild("jobs", new TypedObjectMap<TestJob>);
    }
    void reboot() { ++reboots; }
    static void registerType() {
        TypeInfo* type = addTestType<TestSystem>("TestSystem");
        type->addString("hostname", "",
                        new AccessorImpl<TestSystem, std::string, &TestSystem::hostname>,
                        "Host name");
        type->addMethod("reboot", new MethodImpl(&TestSystem::reboot));
        type->arrays.push_back({"gpus", typeid(TestGpu)});
        type->maps.push_back({"storages", typeid(TestStorage)});
        type->maps.push_back({"jobs", typeid(TestJob)});
    }
};

class TestDevice : public Object {
public:
    TestDevice() {
        addChild("system", new TestSystem);
        addChild("players", new TypedObjectArray<TestPlayer>);
    }
    static void registerType() {
        TypeInfo* type = addTestType<TestDevice>("TestDevice");
        type->children.push_back({"system", typeid(TestSystem)});
        type->arrays.push_back({"players", typeid(TestPlayer)});
    }
};

// Registers the object model, the scene's types and the test types; empties the registry
// again when it goes.
struct SceneTestTypes {
    // Object comes first as the base of the rest, and TestItem comes before TestStorage and
    // TestJob. Children, arrays and maps are declared by typeid alone, so a container may be
    // registered before or after its item types.
    SceneTestTypes() {
        Object::registerType();
        registerObjects();
        TestTake::registerType();
        TestMapping::registerType();
        TestFeed::registerType();
        TestPlayer::registerType();
        TestItem::registerType();
        TestStorage::registerType();
        TestJob::registerType();
        TestGpu::registerType();
        TestSystem::registerType();
        TestDevice::registerType();
    }
    ~SceneTestTypes() { TypeInfo::removeAll(); }
};

// One callback's view of the scene: every batch as "type path" lines, paths computed while
// the batch is delivered (as the patch link does).
struct ChangeJournal {
    std::vector<std::vector<std::string>> batches;

    // The journal's address serves as both the key and the data handed back to the callback, so
    // the journal must stay at the same place for as long as the scene may deliver changes.
    void attach(Scene& scene) {
        scene.addChangeCallback(
            [](Scene* s, int count, const SceneChange* changes, void* key) {
                static_cast<ChangeJournal*>(key)->record(*s, count, changes);
            },
            this);
    }
    // Each call opens a new batch, even for a count of zero, so the size of batches is the number
    // of deliveries.
    void record(Scene& scene, int count, const SceneChange* changes) {
        std::vector<std::string>& batch = batches.emplace_back();
        for (int i = 0; i < count; ++i) {
            const SceneChange& change = changes[i];
            Path path;
            // A change that names a property gets the property's path, such as
            // /device/system/properties/hostname; one without gets the path of the object itself.
            const bool found = change.property
                                   ? scene.pathOf(change.object, change.property, path)
                                   : scene.pathOf(change.object, path);
            // An object the scene can give no path for is written as "?", which keeps the line in
            // its place and the batch at its full length.
            std::string line = std::string(toStr(change.type)) + " " +
                               (found ? path.toString() : std::string("?"));
            // Only modified records carry their value into the line; for the other kinds the type
            // and path are enough.
            if (change.type == SceneChangeType::modified)
                line += " = " + change.value.asString(1);
            batch.push_back(std::move(line));
        }
    }
    // Joins the batches in order of delivery: batches of two lines and one line give three lines.
    // Use batches itself where the grouping matters.
    std::vector<std::string> flat() const {
        std::vector<std::string> all;
        for (const auto& batch : batches)
            all.insert(all.end(), batch.begin(), batch.end());
        return all;
    }
};

} // namespace tessarine::test
