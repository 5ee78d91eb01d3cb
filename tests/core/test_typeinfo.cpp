// The type registry: registration and its refusals, inheritance and freezing, methods, hints,
// JSON descriptions and schema.
#include "reflect_sample.h"
#include "support/log_capture.h"

#include "glimvane/core/json.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace tessarine::test {
namespace {

// Deriving from Object lets the factory and accessor templates below work on it; a and ping are
// the two members that addBase exposes.
struct Base : Object {
    int a = 1;
    void ping() { ++pings; }
    int pings = 0;
};
// Neither type adds members. They exist to supply type_index values that differ from Base's,
// because the registry refuses one index under two names.
struct Derived : Base {};
struct Other : Object {};

// The registry is reached through static functions, so its contents would outlast a test. The
// fixture gives each test a registry holding Object alone and empties it afterwards.
class TypeRegistryTest : public ::testing::Test {
protected:
    // Object has to be present first, since addBase looks it up by name to pass as the base type.
    void SetUp() override { Object::registerType(); }
    // Names can be registered once, so a leftover "Base" would make the next test's addBase fail.
    // TypeInfo pointers from a test must not be used after this.
    void TearDown() override { TypeInfo::removeAll(); }

    // Returns a type that is not frozen yet and has no factory, with one property, one method and
    // one child. Tests count on those numbers and on that state.
    TypeInfo* addBase() {
        TypeInfo* base = TypeInfo::add("Base", typeid(Base), TypeInfo::get("Object"));
        base->addInt("a", 1, new AccessorImpl<Base, int, &Base::a>, "A");
        base->addMethod("ping", new MethodImpl(&Base::ping));
        // The child is recorded by type_index, so Other need not be registered yet. The schema
        // test registers it before asking for the schema.
        base->children.push_back({"kid", typeid(Other)});
        return base;
    }
};

// Each refusal returns null, logs one error and leaves the registry as it was.
TEST_F(TypeRegistryTest, RefusedRegistrations) {
    struct Case {
        const char* name;
        std::type_index index;
        // Picks the overload that takes a base pointer and passes nullptr to it, which is what
        // TypeInfo::get yields for an unknown name.
        bool withBase;
        const char* error;
    };
    // The first row has a taken name with a free index, the next two a free name with Object's
    // index. The third also passes a null base, yet the index error is reported, so the index is
    // checked before the base. Only the last row gets as far as the base check.
    const Case cases[] = {
        {"Object", typeid(Other), false, "Type 'Object' is already registered"},
        {"X", typeid(Object), false, "Type 'X' is already registered under different type_index"},
        {"X", typeid(Object), true, "Type 'X' is already registered under different type_index"},
        {"B", typeid(Base), true, "Base type for 'B' not registered"},
    };
    const TypeInfo* object = TypeInfo::get("Object");
    for (const Case& c : cases) {
        LogCapture capture(LogLevel::ERROR);
        // Leaving the base out is not the same as passing null: only the three-argument call can
        // complain about a missing base.
        const TypeInfo* added = c.withBase ? TypeInfo::add(c.name, c.index, nullptr)
                                           : TypeInfo::add(c.name, c.index);
        EXPECT_EQ(added, nullptr);
        EXPECT_EQ(capture.messages(), std::vector<std::string>{c.error});
    }
    EXPECT_EQ(TypeInfo::get("Object"), object);
    EXPECT_EQ(TypeInfo::get("X"), nullptr);
    EXPECT_EQ(TypeInfo::getAll().size(), 1u);
    // The first row offered this index under a taken name; the refusal must not leave the index
    // behind without a name.
    EXPECT_EQ(TypeInfo::get(typeid(Other)), nullptr);
}

// A derived type takes its base's properties, methods and children once, when it is added. A
// property added to the base later would be missing from the derived type, and freezing the base
// rules that out.
TEST_F(TypeRegistryTest, DerivedTypeCopiesAndFreezesItsBase) {
    TypeInfo* base = addBase();
    TypeInfo* derived = TypeInfo::add("Derived", typeid(Derived), base);
    ASSERT_NE(derived, nullptr);
    EXPECT_TRUE(base->isFrozen());
    EXPECT_FALSE(derived->isFrozen());

    LogCapture capture(LogLevel::ERROR);
    // The refusal is a logged error and not an exception, so the property count has to be checked
    // as well.
    base->addInt("late", 0, new AccessorImpl<Base, int, &Base::a>, "refused");
    EXPECT_EQ(capture.messages(), std::vector<std::string>{"Cant edit frozen type"});
    EXPECT_EQ(base->getProperties().size(), 1u);

    derived->addBool("b", true, nullptr, "B");
    ASSERT_EQ(derived->getProperties().size(), 2u);
    // Inherited properties come first and are the same PropertyInfo objects, not duplicates.
    // findProperty searches only a type's own properties, so "a" is in the derived list but is not
    // found by name there.
    EXPECT_EQ(derived->getProperties()[0], base->findProperty("a"));
    EXPECT_EQ(derived->findProperty("a"), nullptr);
    EXPECT_NE(derived->findProperty("b"), nullptr);
    // Unlike findProperty, findMethod also finds what was inherited, and returns the base's own
    // MethodInfo.
    EXPECT_EQ(derived->findMethod("ping"), base->findMethod("ping"));
    EXPECT_EQ(derived->children.size(), 1u);
    EXPECT_EQ(derived->getFactory(), nullptr);

    // The relation holds for a type with itself and across several levels: Derived reaches Object
    // through Base.
    EXPECT_TRUE(derived->isSubtypeOf(base));
    EXPECT_TRUE(derived->isSubtypeOf(derived));
    EXPECT_TRUE(derived->isSubtypeOf(TypeInfo::get("Object")));
    EXPECT_FALSE(base->isSubtypeOf(derived));

    // Methods are not frozen.
    base->addMethod("late", new MethodImpl(&Base::ping));
    EXPECT_NE(base->findMethod("late"), nullptr);
    // The derived type took its methods when it was added, so one added to the base afterwards
    // does not reach it.
    EXPECT_EQ(derived->findMethod("late"), nullptr);
}

// Keeping the first entry matters because derived types and callers may already hold its pointer.
TEST_F(TypeRegistryTest, DuplicateMethodKeepsTheFirst) {
    TypeInfo* base = addBase();
    const MethodInfo* first = base->findMethod("ping");
    LogCapture capture(LogLevel::ERROR);
    base->addMethod("ping", new MethodImpl(&Base::ping));
    EXPECT_EQ(capture.messages(), std::vector<std::string>{"Method 'ping' already defined"});
    EXPECT_EQ(base->findMethod("ping"), first);
    EXPECT_EQ(base->getMethods().size(), 1u);
}

TEST_F(TypeRegistryTest, InstantiateNeedsAFactoryAndFreezes) {
    TypeInfo* base = addBase();
    {
        LogCapture capture(LogLevel::ERROR);
        EXPECT_FALSE(base->instantiate());
        // The static form finds the type by name and ends in the same error, hence the two equal
        // messages expected below.
        EXPECT_FALSE(TypeInfo::instantiate("Base"));
        EXPECT_EQ(capture.messages(),
                  (std::vector<std::string>{"Can't instantiate abstract type 'Base'",
                                            "Can't instantiate abstract type 'Base'"}));
        // Only a successful instantiation freezes the type; failed attempts leave it editable.
        EXPECT_FALSE(base->isFrozen());
    }
    Ref<ObjectFactory> factory(new ObjectFactoryImpl<Base>);
    base->setFactory(factory.get());
    // Setting the same factory again must not count it twice. The total stays at 2: one reference
    // for the local Ref and one for the type.
    base->setFactory(factory.get());
    EXPECT_EQ(factory->refCount(), 2);
    Ref<Object> made = base->instantiate();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->getTypeInfo(), base);
    EXPECT_TRUE(base->isFrozen());
    // Freezing does not cover the factory. Clearing it releases the type's reference, so the count
    // falls from 2 to 1, even while the made object is alive.
    base->setFactory(nullptr);
    EXPECT_EQ(factory->refCount(), 1);
}

