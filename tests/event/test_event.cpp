/*
 * Checks how events are written to JSON envelopes and read back, and how a factory builds an event
 * from the type an envelope names. One small event class has a typed, validated body and another
 * relies on the base class's body handling. toJson and fromJson deal with the envelope and leave
 * the body to serializeBody and deserializeBody. Tables pair bad and good envelopes with both the
 * result and the log output expected. The factory is a single shared instance, so its fixture
 * registers the default creator again before each test.
 */
#include "glimvane/event/event.h"
#include "glimvane/event/event_factory.h"

#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/log_capture.h"
#include <nlohmann/json.hpp>

#include "glimvane/util/log.h"

namespace tessarine {
namespace {

using nlohmann::json;

using ErrorCapture = test::LogCapture;

// An event with a typed body, as the media library's events have.
class SlotChanged : public Event {
public:
    SlotChanged() = default;
    explicit SlotChanged(TimePoint time) : Event(time) {}
    static std::string getClassType() { return "slot-changed"; }
    std::string getInstanceType() const override { return getClassType(); }
    json serializeBody() const override { return {{"slot", slot}, {"name", name}}; }
    // Fields are assigned before the range check, so a refused body still leaves its mark:
    // {"slot":-4} sets slot to -4 and then returns false. A missing slot throws, while a missing
    // name falls back to an empty string.
    bool deserializeBody(const json& body) override {
        // A member of the wrong type throws; fromJson turns that into false.
        slot = body.at("slot").get<int>();
        name = body.value("name", "");
        return slot >= 0;
    }
    // Negative means no slot has been set. deserializeBody refuses such a value, so a
    // default-constructed event can be written but its body is not accepted back.
    int slot = -1;
    std::string name;
};

// Overrides nothing about the body, so it exercises the base class: null is written as the body,
// and reading accepts what it is given.
class Bare : public Event {
public:
    std::string getInstanceType() const override { return "bare"; }
};

// Coarser units widen to nanoseconds without loss, so at(std::chrono::milliseconds(1500)) passes
// 1'500'000'000 ns.
Event::TimePoint at(std::chrono::nanoseconds sinceEpoch) {
    return Event::TimePoint(sinceEpoch);
}

TEST(Event, DefaultTimestampIsNowInMicroseconds) {
    const double before = std::chrono::duration<double>(
        std::chrono::system_clock::now().time_since_epoch()).count();
    const Bare event;
    const double after = std::chrono::duration<double>(
        std::chrono::system_clock::now().time_since_epoch()).count();
    // The slack of one microsecond covers a timestamp cut down to whole microseconds, which can
    // fall just before the first clock reading.
    EXPECT_GE(event.getTimestamp(), before - 1e-6);
    EXPECT_LE(event.getTimestamp(), after);
    const double micros = event.getTimestamp() * 1e6;
    EXPECT_NEAR(micros, std::round(micros), 0.01);
}

TEST(Event, EnvelopeFromTimePoint) {
    const SlotChanged event(at(std::chrono::milliseconds(1500)));
    EXPECT_EQ(event.getTimestamp(), 1.5);
    // The default json object keeps its keys sorted, which is why body comes before timestamp and
    // name before slot, whatever order they were added in.
    EXPECT_EQ(event.toJson().dump(),
              R"({"body":{"name":"","slot":-1},"timestamp":1.5,"type":"slot-changed"})");

    Bare bare;
    bare.setTimestamp(at(std::chrono::nanoseconds(1'700'000'000'123'456'789)));
    // Doubles near 1.7e9 lie about 2.4e-7 apart and this comparison accepts four such steps, so it
    // holds to roughly a microsecond, not to the nanosecond.
    EXPECT_DOUBLE_EQ(bare.getTimestamp(), 1700000000.123456789);
    EXPECT_EQ(bare.toJson()["body"], nullptr);
    EXPECT_EQ(Event::getClassType(), "");
}

struct FromJsonCase {
    const char* name;
    json envelope;
    // False does not mean the event is untouched: the timestamp is taken even when the body is
    // then refused, as with slot -4, where 7.0 becomes 1.0.
    bool result;
    double timestamp; // after the call; 7.0 is the timestamp before it
    // Set only where reading the body throws. A body that is refused or absent fails without a log
    // entry.
    bool logged;
};

// The type in the envelope is not compared with the event's own: "X" is read into a SlotChanged.
// An absent or non-numeric timestamp is no failure either and leaves the old one in place.
TEST(Event, FromJson) {
    const FromJsonCase cases[] = {
        {"body read", json::parse(R"({"type":"X","timestamp":12.5,"body":{"slot":3}})"), true,
         12.5, false},
        {"integer timestamp", json::parse(R"({"timestamp":12,"body":{"slot":3}})"), true, 12.0,
         false},
        {"no timestamp", json::parse(R"({"type":"X","body":{"slot":3}})"), true, 7.0, false},
        {"text timestamp", json::parse(R"({"timestamp":"12","body":{"slot":3}})"), true, 7.0,
         false},
        {"body refused", json::parse(R"({"timestamp":1,"body":{"slot":-4}})"), false, 1.0,
         false},
        {"no body", json::parse(R"({"timestamp":12.5})"), false, 12.5, false},
        {"body member of wrong type", json::parse(R"({"timestamp":2,"body":{"slot":"3"}})"),
         false, 2.0, true},
        {"body missing member", json::parse(R"({"body":{}})"), false, 7.0, true},
        {"array", json::parse(R"([{"body":{"slot":3}}])"), false, 7.0, false},
        {"null", json(), false, 7.0, false},
    };
    for (const FromJsonCase& c : cases) {
        SCOPED_TRACE(c.name);
        SlotChanged event(at(std::chrono::seconds(7)));
        ErrorCapture errors{LogLevel::ERROR};
        EXPECT_EQ(event.fromJson(c.envelope), c.result);
        EXPECT_EQ(event.getTimestamp(), c.timestamp);
        // Must be an ASSERT, since entries()[0] is read below. A failure here ends the whole test,
        // so later rows do not run.
        ASSERT_EQ(errors.entries().size(), c.logged ? 1u : 0u);
        if (c.logged) {
            // Searching backwards from position 0 can only match at the start, so this is a prefix
            // test. The rest of the message is the JSON library's wording and is left open.
            EXPECT_EQ(errors.entries()[0].message.rfind("Couldn't parse event: [json.exception.", 0),
                      0u)
                << errors.entries()[0].message;
            EXPECT_STREQ(errors.entries()[0].location.function, "fromJson");
            EXPECT_STREQ(errors.entries()[0].location.file, "event.cpp");
        }
    }
}

TEST(Event, BaseBodyAcceptsAnything) {
    Bare bare;
    EXPECT_TRUE(bare.fromJson(json::parse(R"({"type":"X","body":{}})")));
    EXPECT_TRUE(bare.fromJson(json::parse(R"({"body":[1,"x"]})")));
}

// Going through dump and parse proves that the text form is enough. The receiver starts with the
// current time and slot -1, so equal values can only have come from the envelope.
TEST(Event, RoundTripThroughEnvelope) {
    SlotChanged sent(at(std::chrono::microseconds(1'234'567)));
    sent.slot = 9;
    sent.name = "intro";
    SlotChanged received;
    ASSERT_TRUE(received.fromJson(json::parse(sent.toJson().dump())));
    EXPECT_EQ(received.slot, 9);
    EXPECT_EQ(received.name, "intro");
    EXPECT_EQ(received.getTimestamp(), sent.getTimestamp());
}

class EventFactoryTest : public ::testing::Test {
protected:
    // Registrations outlive a test because the factory is shared. Registering here replaces any
    // creator that an earlier test put under the same type.
    void SetUp() override {
        factory.registerCreator(SlotChanged::getClassType(),
                                EventFactory::createDefaultCreator<SlotChanged>());
    }
    EventFactory& factory = EventFactory::getInstance();
};

TEST_F(EventFactoryTest, EnvelopeCreatesTheRegisteredClass) {
    EXPECT_EQ(&factory, &EventFactory::getInstance());
    const auto event = factory.create(
        json::parse(R"({"type":"slot-changed","timestamp":3.25,"body":{"slot":4,"name":"a"}})"));
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->getInstanceType(), "slot-changed");
    // The type string alone would not prove the class, since any event can return it; the cast
    // does, and gives access to the typed fields.
    const auto* slot = dynamic_cast<const SlotChanged*>(event.get());
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->slot, 4);
    EXPECT_EQ(slot->name, "a");
    EXPECT_EQ(slot->getTimestamp(), 3.25);
}

