// Resolving scene paths to pointers, and computing paths back from objects, properties and
// methods.
#include "scene_test_types.h"
#include "object/unregistered_object.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <random>

namespace tessarine::test {
namespace {

using Kind = ScenePointer::Kind;

// Each test starts from a fresh scene whose one child used here is "/device", built from
// TestDevice. The tests ask find() for a ScenePointer, look at its kind, object and element, and
// go the other way with pathOf().
class ScenePathTest : public ::testing::Test {
protected:
    // A new scene for each test keeps objects added by one test out of the paths of the next.
    void SetUp() override { scene = new Scene(new TestDevice); }

    // The container is looked up again on each call, so the result is the array the current scene
    // holds now.
    ObjectArray* players() { return Scene::asObjectArray(scene->findObject("/device/players")); }
    ObjectMap* storages() {
        return Scene::asObjectMap(scene->findObject("/device/system/storages"));
    }

    // Declared before the scene, so it is constructed first and destroyed after the scene
    // reference. Keep this order: the scene is built from these types.
    SceneTestTypes types;
    Ref<Scene> scene;
};

// A text without a leading slash stands for the scene itself, so "device" and "/device" resolve to
// different objects.
TEST_F(ScenePathTest, RootForms) {
    for (const char* text : {"", "/", "device"}) {
        const ScenePointer pointer = scene->find(text);
        EXPECT_EQ(pointer.kind, Kind::Object) << text;
        EXPECT_EQ(pointer.object, scene.get()) << text;
    }
    EXPECT_EQ(scene->find("/device").deref()->getTypeName(), "TestDevice");
}

// An array slot can be pointed at while it is empty. The pointer then keeps the container as its
// object and the index as text, and the missing item shows up when the pointer is dereferenced.
TEST_F(ScenePathTest, ElementsOfAnEmptyArray) {
    const ScenePointer array = scene->find("/device/players");
    EXPECT_EQ(array.kind, Kind::Object);
    EXPECT_EQ(array.object, players());

    const ScenePointer slot = scene->find("/device/players/0");
    EXPECT_EQ(slot.kind, Kind::Element);
    EXPECT_EQ(slot.object, players());
    EXPECT_EQ(slot.element.text, "0");
    // Capturing starts after find(), so the one message expected below comes from deref().
    LogCapture capture(LogLevel::WARNING);
    EXPECT_EQ(slot.deref(), nullptr);
    EXPECT_EQ(capture.messages(), std::vector<std::string>{"Index 0 out of range"});
}

// A path that find() must refuse, with the whole text of the single message it must log.
struct RefusedPath {
    const char* path;
    const char* message;
};

TEST_F(ScenePathTest, RefusalsAreLoggedAndNonExistent) {
    // An index or key is checked when further segments have to pass through it:
    // "/device/players/0" is a valid slot of the empty array, while "/device/players/0/take" needs
    // an item at 0 and is refused. In the trailing text, a property path repeats the property name
    // ("/hostname/x") and a method path starts after the method ("/now").
    const RefusedPath cases[] = {
        {"/device/players/0/take", "Index 0 is out of range in path '/device/players/0/take'"},
        {"/device/players/-1/take", "Index -1 is out of range in path '/device/players/-1/take'"},
        {"/device/players/x/take", "Not a valid array index 'x'"},
        {"/device/players/*/take", "Not a valid array index '*'"},
        {"/device/*", "No such child '*' in 'TestDevice'"},
        {"/device/nothing", "No such child 'nothing' in 'TestDevice'"},
        {"/device/system/storages/sda1/label", "Index 'sda1' does not exist"},
        {"/device/system/properties/nosuch", "No such property in TestSystem: 'nosuch'"},
        {"/device/system/properties/hostname/x", "Trailing characters: '/hostname/x'"},
        {"/device/methods", "Expecting method name"},
        {"/device/system/methods/halt", "No such method: 'halt' in 'TestSystem'"},
        {"/device/system/methods/reboot/now", "Trailing characters: '/now'"},
    };
    for (const RefusedPath& refused : cases) {
        // A new capture for each case lets the exact list comparison prove that one refusal logs
        // one message and no more.
        LogCapture capture(LogLevel::WARNING);
        const ScenePointer pointer = scene->find(refused.path);
        EXPECT_EQ(pointer.kind, Kind::NonExistent) << refused.path;
        EXPECT_EQ(pointer.object, nullptr);
        EXPECT_EQ(capture.messages(), std::vector<std::string>{refused.message}) << refused.path;
    }
}

// Two ways a method lookup can lack a type to search: the object has no registered type, or there
// is no object at all.
TEST_F(ScenePathTest, MethodsOfAnUnregisteredObject) {
    scene->findObject("/device")->addChild("plain", new Unregistered);
    LogCapture capture(LogLevel::WARNING);
    EXPECT_EQ(scene->find("/device/plain/methods/any").kind, Kind::NonExistent);
    EXPECT_EQ(capture.messagesAt(LogLevel::WARNING),
              std::vector<std::string>{"No typeinfo registered for object"});
    // findMethod() is called directly to hand it a null object. The capture already holds the
    // earlier warning, hence the look at back().
    ScenePointer none = scene->findMethod(PathView(Path("/any")), nullptr);
    EXPECT_EQ(none.kind, Kind::NonExistent);
    EXPECT_EQ(capture.messagesAt(LogLevel::WARNING).back(), "Expecting non-null object");
}

// The words "properties" and "methods" select members after a plain object. Straight after a
// container they are ordinary keys, so the same word gives an Element here and a Properties
// pointer further down.
TEST_F(ScenePathTest, ReservedWordsOnlyAfterPlainObjects) {
    const ScenePointer key = scene->find("/device/players/properties");
    EXPECT_EQ(key.kind, Kind::Element);
    EXPECT_EQ(key.element.text, "properties");

    // With no name after the reserved word, the pointer stands for the whole property set and its
    // object is the owner.
    const ScenePointer all = scene->find("/device/properties");
    EXPECT_EQ(all.kind, Kind::Properties);
    EXPECT_EQ(all.object, scene->findObject("/device"));

    const ScenePointer hostname = scene->find("/device/system/properties/hostname");
    EXPECT_EQ(hostname.kind, Kind::Property);
    EXPECT_EQ(hostname.element.text, "hostname");

    const ScenePointer reboot = scene->find("/device/system/methods/reboot");
    EXPECT_EQ(reboot.kind, Kind::Method);
    // Must be an ASSERT, because the next line dereferences the method.
    ASSERT_NE(reboot.method, nullptr);
    EXPECT_EQ(reboot.method->name, "reboot");
    EXPECT_EQ(reboot.toString(), "<object method>");
}

// A path finds properties of base types too: "label" is declared by TestItem and reached through a
// TestStorage.
TEST_F(ScenePathTest, InheritedPropertiesResolve) {
    ASSERT_TRUE(scene->addObject("/device/system/storages/sda1"));
    const ScenePointer label = scene->find("/device/system/storages/sda1/properties/label");
    EXPECT_EQ(label.kind, Kind::Property);
    // Writing through the pointer and reading back through the text path shows that both reach the
    // same property of the same object.
    EXPECT_TRUE(scene->replaceProperty(label, Variant("Internal")));
    Variant value;
    ASSERT_TRUE(scene->getProperty("/device/system/storages/sda1/properties/label", value));
    EXPECT_EQ(value.asString(), "Internal");
    // The registry's own lookup stays the type's own properties.
    EXPECT_EQ(TypeInfo::get("TestStorage")->findProperty("label"), nullptr);
    // The inherited lookup returns the base type's own entry, not a copy made for the derived
    // type, so the pointers compare equal.
    EXPECT_EQ(TypeInfo::get("TestStorage")->findInheritedProperty("label"),
              TypeInfo::get("TestItem")->findProperty("label"));
}

TEST_F(ScenePathTest, PointerTexts) {
    ScenePointer pointer;
    EXPECT_EQ(pointer.toString(), "<non existent>");
    EXPECT_EQ(scene->find("/device").toString(), "<object TestDevice>");
    // Neither index 4 nor key sda1 exists here. The text is made from the kind and the element, so
    // it needs no item behind it.
    EXPECT_EQ(scene->find("/device/players/4").toString(), "<array index 4>");
    EXPECT_EQ(scene->find("/device/system/storages/sda1").toString(), "<array index sda1>");
    EXPECT_EQ(scene->find("/device/system/properties/hostname").toString(),
              "<property + hostname>");
    EXPECT_EQ(scene->find("/device/system/properties").toString(), "<object properties>");
    // Forces a kind that matches none of the enumerators, to reach the fallback text.
    pointer.kind = static_cast<Kind>(9);
    EXPECT_EQ(pointer.toString(), "<unknown>");
}

// properties() turns a pointer into one for the property set of what it points at. An object gives
// its own set, a property set gives itself, a slot gives the set of its item, and a method has
// none.
TEST_F(ScenePathTest, PropertiesOfPointers) {
    EXPECT_EQ(scene->find("/device").properties().kind, Kind::Properties);
    const ScenePointer all = scene->find("/device/system/properties");
    EXPECT_EQ(all.properties().object, all.object);
    {
        // Keeps the expected warning about the empty slot out of the test output; the text itself
        // is not checked here.
        LogCapture capture(LogLevel::WARNING);
        EXPECT_EQ(scene->find("/device/players/0").properties().kind, Kind::NonExistent);
    }
    ASSERT_TRUE(scene->addObject("/device/players/0"));
    const ScenePointer player = scene->find("/device/players/0").properties();
    EXPECT_EQ(player.kind, Kind::Properties);
    // The result refers to the item in the slot and no longer to the array, although the slot
    // pointer's own object is the array.
    EXPECT_EQ(player.object, players()->at(0));
    EXPECT_EQ(scene->find("/device/system/methods/reboot").properties().kind, Kind::NonExistent);
}

TEST_F(ScenePathTest, DerefOfMapSlots) {
    LogCapture capture(LogLevel::WARNING);
    EXPECT_EQ(scene->find("/device/system/storages/sda1").deref(), nullptr);
    EXPECT_EQ(capture.messages(), std::vector<std::string>{"Not a valid key 'sda1'"});
    // The element is overwritten by hand, which gives deref() an array pointer with an index that
    // is not a number.
    ScenePointer malformed = scene->find("/device/players/0");
    malformed.element = PathElement("x");
    EXPECT_EQ(malformed.deref(), nullptr);
    EXPECT_EQ(capture.messages().back(), "Not a valid array index 'x'");
}

TEST_F(ScenePathTest, PathsOfObjects) {
    // Index 9 lies past the end each time, so the items are appended and end up at 0, 1 and 2.
    // That is why at(2) below has the path "/device/players/2".
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(scene->addObject("/device/players/9"));
    ASSERT_TRUE(scene->addObject("/device/system/storages/sda1"));
    Path path;
    // The same Path is reused for every call; each success replaces its content, and the scene
    // itself is "/".
    ASSERT_TRUE(scene->pathOf(scene.get(), path));
    EXPECT_EQ(path.toString(), "/");
    ASSERT_TRUE(scene->pathOf(players()->at(2), path));
    EXPECT_EQ(path.toString(), "/device/players/2");
    ASSERT_TRUE(scene->pathOf(storages()->at("sda1"), path));
    EXPECT_EQ(path.toString(), "/device/system/storages/sda1");

    Object* system = scene->findObject("/device/system");
    // The property and method overloads add the reserved word and the member name to the owner's
    // path.
    ASSERT_TRUE(scene->pathOf(system, system->findProperty("hostname"), path));
    EXPECT_EQ(path.toString(), "/device/system/properties/hostname");
    ASSERT_TRUE(scene->pathOf(system, system->getTypeInfo()->findMethod("reboot"), path));
    EXPECT_EQ(path.toString(), "/device/system/methods/reboot");

    // This overload gives the segments from the object upwards, the reverse of the written path.
    // The scene at the top adds no segment.
    std::vector<PathElement> nearestFirst;
    ASSERT_TRUE(scene->pathOf(players()->at(1), nearestFirst));
    EXPECT_EQ(nearestFirst, (std::vector<PathElement>{"1", "players", "device"}));
}

TEST_F(ScenePathTest, PathOfAnObjectItsParentDoesNotList) {
    Ref<Object> stray(new Object);
    // Sets the child's link to its parent and nothing else: the parent does not list the child.
    // pathOf() needs both directions, since the name or index comes from the parent.
    stray->setParent(scene->findObject("/device/system"));
    Path path("/unchanged");
    LogCapture capture(LogLevel::ERROR);
    EXPECT_FALSE(scene->pathOf(stray.get(), path));
    // A failed call leaves the output path as it was.
    EXPECT_EQ(path.toString(), "/unchanged");
    EXPECT_EQ(capture.messages(), std::vector<std::string>{"Object not found in its parent"});
    // The same mismatch with an array and then a map as parent. Each failure logs once, which
    // makes three messages with the one above.
    stray->setParent(players());
    EXPECT_FALSE(scene->pathOf(stray.get(), path));
    stray->setParent(storages());
    EXPECT_FALSE(scene->pathOf(stray.get(), path));
    EXPECT_EQ(capture.messages().size(), 3u);
    // A detached tree gets paths relative to its top.
    Ref<Object> top(new Object);
    // The top has no parent and adds no segment, so its child is "/leaf".
    top->addChild("leaf", new Object);
    ASSERT_TRUE(scene->pathOf(top->getChild(0), path));
    EXPECT_EQ(path.toString(), "/leaf");
}

// ---- Random trees -------------------------------------------------------------------------

// A node of random trees: one property, one method, any named children and containers.
class RandomNode : public Object {
public:
    // Reached through the accessor registered below; the random trees resolve it but do not change
    // it.
    long long value = 0;
    void poke() {}
    // Must run before TypeInfo::get("RandomNode") is asked for the type that the random containers
    // are built with.
    static void registerType() {
        TypeInfo* type = addTestType<RandomNode>("RandomNode");
        type->addInt("value", 0, new AccessorImpl<RandomNode, long long, &RandomNode::value>,
                     "Any number");
        type->addMethod("poke", new MethodImpl(&RandomNode::poke));
        type->setFactory(new ObjectFactoryImpl<RandomNode>);
    }
};

// Grows a random tree below a node and notes, beside each object, the path text that must lead to
// it. The expected answers thus come from the construction and not from the code under test.
struct TreeBuilder {
    // Shared by reference, so each tree continues the sequence and differs from the one before.
    std::mt19937& random;
    const TypeInfo* nodeType;
    // The path text of every object, element and member, with what it should resolve to.
    std::vector<std::pair<std::string, Object*>> objects;
    // Items of arrays and maps. grow() lists them in objects as well, so they are checked both as
    // slots and as objects to pass through.
    std::vector<std::pair<std::string, Object*>> elements;
    // Counts named children, not container items. It drops after a child's whole subtree is done,
    // so enclosing loops can take it below zero; the loop therefore tests for more than zero.
    int budget;