// Pipelines, players and clients create objects of one type from threads of their own; each
// instantiation freezes the type (the thread sanitizer build checks that they can).
TEST_F(TypeRegistryTest, ThreadsInstantiateOneTypeAtOnce) {
    TypeInfo* base = addBase();
    base->setFactory(new ObjectFactoryImpl<Base>);
    std::atomic<int> made{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            // The temporary Ref is dropped at once, so objects are destroyed as well as created
            // concurrently. Failures show up as a low count.
            for (int i = 0; i < 200; ++i)
                made += base->instantiate() ? 1 : 0;
        });
    // The threads use base and made by reference, so they must end before the checks and before
    // TearDown empties the registry.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(made.load(), 8 * 200);
    EXPECT_TRUE(base->isFrozen());
}

TEST_F(TypeRegistryTest, GuiHintsOnOwnPropertiesOnly) {
    TypeInfo* base = addBase();
    TypeInfo* derived = TypeInfo::add("Derived", typeid(Derived), base);
    // Base is already frozen here, because Derived was added above, yet hints are still accepted.
    // A second value for the same key replaces the first.
    base->guiHint("a", "widget", "slider");
    base->guiHint("a", "widget", "spin");
    EXPECT_EQ(base->findProperty("a")->hints.at("widget").asString(), "spin");
    LogCapture capture(LogLevel::ERROR);
    base->guiHint("nope", "k", "v");
    // Hints use the same own-properties lookup as findProperty, so the inherited "a" is refused on
    // Derived.
    derived->guiHint("a", "k", "v");
    EXPECT_EQ(capture.messages(),
              (std::vector<std::string>{"No such property 'nope'", "No such property 'a'"}));
}

