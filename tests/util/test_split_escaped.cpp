/*
 * Both splitters cut a text at any of the given delimiter characters, and a backslash makes the
 * next character literal. They must agree on well-formed text and differ only when a lone
 * backslash ends it: one throws, the other answers nullopt.
 */
#include "glimvane/util/split_escaped.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace tessarine {
namespace {

struct SplitCase {
    std::string text;
    const char* delimiters;
    std::vector<std::string> pieces;
};

TEST(SplitEscaped, Pieces) {
    // Empty pieces are kept, so "," gives two. In x\\,y the backslashes pair up into one, which
    // leaves the comma free to split.
    const SplitCase cases[] = {
        {R"(a,b\,c,,d)", ",", {"a", "b,c", "", "d"}},
        {"a|b|", "|", {"a", "b", ""}},
        {"", ",", {""}},
        {",", ",", {"", ""}},
        {R"(a,b\\)", ",", {"a", "b\\"}},
        {R"(x\\,y)", ",", {"x\\", "y"}},
        {R"(\a\b)", ",", {"ab"}},
        {"a.b,c", ".,", {"a", "b", "c"}},
        {"a,b", "", {"a,b"}},
        {std::string("a\0b", 3), ",", {std::string("a\0b", 3)}},
    };
    for (const SplitCase& c : cases) {
        EXPECT_EQ(splitEscaped(c.text, c.delimiters), c.pieces) << c.text;
        EXPECT_EQ(trySplitEscaped(c.text, c.delimiters), c.pieces) << c.text;
    }
}

TEST(SplitEscaped, TrailingSingleBackslashThrows) {
    // The last text is "a" and three backslashes: two form a pair, the third has nothing to
    // escape.
    for (const std::string text : {"a,b\\", "\\", "a\\\\\\"}) {
        try {
            splitEscaped(text, ",");
            ADD_FAILURE() << "no exception for " << text;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "Invalid terminal escape");
        }
    }
}

// Readers of outside text get no pieces instead of an exception.
TEST(SplitEscaped, TrySplitAnswersEmptyOnTrailingSingleBackslash) {
    for (const std::string& text : std::vector<std::string>{"a,b\\", "\\", "a\\\\\\",
                                                            std::string(100001, '\\')}) {
        EXPECT_EQ(trySplitEscaped(text, ","), std::nullopt) << text.size();
    }
    // An even count pairs up completely, so 100000 backslashes give one piece of 50000.
    EXPECT_EQ(trySplitEscaped(std::string(100000, '\\'), ","),
              std::vector<std::string>{std::string(50000, '\\')});
}

} // namespace
} // namespace tessarine
