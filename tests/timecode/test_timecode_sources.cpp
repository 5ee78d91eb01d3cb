// Timecode sources: the offset and the day wrap, enumerations, and the generator methods.
#include "glimvane/core/typeinfo.h"
#include "glimvane/object/object_map.h"
#include "glimvane/timecode/register_timecode.h"
#include "glimvane/timecode/timecode_source.h"
#include "glimvane/timecode/timecodes_object.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tessarine::test {
namespace {

using Texts = std::vector<std::string>;

// Registers the types anew before each test and removes them all afterwards, since the type
// registry is reached through static functions and would otherwise carry over from one test to the
// next. The property and method tests look their types up there by name.
class TimecodeSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Object::registerType();
        ObjectMap::registerType();
        registerTimecode();
    }
    void TearDown() override { TypeInfo::removeAll(); }
};

TEST_F(TimecodeSourceTest, OffsetsAndTheDayWrap) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        Timecode raw;
        double offset;
        int64_t frames;
    } rows[] = {
        {{0, 25.0, false}, -1.0, 2159975}, // one day of 2 160 000 frames minus 25
        {{0, 25.0, false}, 0.02, 1},       // 0.5 frame rounds away from zero
        {{10, 25.0, false}, -0.02, 9},
        {{0, 25.0, false}, -0.02, 2159999},
        {{2160000 * 3 + 7, 25.0, false}, 0.0, 7},
        {{-1, 25.0, false}, 0.0, 2159999},
        {{0, 29.97, true}, -1.0 / 29.97, 2589407}, // a drop-frame day is 2 589 408 frames
        {{2589408, 29.97, true}, 0.0, 0},
        {{2589408, 29.97, false}, 0.0, 2589408}, // without drop frame: ceil(30) x 86 400
        {{2592000, 29.97, false}, 0.0, 0},
        // Every drop-frame rate wraps where its text reaches midnight.
        {{2589408, 30000.0 / 1001.0, true}, 0.0, 0},
        {{0, 59.94, true}, -1.0 / 59.94, 5178815},
        {{5178816, 60000.0 / 1001.0, true}, 0.0, 0},
        {{2592000, 30.0, true}, 0.0, 0},
        {{0, 1000.0, false}, -0.001, 86399999},
        {{123, 0.0, false}, 5.0, 123}, // rate 0: unchanged whatever the offset
        {{123, 25.0, false}, nan, 123},
        {{123, 25.0, false}, inf, 123},
        {{std::numeric_limits<int64_t>::max(), 25.0, false}, 1e30, 0},
        {{std::numeric_limits<int64_t>::min(), 25.0, false}, -1e30, 0},
    };
    for (const auto& row : rows) {
        TimecodeSource source;
        source.setTimecode(row.raw);
        source.setOffset(row.offset);
        const Timecode read = source.getTimecode();
        // Only the two rows with the int64_t limits get here, and their expected frame count is
        // not used. The upper bound below is the day at 25, the rate of both rows.
        if (row.raw.frameCount > 1000000000000LL || row.raw.frameCount < -1000000000000LL) {
            // Huge counts and offsets: the result only has to lie within the day.
            EXPECT_GE(read.frameCount, 0);
            EXPECT_LT(read.frameCount, 2160000);
        } else {
            EXPECT_EQ(read.frameCount, row.frames) << row.raw.frameCount << " @ " << row.raw.frameRate
                                                   << " + " << row.offset;
        }
        // Rate and flag pass through unchanged; only the count is moved.
        EXPECT_EQ(read.frameRate, row.raw.frameRate);
        EXPECT_EQ(read.dropFrame, row.raw.dropFrame);
    }
}

