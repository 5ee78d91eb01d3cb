// Placeholder objects: the registered type's values, fixed children and arrays, built through
// the factories as the desktop program's replica builds them.
#include "glimvane/core/patch.h"
#include "save_test_types.h"
#include "object/unregistered_object.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace tessarine::test {
namespace {

// These tests check UnknownObject, which takes on a registered type's description without being an
// instance of its class. Some build it directly from a TypeInfo; others hold PlaceholderFactories,
// after which instantiate() and scene patches produce placeholders. Values, children and arrays
// then come from the type description alone. Orphaned is an empty class that one test registers so
// that it can add children of its own choosing to the description.
class Orphaned : public Object {};

class UnknownObjectTest : public ::testing::Test {
protected:
    SaveTestTypes types;
};

TEST_F(UnknownObjectTest, StartsWithTheRegisteredDefaults) {
    const TypeInfo* type = TypeInfo::get("TestPlayer");
    Ref<Object> placeholder(new UnknownObject(type));
    // The placeholder answers with the type it stands for, not with its own C++ class, so code
    // that looks at type names cannot tell the two apart.
    EXPECT_EQ(placeholder->getTypeInfo(), type);
    EXPECT_EQ(placeholder->getTypeName(), "TestPlayer");
    Variant value;
    ASSERT_TRUE(placeholder->getProperty("volume", value));
    EXPECT_TRUE(value.equals(Variant(1.0)));
    ASSERT_TRUE(placeholder->getProperty("state", value));
    EXPECT_EQ(value.asString(), "stopped");
    // Inherited properties have values too.
    Ref<Object> storage(new UnknownObject(TypeInfo::get("TestStorage")));
    EXPECT_TRUE(storage->getProperty("label", value));
    EXPECT_TRUE(storage->isInstanceOf(TypeInfo::get("TestItem")));
}

TEST_F(UnknownObjectTest, StoresWhateverItIsGiven) {
    Ref<Object> placeholder(new UnknownObject(TypeInfo::get("SaveMember")));
    // The text is neither converted nor refused: it comes back as a String under a property that
    // the type itself declares.
    ASSERT_TRUE(placeholder->setProperty("count", Variant("many")));
    Variant value;
    ASSERT_TRUE(placeholder->getProperty("count", value));
    EXPECT_EQ(value.type(), VariantType::String);
    EXPECT_EQ(value.asString(), "many");
    // A property of another type has no entry.
    PropertyInfo* foreign = TypeInfo::get("TestPlayer")->findProperty("name");
    // Access by PropertyInfo works only for properties of the placeholder's own type. A failed
    // read leaves its output untouched, which is why the value still holds "many" from the read
    // above.
    EXPECT_FALSE(placeholder->setProperty(foreign, Variant("x")));
    EXPECT_FALSE(placeholder->getProperty(foreign, value));
    EXPECT_EQ(value.asString(), "many");
}

TEST_F(UnknownObjectTest, BuildsFixedChildrenAndEmptyArraysButNoMaps) {
    // This must exist before instantiate() is called, since it is what makes the factories give
    // placeholders.
    PlaceholderFactories placeholders;
    Ref<Object> player = TypeInfo::get("TestPlayer")->instantiate();
    std::vector<std::string> children;
    for (const auto& [name, child] : player->getChildItems())
        children.push_back(name + ":" + child->getTypeName());
    // The full list is compared, so a map among the type's children would show up here as an extra
    // entry.
    EXPECT_EQ(children, (std::vector<std::string>{"take:TestTake", "mappings:ObjectArray"}));
    EXPECT_NE(dynamic_cast<UnknownObject*>(player->getChild(0)), nullptr);
    // An array keeps its declared item type even while it is empty.
    EXPECT_EQ(Scene::asObjectArray(player->getChild(1))->getItemType()->getName(), "TestMapping");
    EXPECT_EQ(Scene::asObjectArray(player->getChild(1))->size(), 0);
}

TEST_F(UnknownObjectTest, UnregisteredChildTypesAreLeftOut) {
    TypeInfo* type = addTestType<Orphaned>("Orphaned");
    type->children.push_back({"lost", typeid(Unregistered)});
    type->arrays.push_back({"alsoLost", typeid(Unregistered)});
    // The registered child comes after an unregistered one, to show that a failed lookup skips
    // that entry without ending the construction.
    type->children.push_back({"settings", typeid(SaveSettings)});
    LogCapture capture(LogLevel::ERROR);
    Ref<Object> placeholder(new UnknownObject(type));
    // The text of typeid names differs between compilers, so the expected messages are built from
    // it. Two are expected: one for the child and one for the array.
    const std::string name = typeid(Unregistered).name();
    EXPECT_EQ(capture.messages(), (std::vector<std::string>{"Unknown type \"" + name + "\"",
                                                            "Unknown type \"" + name + "\""}));
    // Skipped entries leave no gap: "settings" was declared second but takes index 0.
    ASSERT_EQ(placeholder->getNumChildren(), 1);
    EXPECT_EQ(placeholder->childName(0), "settings");
}

TEST_F(UnknownObjectTest, PatchesOfTheReplicaMakePlaceholders) {
    // The scene and its device are made before the factories are switched, so the device is a real
    // TestDevice and only what the patch adds becomes a placeholder.
    Ref<Scene> replica(new Scene(new TestDevice));
    PlaceholderFactories placeholders;
    ASSERT_TRUE(replica->apply(PatchOp::add("/device/players/0", Json())));
    Object* player = replica->findObject("/device/players/0");
    ASSERT_NE(dynamic_cast<UnknownObject*>(player), nullptr);
    EXPECT_EQ(player->getTypeName(), "TestPlayer");
    EXPECT_EQ(replica->find("/device/players/0/properties").kind, ScenePointer::Kind::Properties);
    EXPECT_EQ(replica->find("/device/players/0/take").kind, ScenePointer::Kind::Object);
    // Capturing starts after the lookups that succeed, so the single message belongs to the path
    // through "feeds", which a placeholder does not build.
    LogCapture capture(LogLevel::WARNING);
    EXPECT_EQ(replica->find("/device/players/0/feeds/program").kind, ScenePointer::Kind::NonExistent);
    EXPECT_EQ(capture.messages(), std::vector<std::string>{"No such child 'feeds' in 'TestPlayer'"});
    // Objects the scene finds by type include placeholders.
    EXPECT_EQ(replica->findAll(TypeInfo::get("TestPlayer")).size(), 1u);
}

} // namespace
} // namespace tessarine::test