TEST_F(TypeRegistryTest, ParameterNames) {
    TypeInfo* base = addBase();
    // The method belongs to Sample, not Base. That does no harm here, as the test looks only at
    // the parameter types deduced from its signature and never calls it.
    base->addMethod("two", new MethodImpl(&Sample::configure));
    MethodInfo* two = base->findMethod("two");
    ASSERT_EQ(two->parameters.size(), 3u);
    EXPECT_EQ(two->parameters[0].type, VariantType::String);
    EXPECT_EQ(two->parameters[1].type, VariantType::Int);
    EXPECT_EQ(two->parameters[2].type, VariantType::Double);
    EXPECT_EQ(two->findParameter(""), nullptr); // even though every name is still empty
    // C++ signatures carry no parameter names, so they are filled in by hand after registration.
    two->parameters[1].name = "n";
    EXPECT_EQ(two->findParameter("n"), &two->parameters[1]);
    EXPECT_EQ(two->findParameter("m"), nullptr);
}

TEST_F(TypeRegistryTest, EmptyTypeJson) {
    Json out;
    TypeInfo::get("Object")->toJson(out);
    EXPECT_EQ(out.toString(), R"({"name":"Object","properties":[],"version":"1.0.0"})");
    // This TypeInfo is built directly and never enters the registry, so reading the name "Object"
    // back does not clash with the registered type.
    TypeInfo copy;
    EXPECT_TRUE(copy.parseJson(out));
    EXPECT_EQ(copy.name, "Object");
}

// Members are read in the order name, properties, version. Reading ends at the first bad one and
// what was read before it stays in the object.
TEST_F(TypeRegistryTest, JsonReadingStopsAtTheFirstBadMember) {
    struct Case {
        const char* json;
        const char* error; // "" for none
        const char* name;
        size_t properties;
    };
    // In the second row the name "T" survives although properties is missing. In the last row the
    // first property is complete and is kept, giving a count of 1, while the unknown type "Nope"
    // makes the second fail without a logged error.
    const Case cases[] = {
        {R"({"properties":[],"version":"1"})", "'name' not found or not a string", "", 0},
        {R"({"name":"T","version":"1"})", "'properties' not found or not a string", "T", 0},
        {R"({"name":"T","properties":{},"version":"1"})", "'properties' not found or not a string",
         "T", 0},
        {R"({"name":"T","properties":[]})", "'version' not found or not a string", "T", 0},
        {R"({"name":"T","properties":[{"type":"Int","def":1,"guiHint":"","max":null,)"
         R"("min":null,"name":"p"}, {"type":"Nope"}],"version":"1"})",
         "", "T", 1},
    };
    for (const Case& c : cases) {
        Json in;
        ASSERT_TRUE(Json::parseString(c.json, in)) << c.json;
        TypeInfo type;
        LogCapture capture(LogLevel::ERROR);
        EXPECT_FALSE(type.parseJson(in)) << c.json;
        EXPECT_EQ(capture.messages(),
                  *c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{});
        EXPECT_EQ(type.name, c.name);
        EXPECT_EQ(type.getProperties().size(), c.properties);
    }
}

// A description without a range or default writes null for them and reads back whole.
TEST(PropertyDescriptionJson, NullRangeAndDefaultReadBack) {
    PropertyInfo flag;
    flag.type = VariantType::Bool;
    flag.name = "on";
    flag.def = Variant(true);
    Json written;
    flag.toJson(written);
    // An unset range is written as null and not left out, because parseJson refuses a description
    // that lacks the max member.
    EXPECT_EQ(written.toString(),
              R"({"def":true,"flags":0,"guiHint":"","max":null,"min":null,"name":"on","type":"Bool"})");

    PropertyInfo read;
    ASSERT_TRUE(read.parseJson(written));
    EXPECT_EQ(read.type, VariantType::Bool);
    EXPECT_TRUE(read.def.equals(Variant(true)));
    EXPECT_EQ(read.min.type(), VariantType::Undefined);
    EXPECT_EQ(read.max.type(), VariantType::Undefined);
    EXPECT_EQ(read.name, "on");

    // No default either (a timecode), and a null range on an Int: null is not read as 0.
    PropertyInfo position;
    position.type = VariantType::Timecode;
    position.name = "position";
    position.toJson(written);
    PropertyInfo again;
    ASSERT_TRUE(again.parseJson(written));
    EXPECT_EQ(again.def.type(), VariantType::Undefined);
    Json reprinted;
    again.toJson(reprinted);
    // Comparing a second printing with the first covers every written member at once.
    EXPECT_EQ(reprinted, written);
}