// A negative, non-finite or enormous rate gives no day length that can be counted in frames.
// framesPerDay then returns false, and getTimecode gives the raw count back without applying the 3
// second offset.
TEST_F(TimecodeSourceTest, RatesWithoutADayAreGivenBackUnwrapped) {
    for (double rate : {-25.0, std::numeric_limits<double>::quiet_NaN(),
                        std::numeric_limits<double>::infinity(), 1e300}) {
        TimecodeSource source;
        source.setTimecode({987654321, rate, false});
        source.setOffset(3.0);
        const Timecode read = source.getTimecode();
        EXPECT_EQ(read.frameCount, 987654321) << rate;
        int64_t day = 0;
        EXPECT_FALSE(TimecodeSource::framesPerDay(read, day)) << rate;
    }
    // Through the property too.
    TimecodeSource source;
    // The offset is still 0 here, so a wrap is the only thing that could move -5 into the positive
    // range.
    ASSERT_TRUE(source.setProperty("timecode", Variant(Timecode{-5, -30.0, true})));
    Variant value;
    ASSERT_TRUE(source.getProperty("timecode", value));
    EXPECT_EQ(value.asTimecode().frameCount, -5);
}

// Covers the property list with its defaults, then the conversions made when a property is set
// from text, a number or a bool. The steps on the source build on each other, so their order
// matters.
TEST_F(TimecodeSourceTest, PropertiesAndEnumerations) {
    TimecodeSource source;
    const TypeInfo* type = TypeInfo::get("TimecodeSource");
    Texts rows;
    // Each row joins name, type and default, and the comparison also fixes the order of the
    // properties. The default timecode prints as empty text, which is why the first row ends in a
    // space.
    for (const PropertyInfo* p : type->getProperties())
        rows.push_back(p->name + " " + toStr(p->type) + " " + p->def.asString(1));
    EXPECT_EQ(rows, (Texts{"timecode Timecode ", "offset Double 0.0", "type String unknown",
                           "status String ok", "errorReason String none",
                           "inputLatency Int -1", "reverse Bool false", "mode String unknown"}));
    // Asserted first, because the next line follows the pointer.
    ASSERT_NE(type->findMethod("setOffset"), nullptr);
    EXPECT_EQ(type->findMethod("setOffset")->parameters[0].name, "offset");

    ASSERT_TRUE(source.setProperty("status", Variant("error")));
    ASSERT_TRUE(source.setProperty("errorReason", Variant("audioDeviceError")));
    // Setting the error status again must not wipe the reason given just before. Moving to another
    // status, as done next with noSignal, resets the reason to none.
    ASSERT_TRUE(source.setProperty("status", Variant("error")));
    EXPECT_EQ(source.getError(), TimecodeSourceError::audioDeviceError) << "error keeps the reason";
    ASSERT_TRUE(source.setProperty("status", Variant("noSignal")));
    EXPECT_EQ(source.getError(), TimecodeSourceError::none);

    // Setting the property succeeds even though the text matches no type; the value then reads as
    // unknown. The number 2 selects ltc directly.
    ASSERT_TRUE(source.setProperty("type", Variant("LTC")));
    EXPECT_EQ(source.getType(), TimecodeSourceType::unknown);
    ASSERT_TRUE(source.setProperty("type", Variant(2)));
    EXPECT_EQ(source.getType(), TimecodeSourceType::ltc);
    ASSERT_TRUE(source.setProperty("offset", Variant(true)));
    EXPECT_EQ(source.getOffset(), 1.0);
    // Text is not parsed as a number: "2" gives 0.0. The 1.0 set just before shows that the old
    // offset is replaced and not kept.
    ASSERT_TRUE(source.setProperty("offset", Variant("2")));
    EXPECT_EQ(source.getOffset(), 0.0);

    // Started only now, so that nothing logged by the conversions above enters the exact list
    // compared below.
    LogCapture log(LogLevel::WARNING);
    // Unmatched status text falls back to noSignal, while unmatched format text falls back to
    // Unknown. Each fallback logs one warning, in the order of these lines.
    EXPECT_EQ(Variant("lost").as<TimecodeSourceStatus>(), TimecodeSourceStatus::noSignal);
    EXPECT_EQ(Variant("30fps").as<TimecodeFormat>(), TimecodeFormat::Unknown);
    EXPECT_STREQ(toStr(TimecodeFormat(12)), "Unknown");
    EXPECT_EQ(log.messagesAt(LogLevel::WARNING),
              (Texts{"No timecode signal: lost", "Invalid timecode format: 30fps",
                     "Missing enum mapping. Defaulting to 'Unknown'"}));
}

