/*
 * Checks the names of four media enumerations in both directions, then the Variant and JSON
 * conversions that read and write those names. Logging is part of what is compared: a LogCapture
 * is opened before the calls it is to observe, and the list of warnings has to match exactly, in
 * order. An unreadable name therefore has to give both the right fallback value and the right
 * message.
 */
#include "glimvane/core/json.h"
#include "glimvane/core/variant.h"
#include "glimvane/graphics/color_enums.h"
#include "glimvane/media/media_type.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tessarine {
namespace {

// The position of a name in the list is its enumerator's value, so a list starts at 0 and leaves
// no gap. Inserting or reordering enumerators makes this fail until the lists in the tests below
// follow.
template <typename E>
void expectNames(const std::vector<std::string>& names) {
    for (size_t value = 0; value < names.size(); ++value) {
        test::LogCapture capture;
        EXPECT_EQ(toStr(E(value)), names[value]);
        EXPECT_EQ(fromStr(names[value], E(0), "m"), E(value));
        // Exact comparison: letter case and a trailing blank matter.
        std::string upper = names[value];
        upper[0] = char(std::toupper(upper[0]));
        // An empty label keeps a failed lookup silent. The check for no messages at the end of the
        // loop depends on that.
        EXPECT_EQ(fromStr(upper, E(1), ""), E(1));
        EXPECT_EQ(fromStr(names[value] + " ", E(1), ""), E(1));
        EXPECT_TRUE(capture.messages().empty());
    }
    test::LogCapture capture;
    // With three names this asks for value 5, past the end. Each unmapped value logs once in
    // toStr, and the failed fromStr adds its label, a colon and the text.
    EXPECT_STREQ(toStr(E(names.size() + 2)), "unknown");
    EXPECT_STREQ(toStr(E(-1)), "unknown");
    EXPECT_EQ(fromStr("nonsense", E(1), "Invalid thing"), E(1));
    EXPECT_EQ(capture.messagesAt(LogLevel::WARNING),
              (std::vector<std::string>{"Missing enum mapping. Defaulting to 'unknown'",
                                        "Missing enum mapping. Defaulting to 'unknown'",
                                        "Invalid thing: nonsense"}));
}

TEST(MediaEnumerations, Names) {
    expectNames<MediaType>({"unknown", "videoFile", "audioFile", "imageFile", "imageSequence"});
    expectNames<MediaCaveat>({"unknown", "unsupportedVideo", "unsupportedAudio", "performance"});
    expectNames<ColorRange>({"unknown", "limited", "full"});
    expectNames<ColorSpace>({"unknown", "rec601", "rec709", "rec2020"});
}

TEST(MediaEnumerations, VariantReadsAMediaTypeByName) {
    test::LogCapture capture;
    EXPECT_EQ(Variant("imageSequence").as<MediaType>(), MediaType::imageSequence);
    EXPECT_EQ(Variant("clip").as<MediaType>(), MediaType::unknown);
    EXPECT_EQ(Variant(3).as<MediaType>(), MediaType::unknown);
    EXPECT_EQ(capture.messagesAt(LogLevel::WARNING),
              (std::vector<std::string>{"Unknown media type: clip", "Unknown media type: 3"}));
}

TEST(MediaEnumerations, CaveatSetFromJson) {
    Json array;
    ASSERT_TRUE(Json::parseString(R"(["performance", 5, "performance", "slow"])", array));
    test::LogCapture capture;
    // The result is a set, so the repeated name counts once. The number 5 is reported with empty
    // text, unlike Variant(3) above, whose warning shows the 3.
    EXPECT_EQ(jsonToEnumSet(array.asArray()), MediaCaveats{MediaCaveat::performance});
    EXPECT_EQ(capture.messagesAt(LogLevel::WARNING),
              (std::vector<std::string>{"Invalid caveat: ", "Invalid caveat: slow"}));
    EXPECT_TRUE(jsonToEnumSet({}).empty());
}

TEST(MediaEnumerations, CaveatSetToJsonAndBack) {
    EXPECT_TRUE(enumSetToJson({}).empty());
    EXPECT_EQ(Json(JsonArray(enumSetToJson({}))).toString(), "[]");
    const MediaCaveats all = {MediaCaveat::unknown, MediaCaveat::unsupportedVideo,
                              MediaCaveat::unsupportedAudio, MediaCaveat::performance};
    std::vector<std::string> names;
    for (const Json& name : enumSetToJson(all))
        names.push_back(name.asString());
    // Sorted first, so that the comparison doesn't depend on the order in which the set is
    // written.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"performance", "unknown", "unsupportedAudio",
                                               "unsupportedVideo"}));
    EXPECT_EQ(jsonToEnumSet(enumSetToJson(all)), all);
}

} // namespace
} // namespace tessarine
