// The fixed skeleton of every scene, the registration of the device types and the schema.
#include "device_test_support.h"
#include "glimvane/object/device.h"
#include "glimvane/object/discovery.h"
#include "glimvane/object/gpu.h"
#include "glimvane/object/gpu_mapping.h"
#include "glimvane/object/object_array.h"
#include "glimvane/object/object_map.h"
#include "glimvane/object/output.h"
#include "glimvane/object/player.h"
#include "glimvane/object/show_configuration.h"
#include "glimvane/object/system_object.h"
#include "glimvane/storage/job.h"
#include "glimvane/storage/storage.h"
#include "glimvane/timecode/timecode_source.h"
#include "glimvane/timecode/timecodes_object.h"
#include "glimvane/core/json.h"
#include "glimvane/core/patch.h"
#include "glimvane/object/unknown_object.h"
#include "support/log_capture.h"

namespace tessarine::test {
namespace {

using Names = std::vector<std::string>;

// Keeps the order in which the object lists its children, so the comparisons below check order as
// well as names.
Names childNames(const Object* object) {
    Names names;
    for (const auto& [name, child] : object->getChildItems())
        names.push_back(name);
    return names;
}

// The counterpart of childNames for what a type declares, as opposed to what an object really
// holds.
Names childInfoNames(const std::vector<ChildInfo>& list) {
    Names names;
    for (const ChildInfo& child : list)
        names.push_back(child.name);
    return names;
}

// The fixture registers all types before each test and empties the registry after it, so a test
// may change the registered types without affecting the next.
class DeviceTreeTest : public DeviceTypesTest {};

TEST_F(DeviceTreeTest, NewSceneHoldsTheSkeletonOfRealClasses) {
    // Stands before the scene so that warnings logged while the scene is being built are captured
    // too; the check at the end expects none.
    LogCapture log(LogLevel::WARNING);
    Scene scene;
    auto* device = dynamic_cast<Device*>(scene.findObject("/device"));
    ASSERT_NE(device, nullptr);
    // The extra parentheses keep the preprocessor from splitting the macro's arguments at the
    // commas inside the braces.
    EXPECT_EQ(childNames(device), (Names{"showConfiguration", "system", "timecodes", "players"}));
    EXPECT_NE(dynamic_cast<ShowConfiguration*>(scene.findObject("/device/showConfiguration")),
              nullptr);
    auto* system = dynamic_cast<SystemObject*>(scene.findObject("/device/system"));
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(childNames(system), (Names{"gpus", "storages", "jobs", "discovery"}));
    auto* discovery = dynamic_cast<Discovery*>(scene.findObject("/device/system/discovery"));
    ASSERT_NE(discovery, nullptr);
    EXPECT_EQ(discovery->getHeartbeatInterval(), 3);
    EXPECT_EQ(discovery->getPortNumber(), 11050);
    EXPECT_NE(dynamic_cast<TimecodesObject*>(scene.findObject("/device/timecodes")), nullptr);
    auto* sources = Scene::asObjectMap(scene.findObject("/device/timecodes/sources"));
    ASSERT_NE(sources, nullptr);
    // Compares pointers: the container must refer to the very TypeInfo that the registry holds
    // under that name.
    EXPECT_EQ(sources->getItemType(), TypeInfo::get("TimecodeSource"));
    auto* players = Scene::asObjectArray(scene.findObject("/device/players"));
    ASSERT_NE(players, nullptr);
    EXPECT_EQ(players->size(), 0);

    const std::pair<const char*, const char*> containers[] = {
        {"/device/system/gpus", "Gpu"},
        {"/device/system/storages", "Storage"},
        {"/device/system/jobs", "Job"},
    };
    for (const auto& [path, itemType] : containers) {
        Object* container = scene.findObject(path);
        // The path may lead to an array or to a map, and each has its own getItemType. An object
        // that is neither gives null, which does not match a registered type.
        const TypeInfo* type = Scene::asObjectArray(container)
                                   ? Scene::asObjectArray(container)->getItemType()
                                   : Scene::asObjectMap(container)
                                         ? Scene::asObjectMap(container)->getItemType()
                                         : nullptr;
        EXPECT_EQ(type, TypeInfo::get(itemType)) << path;
    }
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(DeviceTreeTest, ItemsAreMadeFromPathsAlone) {
    Scene scene;
    // The GPU has to be added before its output, since the second path goes through the first. In
    // both arrays index 0 is the next free place; the maps further down take a name as key.
    EXPECT_TRUE(scene.addObject("/device/system/gpus/0"));
    EXPECT_TRUE(scene.addObject("/device/system/gpus/0/outputs/0"));
    // No type is passed to addObject, so the class found here can only come from the item type of
    // the container.
    EXPECT_NE(dynamic_cast<Output*>(scene.findObject("/device/system/gpus/0/outputs/0")), nullptr);
    EXPECT_TRUE(scene.addObject("/device/system/storages/sda1"));
    EXPECT_NE(dynamic_cast<Storage*>(scene.findObject("/device/system/storages/sda1")), nullptr);
    EXPECT_TRUE(scene.addObject("/device/system/jobs/copy-1"));
    EXPECT_NE(dynamic_cast<Job*>(scene.findObject("/device/system/jobs/copy-1")), nullptr);
    EXPECT_TRUE(scene.addObject("/device/timecodes/sources/internal0"));
    EXPECT_NE(dynamic_cast<TimecodeSource*>(
                  scene.findObject("/device/timecodes/sources/internal0")),
              nullptr);
    Path path;
    // The way back: the path worked out from the object must be the one it was added under.
    ASSERT_TRUE(scene.pathOf(scene.findObject("/device/system/storages/sda1"), path));
    EXPECT_EQ(path.toString(), "/device/system/storages/sda1");

    // Clearing empties the GPUs, players, storages and jobs, and nothing else.
    EXPECT_TRUE(scene.clear());
    EXPECT_EQ(Scene::asObjectArray(scene.findObject("/device/system/gpus"))->size(), 0);
    EXPECT_EQ(Scene::asObjectMap(scene.findObject("/device/system/storages"))->size(), 0);
    EXPECT_EQ(Scene::asObjectMap(scene.findObject("/device/system/jobs"))->size(), 0);
    // The timecode source added above is still there, so the size is 1 and not 0.
    EXPECT_EQ(Scene::asObjectMap(scene.findObject("/device/timecodes/sources"))->size(), 1);
}

// Checks the declarations in the registry, with no scene involved. A child added to or removed
// from one of these types has to be changed in this table as well.
TEST_F(DeviceTreeTest, TypesDeclareTheirFixedStructure) {
    const struct {
        const char* type;
        Names children, arrays, maps;
        // True for the six types that are items of an array or map and so are made on demand:
        // Player, Gpu, Output, Storage, Job and TimecodeSource. The false rows are types without a
        // factory.
        bool factory;
    } expected[] = {
        {"Scene", {"device"}, {}, {}, false},
        {"Device", {"showConfiguration", "system", "timecodes"}, {"players"}, {}, false},
        {"Player", {"program", "preview", "take"}, {"mappings"}, {}, true},
        {"Feed", {}, {}, {}, false},
        {"SystemObject", {"discovery"}, {"gpus"}, {"storages", "jobs"}, false},
        {"Gpu", {}, {"outputs"}, {}, true},
        {"TimecodesObject", {}, {}, {"sources"}, false},
        {"ShowConfiguration", {}, {}, {}, false},
        {"Discovery", {}, {}, {}, false},
        {"Output", {}, {}, {}, true},
        {"Storage", {}, {}, {}, true},
        {"Job", {}, {}, {}, true},
        {"TimecodeSource", {}, {}, {}, true},
    };
    for (const auto& row : expected) {
        const TypeInfo* type = TypeInfo::get(row.type);
        // Stops the test on a missing type, because the lines below dereference the pointer.
        ASSERT_NE(type, nullptr) << row.type;
        EXPECT_EQ(type->getBase(), TypeInfo::get("Object")) << row.type;
        EXPECT_EQ(childInfoNames(type->children), row.children) << row.type;
        EXPECT_EQ(childInfoNames(type->arrays), row.arrays) << row.type;
        EXPECT_EQ(childInfoNames(type->maps), row.maps) << row.type;
        EXPECT_EQ(type->getFactory() != nullptr, row.factory) << row.type;
    }
    // The table compares only names; these lines check that the first declared array of each type
    // also has the right item class.
    EXPECT_EQ(TypeInfo::get("Gpu")->arrays[0].type, std::type_index(typeid(Output)));
    EXPECT_EQ(TypeInfo::get("Device")->arrays[0].type, std::type_index(typeid(Player)));
    EXPECT_EQ(TypeInfo::get("Player")->arrays[0].type, std::type_index(typeid(GpuMapping)));
    EXPECT_TRUE(TypeInfo::get("Gpu")->getProperties().empty());
    EXPECT_TRUE(TypeInfo::get("Gpu")->getMethods().empty());
    EXPECT_TRUE(TypeInfo::get("Device")->getProperties().empty());
}

// Registration order shows in the complaints of a registry that lacks the base type "Object".
TEST(DeviceRegistration, TypesRegisterInTheirFixedOrder) {
    TypeInfo::removeAll();
    {
        // Captures only for this block, so it holds just what the two register calls log.
        LogCapture log(LogLevel::ERROR);
        registerObjects();
        registerTimecode();
        Names complaints;
        for (const std::string& message : log.messagesAt(LogLevel::ERROR))
            complaints.push_back(message);
        // Sixteen types in the order they are registered. The lists are compared whole, so a
        // missing, an extra or a moved type fails the test.
        const Names types = {"Scene",          "Gpu",      "GpuMapping", "Output",
                             "Modeline",       "Feed",     "Player",     "Device",  "ShowConfiguration",
                             "SystemObject",   "Storage",  "Job",        "Take",
                             "Discovery",      "TimecodeSource", "TimecodesObject"};
        Names expected;
        // For "Gpu" the expected message is: Base type for 'Gpu' not registered. A change to that
        // wording breaks this test too.
        for (const std::string& type : types)
            expected.push_back("Base type for '" + type + "' not registered");
        EXPECT_EQ(complaints, expected);
    }
    // The containers need no base and did register.
    EXPECT_NE(TypeInfo::get("ObjectMap"), nullptr);
    EXPECT_NE(TypeInfo::get("ObjectArray"), nullptr);
    // Clears the containers that did register, so the next test starts from an empty registry.
    TypeInfo::removeAll();
}

// In the schema a child stands under its own name beside the keys "name", "properties" and
// "methods" of its parent, so the test walks down one map at a time. A missing key makes at()
// throw, which fails the test.
TEST_F(DeviceTreeTest, SchemaDescribesTheDevice) {
    Scene scene;
    const VariantMap schema = scene.schema().asVariantMap();
    ASSERT_EQ(schema.size(), 1u);
    const VariantMap device = schema.at("device").asVariantMap();
    EXPECT_EQ(device.at("name").asString(-1), "Device");
    EXPECT_TRUE(device.at("properties").asVariantMap().empty());
    EXPECT_TRUE(device.at("methods").asVariantMap().empty());

    const VariantMap system = device.at("system").asVariantMap();
    EXPECT_EQ(system.at("name").asString(-1), "SystemObject");
    Names methods;
    // Collected in the order the map yields them, which for the expected list is alphabetical and
    // not the order of registration.
    for (const auto& [name, method] : system.at("methods").asVariantMap())
        methods.push_back(name);
    EXPECT_EQ(methods, (Names{"reboot", "resetMetrics", "resetOutputConfiguration", "restart",
                              "shutdown"}));
    EXPECT_EQ(system.at("discovery").asVariantMap().at("name").asString(-1), "Discovery");
    // An array is described by its item type directly, with no index level between: "gpus" leads
    // straight to the Gpu description and "outputs" to that of Output.
    const VariantMap output =
        system.at("gpus").asVariantMap().at("outputs").asVariantMap();
    EXPECT_EQ(output.at("name").asString(-1), "Output");
    // These are plain counts, so a property added to Output needs the number raised here. The same
    // goes for the seven enum values and for the show configuration's 3 methods and 8 properties.
    EXPECT_EQ(output.at("properties").asVariantMap().size(), 35u);
    const VariantMap subconnector =
        output.at("properties").asVariantMap().at("subconnector").asVariantMap();
    EXPECT_EQ(subconnector.at("enum").asVariantVector().size(), 7u);
    // Maps are not described.
    EXPECT_EQ(system.count("storages"), 0u);
    EXPECT_EQ(device.at("timecodes").asVariantMap().count("sources"), 0u);
    const VariantMap show = device.at("showConfiguration").asVariantMap();
    EXPECT_EQ(show.at("methods").asVariantMap().size(), 3u);
    EXPECT_EQ(show.at("properties").asVariantMap().size(), 8u);
}

// The GPU is made on its own, outside any scene, so the array seen here comes from its constructor
// alone.
TEST_F(DeviceTreeTest, ANewGpuHoldsOnlyItsOutputs) {
    Gpu gpu;
    EXPECT_EQ(childNames(&gpu), Names{"outputs"});
    const ObjectArray* outputs = Scene::asObjectArray(gpu.findChildByName("outputs", false));
    ASSERT_NE(outputs, nullptr);
    EXPECT_EQ(outputs->size(), 0);
    EXPECT_EQ(outputs->getItemType(), TypeInfo::get("Output"));
}

// The desktop application's replica: the same skeleton, every other object a placeholder made
// by the types' factories, rebuilt from the server's root save.
TEST_F(DeviceTreeTest, AReplicaRebuiltFromTheRootSaveSavesTheSame) {
    Scene server;
    // Values are set on fixed objects first and items are added afterwards, so the save has to
    // carry both kinds of change.
    ASSERT_TRUE(server.replaceProperty("/device/system/properties/hostname", Variant("srv-1")));
    ASSERT_TRUE(server.replaceProperty("/device/showConfiguration/properties/timecodeFormat",
                                       Variant("25")));
    ASSERT_TRUE(server.replaceProperty("/device/system/discovery/properties/portNumber",
                                       Variant(12000)));
    ASSERT_TRUE(server.addObject("/device/system/gpus/0"));
    // The clock of 2376000000 is above 2147483647, the largest signed 32-bit number, so it
    // survives only if the whole way through save and apply keeps 64 bits. The total size below,
    // 1LL << 40 or 1099511627776, tests the same with a larger number.
    ASSERT_TRUE(server.addObject("/device/system/gpus/0/outputs/0",
                                 {{"name", Variant("HDMI-1")}, {"dotClock", Variant(2376000000LL)},
                                  {"subconnector", Variant("HDMI")}}));
    ASSERT_TRUE(server.addObject("/device/system/storages/sdb1",
                                 {{"deviceType", Variant("usb")}, {"totalSize", Variant(1LL << 40)}}));
    ASSERT_TRUE(server.addObject("/device/system/jobs/j1", {{"result", Variant("failed")}}));
    ASSERT_TRUE(server.addObject("/device/timecodes/sources/internal0",
                                 {{"offset", Variant(1.5)}, {"type", Variant("internal")}}));
    Patch root;
    // The empty path stands for the root, so the patch covers the whole scene.
    ASSERT_TRUE(server.save(Path(), root));

    Ref<ObjectFactory> placeholders(new UnknownObjectFactory);
    // Done only now, after the server's items exist, so those are real classes while whatever the
    // replica makes through a factory is a placeholder. The factories are not put back here; the
    // fixture's TearDown removes the types.
    for (TypeInfo* type : TypeInfo::getAll())
        type->setFactory(placeholders.get());
    Scene replica;
    // Empties the replica's containers before the patch fills them.
    ASSERT_TRUE(replica.clear());
    {
        LogCapture log(LogLevel::WARNING);
        replica.apply(root, false);
    }
    // The two checks show the mix: an item made through a factory is a placeholder, while the
    // system, part of the fixed skeleton, is still the real class.
    EXPECT_NE(dynamic_cast<UnknownObject*>(replica.findObject("/device/system/gpus/0/outputs/0")),
              nullptr);
    EXPECT_NE(dynamic_cast<SystemObject*>(replica.findObject("/device/system")), nullptr);
    Patch again;
    ASSERT_TRUE(replica.save(Path(), again));
    // The uptime moves on between the two saves; everything else is the same.
    auto withoutUptime = [](const Patch& patch) {
        // Each operation becomes one line of its number, path and value. Comparing the lists then
        // also compares the order of the operations, and a failure prints readable text.
        std::vector<std::string> lines;
        for (const PatchOp& op : patch)
            if (op.path.toString() != "/device/system/properties/uptime")
                lines.push_back(std::to_string(int(op.op)) + " " + op.path.toString() + " " +
                                op.value.toString(false));
        return lines;
    };
    EXPECT_EQ(withoutUptime(again), withoutUptime(root));
}

} // namespace
} // namespace tessarine::test
