#include "glimvane/util/input_sanitization.h"

#include <gtest/gtest.h>

#include <string>

namespace tessarine {
namespace {

struct SanitizeCase {
    std::string input;
    std::string output;
    bool replaced;
};

TEST(ConvertToUtf8Compatible, ReplacesEachStrayByte) {
    const SanitizeCase cases[] = {
        {"", "", false},
        {"plain ascii", "plain ascii", false},
        {"h\xc3\xa9llo", "h\xc3\xa9llo", false},
        {"\xe2\x82\xac \xf0\x9f\x8e\xac", "\xe2\x82\xac \xf0\x9f\x8e\xac", false},
        {"A\xe9" "B", "A?B", true},
        // A three-byte sequence cut off at the end: each byte on its own.
        {"x\xe2\x82", "x??", true},
        {"\x80", "?", true},
        {"\xc3", "?", true},
        // A lead byte followed by a non-continuation byte; the next byte is judged afresh.
        {"\xc3\xc3\xa9", "?\xc3\xa9", true},
        {"\xf0\x9f\x8e" "A", "???A", true},
        {"\xff\xfe", "??", true},
        // Only the structure is checked.
        {"\xc0\x80", "\xc0\x80", false},
        {"\xed\xa0\x80", "\xed\xa0\x80", false},
        {"\xf7\xbf\xbf\xbf", "\xf7\xbf\xbf\xbf", false},
    };
    for (const SanitizeCase& c : cases) {
        std::string text = c.input;
        EXPECT_EQ(InputSanitization::convertToUtf8Compatible(text), c.replaced) << c.input;
        EXPECT_EQ(text, c.output) << c.input;
    }
}

} // namespace
} // namespace tessarine
