// The sample class end to end: registered, made by type name, read and written by property
// name, invoked with named arguments, described as JSON and schema.
#include "reflect_sample.h"
#include "support/log_capture.h"

#include "glimvane/core/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tessarine::test {
namespace {

// Members are constructed in declaration order, so types must stay ahead of object, whose
// initializer looks the class up by name. Each test gets its own pair.
class SampleTest : public ::testing::Test {
protected:
    SampleTypes types;
    Ref<Object> object = TypeInfo::instantiate("Sample");
    // The cast is unchecked and relies on the object having been made as "Sample".
    Sample& sample() { return static_cast<Sample&>(*object); }
    // A failed read is recorded as a test failure, but the test goes on with an empty Variant.
    Variant read(const char* name) {
        Variant value;
        EXPECT_TRUE(object->getProperty(name, value)) << name;
        return value;
    }
};

TEST_F(SampleTest, InstantiatedByTypeNameWithItsDescription) {
    ASSERT_TRUE(object);
    // The fixture's own Ref is the only holder.
    EXPECT_EQ(object->refCount(), 1);
    EXPECT_EQ(object->getTypeName(), "Sample");
    EXPECT_TRUE(object->isInstanceOf(TypeInfo::get("Object")));
    EXPECT_FALSE(object->isInstanceOf(TypeInfo::get("SampleItem")));
    EXPECT_TRUE(TypeInfo::get("Sample")->isFrozen());
    // Looking up by C++ type and by registered name must lead to the same description.
    EXPECT_EQ(TypeInfo::get(typeid(Sample)), TypeInfo::get("Sample"));
    EXPECT_FALSE(TypeInfo::instantiate("Nope"));
}

TEST_F(SampleTest, ReadsEveryKindByName) {
    EXPECT_TRUE(read("count").equals(Variant(5)));
    EXPECT_TRUE(read("enabled").equals(Variant(false)));
    EXPECT_TRUE(read("gain").equals(Variant(1.0)));
    EXPECT_TRUE(read("label").equals(Variant("none")));
    // An enum member reads as the name of its value, not as a number.
    EXPECT_TRUE(read("shape").equals(Variant("circle")));
    EXPECT_TRUE(read("tint").equals(Variant(Color{1.0f, 0.5f, 0.25f, 1.0f})));
    // An invalid timecode equals nothing, not even another invalid one, so only the type is
    // compared.
    EXPECT_EQ(read("position").type(), VariantType::Timecode);
    EXPECT_TRUE(read("settings").equals(Variant(VariantMap{})));
    EXPECT_TRUE(read("tags").equals(Variant(std::vector<std::string>{})));
    EXPECT_TRUE(read("version").equals(Variant("2.1")));

    // The 42 shows that a failed read leaves the caller's value alone.
    Variant untouched(42);
    EXPECT_FALSE(object->getProperty("missing", untouched));
    EXPECT_TRUE(untouched.equals(Variant(42)));
    // False means that there is no such property; a value that does not fit still returns true, as
    // the next tests show.
    EXPECT_FALSE(object->setProperty("missing", Variant(1)));
}

// Every write converts the value to the member's type; none is refused.
TEST_F(SampleTest, WritesCoerceEveryKind) {
    // Holds the value handed to setProperty and the value expected back after conversion.
    struct Case {
        const char* property;
        Variant written;
        Variant readBack;
    };
    // NaN differs from zero, so it converts to true.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // What a colour property holds after a write that is not a colour; the text "red" is not
    // looked up as a name.
    const Color black{0.0f, 0.0f, 0.0f, 1.0f};
    const Case cases[] = {
        {"count", Variant(true), Variant(1)},
        {"count", Variant(77), Variant(77)},
        {"count", Variant(0x100000005LL), Variant(5)}, // an int keeps the low 32 bits
        {"count", Variant(-2.7), Variant(-2)},         // truncated toward zero
        {"count", Variant("12"), Variant(0)},          // other kinds give 0
        {"enabled", Variant(2), Variant(true)},
        {"enabled", Variant(""), Variant(false)},
        {"enabled", Variant(nan), Variant(true)},
        {"gain", Variant(true), Variant(1.0)},
        {"gain", Variant(3), Variant(3.0)},
        {"gain", Variant(0.25), Variant(0.25)},
        {"gain", Variant("1.5"), Variant(0.0)},
        {"label", Variant(5), Variant("5")},
        {"label", Variant(2.0), Variant("2.00000000000000000000")},
        {"label", Variant(1.5), Variant("1.50000000000000000000")},
        {"label", Variant(true), Variant("true")},
        {"shape", Variant("square"), Variant("square")},
        {"shape", Variant(2), Variant("triangle")},
        {"tint", Variant(Color{0.0f, 1.0f, 0.0f, 0.5f}), Variant(Color{0.0f, 1.0f, 0.0f, 0.5f})},
        {"tint", Variant("red"), Variant(black)},
        {"tags", Variant(std::vector<std::string>{"a", "b"}),
         Variant(std::vector<std::string>{"a", "b"})},
        {"tags", Variant("a"), Variant(std::vector<std::string>{})},
        {"settings", Variant(VariantMap{{"k", Variant(1)}}), Variant(VariantMap{{"k", Variant(1)}})},
        {"settings", Variant(3), Variant(VariantMap{})},
        {"position", Variant(Timecode{100, 25.0, false}), Variant(Timecode{100, 25.0, false})},
    };
    for (const Case& c : cases) {
        // A new object for each case starts from the defaults, which makes fallbacks visible:
        // writing "12" to count gives 0 where 5 stood, so the write was carried out and not
        // skipped.
        Ref<Object> fresh = TypeInfo::instantiate("Sample");
        EXPECT_TRUE(fresh->setProperty(c.property, c.written)) << c.property;
        Variant value;
        ASSERT_TRUE(fresh->getProperty(c.property, value));
        EXPECT_TRUE(value.equals(c.readBack))
            << c.property << " written " << c.written.asString() << " read " << value.asString();
    }
}

TEST_F(SampleTest, WritesThatChangeNothing) {
    // Starts away from the default circle, so that falling back to the default would be noticed as
    // well.
    sample().shape = Shape::square;
    EXPECT_TRUE(object->setProperty("shape", Variant("hexagon"))); // unknown name
    EXPECT_TRUE(object->setProperty("shape", Variant(1.0)));       // neither name nor number
    EXPECT_EQ(sample().shape, Shape::square);

    // A number without a name is stored and reads back as that number.
    EXPECT_TRUE(object->setProperty("shape", Variant(7)));
    EXPECT_EQ(int(sample().shape), 7);
    EXPECT_TRUE(read("shape").equals(Variant(7)));

    // Read-only: the write is accepted and ignored.
    EXPECT_TRUE(object->setProperty("version", Variant("9")));
    EXPECT_TRUE(read("version").equals(Variant("2.1")));

    // A Timecode property given anything else holds the invalid timecode.
    sample().position = Timecode{10, 25.0, false};
    EXPECT_TRUE(object->setProperty("position", Variant(10)));
    EXPECT_FALSE(sample().position.isValid());
}

// Each call is recorded as name/count/level, with the level to two decimals, so the strings at the
// end show both the defaults and the conversions.
TEST_F(SampleTest, NamedArgumentsWithDefaults) {
    const MethodInfo* configure = object->getTypeInfo()->findMethod("configure");
    ASSERT_NE(configure, nullptr);
    // Only name is given, so count becomes 1 and level 0.5, recorded as "a/1/0.50".
    EXPECT_TRUE(configure->invoke(object.get(), VariantMap{{"name", Variant("a")}}));
    // Arguments are matched by name, whatever their order here. They are converted as property
    // writes are: 7 becomes "7" and 3.9 is cut to 3.
    EXPECT_TRUE(configure->invoke(
        object.get(), VariantMap{{"level", Variant(2)}, {"name", Variant(7)}, {"count", Variant(3.9)}}));
    // A plain list is matched by position: true becomes 1 and the text "x" becomes 0 for the
    // level.
    EXPECT_TRUE(configure->invoke(object.get(), std::vector<Variant>{Variant("p"), Variant(true),
                                                                      Variant("x")}));
    EXPECT_EQ(sample().calls, (std::vector<std::string>{"a/1/0.50", "7/3/2.00", "p/1/0.00"}));
}

// In the third case an empty name, an unknown name and a missing required argument meet, yet only
// the empty name is reported, so checking ends at the first problem. In the last case an argument
// given without a value is an error; the default is not used in its place.
TEST_F(SampleTest, RefusedArgumentsCallNothing) {
    const MethodInfo* configure = object->getTypeInfo()->findMethod("configure");
    struct Case {
        VariantMap args;
        const char* error;
    };
    const Case cases[] = {
        {{{"count", Variant(2)}}, "No required argument given for 'name'"},
        {{{"name", Variant("a")}, {"speed", Variant(2)}}, "Parameter 'speed' does not exist"},
        {{{"", Variant(1)}, {"zzz", Variant(1)}}, "Empty parameter name"},
        {{{"count", Variant()}, {"name", Variant("a")}}, "No value given for argument count"},
    };
    for (const Case& c : cases) {
        // Capturing from WARNING up means that an extra warning beside the expected error would
        // fail the comparison too.
        LogCapture capture(LogLevel::WARNING);
        EXPECT_FALSE(configure->invoke(object.get(), c.args)) << c.error;
        EXPECT_EQ(capture.messages(), std::vector<std::string>{c.error});
        EXPECT_EQ(capture.entries().at(0).level, LogLevel::ERROR);
    }
    LogCapture capture(LogLevel::WARNING);
    // A positional list must have all three arguments. Defaults are not filled in here, and the
    // refusal is logged as a warning, not an error.
    EXPECT_FALSE(configure->invoke(object.get(), std::vector<Variant>{Variant("a"), Variant(1)}));
    EXPECT_EQ(capture.messages(), std::vector<std::string>{"Incorrect number of arguments"});
    EXPECT_EQ(capture.entries().at(0).level, LogLevel::WARNING);
    // Covers every refused call above, since they all used the same object.
    EXPECT_TRUE(sample().calls.empty());
}

// The exact text expected, so any change to the sample's properties has to be repeated here. Keys
// are sorted within each object, while the properties keep their own order, count first. Whole
// doubles print without decimals, as gain shows with 1 and 2, and only shape has a list of enums.
constexpr const char* kSampleJson =
    R"({"name":"Sample","properties":[)"
    R"({"def":5,"flags":0,"guiHint":"","max":100,"min":0,"name":"count","type":"Int"},)"
    R"({"def":false,"flags":0,"guiHint":"","max":null,"min":null,"name":"enabled","type":"Bool"},)"
    R"({"def":1,"flags":0,"guiHint":"","max":2,"min":0,"name":"gain","type":"Double"},)"
    R"({"def":"none","flags":0,"guiHint":"","max":null,"min":null,"name":"label","type":"String"},)"
    R"({"def":"circle","enums":["circle","square","triangle"],"flags":0,"guiHint":"",)"
    R"("max":null,"min":null,"name":"shape","type":"String"},)"
    R"({"def":[1,0.5,0.25,1],"flags":0,"guiHint":"","max":null,"min":null,"name":"tint",)"
    R"("type":"Color"},)"
    R"({"def":null,"flags":0,"guiHint":"","max":null,"min":null,"name":"position",)"
    R"("type":"Timecode"},)"
    R"({"def":{},"flags":0,"guiHint":"","max":null,"min":null,"name":"settings",)"
    R"("type":"VariantMap"},)"
    R"({"def":[],"flags":0,"guiHint":"","max":null,"min":null,"name":"tags",)"
    R"("type":"StringArray"},)"
    R"({"def":"","flags":0,"guiHint":"","max":null,"min":null,"name":"version",)"
    R"("type":"String"}],"version":"1.0.0"})";

TEST_F(SampleTest, JsonDescriptionPrintsAndReadsBack) {
    Json described;
    object->getTypeInfo()->toJson(described);
    EXPECT_EQ(described.toString(), kSampleJson);

    // Read back into a fresh description, it prints the same text again.
    TypeInfo copy;
    LogCapture capture(LogLevel::WARNING);
    // Everything after this reads the parsed copy, so a failure ends the test.
    ASSERT_TRUE(copy.parseJson(described));
    EXPECT_TRUE(capture.entries().empty());
    Json again;
    copy.toJson(again);
    EXPECT_EQ(again.toString(), kSampleJson);
    EXPECT_EQ(copy.name, "Sample");
    // Read descriptions are listed but not found by name, and cannot read or write.
    ASSERT_EQ(copy.getProperties().size(), 10u);
    EXPECT_EQ(copy.findProperty("count"), nullptr);
    EXPECT_FALSE(copy.getProperties()[0]->accessor);
}

TEST_F(SampleTest, SchemaText) {
    {
        LogCapture capture(LogLevel::ERROR);
        // The fixture has already registered this type, so the call must log one error and leave
        // the first description in place for the schema check that follows.
        SampleItem::registerType(); // refused: already registered, nothing changes
        EXPECT_EQ(capture.messages(),
                  std::vector<std::string>{"Type 'SampleItem' is already registered"});
    }
    // Here the properties are keys of a map and come out sorted, unlike the JSON list. Limits
    // appear only for count and gain, and defaults only for method parameters. Doubles print with
    // twenty decimals, so the 2 of the JSON text is 2.00000000000000000000 here.
    const std::string expected =
        "{items: {methods: {}, name: SampleItem, properties: {weight: {type: Int}}}, "
        "methods: {configure: {parameters: {count: {default: 1, type: Int}, "
        "level: {default: 0.50000000000000000000, type: Double}, "
        "name: {default: , type: String}}}}, "
        "name: Sample, "
        "properties: {count: {max: 100, min: 0, type: Int}, enabled: {type: Bool}, "
        "gain: {max: 2.00000000000000000000, min: 0.00000000000000000000, type: Double}, "
        "label: {type: String}, position: {type: Timecode}, settings: {type: VariantMap}, "
        "shape: {enum: [circle, square, triangle], type: String}, tags: {type: StringArray}, "
        "tint: {type: Color}, version: {type: String}}}";
    EXPECT_EQ(object->getTypeInfo()->schema().asString(), expected);
}

// Reports exactly the properties whose value differs from the one seen last time.
TEST_F(SampleTest, PropertyChangedReportsExactlyTheChangedOnes) {
    const std::vector<PropertyInfo*> properties = object->getProperties();
    // Calling this has an effect: propertyChanged remembers the value it has seen, so a second
    // call without a write in between returns nothing.
    auto changed = [&] {
        std::vector<std::string> names;
        for (const PropertyInfo* prop : properties) {
            Variant value;
            if (object->propertyChanged(prop, value))
                names.push_back(prop->name);
        }
        return names;
    };
    // First pass: everything that holds a value. (An invalid timecode equals nothing, so it
    // would be reported on every pass.)
    sample().position = Timecode{0, 25.0, false};
    EXPECT_EQ(changed(), (std::vector<std::string>{"count", "enabled", "gain", "label", "shape",
                                                    "tint", "position", "settings", "tags",
                                                    "version"}));
    EXPECT_TRUE(changed().empty());

    sample().settings = VariantMap{{"a", Variant(VariantVector{Variant(1), Variant("x")})}};
    sample().count = 6;
    // Names come in the order of the property list, not of the writes: count was set last but is
    // listed first.
    EXPECT_EQ(changed(), (std::vector<std::string>{"count", "settings"}));
    EXPECT_TRUE(changed().empty());

    // An equal copy of a container is no change; a change deep inside one is.
    sample().settings = VariantMap{{"a", Variant(VariantVector{Variant(1), Variant("x")})}};
    // The tags were already empty, so this write is no change either.
    sample().tags = {};
    EXPECT_TRUE(changed().empty());
    // Only the second entry of the inner list differs, "y" for "x", so the comparison has to go
    // through all levels.
    sample().settings = VariantMap{{"a", Variant(VariantVector{Variant(1), Variant("y")})}};
    sample().tags = {"t"};
    EXPECT_EQ(changed(), (std::vector<std::string>{"settings", "tags"}));

    Variant out;
    // Asking by name uses the same memory as the passes above. The last pass has already seen this
    // value, so the answer is false, yet the current value is still written to out.
    EXPECT_FALSE(object->propertyChanged("settings", out));
    EXPECT_EQ(out.asString(), "{a: [1, y]}");
}

} // namespace
} // namespace tessarine::test