// toPair returns whether the format has a rate and writes the rate and drop-frame flag through its
// second argument. The two 29.97 formats differ in the flag alone.
TEST_F(TimecodeSourceTest, FormatsGiveTheirRates) {
    const struct {
        TimecodeFormat format;
        double rate;
        bool dropFrame;
    } rows[] = {
        {TimecodeFormat::Realtime, 1000.0, false}, {TimecodeFormat::Fps23_976, 23.976, false},
        {TimecodeFormat::Fps24, 24.0, false},      {TimecodeFormat::Fps25, 25.0, false},
        {TimecodeFormat::Fps29_97NDF, 29.97, false}, {TimecodeFormat::Fps29_97DF, 29.97, true},
        {TimecodeFormat::Fps30, 30.0, false},
    };
    for (const auto& row : rows) {
        std::pair<double, bool> out{0.0, false};
        EXPECT_TRUE(toPair(row.format, out)) << toStr(row.format);
        EXPECT_EQ(out, std::make_pair(row.rate, row.dropFrame));
    }
    LogCapture log(LogLevel::WARNING);
    // Starts with values that no format in the table gives, so a write on failure would be
    // noticed. Both Unknown and a number outside the enumeration have to leave the pair alone,
    // each with one warning.
    std::pair<double, bool> untouched{7.0, true};
    EXPECT_FALSE(toPair(TimecodeFormat::Unknown, untouched));
    EXPECT_FALSE(toPair(TimecodeFormat(42), untouched));
    EXPECT_EQ(untouched, std::make_pair(7.0, true));
    EXPECT_EQ(log.messagesAt(LogLevel::WARNING),
              (Texts{"Unsupported timecode format", "Unsupported timecode format"}));
}

// Writes every call into a single list as text, so the test can compare the methods, their
// arguments and the order across methods at once.
class RecordingGenerators : public TimecodeSourceInterface {
public:
    void playTimecode(const std::string& id) override { calls.push_back("play " + id); }
    void pauseTimecode(const std::string& id) override { calls.push_back("pause " + id); }
    void stopTimecode(const std::string& id) override { calls.push_back("stop " + id); }
    void setTimecodeCurrentTime(const std::string& id, double time) override {
        // std::to_string prints a double with six decimals, so a time of 3 is recorded as
        // "3.000000".
        calls.push_back("time " + id + " " + std::to_string(time));
    }
    Texts calls;
};

// Calls go by name through the registered type information with named arguments, and from there to
// the interface set on the object.
TEST_F(TimecodeSourceTest, GeneratorMethodsReachTheServersInterface) {
    TimecodesObject timecodes;
    const TypeInfo* type = TypeInfo::get("TimecodesObject");
    auto call = [&](const char* method, const VariantMap& arguments) {
        EXPECT_TRUE(type->findMethod(method)->invoke(&timecodes, arguments)) << method;
    };
    // No interface is set yet, and the call must still succeed. It leaves no trace in the recorded
    // list, which holds just one "play".
    call("playTimecode", {{"timecodeSourceId", Variant("internal0")}});

    auto generators = std::make_shared<RecordingGenerators>();
    timecodes.setTimecodeSourceInterface(generators);
    call("playTimecode", {{"timecodeSourceId", Variant("internal0")}});
    call("pauseTimecode", {{"timecodeSourceId", Variant("internal0")}});
    call("stopTimecode", {{"timecodeSourceId", Variant("analog0")}});
    call("setTimecodeCurrentTime",
         {{"timecodeSourceId", Variant("internal0")}, {"currentTime", Variant(3)}});
    // The time arrives as a double whatever the variant holds: the integer 3 above becomes 3.0,
    // and true becomes 1.0.
    call("setTimecodeCurrentTime",
         {{"timecodeSourceId", Variant("internal0")}, {"currentTime", Variant(true)}});
    EXPECT_EQ(generators->calls,
              (Texts{"play internal0", "pause internal0", "stop analog0",
                     "time internal0 3.000000", "time internal0 1.000000"}));
    EXPECT_EQ(type->findMethod("setTimecodeCurrentTime")->parameters[1].name, "currentTime");
    // Gives up the test's own pointer, so the recorded list has to be compared before this. The
    // last call can only be checked for its return value.
    generators.reset();
    call("stopTimecode", {{"timecodeSourceId", Variant("analog0")}});
}

} // namespace
} // namespace tessarine::test