struct CreateFailure {
    const char* name;
    json envelope;
    std::string message; // empty: nothing logged
};

// A missing type or an envelope that is no object gives null silently, whereas a type that is not
// a string or is not registered logs one error. Lookup is case-sensitive.
TEST_F(EventFactoryTest, FailuresGiveNull) {
    const CreateFailure cases[] = {
        {"array", json::parse(R"([{"type":"slot-changed","body":{"slot":1}}])"), ""},
        {"string", json("slot-changed"), ""},
        {"no type", json::parse(R"({"body":{"slot":1}})"), ""},
        {"numeric type", json::parse(R"({"type":5,"body":{"slot":1}})"),
         "Couldn't parse event type: [json.exception.type_error.302] type must be string, but "
         "is number"},
        {"null type", json::parse(R"({"type":null,"body":{"slot":1}})"),
         "Couldn't parse event type: [json.exception.type_error.302] type must be string, but "
         "is null"},
        {"unknown type", json::parse(R"({"type":"nope","body":{}})"),
         "No registered creator for type: nope"},
        {"type differs in case", json::parse(R"({"type":"Slot-Changed","body":{"slot":1}})"),
         "No registered creator for type: Slot-Changed"},
        // The creator refuses: fromJson fails, nothing more is logged by the factory.
        {"no body", json::parse(R"({"type":"slot-changed"})"), ""},
    };
    for (const CreateFailure& c : cases) {
        SCOPED_TRACE(c.name);
        ErrorCapture errors{LogLevel::ERROR};
        EXPECT_EQ(factory.create(c.envelope), nullptr);
        if (c.message.empty()) {
            EXPECT_TRUE(errors.entries().empty());
        } else {
            ASSERT_EQ(errors.entries().size(), 1u);
            EXPECT_EQ(errors.entries()[0].message, c.message);
            EXPECT_STREQ(errors.entries()[0].location.function, "create");
            EXPECT_STREQ(errors.entries()[0].location.file, "event_factory.cpp");
        }
    }
}

TEST_F(EventFactoryTest, LaterRegistrationReplacesEarlier) {
    int calls = 0;
    // Returns an event whose type differs from the one registered, so the result shows which
    // creator ran and that the factory does not compare the two.
    factory.registerCreator("slot-changed", [&calls](const json&) -> std::shared_ptr<Event> {
        ++calls;
        return std::make_shared<Bare>();
    });
    // There is no body here, which the default creator would answer with null, so a non-null event
    // also shows that the earlier creator is gone.
    const auto event = factory.create(json::parse(R"({"type":"slot-changed"})"));
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->getInstanceType(), "bare");
    EXPECT_EQ(calls, 1);
}

TEST_F(EventFactoryTest, CreatorErrorsAreNotCaught) {
    // at() throws for the absent key, so the return is not reached. Unlike a bad type, which the
    // factory logs and turns into null, this exception passes through create to the caller.
    factory.registerCreator("throws", [](const json& envelope) -> std::shared_ptr<Event> {
        (void)envelope.at("missing");
        return nullptr;
    });
    EXPECT_THROW(factory.create(json::parse(R"({"type":"throws"})")), json::exception);
}

} // namespace
} // namespace tessarine
