/*
 * Pins the text form of Color in both directions, with fromString reading "#rrggbb" and
 * "rgba(r,g,b,a)" and toString printing the second. In that form red, green and blue are scaled by
 * 255 while alpha stands unscaled. Tables fix the results for ordinary, malformed and extreme
 * values, and loops then parse and print again to show that nothing is lost. The last test changes
 * the numeric locale of the whole process and has to put it back.
 */
#include "glimvane/graphics/color.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <limits>
#include <string>

namespace tessarine {
namespace {

// EXPECT_FLOAT_EQ allows a few units in the last place, enough for quotients such as 128 / 255.
// NaN never compares equal, so colours holding it are compared as texts instead.
void expectColor(const Color& actual, const Color& expected) {
    EXPECT_FLOAT_EQ(actual.r, expected.r);
    EXPECT_FLOAT_EQ(actual.g, expected.g);
    EXPECT_FLOAT_EQ(actual.b, expected.b);
    EXPECT_FLOAT_EQ(actual.a, expected.a);
}

// A text in neither form gives a default-made Color, written {} here. A blank is accepted after a
// comma but not before one. In "#fz0000" the first pair is 15 * 16 - 1 = 239, and "zz" gives -17,
// clamped to 0.
TEST(ColorFromString, HashAndRgbaFormsOnly) {
    const struct {
        const char* text;
        Color expected;
    } cases[] = {
        {"#ff8000", {1.0f, 128 / 255.0f, 0.0f, 1.0f}},
        {"#FF8000", {1.0f, 128 / 255.0f, 0.0f, 1.0f}},
        {"#000000", {0.0f, 0.0f, 0.0f, 1.0f}},
        {"rgba(255,128,0,0.5)", {1.0f, 128 / 255.0f, 0.0f, 0.5f}},
        {"rgba(10, 20, 30, 1)", {10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 1.0f}},
        // Nothing is clamped and the closing parenthesis is not checked.
        {"rgba(510,-255,0,2", {2.0f, -1.0f, 0.0f, 2.0f}},
        {"rgba(1.5,0,0,0)trailing", {1.5f / 255.0f, 0.0f, 0.0f, 0.0f}},
        // A character that is no hexadecimal digit counts as -1; the pair is clamped.
        {"#zz0000", {0.0f, 0.0f, 0.0f, 1.0f}},
        {"#fz0000", {239 / 255.0f, 0.0f, 0.0f, 1.0f}},
        {"rgba(10 ,20,30,1)", {}},
        {"#ff800", {}},
        {"#ff8000aa", {}},
        {"#f80", {}},
        {"rgb(1,2,3)", {}},
        {"red", {}},
        {"", {}},
        {"rgba(1,2,3)", {}},
        {" #ff8000", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        expectColor(Color::fromString(c.text), c.expected);
    }
}

TEST(ColorToString, ScaledTruncatedAndAlphaAsIs) {
    const struct {
        Color color;
        const char* text;
    } cases[] = {
        {{1.0f, 128 / 255.0f, 0.0f, 1.0f}, "rgba(255,128,0,1)"},
        {{0.5f, 0.5f, 0.5f, 0.5f}, "rgba(127,127,127,0.5)"},
        {{0.0f, 0.0f, 0.0f, 0.0f}, "rgba(0,0,0,0)"},
        {{-0.5f, 2.0f, 0.999f, 0.123456789f}, "rgba(-127,510,254,0.123457)"},
        {{0.0f, 0.0f, 0.0f, 1e-7f}, "rgba(0,0,0,1e-07)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.color.toString(), c.text);
}

// Extreme components print whole (a text cut at 31 characters was no colour any more), and
// what is printed reads back.
TEST(ColorToString, ExtremeComponentsPrintWholeAndParse) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float tiny = -std::numeric_limits<float>::denorm_min();
    const struct {
        Color color;
        const char* text;
    } cases[] = {
        {{-1e6f, -1e6f, -1e6f, 0.333333f}, "rgba(-255000000,-255000000,-255000000,0.333333)"},
        {{-1e30f, inf, nan, -1.17549e-38f},
         "rgba(-2147483648,-2147483648,-2147483648,-1.17549e-38)"},
        {{nan, nan, nan, nan}, "rgba(-2147483648,-2147483648,-2147483648,nan)"},
        {{0.0f, 0.0f, 0.0f, -inf}, "rgba(0,0,0,-inf)"},
        {{0.0f, 0.0f, 0.0f, tiny}, "rgba(0,0,0,-1.4013e-45)"},
    };
    for (const auto& c : cases) {
        const std::string text = c.color.toString();
        EXPECT_EQ(text, c.text);
        // Read back, the integers come back scaled and the alpha as printed.
        const Color back = Color::fromString(text);
        // Texts are compared, not colours, because a NaN alpha would differ from itself.
        EXPECT_EQ(back.toString(), text) << text;
    }
}

// Printing truncates, so a quotient v / 255 that scaled back to just under v would print one less;
// hence all 256 values. The channels differ to expose a swap: v = 1 reads "#01fe00" and must print
// "rgba(1,254,0,1)".
TEST(ColorText, EveryByteSurvivesTheHashForm) {
    for (int v = 0; v < 256; ++v) {
        char text[8];
        std::snprintf(text, sizeof text, "#%02x%02x%02x", v, 255 - v, v / 2);
        char expected[40];
        std::snprintf(expected, sizeof expected, "rgba(%d,%d,%d,1)", v, 255 - v, v / 2);
        EXPECT_EQ(Color::fromString(text).toString(), expected);
    }
}

TEST(ColorText, RgbaFormRoundTrips) {
    // Each is spelled as toString prints it; "0.50" would come back as "0.5" and fail.
    const char* alphas[] = {"0", "1", "0.5", "0.25", "0.75", "0.1"};
    for (int v = 0; v < 256; v += 5) {
        for (const char* alpha : alphas) {
            const std::string text = "rgba(" + std::to_string(v) + "," + std::to_string(255 - v) +
                                     "," + std::to_string(v / 3) + "," + alpha + ")";
            EXPECT_EQ(Color::fromString(text).toString(), text);
        }
    }
}

// The text form is a wire format; a process locale with a decimal comma must not change it.
TEST(ColorText, IndependentOfTheProcessLocale) {
    const char* commaLocales[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "nl_NL.UTF-8"};
    const char* chosen = nullptr;
    for (const char* name : commaLocales) {
        // A successful call has already switched the locale; a failed one returns null and changes
        // nothing, so skipping below leaves nothing to restore.
        if (std::setlocale(LC_NUMERIC, name)) {
            chosen = name;
            break;
        }
    }
    if (!chosen)
        GTEST_SKIP() << "no locale with a decimal comma installed";
    const std::string text = Color{1.0f, 0.0f, 0.0f, 0.5f}.toString();
    const Color parsed = Color::fromString("rgba(0,0,0,0.25)");
    // Restored before the checks, so that a failing one cannot leave the comma locale to later
    // tests.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(text, "rgba(255,0,0,0.5)");
    EXPECT_FLOAT_EQ(parsed.a, 0.25f);
}

} // namespace
} // namespace tessarine