    std::string name() {
        // Without a slash in the alphabet a name is always a single segment. Dots, dashes and
        // digits are in it on purpose: they must be read as plain text.
        static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789_.-";
        std::string text;
        // Gives 1 to 6 characters, so a name is never empty.
        const int length = 1 + static_cast<int>(random() % 6);
        for (int i = 0; i < length; ++i)
            text += alphabet[random() % (sizeof alphabet - 1)];
        // Named children cannot take the reserved words, which paths read otherwise.
        return text == "methods" || text == "properties" ? text + "_" : text;
    }

    void grow(Object* node, const std::string& path, int depth) {
        // Noted before the depth check, so nodes at depth 5 are still tested although they get no
        // children.
        objects.emplace_back(path, node);
        if (depth > 4)
            return;
        const int children = static_cast<int>(random() % 4);
        for (int i = 0; i < children && budget > 0; ++i, --budget) {
            const std::string childName = name();
            switch (random() % 3) {
            case 0: {
                auto* child = new RandomNode;
                node->addChild(childName, child);
                // Resolution takes the first child of a name: a later namesake is unreachable.
                if (node->findChildByName(childName, false) == child)
                    grow(child, path + "/" + childName, depth + 1);
                break;
            }
            case 1: {
                auto* array = new ObjectArray(nodeType);
                node->addChild(childName, array);
                // An array hidden by an earlier namesake stays in the tree, empty and unrecorded,
                // as no path leads to it.
                Object* listed = node->findChildByName(childName, false);
                if (listed != array)
                    break;
                const int count = static_cast<int>(random() % 4);
                for (int k = 0; k < count; ++k) {
                    auto* item = new RandomNode;
                    array->appendObject(item);
                    // Listing the item and setting its parent are two steps, and pathOf() relies
                    // on both.
                    item->setParent(array);
                    const std::string itemPath = path + "/" + childName + "/" + std::to_string(k);
                    elements.emplace_back(itemPath, item);
                    grow(item, itemPath, depth + 1);
                }
                // Containers are recorded here because grow() is called for nodes alone.
                objects.emplace_back(path + "/" + childName, array);
                break;
            }
            default: {
                auto* map = new ObjectMap(nodeType);
                node->addChild(childName, map);
                if (node->findChildByName(childName, false) != map)
                    break;
                const int count = static_cast<int>(random() % 4);
                for (int k = 0; k < count; ++k) {
                    const std::string key = name();
                    // A repeated key is skipped, so every recorded path has one item; the map may
                    // then hold fewer than count.
                    if (map->containsKey(key))
                        continue;
                    auto* item = new RandomNode;
                    map->insert(key, item);
                    item->setParent(map);
                    const std::string itemPath = path + "/" + childName + "/" + key;
                    elements.emplace_back(itemPath, item);
                    grow(item, itemPath, depth + 1);
                }
                objects.emplace_back(path + "/" + childName, map);
                break;
            }
            }
        }
    }
};

// Checks that find() and pathOf() undo each other for all recorded paths of 3000 trees. The
// fixture's own scene plays no part.
TEST_F(ScenePathTest, PathOfFindIsThePathInRandomTrees) {
    RandomNode::registerType();
    // A fixed seed gives the same trees on every run, so a failure can be repeated.
    std::mt19937 random(20240611);
    const TypeInfo* nodeType = TypeInfo::get("RandomNode");
    // Spans all trees: resolving a path that exists must not log a warning, which the last line
    // checks.
    LogCapture capture(LogLevel::WARNING);
    for (int tree = 0; tree < 3000; ++tree) {
        Ref<Scene> randomScene(new Scene(new RandomNode));
        TreeBuilder builder{random, nodeType, {}, {}, 40};
        builder.grow(randomScene->findObject("/device"), "/device", 0);

        auto roundTrip = [&](const std::string& text, Kind kind, Object* expected) {
            const ScenePointer pointer = randomScene->find(text);
            ASSERT_EQ(pointer.kind, kind) << text;
            ASSERT_EQ(pointer.deref(), expected) << text;
            Path path;
            // For a slot the pointer's object is the container, so the item's path is the
            // container's path plus the element.
            if (kind == Kind::Element) {
                ASSERT_TRUE(randomScene->pathOf(pointer.object, path));
                path /= pointer.element;
            } else {
                ASSERT_TRUE(randomScene->pathOf(pointer.object, path));
            }
            ASSERT_EQ(path.toString(), text);
        };
        for (const auto& [text, object] : builder.objects) {
            // The last segment of an item's path names a slot of its container.
            const bool isItem = Scene::asObjectArray(object->getParent()) ||
                                Scene::asObjectMap(object->getParent());
            roundTrip(text, isItem ? Kind::Element : Kind::Object, object);
            // After a container, "properties" and "methods" would be read as an index or key, so
            // it has no member paths to test.
            if (Scene::asObjectArray(object) || Scene::asObjectMap(object))
                continue;

            const std::string property = text + "/properties/value";
            const ScenePointer propertyPointer = randomScene->find(property);
            ASSERT_EQ(propertyPointer.kind, Kind::Property) << property;
            Path path;
            ASSERT_TRUE(randomScene->pathOf(
                propertyPointer.object,
                propertyPointer.object->findProperty(propertyPointer.element.text), path));
            ASSERT_EQ(path.toString(), property);

            const std::string method = text + "/methods/poke";
            const ScenePointer methodPointer = randomScene->find(method);
            ASSERT_EQ(methodPointer.kind, Kind::Method) << method;
            ASSERT_TRUE(randomScene->pathOf(methodPointer.object, methodPointer.method, path));
            ASSERT_EQ(path.toString(), method);
        }
        for (const auto& [text, item] : builder.elements) {
            // Beyond the slot, an item is an object like any other.
            const ScenePointer inside = randomScene->find(text + "/properties");
            ASSERT_EQ(inside.kind, Kind::Properties) << text;
            // The object must be the item itself and not the container that the slot pointer
            // names.
            ASSERT_EQ(inside.object, item);
        }
    }
    EXPECT_TRUE(capture.messages().empty());
}

} // namespace
} // namespace tessarine::test
