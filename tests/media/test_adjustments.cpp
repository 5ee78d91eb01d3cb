/*
 * Checks the text names of three enumerations, then the default values and the comparison of the
 * three adjustment records. The name tests run each value to text and back, and go on to values
 * and names outside the tables, where a default and a warning are expected. A LogCapture stands in
 * the same scope as the calls it watches, so its list holds the warnings of those calls.
 */
#include "glimvane/media/adjustments.h"
#include "glimvane/media/transitiontype.h"
#include "glimvane/util/log.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tessarine {
namespace {

// The names must stand in the order of the enumerators, since the index in the list is cast to E.
// defaultName is the text expected for values outside the list.
template <typename E>
void checkNames(const std::vector<const char*>& names, const char* defaultName) {
    for (size_t value = 0; value < names.size(); ++value) {
        test::LogCapture capture;
        EXPECT_STREQ(toStr(E(value)), names[value]);
        // Starts as value 0, so for the first name the returned true, not the comparison, shows
        // that the name was found.
        E parsed{};
        EXPECT_TRUE(fromStr(names[value], parsed));
        EXPECT_EQ(size_t(parsed), value);
        EXPECT_TRUE(capture.messagesAt(LogLevel::WARNING).empty());
    }
    // The nearest values on both sides of the table: -1 and 4 for the four fit modes. An
    // enumerator added to the table but not to the list here fails at the upper one.
    for (int value : {-1, int(names.size())}) {
        test::LogCapture capture;
        EXPECT_STREQ(toStr(E(value)), defaultName);
        EXPECT_EQ(capture.messagesAt(LogLevel::WARNING),
                  std::vector<std::string>{std::string("Missing enum mapping. Defaulting to '") +
                                           defaultName + "'"});
    }
}

TEST(SlotEnumNames, ValuesAndNames) {
    checkNames<FitMode>({"fit", "cover", "fill", "native"}, "fit");
    checkNames<Alignment>({"center", "centerLeft", "centerRight", "centerTop", "centerBottom",
                           "topLeft", "topRight", "bottomLeft", "bottomRight"},
                          "center");
    checkNames<TransitionType>({"crossfade", "dipToColor", "directCut"}, "crossfade");
}

TEST(SlotEnumNames, UnknownNamesWarnWithTheCallersMessage) {
    // Names match by exact case, so "Fit" is unknown. The warning is the caller's message, a colon
    // and the text, even for an empty text; an empty message turns the warning off.
    const struct {
        const char* text;
        const char* message;
        std::vector<std::string> warnings;
    } cases[] = {
        {"stretch", "Invalid fit mode", {"Invalid fit mode: stretch"}},
        {"Fit", "Invalid fit mode", {"Invalid fit mode: Fit"}},
        {"", "Invalid fit mode", {"Invalid fit mode: "}},
        {"stretch", "", {}},
    };
    for (const auto& c : cases) {
        test::LogCapture capture;
        EXPECT_EQ(fromStr(c.text, FitMode::fit, c.message), FitMode::fit);
        EXPECT_EQ(capture.messagesAt(LogLevel::WARNING), c.warnings);
    }
    // One capture spans the three calls below: the valid "topLeft" adds nothing, so two warnings
    // remain, in call order.
    test::LogCapture capture;
    EXPECT_EQ(fromStr("Center", Alignment::center, "Invalid alignment"), Alignment::center);
    EXPECT_EQ(fromStr("topLeft", Alignment::center, "Invalid alignment"), Alignment::topLeft);
    // The fallback here is not the first enumerator, which shows that the caller's value comes
    // back and not the table's own default.
    EXPECT_EQ(fromStr("cut", TransitionType::directCut, "x"), TransitionType::directCut);
    EXPECT_EQ(capture.messagesAt(LogLevel::WARNING),
              (std::vector<std::string>{"Invalid alignment: Center", "x: cut"}));
}

TEST(SlotAdjustments, DefaultIsNoAdjustment) {
    const ColorAdjustments color;
    EXPECT_EQ(color.hue, 0.0);
    EXPECT_EQ(color.r + color.g + color.b + color.brightness, 0.0);
    EXPECT_EQ(color.saturation, 1.0);
    EXPECT_EQ(color.contrast, 1.0);
    EXPECT_EQ(color.gamma, 1.0);
    const GeometryAdjustments geometry;
    EXPECT_EQ(geometry.fitMode, FitMode::fit);
    EXPECT_EQ(geometry.alignment, Alignment::center);
    EXPECT_FALSE(geometry.flipX || geometry.flipY);
    EXPECT_EQ(geometry.scaleX, 1.0);
    EXPECT_EQ(geometry.scaleY, 1.0);
    EXPECT_EQ(geometry.rotate + geometry.translateX + geometry.translateY, 0.0);
    const VolumeAdjustments volume;
    EXPECT_EQ(volume.level, 1.0);
    EXPECT_FALSE(volume.mute);
}

// Records compare exactly, so one changed member (a NaN included) tells an adjustment apart.
TEST(SlotAdjustments, ExactComparison) {
    GeometryAdjustments aligned;
    aligned.alignment = Alignment::topLeft;
    EXPECT_NE(aligned, GeometryAdjustments{});
    ColorAdjustments nanHue;
    // NaN is unequal to every number, itself included.
    nanHue.hue = std::numeric_limits<double>::quiet_NaN();
    EXPECT_NE(nanHue, ColorAdjustments{});
    VolumeAdjustments muted;
    muted.mute = true;
    EXPECT_NE(muted, VolumeAdjustments{});
    // Without this check, a comparison that called all records different would pass the test.
    EXPECT_EQ(GeometryAdjustments{}, GeometryAdjustments{});
}

} // namespace
} // namespace tessarine
