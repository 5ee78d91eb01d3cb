// Reflected objects: the child list, custom properties and change detection.
#include "reflect_sample.h"
#include "support/log_capture.h"

#include "glimvane/core/object.h"
#include "glimvane/core/propertyinfo.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tessarine::test {
namespace {

// Records the hooks the tree calls.
class Node : public Object {
public:
    // Not owned, and null turns recording off. It must outlive the node because the destructor
    // still writes to it, which is why tests declare the journal before the references.
    std::vector<std::string>* journal = nullptr;
    std::string label;

    explicit Node(std::string name = {}, std::vector<std::string>* log = nullptr)
        : journal(log), label(std::move(name)) {}
    // Logs the moment the last reference goes, so the journal shows destruction in sequence with
    // the hooks.
    ~Node() override {
        if (journal)
            journal->push_back("destroyed " + label);
    }
    // The cast is unchecked, so a parent with a journal may be given only Node children.
    void onChildAdded(Object* child) override {
        if (journal)
            journal->push_back("added " + static_cast<Node*>(child)->label);
    }
    void onChildRemoved(Object* child) override {
        if (journal)
            journal->push_back("removed " + static_cast<Node*>(child)->label);
    }
};

// An empty name and a null child are each dropped without a listing, a parent or a hook call.
TEST(ObjectChildren, IgnoredAdditions) {
    std::vector<std::string> journal;
    Ref<Node> parent(new Node("p", &journal));
    Ref<Node> child(new Node("c"));
    parent->addChild("", child.get());
    parent->addChild("x", nullptr);
    EXPECT_EQ(parent->getNumChildren(), 0);
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_TRUE(journal.empty());
}

TEST(ObjectChildren, OwnChildKeepsNoParent) {
    auto* self = new Node("s");
    // Takes a reference by hand in place of a Ref. Listing the node under itself adds a second
    // one, which would keep it alive for good if removeChild did not drop it.
    self->incRef();
    self->addChild("me", self);
    EXPECT_EQ(self->getNumChildren(), 1);
    EXPECT_EQ(self->getParent(), nullptr);
    self->removeChild(self); // breaks the cycle
    // Only the reference taken by hand is left, and decRef then frees the node.
    EXPECT_EQ(self->refCount(), 1);
    self->decRef();
}

TEST(ObjectChildren, SameChildTwice) {
    Ref<Node> parent(new Node("p"));
    Ref<Node> child(new Node("c"));
    parent->addChild("a", child.get());
    parent->addChild("b", child.get());
    // Each listing holds its own reference: one for the Ref above plus two for the names a and b.
    EXPECT_EQ(child->refCount(), 3);
    // Removal by pointer takes out one listing, the earliest, so b moves down to index 0.
    parent->removeChild(child.get());
    EXPECT_EQ(parent->getNumChildren(), 1);
    EXPECT_EQ(parent->childName(0), "b");
    EXPECT_EQ(parent->childIndex(child.get()), 0);
    EXPECT_EQ(child->getParent(), parent.get()); // still listed once
    parent->removeChild(child.get());
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(child->refCount(), 1);
}

TEST(ObjectChildren, IndicesOutOfRange) {
    Ref<Node> parent(new Node("p"));
    parent->addChild("a", new Node("a"));
    // Just below and just past the single valid index 0. Lookups answer with null, an empty name
    // or -1 instead of failing.
    EXPECT_EQ(parent->getChild(-1), nullptr);
    EXPECT_EQ(parent->getChild(1), nullptr);
    EXPECT_EQ(parent->childName(1), "");
    EXPECT_EQ(parent->childName(-1), "");
    EXPECT_EQ(parent->childIndex(nullptr), -1);
    EXPECT_NE(parent->getChild(0), nullptr);
}

TEST(ObjectChildren, FindsDirectChildrenFirst) {
    Ref<Node> root(new Node("root"));
    auto* x = new Node("x");
    auto* deep = new Node("deep");
    auto* y = new Node("y");
    // Puts a t below x, and x is listed before y. A plain depth-first search would meet deep
    // first, so finding y shows that direct children are checked before any descent.
    x->addChild("t", deep);
    root->addChild("x", x);
    root->addChild("t", y);
    EXPECT_EQ(root->findChildByName("t", true), y);
    EXPECT_EQ(root->findChildByName("t", false), y);
    // The list held the only reference to y, so the pointer must not be used after this line.
    root->removeChild(y);
    EXPECT_EQ(root->findChildByName("t", false), nullptr);
    EXPECT_EQ(root->findChildByName("t", true), deep);
    EXPECT_EQ(root->findChildByName("nothing", true), nullptr);
}

TEST(ObjectChildren, RemovalOrderAndLifetime) {
    std::vector<std::string> journal;
    Ref<Node> parent(new Node("p", &journal));
    parent->addChild("a", new Node("a", &journal));
    parent->addChild("b", new Node("b", &journal));
    parent->addChild("c", new Node("c", &journal));
    EXPECT_EQ(parent->getChildren().size(), 3u);
    // The pairs hold no reference: items is still alive when b is removed below, and b is
    // destroyed all the same. Its entry must not be followed after that.
    const auto items = parent->getChildItems();
    EXPECT_EQ(items[1].first, "b");
    // Drops the entries written while the children were added, leaving only what the removal
    // causes.
    journal.clear();
    parent->removeChild(parent->getChild(1));
    EXPECT_EQ(journal, (std::vector<std::string>{"removed b", "destroyed b"}));
    journal.clear();
    // Works from the back of the list, c before a, and finishes each child, hook first and then
    // destruction, before starting on the next.
    parent->removeChildren();
    EXPECT_EQ(journal, (std::vector<std::string>{"removed c", "destroyed c", "removed a",
                                                  "destroyed a"}));
}

// A child that outlives the parent it was removed from must not point back at it.
TEST(ObjectChildren, RemovedChildForgetsItsParent) {
    // Declared outside the blocks so that it survives both parents.
    Ref<Node> child(new Node("c"));
    {
        Ref<Node> parent(new Node("p"));
        parent->addChild("c", child.get());
        ASSERT_EQ(child->getParent(), parent.get());
        parent->removeChild(child.get());
        EXPECT_EQ(child->getParent(), nullptr);
    }
    {
        // Also when the parent goes away while still holding it.
        Ref<Node> parent(new Node("p"));
        parent->addChild("c", child.get());
    }
    EXPECT_EQ(child->getParent(), nullptr);
    // Both parents have given back their references, the first by removeChild and the second by
    // being destroyed.
    EXPECT_EQ(child->refCount(), 1);

    // A child already moved under another parent keeps that one.
    Ref<Node> first(new Node("first"));
    Ref<Node> second(new Node("second"));
    first->addChild("c", child.get());
    // Listing the child a second time moves its parent pointer to second but leaves it in first's
    // list. Removal may therefore clear the pointer only when it still names the parent doing the
    // removing.
    second->addChild("c", child.get());
    first->removeChild(child.get());
    EXPECT_EQ(child->getParent(), second.get());
}

TEST(ObjectChildren, SetParent) {
    Ref<Node> a(new Node("a"));
    Ref<Node> b(new Node("b"));
    // Sets the back pointer alone: b neither lists a nor gains or takes a reference, so its count
    // stays at 1.
    a->setParent(b.get());
    EXPECT_EQ(a->getParent(), b.get());
    EXPECT_EQ(b->getNumChildren(), 0);
    EXPECT_EQ(b->refCount(), 1);
    // Naming the object itself clears the parent, in line with a node listed as its own child.
    a->setParent(a.get());
    EXPECT_EQ(a->getParent(), nullptr);
}

class CustomPropertyTest : public ::testing::Test {
protected:
    // As a fixture member it is built before each test body and destroyed after it, so it spans
    // the type lookups made there.
    SampleTypes types;
};

TEST_F(CustomPropertyTest, StoresWhateverIsWrittenWithAWarning) {
    Ref<Object> object(new Object);
    // The initial value fixes the declared type as Double. Later writes can store another kind
    // without changing that declaration.
    ASSERT_TRUE(object->addCustomProperty("gain", Variant(1.0)));
    LogCapture capture(LogLevel::WARNING);
    EXPECT_TRUE(object->setProperty("gain", Variant(2)));
    EXPECT_EQ(capture.messages(),
              std::vector<std::string>{"Assigning Int to Double custom property"});
    Variant value;
    ASSERT_TRUE(object->getProperty("gain", value));
    EXPECT_TRUE(value.equals(Variant(2)));
    EXPECT_EQ(object->findProperty("gain")->type, VariantType::Double);
    // Refused because of the name alone, and the message is read with back() since the capture
    // still holds the earlier warning.
    EXPECT_FALSE(object->addCustomProperty("gain", Variant(5)));
    EXPECT_EQ(capture.messages().back(), "Duplicate custom property 'gain'");
}

TEST_F(CustomPropertyTest, RangeKindsMustMatchAndAreNotEnforced) {
    Ref<Object> object(new Object);
    LogCapture capture(LogLevel::WARNING);
    // The value and minimum are Int but the maximum is Double, which is enough to refuse the
    // property and leave nothing behind under its name.
    EXPECT_FALSE(object->addCustomProperty("level", Variant(5), Variant(0), Variant(10.0)));
    EXPECT_EQ(capture.messages(),
              std::vector<std::string>{"Incorrect min/max range types for custom property"});
    EXPECT_EQ(object->findProperty("level"), nullptr);
    ASSERT_TRUE(object->addCustomProperty("level", Variant(5), Variant(0), Variant(10)));
    // 99 lies above the maximum of 10 and is stored unclamped. The range is information for the
    // reader of the property, not a limit.
    EXPECT_TRUE(object->setProperty("level", Variant(99)));
    Variant value;
    object->getProperty("level", value);
    EXPECT_TRUE(value.equals(Variant(99)));
    const PropertyInfo* level = object->findProperty("level");
    EXPECT_TRUE(level->min.equals(Variant(0)));
    // The default keeps the initial 5 even though the current value is now 99.
    EXPECT_TRUE(level->def.equals(Variant(5)));
}

TEST_F(CustomPropertyTest, ListedAfterTheTypesOwnInNameOrder) {
    Ref<Object> object = TypeInfo::instantiate("SampleItem");
    object->addCustomProperty("z", Variant(1));
    object->addCustomProperty("m", Variant(2));
    // Accepted although the type already has a weight. Both are listed, but a lookup by name
    // reaches only the type's own.
    object->addCustomProperty("weight", Variant("shadowed"));
    std::vector<std::string> names;
    for (const PropertyInfo* prop : object->getProperties())
        names.push_back(prop->name);
    // The custom ones follow in name order, m, weight, z, not in the order z, m, weight in which
    // they were added.
    EXPECT_EQ(names, (std::vector<std::string>{"weight", "m", "weight", "z"}));
    // The type's own property wins the name.
    EXPECT_EQ(object->findProperty("weight"), TypeInfo::get("SampleItem")->findProperty("weight"));

    PropertyInfo* m = object->findProperty("m");
    EXPECT_TRUE(object->removeCustomProperty(m));
    // Only properties added to this object can be removed this way, so one that belongs to the
    // type is refused.
    EXPECT_FALSE(object->removeCustomProperty(TypeInfo::get("SampleItem")->findProperty("weight")));
    EXPECT_EQ(object->findProperty("m"), nullptr);
    object->removeCustomProperties();
    // The remaining property is the type's own weight, while the custom weight and z are gone.
    EXPECT_EQ(object->getProperties().size(), 1u);
}

TEST_F(CustomPropertyTest, UnregisteredClassHasNoTypeName) {
    Ref<Node> node(new Node("n"));
    LogCapture capture(LogLevel::ERROR);
    EXPECT_EQ(node->getTypeName(), "");
    EXPECT_EQ(capture.messages(), std::vector<std::string>{"Could not find typename for object"});
    // Node derives from Object in C++, but that alone does not make it an instance as far as
    // reflection is concerned.
    EXPECT_FALSE(node->isInstanceOf(TypeInfo::get("Object")));
}

TEST(PropertyChanged, IntSequence) {
    SampleTypes types;
    Ref<Object> object = TypeInfo::instantiate("SampleItem");
    auto& item = static_cast<SampleItem&>(*object);
    // Written straight to the member, so the change can only be noticed by comparing the current
    // value with the one last handed out.
    item.weight = 3;
    Variant out;
    // The first query counts as a change because nothing has been handed out before. Later ones
    // compare with the previous query: 3 again is no change, 4 is.
    EXPECT_TRUE(object->propertyChanged("weight", out));
    EXPECT_TRUE(out.equals(Variant(3)));
    EXPECT_FALSE(object->propertyChanged("weight", out));
    item.weight = 4;
    EXPECT_TRUE(object->propertyChanged("weight", out));
    EXPECT_TRUE(out.equals(Variant(4)));
    // An unchanged value is handed out too.
    out = Variant("stale");
    EXPECT_FALSE(object->propertyChanged("weight", out));
    EXPECT_TRUE(out.equals(Variant(4)));
    EXPECT_FALSE(object->propertyChanged("nothing", out));
    // The cast selects the overload that takes a property instead of a name.
    EXPECT_FALSE(object->propertyChanged(static_cast<const PropertyInfo*>(nullptr), out));
}

TEST(PropertyChanged, WithoutAccessor) {
    Ref<Object> object(new Object);
    Ref<PropertyInfo> bare(new PropertyInfo);
    Variant out(7);
    // With no accessor there is no value to read, so out keeps its 7, unlike the unchanged case,
    // where the current value is still written.
    EXPECT_FALSE(object->propertyChanged(bare.get(), out));
    EXPECT_TRUE(out.equals(Variant(7)));
}

// NaN and the invalid timecode equal nothing, so they count as changed on every pass; vectors
// and maps compare element by element.
TEST(PropertyChanged, ValuesThatNeverCompareEqual) {
    Ref<Object> object(new Object);
    object->addCustomProperty("nan", Variant(std::nan("")));
    object->addCustomProperty("tc", Variant(Timecode{}));
    object->addCustomProperty("map", Variant(VariantMap{{"a", Variant(1)}}));
    object->addCustomProperty("list", Variant(VariantVector{Variant(1), Variant("b")}));
    Variant out;
    // The first pass would report a change for any value, so it is the second that shows these two
    // never settle.
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_TRUE(object->propertyChanged("nan", out));
        EXPECT_TRUE(object->propertyChanged("tc", out));
    }
    for (const char* name : {"map", "list"}) {
        EXPECT_TRUE(object->propertyChanged(name, out)) << name;
        EXPECT_FALSE(object->propertyChanged(name, out)) << name;
    }
    // A newly built list with equal elements is not a change, because contents are compared and
    // not identity.
    object->setProperty("list", Variant(VariantVector{Variant(1), Variant("b")}));
    EXPECT_FALSE(object->propertyChanged("list", out));
    // Int 1 and Double 1.0 differ in kind, so this does count as a change.
    object->setProperty("list", Variant(VariantVector{Variant(1.0), Variant("b")}));
    EXPECT_TRUE(object->propertyChanged("list", out));
}

} // namespace
} // namespace tessarine::test
