/*
 * Defines and registers a tree of device types in which one small settings type turns up at
 * several depths, as a fixed child and as an array item, with arrays nested inside arrays. Each
 * container class states its shape twice: the constructor adds the real children, and registerType
 * declares them to the registry by name and type, so the two must be changed together.
 * SaveTestTypes does the registering and has to exist first. PlaceholderFactories is created after
 * it and destroyed before it, because it keeps pointers to the registered types.
 */
#pragma once
// A device for save and replica tests, whose item types are built the way placeholders build
// themselves (fixed children first, then arrays; maps only in the skeleton), so that a
// replica of placeholders saves byte for byte like the original:
//   /device/system           SaveSystem (hostname; gpus[] of SaveGroup, storages{}, jobs{})
//   /device/players/N        SavePlayer (name, volume, state; take, mappings[], modelines[])
//   SaveGroup                (label; settings; members[] of SaveMember)
//   SaveMember               (count; settings; leaves[] of SaveSettings)
#include "glimvane/object/gpu_mapping.h"
#include "glimvane/object/modeline.h"
#include "glimvane/object/take.h"
#include "glimvane/object/unknown_object.h"
#include "scene_test_types.h"

#include <map>

namespace tessarine::test {

// Used three ways: as the "settings" child of SaveGroup and of SaveMember, and as the item of a
// member's "leaves" array.
class SaveSettings : public Object {
public:
    bool enabled = false;
    double gain = 1.0;
    static void registerType() {
        TypeInfo* type = addTestType<SaveSettings>("SaveSettings");
        type->addBool("enabled", false, new AccessorImpl<SaveSettings, bool, &SaveSettings::enabled>,
                      "On");
        type->addDouble("gain", 1.0, new AccessorImpl<SaveSettings, double, &SaveSettings::gain>,
                        "Gain");
        type->setFactory(new ObjectFactoryImpl<SaveSettings>);
    }
};

class SaveMember : public Object {
public:
    long long count = 0;
    // The same order as in registerType, fixed child before array; a placeholder built from the
    // declarations must end up with its children in this order too.
    SaveMember() {
        addChild("settings", new SaveSettings);
        addChild("leaves", new TypedObjectArray<SaveSettings>);
    }
    static void registerType() {
        TypeInfo* type = addTestType<SaveMember>("SaveMember");
        type->addInt("count", 0, new AccessorImpl<SaveMember, long long, &SaveMember::count>, "Count");
        type->children.push_back({"settings", typeid(SaveSettings)});
        type->arrays.push_back({"leaves", typeid(SaveSettings)});
        type->setFactory(new ObjectFactoryImpl<SaveMember>);
    }
};

class SaveGroup : public Object {
public:
    std::string label;
    SaveGroup() {
        addChild("settings", new SaveSettings);
        addChild("members", new TypedObjectArray<SaveMember>);
    }
    static void registerType() {
        TypeInfo* type = addTestType<SaveGroup>("SaveGroup");
        type->addString("label", "", new AccessorImpl<SaveGroup, std::string, &SaveGroup::label>,
                        "Name");
        type->children.push_back({"settings", typeid(SaveSettings)});
        type->arrays.push_back({"members", typeid(SaveMember)});
        type->setFactory(new ObjectFactoryImpl<SaveGroup>);
    }
};

class SavePlayer : public Object {
public:
    std::string name;
    double volume = 1.0;
    PlayState state = PlayState::stopped;
    // Not registered as a property; it only lets a test see which calls arrived.
    std::vector<std::string> calls;
    SavePlayer() {
        addChild("take", new Take);
        addChild("mappings", new TypedObjectArray<GpuMapping>);
        addChild("modelines", new TypedObjectArray<Modeline>);
    }
    void configure(const std::string& label, double level) {
        calls.push_back(label + "@" + Variant(level).asString(1));
    }
    static void registerType() {
        TypeInfo* type = addTestType<SavePlayer>("SavePlayer");
        type->addString("name", "", new AccessorImpl<SavePlayer, std::string, &SavePlayer::name>,
                        "Player name");
        type->addDouble("volume", 1.0, new AccessorImpl<SavePlayer, double, &SavePlayer::volume>,
                        "Volume");
        type->addEnum("state", "stopped", enumTable<PlayState>().data(),
                      new EnumAccessor<SavePlayer, PlayState, &SavePlayer::state>, "Transport");
        type->addMethod("configure", new MethodImpl(&SavePlayer::configure));
        // The entry is looked up again to name its parameters. Indexing 0 and 1 relies on
        // addMethod having made one parameter for each argument of configure.
        MethodInfo* configure = type->findMethod("configure");
        configure->parameters[0].name = "label";
        configure->parameters[1].name = "volume";
        configure->parameters[1].defaultValue = 1.0;
        type->children.push_back({"take", typeid(Take)});
        type->arrays.push_back({"mappings", typeid(GpuMapping)});
        type->arrays.push_back({"modelines", typeid(Modeline)});
        type->setFactory(new ObjectFactoryImpl<SavePlayer>);
    }
};

// Sets no factory, since SaveDevice's constructor makes the system itself. Its two maps hold
// TestStorage and TestJob, which SceneTestTypes registers.
class SaveSystem : public Object {
public:
    std::string hostname = "srv1";
    SaveSystem() {
        addChild("gpus", new TypedObjectArray<SaveGroup>);
        addChild("storages", new TypedObjectMap<TestStorage>);
        addChild("jobs", new TypedObjectMap<TestJob>);
    }
    static void registerType() {
        TypeInfo* type = addTestType<SaveSystem>("SaveSystem");
        type->addString("hostname", "",
                        new AccessorImpl<SaveSystem, std::string, &SaveSystem::hostname>,
                        "Host name");
        type->arrays.push_back({"gpus", typeid(SaveGroup)});
        type->maps.push_back({"storages", typeid(TestStorage)});
        type->maps.push_back({"jobs", typeid(TestJob)});
    }
};

class SaveDevice : public Object {
public:
    SaveDevice() {
        addChild("system", new SaveSystem);
        addChild("players", new TypedObjectArray<SavePlayer>);
    }
    static void registerType() {
        TypeInfo* type = addTestType<SaveDevice>("SaveDevice");
        type->children.push_back({"system", typeid(SaveSystem)});
        type->arrays.push_back({"players", typeid(SavePlayer)});
    }
};

// The base constructor runs first and registers Object, which addTestType looks up as the base of
// the types below. The base destructor empties the registry, these types included.
struct SaveTestTypes : SceneTestTypes {
    SaveTestTypes() {
        SaveSettings::registerType();
        SaveMember::registerType();
        SaveGroup::registerType();
        SavePlayer::registerType();
        SaveSystem::registerType();
        SaveDevice::registerType();
    }
};

// While it lives every registered type makes placeholders, as in the desktop program; the
// types' own factories come back when it goes. Lets one process hold a server scene and its
// replica side by side.
class PlaceholderFactories {
public:
    // One placeholder factory is shared by all types. The local Ref ends with this constructor, so
    // the types must hold the factory themselves from then on.
    PlaceholderFactories() {
        Ref<ObjectFactory> placeholders(new UnknownObjectFactory);
        for (TypeInfo* type : TypeInfo::getAll()) {
            // The Ref is taken before setFactory replaces the factory, so the old one stays alive
            // until it is put back. For a type without a factory, such as SaveSystem, the saved
            // entry is null.
            saved_.emplace(type, Ref<ObjectFactory>(type->getFactory()));
            type->setFactory(placeholders.get());
        }
    }
    // Restoring null is intended for types that had no factory. The registry must not have been
    // emptied yet, since the keys are plain pointers into it.
    ~PlaceholderFactories() {
        for (auto& [type, factory] : saved_)
            type->setFactory(factory.get());
    }

private:
    std::map<TypeInfo*, Ref<ObjectFactory>> saved_;
};

} // namespace tessarine::test
