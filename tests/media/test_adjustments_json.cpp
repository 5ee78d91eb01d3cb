/*
 * Checks how the three adjustment records become a list of JSON modifiers and are read back.
 * toModifiers gives a list for one record and modifiersOf joins the three lists; readModifiers
 * then goes through a whole list and fills one record, passing over elements meant for the others.
 * That is why the same list is read three times, once for each record. Modifiers that are absent
 * leave a record as it was, so the starting values of the records matter.
 */
#include "glimvane/core/json.h"
#include "glimvane/media/adjustments_json.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessarine {
namespace {

// Joins the lists in the order colour, geometry, volume; the expected text of the first test
// depends on it.
std::vector<Json> modifiersOf(const ColorAdjustments& color, const GeometryAdjustments& geometry,
                              const VolumeAdjustments& volume) {
    std::vector<Json> modifiers = toModifiers(color);
    for (const std::vector<Json>& list : {toModifiers(geometry), toModifiers(volume)})
        modifiers.insert(modifiers.end(), list.begin(), list.end());
    return modifiers;
}

// A failed parse is recorded with EXPECT_TRUE because the ASSERT macros return without a value and
// cannot stand in a function that has a result.
std::vector<Json> parsedArray(const std::string& text) {
    Json json;
    EXPECT_TRUE(Json::parseString(text, json)) << text;
    return json.asArray();
}

TEST(SlotModifiers, DefaultRecordsWriteTheNineModifiersInOrder) {
    const Json modifiers(JsonArray(modifiersOf({}, {}, {})));
    // The elements keep the order of writing, while the keys inside an object come out
    // alphabetically, so "type" follows "hue" but "b" precedes "r". Whole numbers appear without a
    // decimal point.
    EXPECT_EQ(modifiers.toString(),
              R"([{"hue":0,"type":"hueModifier"},)"
              R"({"b":0,"g":0,"r":0,"type":"rgbModifier"},)"
              R"({"brightness":0,"contrast":1,"saturation":1,"type":"toneModifier"},)"
              R"({"gamma":1,"type":"gammaModifier"},)"
              R"({"flipX":false,"flipY":false,"type":"flipModifier"},)"
              R"({"rotate":0,"scale":[1,1],"translate":[0,0],"type":"transformModifier"},)"
              R"({"fitMode":"fit","type":"fitModifier"},)"
              R"({"alignment":"center","type":"alignmentModifier"},)"
              R"({"level":1,"mute":false,"type":"volumeModifier"}])");
}

TEST(SlotModifiers, WrittenRecordsReadBackEqual) {
    // The values follow the order of the members: 1.5 is the saturation, 0.75 the contrast and
    // -0.25 the brightness. Apart from flipY, the values in the three records differ from the
    // defaults, so a member lost on the way shows up; flipX and flipY differ from each other to
    // reveal a swap.
    const ColorAdjustments color{0.5, -0.1, 0.2, 0.3, 1.5, 0.75, -0.25, 2.2};
    const GeometryAdjustments geometry{FitMode::native, Alignment::bottomRight, true, false,
                                       2.0, 0.5, 90.0, -12.5, 7.0};
    const VolumeAdjustments volume{0.25, true};
    const auto modifiers = modifiersOf(color, geometry, volume);
    ColorAdjustments readColor;
    GeometryAdjustments readGeometry;
    VolumeAdjustments readVolume;
    EXPECT_TRUE(readModifiers(modifiers, readColor));
    EXPECT_TRUE(readModifiers(modifiers, readGeometry));
    EXPECT_TRUE(readModifiers(modifiers, readVolume));
    EXPECT_EQ(readColor, color);
    EXPECT_EQ(readGeometry, geometry);
    EXPECT_EQ(readVolume, volume);
}

TEST(SlotModifiers, EnumerationsOutsideTheirTablesComeBackAsDefaults) {
    GeometryAdjustments odd;
    odd.fitMode = FitMode(9);
    odd.alignment = Alignment(-3);
    test::LogCapture capture;
    GeometryAdjustments read;
    // Starting away from the defaults proves that fit and center were read from the list and not
    // just left in place. Both warnings come from writing, which already puts the default names
    // into the JSON.
    read.fitMode = FitMode::cover;
    read.alignment = Alignment::topLeft;
    readModifiers(toModifiers(odd), read);
    EXPECT_EQ(read.fitMode, FitMode::fit);
    EXPECT_EQ(read.alignment, Alignment::center);
    EXPECT_EQ(capture.messagesAt(LogLevel::WARNING),
              (std::vector<std::string>{"Missing enum mapping. Defaulting to 'fit'",
                                        "Missing enum mapping. Defaulting to 'center'"}));
}

TEST(SlotModifiers, ReadingRules) {
    // An empty {} expects the untouched default record. A modifier that is present sets all its
    // members: contrast alone takes saturation from 1 to 0, and "scale":[3] gives scaleX 3 and
    // scaleY 0. Of two gamma modifiers the later wins, 2.2 over 1.5. A flipX of 1 is a number, not
    // a boolean, and reads as false.
    const struct {
        const char* modifiers;
        ColorAdjustments color;
        GeometryAdjustments geometry;
        VolumeAdjustments volume;
        std::vector<std::string> warnings;
    } cases[] = {
        // Missing members read as 0, not as their state of no adjustment.
        {R"([{"type":"toneModifier","contrast":2}])", {0, 0, 0, 0, 0, 2, 0, 1}, {}, {}, {}},
        {R"([{"type":"gammaModifier","gamma":1.5},{"type":"gammaModifier","gamma":2.2}])",
         {0, 0, 0, 0, 1, 1, 0, 2.2}, {}, {}, {}},
        {R"([{"type":"flipModifier","flipX":1,"flipY":true}])", {},
         {FitMode::fit, Alignment::center, false, true, 1, 1, 0, 0, 0}, {}, {}},
        {R"([{"type":"fitModifier","fitMode":"stretch"},{"type":"alignmentModifier","alignment":"Center"}])",
         {}, {}, {}, {"Invalid fit mode: stretch", "Invalid alignment: Center"}},
        {R"([{"type":"fitModifier","fitMode":"cover"},{"type":"alignmentModifier","alignment":"topLeft"}])",
         {}, {FitMode::cover, Alignment::topLeft, false, false, 1, 1, 0, 0, 0}, {}, {}},
        // Elements of other types, numbers and elements without a type change nothing.
        {R"([{"type":"blurModifier","hue":4}, 7, {"hue":4}, null, [1], {"type":5,"level":0}])",
         {}, {}, {}, {}},
        {R"([{"type":"volumeModifier"}])", {}, {}, {0.0, false}, {}},
        {R"([{"type":"volumeModifier","level":"loud","mute":"yes"}])", {}, {}, {0.0, false}, {}},
        {R"([{"type":"transformModifier","scale":[3],"translate":"x","rotate":45}])", {},
         {FitMode::fit, Alignment::center, false, false, 3, 0, 45, 0, 0}, {}, {}},
        {R"([{"type":"rgbModifier","r":0.5,"g":"x"}])", {0, 0.5, 0, 0, 1, 1, 0, 1}, {}, {}, {}},
        {R"([])", {}, {}, {}, {}},
    };
    for (const auto& c : cases) {
        test::LogCapture capture;
        const auto modifiers = parsedArray(c.modifiers);
        // New records for each case, or values from an earlier list would survive where the next
        // one has no such modifier.
        ColorAdjustments color;
        GeometryAdjustments geometry;
        VolumeAdjustments volume;
        // Reading answers true even for lists with unknown names or foreign elements; such input
        // shows in the records and warnings instead.
        EXPECT_TRUE(readModifiers(modifiers, color));
        EXPECT_TRUE(readModifiers(modifiers, geometry));
        EXPECT_TRUE(readModifiers(modifiers, volume));
        EXPECT_EQ(color, c.color) << c.modifiers;
        EXPECT_EQ(geometry, c.geometry) << c.modifiers;
        EXPECT_EQ(volume, c.volume) << c.modifiers;
        // The list is read three times, yet a bad name is expected to warn once, since the fit and
        // alignment names concern the geometry reader alone.
        EXPECT_EQ(capture.messagesAt(LogLevel::WARNING), c.warnings) << c.modifiers;
    }
}

} // namespace
} // namespace tessarine
