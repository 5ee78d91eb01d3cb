/*
 * Checks the two conversions between characters and digit values, in radixes 2 to 36, from tables
 * of edge cases. A final round trip ties the two directions together.
 */
#include "glimvane/util/digit.h"

#include <gtest/gtest.h>

namespace tessarine {
namespace {

TEST(Digit, ValuesOfEveryScript) {
    // A character converts only if its value is below the radix: 'z' is 35 in radix 36 but -1 in
    // radix 35. Full-width letters count, full-width digits do not. The punctuation rows sit just
    // outside the ranges of digits and letters.
    const struct {
        int ch;
        int radix;
        int value;
    } cases[] = {
        {'7', 8, 7},        {'8', 8, -1},        {'0', 2, 0},         {'1', 2, 1},
        {'2', 2, -1},       {'f', 16, 15},       {'F', 16, 15},       {'g', 16, -1},
        {'a', 11, 10},      {'z', 36, 35},       {'Z', 36, 35},       {'z', 35, -1},
        {0xFF26, 16, 15},   {0xFF46, 16, 15},    {0xFF21, 36, 10},    {0xFF5A, 36, 35},
        {0xFF11, 16, -1},   {0xFF10, 10, -1},    {'/', 36, -1},       {':', 36, -1},
        {'@', 36, -1},      {'[', 36, -1},       {'`', 36, -1},       {'{', 36, -1},
        {0xFF20, 36, -1},   {0xFF3B, 36, -1},    {0xFF40, 36, -1},    {0xFF5B, 36, -1},
        {-1, 16, -1},       {0, 16, -1},         {0xE9, 36, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(digit(c.ch, c.radix), c.value) << "char " << c.ch << " radix " << c.radix;
}

TEST(ForDigit, UpperCaseLettersAboveNine) {
    const struct {
        int value;
        int radix;
        char ch;
    } cases[] = {
        {0, 10, '0'}, {9, 10, '9'}, {10, 10, '\0'}, {11, 16, 'B'}, {15, 16, 'F'},
        {16, 16, '\0'}, {35, 36, 'Z'}, {-1, 16, '\0'}, {1, 2, '1'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(forDigit(c.value, c.radix), c.ch) << c.value << " radix " << c.radix;
}

TEST(ForDigit, InverseOfDigit) {
    for (int radix = 2; radix <= 36; ++radix) {
        // Stays below the radix, where forDigit has a character to give; radix 16 takes 11 to 'B'
        // and back.
        for (int value = 0; value < radix; ++value)
            EXPECT_EQ(digit(forDigit(value, radix), radix), value);
    }
}

} // namespace
} // namespace tessarine