// The steps run in the order type, def, guiHint, range, name, and a refusal keeps the results of
// the steps before it. The expected columns show how far each row got.
TEST(PropertyDescriptionJson, RefusedMembersKeepEarlierSteps) {
    struct Case {
        const char* json;
        VariantType type;
        bool hasDef;
        const char* guiHint;
    };
    // Without guiHint the default is already set; without max the hint "g" is set too. A Color
    // default with three numbers is refused, so neither default nor hint is stored.
    const Case cases[] = {
        {R"({"type":"Undefined","def":1,"guiHint":"g","max":1,"min":1,"name":"n"})",
         VariantType::Undefined, false, ""},
        {R"({"type":7,"def":1,"guiHint":"g","max":1,"min":1,"name":"n"})", VariantType::Undefined,
         false, ""},
        {R"({"type":"Int","guiHint":"g","max":1,"min":1,"name":"n"})", VariantType::Int, false,
         ""},
        {R"({"type":"Int","def":1,"max":1,"min":1,"name":"n"})", VariantType::Int, true, ""},
        {R"({"type":"Int","def":1,"guiHint":"g","min":1,"name":"n"})", VariantType::Int, true, "g"},
        {R"({"type":"Color","def":[1,2,3],"guiHint":"g","max":1,"min":1,"name":"n"})",
         VariantType::Color, false, ""},
        {R"({"type":"Int","def":1,"guiHint":"g","max":1,"min":1,"name":3})", VariantType::Int,
         true, "g"},
        {R"([1])", VariantType::Undefined, false, ""},
    };
    for (const Case& c : cases) {
        Json in;
        ASSERT_TRUE(Json::parseString(c.json, in)) << c.json;
        PropertyInfo p;
        EXPECT_FALSE(p.parseJson(in)) << c.json;
        EXPECT_EQ(p.type, c.type) << c.json;
        EXPECT_EQ(p.def.type() != VariantType::Undefined, c.hasDef) << c.json;
        EXPECT_EQ(p.guiHint, c.guiHint) << c.json;
        // The name is read last, so it stays empty in every row, even where the JSON holds a valid
        // one.
        EXPECT_EQ(p.name, "") << c.json;
    }
}

TEST(PropertyDescriptionJson, PointerValuesAreLeftOut) {
    PropertyInfo p;
    p.type = VariantType::Pointer;
    p.name = "raw";
    // An address means nothing outside the process, so the def member is absent from the output
    // altogether, where an unset default would be null.
    p.def = Variant::ptr(&p);
    // Only the enum names are written; the values 4 and 9 do not appear in the JSON.
    p.enums = {{"a", 4}, {"b", 9}};
    Json out;
    p.toJson(out);
    EXPECT_EQ(out.toString(), R"({"enums":["a","b"],"flags":0,"guiHint":"","max":null,)"
                              R"("min":null,"name":"raw","type":"Pointer"})");
}

TEST_F(TypeRegistryTest, SchemaOfRangesAndUnnamedParameters) {
    TypeInfo* base = addBase();
    // This overload takes a default and a range: 3, then 0 to 10. The schema shows the range but
    // not the default, while "a", added without a range, shows only its type.
    base->addInt("level", 3, 0, 10, nullptr, "");
    base->addString("text", "", nullptr, "");
    // A range set by hand on a string is ignored by the schema, as the expected text entry shows.
    base->findProperty("text")->min = Variant("a");
    base->findProperty("text")->max = Variant("z");
    // The child entry "kid" holds only a type_index; registering Other lets the schema describe it
    // by name.
    TypeInfo::add("Other", typeid(Other), TypeInfo::get("Object"));
    EXPECT_EQ(base->schema().asString(),
              "{kid: {methods: {}, name: Other, properties: {}}, "
              "methods: {ping: {parameters: {}}}, name: Base, "
              "properties: {a: {type: Int}, level: {max: 10, min: 0, type: Int}, "
              "text: {type: String}}}");

    struct Unary : Object {
        void take(long long) {}
    };
    TypeInfo* unary = TypeInfo::add("Unary", typeid(Unary), TypeInfo::get("Object"));
    unary->addMethod("take", new MethodImpl(&Unary::take));
    // The unnamed parameter appears under an empty key with an empty default, and long long is
    // described as Int.
    EXPECT_EQ(unary->schema().asString(),
              "{methods: {take: {parameters: {: {default: , type: Int}}}}, name: Unary, "
              "properties: {}}");
}

} // namespace
} // namespace tessarine::test
