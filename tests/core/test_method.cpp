// Method calls: named arguments matched to parameters, defaults, refusals, positional calls.
#include "support/log_capture.h"

#include "glimvane/core/method.h"

#include <gtest/gtest.h>

namespace tessarine::test {
namespace {

// Stands in for a real object and leaves evidence of each call: poke raises calls, while pair and
// inspect append a line built from the arguments they received. Tests compare that record with
// what invoke returned, which shows both that an accepted call arrived with converted values and
// that a refused one never ran.
struct Target : Object {
    int calls = 0;
    std::vector<std::string> seen;
    void poke() { ++calls; }
    // Returns false although the tests expect invoke to return true, so invoke's result tells
    // whether the call was made, not what the method answered.
    bool pair(long long a, const std::string& b) {
        seen.push_back(std::to_string(a) + "," + b);
        return false; // the plain invoke drops the result
    }
    // Being const, it also covers binding a const member function. The cast is well defined only
    // because the tests create their Target as a non-const object.
    void inspect(const VariantMap& map, const Variant& any) const {
        const_cast<Target*>(this)->seen.push_back(Variant(map).asString() + "|" + any.asString());
    }
};

// Names are assigned by position and the index is not checked, so the list must not be longer than
// the method's parameter list.
Ref<MethodInfo> describe(Method* method, std::vector<std::string> names) {
    Ref<MethodInfo> info(new MethodInfo);
    info->name = "m";
    info->method = method;
    // Has to run before the loop below, which writes into the entries this call creates.
    method->describeParameters(info->parameters);
    for (size_t i = 0; i < names.size(); ++i)
        info->parameters[i].name = names[i];
    return info;
}

TEST(MethodCall, NoParameters) {
    Ref<Target> target(new Target);
    Ref<MethodInfo> info = describe(new MethodImpl(&Target::poke), {});
    EXPECT_TRUE(info->invoke(target.get(), VariantMap{}));
    LogCapture capture(LogLevel::WARNING);
    // An unknown name refuses the call even when nothing is missing, and calls stays at 1.
    EXPECT_FALSE(info->invoke(target.get(), VariantMap{{"x", Variant(1)}}));
    EXPECT_EQ(capture.messages(), std::vector<std::string>{"Parameter 'x' does not exist"});
    EXPECT_EQ(target->calls, 1);
}

TEST(MethodCall, NamedArgumentsAreConvertedByTheCall) {
    Ref<Target> target(new Target);
    Ref<MethodInfo> info = describe(new MethodImpl(&Target::pair), {"a", "b"});
    // The arguments are matched by name, not by their order here. -3.9 is cut towards zero to -3,
    // and 2.5 becomes text with twenty decimals.
    EXPECT_TRUE(info->invoke(target.get(), VariantMap{{"b", Variant(2.5)}, {"a", Variant(-3.9)}}));
    // Only b gets a default, so the next call may leave it out but must still supply a, where true
    // arrives as 1.
    info->parameters[1].defaultValue = Variant("dflt");
    EXPECT_TRUE(info->invoke(target.get(), VariantMap{{"a", Variant(true)}}));
    EXPECT_EQ(target->seen,
              (std::vector<std::string>{"-3,2.50000000000000000000", "1,dflt"}));
}

TEST(MethodCall, Refusals) {
    Ref<Target> target(new Target);
    Ref<MethodInfo> info = describe(new MethodImpl(&Target::pair), {"a", "b"});
    struct Case {
        VariantMap args;
        const char* error;
    };
    // Each case expects exactly one message, which also fixes which complaint wins. The second has
    // an empty name, an unknown name and neither a nor b, yet only the empty name is reported.
    const Case cases[] = {
        {{{"a", Variant(1)}}, "No required argument given for 'b'"},
        {{{"", Variant(1)}, {"zz", Variant(1)}}, "Empty parameter name"},
        {{{"b", Variant()}, {"c", Variant(1)}}, "No value given for argument b"},
    };
    for (const Case& c : cases) {
        LogCapture capture(LogLevel::WARNING);
        EXPECT_FALSE(info->invoke(target.get(), c.args));
        EXPECT_EQ(capture.messages(), std::vector<std::string>{c.error});
    }
    EXPECT_TRUE(target->seen.empty());
}

TEST(MethodCall, PositionalCountMustMatch) {
    Ref<Target> target(new Target);
    Ref<MethodInfo> info = describe(new MethodImpl(&Target::pair), {"a", "b"});
    LogCapture capture(LogLevel::WARNING);
    const Variant three[] = {Variant(1), Variant("x"), Variant(3)};
    EXPECT_FALSE(info->invoke(target.get(), 3, three));
    EXPECT_EQ(capture.messages(), std::vector<std::string>{"Incorrect number of arguments"});
    // The count decides how much of the array is read, so the third value is ignored here.
    EXPECT_TRUE(info->invoke(target.get(), 2, three));
    EXPECT_EQ(target->seen, std::vector<std::string>{"1,x"});
    // The callable itself refuses a wrong count as well.
    EXPECT_FALSE(info->method->call(target.get(), info.get(), 1, three));
}

TEST(MethodCall, EmptyInfoRefusesSilently) {
    Ref<Target> target(new Target);
    Ref<MethodInfo> info(new MethodInfo);
    // Captures from TRACE so that a message at a lower level than WARNING would also break the
    // expected silence.
    LogCapture capture(LogLevel::TRACE);
    EXPECT_FALSE(info->invoke(target.get(), VariantMap{}));
    EXPECT_FALSE(info->invoke(target.get(), std::vector<Variant>{}));
    EXPECT_TRUE(capture.entries().empty());
}

TEST(MethodCall, ContainerAndVariantParameters) {
    Ref<Target> target(new Target);
    Ref<MethodInfo> info = describe(new MethodImpl(&Target::inspect), {"map", "any"});
    EXPECT_EQ(info->parameters[0].type, VariantType::VariantMap);
    EXPECT_TRUE(info->invoke(target.get(),
                            VariantMap{{"map", Variant(VariantMap{{"k", Variant(1)}})},
                                       {"any", Variant("v")}}));
    // An Int given for a map parameter does not refuse the call: the method receives an empty map,
    // recorded as {}. The Variant parameter takes the 2 as it is.
    EXPECT_TRUE(info->invoke(target.get(), VariantMap{{"map", Variant(1)}, {"any", Variant(2)}}));
    EXPECT_EQ(target->seen, (std::vector<std::string>{"{k: 1}|v", "{}|2"}));
}

struct Answers : Object {
    int32_t status(int32_t code) { return code * 2; }
    std::string text() const { return "done"; }
    double ratio() { return 0.25; }
    const Object* pointer() { return this; }
    void nothing() {}
};

TEST(MethodCall, ResultsReachThoseWhoAskForThem) {
    Ref<Answers> target(new Answers);
    struct Case {
        Ref<MethodInfo> info;
        VariantMap args;
        Variant expected;
    } cases[] = {
        {describe(new MethodImpl(&Answers::status), {"code"}), {{"code", Variant(21)}}, Variant(42)},
        {describe(new MethodImpl(&Answers::text), {}), {}, Variant("done")},
        {describe(new MethodImpl(&Answers::ratio), {}), {}, Variant(0.25)},
        // Results a value cannot carry, and functions without one, give nothing.
        {describe(new MethodImpl(&Answers::pointer), {}), {}, Variant()},
        {describe(new MethodImpl(&Answers::nothing), {}), {}, Variant()},
    };
    for (Case& c : cases) {
        // The old text proves that the call overwrites the result, since a leftover String would
        // fail the type check for the cases that expect nothing.
        Variant result("stale");
        EXPECT_TRUE(c.info->invoke(target.get(), c.args, result));
        EXPECT_EQ(result.type(), c.expected.type()) << c.expected.asString();
        // Undefined results are settled by the type check alone, and equals is consulted only for
        // real values.
        EXPECT_TRUE(c.expected.type() == VariantType::Undefined || result.equals(c.expected));
    }
    // A refused call gives nothing either.
    LogCapture capture(LogLevel::WARNING);
    Variant result("stale");
    // The required code is missing, so the result is cleared rather than left stale.
    EXPECT_FALSE(cases[0].info->invoke(target.get(), VariantMap{}, result));
    EXPECT_EQ(result.type(), VariantType::Undefined);
    const Variant positional[] = {Variant(5)};
    EXPECT_TRUE(cases[0].info->invoke(target.get(), 1, positional, result));
    EXPECT_TRUE(result.equals(Variant(10)));
}

} // namespace
} // namespace tessarine::test
