/*
 * Checks how the playback enumerations turn into text and back, through toStr and fromStr as well
 * as through Variant, and that default render options adjust nothing. checkNames runs a table of
 * numbers and names both ways and then probes the numbers around it. Log captures sit around the
 * conversions, so a fallback that stays silent, or a warning where none belongs, fails the test
 * just as a wrong value does.
 */
#include "glimvane/core/variant.h"
#include "glimvane/playback/playbackenums.h"
#include "glimvane/playback/renderoptions.h"
#include "glimvane/util/log.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace tessarine {
namespace {

// No member uses E. It only ties a row to its enumeration, so a FeedType table cannot be handed to
// the check of another enumeration.
template <typename E>
struct NameRow {
    int value;
    const char* name;
};

// Every named value prints its name and reads back from it; the values around the table
// print the default name with a warning.
template <typename E>
void checkNames(std::initializer_list<NameRow<E>> rows, std::initializer_list<int> unnamed,
                const char* defaultName) {
    for (const auto& row : rows) {
        // Each row gets its own capture, so a stray warning is reported with the name that caused
        // it.
        test::LogCapture capture;
        EXPECT_STREQ(toStr(E(row.value)), row.name);
        E parsed{};
        EXPECT_TRUE(fromStr(row.name, parsed)) << row.name;
        EXPECT_EQ(int(parsed), row.value);
        // 99 is in none of the tables, so getting the row's number back shows that the name was
        // read and the fallback left alone.
        EXPECT_EQ(int(fromStr(row.name, E(99), "message")), row.value);
        EXPECT_TRUE(capture.messagesAt(LogLevel::WARNING).empty()) << row.name;
    }
    for (int value : unnamed) {
        test::LogCapture capture;
        EXPECT_STREQ(toStr(E(value)), defaultName) << value;
        // The whole list is compared: one toStr call must give this warning once, and no other.
        EXPECT_EQ(capture.messagesAt(LogLevel::WARNING),
                  std::vector<std::string>{std::string("Missing enum mapping. Defaulting to '") +
                                           defaultName + "'"});
    }
}

TEST(PlaybackEnumNames, ValuesAndNames) {
    checkNames<SourceMode>({{0, "invalid"}, {1, "media"}, {2, "playlist"}}, {-1, 3}, "invalid");
    // The probes sit just outside each table. This one starts at -1, so its lower probe is -2
    // instead of -1.
    checkNames<FeedType>({{-1, "invalid"}, {0, "preview"}, {1, "program"}}, {-2, 2}, "invalid");
    checkNames<AudioPlaybackDevice>({{0, "off"}, {1, "embedded"}, {2, "xlr"}, {3, "dante"}},
                                    {-1, 4}, "off");
    checkNames<SourcePlayState>({{0, "play"}, {1, "pause"}, {2, "stop"}}, {-1, 3}, "play");
    checkNames<TakeMode>({{0, "swap"}, {1, "copy"}}, {-1, 2, 7}, "swap");
    checkNames<TakeStartPoint>({{0, "inpoint"}, {1, "position"}}, {-1, 2}, "inpoint");
}

TEST(PlaybackEnumNames, UnknownNamesGiveTheFallback) {
    {
        test::LogCapture capture;
        // Names are matched with their case: "Play" is not "play", so the pause fallback comes
        // back and the text is appended to the message.
        EXPECT_EQ(fromStr("Play", SourcePlayState::pause, "Invalid play state"),
                  SourcePlayState::pause);
        EXPECT_EQ(capture.messagesAt(LogLevel::WARNING),
                  std::vector<std::string>{"Invalid play state: Play"});
    }
    {
        test::LogCapture capture;
        EXPECT_EQ(fromStr("foo", FeedType::program, ""), FeedType::program);
        EXPECT_TRUE(capture.messagesAt(LogLevel::WARNING).empty()) << "no message, no warning";
        FeedType untouched = FeedType::preview;
        // A valid name followed by one more letter is no match, and a failed read leaves the
        // target as it was.
        EXPECT_FALSE(fromStr("previews", untouched));
        EXPECT_FALSE(fromStr("", untouched));
        EXPECT_EQ(untouched, FeedType::preview);
    }
}

TEST(PlaybackEnumVariant, ReadsNamesWithEachEnumerationsFallback) {
    // Each text is read as all four enumerations. Where it is not a name of one, the column holds
    // that enumeration's fallback: 0, -1, -1 and 2. The -1 of the audio device has no name of its
    // own.
    const struct {
        const char* text;
        int sourceMode;
        int feedType;
        int audioDevice;
        int playState;
    } cases[] = {
        {"media", 1, -1, -1, 2},
        {"program", 0, 1, -1, 2},
        {"dante", 0, -1, 3, 2},
        {"pause", 0, -1, -1, 1},
        {"invalid", 0, -1, -1, 2},
        {"Play", 0, -1, -1, 2},
        {"", 0, -1, -1, 2},
    };
    for (const auto& c : cases) {
        test::LogCapture capture;
        const Variant value(c.text);
        EXPECT_EQ(int(value.as<SourceMode>()), c.sourceMode) << c.text;
        EXPECT_EQ(int(value.as<FeedType>()), c.feedType) << c.text;
        EXPECT_EQ(int(value.as<AudioPlaybackDevice>()), c.audioDevice) << c.text;
        EXPECT_EQ(int(value.as<SourcePlayState>()), c.playState) << c.text;
        const std::string t = c.text;
        // Built in the order of the four reads above. "invalid" is itself a name of the first two
        // enumerations, so it warns only for the device and the play state.
        std::vector<std::string> expected;
        if (t != "invalid" && t != "media")
            expected.push_back("Invalid source mode: " + t);
        if (t != "invalid" && t != "program")
            expected.push_back("Invalid feed type: " + t);
        if (t != "dante")
            expected.push_back("Invalid audio playback device: " + t);
        if (t != "pause")
            expected.push_back("Invalid play state: " + t);
        EXPECT_EQ(capture.messagesAt(LogLevel::WARNING), expected);
    }
}

TEST(PlaybackEnumVariant, OptionalReadIsSilent) {
    test::LogCapture capture;
    EXPECT_EQ(Variant("stop").asOptional<SourcePlayState>(), SourcePlayState::stop);
    EXPECT_EQ(Variant("Stop").asOptional<SourcePlayState>(), std::nullopt);
    // A number is not taken for an enumeration value, even though 2 is the number of stop.
    EXPECT_EQ(Variant(2).asOptional<SourcePlayState>(), std::nullopt);
    EXPECT_TRUE(capture.messagesAt(LogLevel::WARNING).empty());
}

TEST(PlaybackEnumVariant, FromWritesTheName) {
    const Variant value = Variant::from(FeedType::program);
    EXPECT_EQ(value.type(), VariantType::String);
    EXPECT_EQ(value.asString(), "program");
    EXPECT_EQ(Variant::from(SourcePlayState::stop).as<SourcePlayState>(), SourcePlayState::stop);
    test::LogCapture capture;
    // The -1 that a failed device read yields is written as "off" with a warning, so it does not
    // survive a round trip.
    EXPECT_EQ(Variant::from(AudioPlaybackDevice(-1)).asString(), "off");
    EXPECT_EQ(capture.messagesAt(LogLevel::WARNING).size(), 1u);
}

TEST(RenderOptions, StartWithoutAdjustment) {
    const RenderOptions options;
    EXPECT_EQ(options.rotation, 0.0);
    EXPECT_EQ(options.geometryAdjustments, GeometryAdjustments{});
    EXPECT_EQ(options.colorAdjustments, ColorAdjustments{});
}

} // namespace
} // namespace tessarine
