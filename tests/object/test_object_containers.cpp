// Arrays and maps of scene objects: positions, keys, and the references they hold.
#include "scene_test_types.h"

#include <gtest/gtest.h>

namespace tessarine::test {
namespace {

// Counts its destructions.
class Tracked : public Object {
public:
    // The counter is borrowed and written to in the destructor, so it must outlive the object.
    explicit Tracked(int* destroyed) : destroyed_(destroyed) {}
    ~Tracked() override { ++*destroyed_; }

private:
    int* destroyed_;
};

// The counter is a member of the fixture, so it outlives the references that a test body holds in
// local variables.
class ContainerTest : public ::testing::Test {
protected:
    SceneTestTypes types;
    int destroyed = 0;
};

TEST_F(ContainerTest, TypeNamesAndItemTypes) {
    Ref<ObjectArray> players(new TypedObjectArray<TestPlayer>);
    Ref<ObjectMap> storages(new TypedObjectMap<TestStorage>);
    // The type name is the same whatever the container holds; what it holds is told by getItemType
    // alone.
    EXPECT_EQ(players->getTypeName(), "ObjectArray");
    EXPECT_EQ(players->getItemType()->getName(), "TestPlayer");
    EXPECT_EQ(storages->getTypeName(), "ObjectMap");
    EXPECT_EQ(storages->getItemType()->getName(), "TestStorage");
    const TypeInfo* arrayType = TypeInfo::get("ObjectArray");
    ASSERT_NE(arrayType, nullptr);
    EXPECT_EQ(arrayType->getBase(), nullptr);
    EXPECT_TRUE(arrayType->getProperties().empty());
    EXPECT_EQ(arrayType->getFactory(), nullptr);
}

TEST_F(ContainerTest, ItemTypeIsCounted) {
    const TypeInfo* itemType = TypeInfo::get("TestPlayer");
    // The count is compared with its earlier value because others may hold the type as well. The
    // array and the map add one reference each and give it back at the end of the block.
    const int before = itemType->refCount();
    {
        Ref<ObjectArray> array(new ObjectArray(itemType));
        Ref<ObjectMap> map(new ObjectMap(itemType));
        EXPECT_EQ(itemType->refCount(), before + 2);
    }
    EXPECT_EQ(itemType->refCount(), before);
    // A null item type is allowed and is reported back as null.
    Ref<ObjectArray> untyped(new ObjectArray(nullptr));
    EXPECT_EQ(untyped->getItemType(), nullptr);
}

TEST_F(ContainerTest, ArrayPositionsAndDuplicates) {
    Ref<ObjectArray> array(new ObjectArray(nullptr));
    Ref<Object> a(new Object), b(new Object), c(new Object);
    array->appendObject(a.get());
    array->appendObject(b.get());
    array->prependObject(c.get());
    array->appendObject(a.get());
    ASSERT_EQ(array->size(), 4);
    EXPECT_EQ(array->items(), (std::vector<Object*>{c.get(), a.get(), b.get(), a.get()}));
    EXPECT_EQ(array->indexOf(a.get()), 1);
    // One reference is the test's own and two belong to the two positions that a takes in the
    // array, which makes 3.
    EXPECT_EQ(a->refCount(), 3);

    array->removeObject(a.get()); // the first occurrence only
    // From c, a, b, a the a at position 1 goes and the later items move up, so the other a is
    // found at 2. One reference goes with the removed position.
    EXPECT_EQ(array->items(), (std::vector<Object*>{c.get(), b.get(), a.get()}));
    EXPECT_EQ(array->indexOf(a.get()), 2);
    EXPECT_EQ(a->refCount(), 2);

    Ref<Object> absent(new Object);
    EXPECT_EQ(array->indexOf(absent.get()), -1);
    EXPECT_FALSE(array->containsObject(absent.get()));
    // Removing an object that the array does not hold changes nothing.
    array->removeObject(absent.get());
    EXPECT_EQ(array->size(), 3);
    // Containers never touch parent pointers.
    EXPECT_EQ(a->getParent(), nullptr);
}

TEST_F(ContainerTest, DroppingTheLastReferenceDestroys) {
    Ref<ObjectArray> array(new ObjectArray(nullptr));
    // A new object starts without references, so the array's is the only one and decides how long
    // the object lives.
    array->appendObject(new Tracked(&destroyed));
    array->appendObject(new Tracked(&destroyed));
    // The object is destroyed inside this call, so the pointer passed in must not be used
    // afterwards. The second one lives until the array itself goes.
    array->removeObject(array->at(0));
    EXPECT_EQ(destroyed, 1);
    array.reset();
    EXPECT_EQ(destroyed, 2);
}

TEST_F(ContainerTest, MapKeysInByteOrder) {
    Ref<ObjectMap> map(new ObjectMap(nullptr));
    // Keys are compared as text, not as numbers: "10" comes before "9" because '1' sorts before
    // '9', and digits sort before letters.
    for (const char* key : {"a", "9", "10"})
        map->insert(key, new Object);
    std::vector<std::string> keys;
    for (const auto& [key, item] : map->items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"10", "9", "a"}));
}

TEST_F(ContainerTest, MapLookups) {
    Ref<ObjectMap> map(new ObjectMap(nullptr));
    Ref<Object> item(new Object);
    map->insert("sda1", item.get());
    EXPECT_TRUE(map->containsKey("sda1"));
    EXPECT_FALSE(map->containsKey("sdb1"));
    EXPECT_EQ(map->at("sdb1"), nullptr);
    EXPECT_EQ((*map)["sda1"], item.get());
    EXPECT_EQ(map->size(), 1); // lookups create no entry
    EXPECT_EQ(map->indexOf(item.get()), "sda1");
    Ref<Object> absent(new Object);
    // An object that is not in the map gives an empty key rather than an error; containsObject
    // gives a plain yes or no.
    EXPECT_EQ(map->indexOf(absent.get()), "");
    EXPECT_FALSE(map->containsObject(absent.get()));
    // Removing an unknown key does nothing. Removing "sda1" drops the map's reference and leaves
    // the test's own, hence the count of 1 below.
    map->remove("nothing");
    map->remove("sda1");
    EXPECT_EQ(map->size(), 0);
    EXPECT_EQ(item->refCount(), 1);
}

TEST_F(ContainerTest, MapInsertUnderTakenKey) {
    Ref<ObjectMap> map(new ObjectMap(nullptr));
    map->insert("k", new Tracked(&destroyed));
    Ref<Object> replacement(new Object);
    map->insert("k", replacement.get());
    // The map held the sole reference to the first object, so replacing it destroys it. The
    // replacement has two: the test's and the map's.
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(map->size(), 1);
    EXPECT_EQ(replacement->refCount(), 2);

    // The same object again: the new reference is taken before the old one is dropped.
    auto* only = new Tracked(&destroyed);
    map->insert("m", only);
    map->insert("m", only);
    // Still the 1 from the replacement above. The repeated insert ends with one reference and one
    // entry, next to the entry under "k".
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(only->refCount(), 1);
    EXPECT_EQ(map->size(), 2);
}

} // namespace
} // namespace tessarine::test
