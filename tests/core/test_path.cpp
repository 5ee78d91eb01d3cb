/*
 * Checks how slash-separated paths are parsed, printed, joined, viewed, read as integers and
 * hashed. Text is split into elements, and most checks then compare those elements or the printed
 * form, which drops empty stretches between slashes. Elements made in code skip that splitting, so
 * they can hold what parsing cannot produce, such as a slash or an empty text. Number and position
 * checks also pin down failure: the result is false and the caller's variable keeps its value.
 */
#include "glimvane/core/path.h"

#include <climits>
#include <string>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

#include "support/log_capture.h"

#include "glimvane/util/log.h"

namespace tessarine {
namespace {

// Copies the element texts so that a comparison sees where one element ends: {"x/y"} and {"x",
// "y"} both print as "/x/y".
std::vector<std::string> texts(const Path& path) {
    std::vector<std::string> result;
    for (const PathElement& element : path)
        result.push_back(element.text);
    return result;
}

using ErrorCapture = test::LogCapture;

// The printed form may differ from the input: "//a///b/" holds a and b and prints as "/a/b". The
// fields are std::string so that a case can carry a zero byte; "/a\0b/c" is given with its length
// 6 because a plain literal would end at the zero.
struct ParseCase {
    std::string text;
    std::vector<std::string> elements;
    std::string printed;
};

TEST(PathParse, ElementsAndTextForm) {
    const ParseCase cases[] = {
        {"", {}, "/"},
        {"/", {}, "/"},
        {"//", {}, "/"},
        {"/players/0/feeds", {"players", "0", "feeds"}, "/players/0/feeds"},
        {"//a///b/", {"a", "b"}, "/a/b"},
        {"/a/", {"a"}, "/a"},
        {"/*/**", {"*", "**"}, "/*/**"},
        // No escaping: every byte but '/' belongs to an element, written back unchanged.
        {"/a b/%2F/\\x/~1", {"a b", "%2F", "\\x", "~1"}, "/a b/%2F/\\x/~1"},
        {"/\xc3\xa4\xff/\x01", {"\xc3\xa4\xff", "\x01"}, "/\xc3\xa4\xff/\x01"},
        {std::string("/a\0b/c", 6), {std::string("a\0b", 3), "c"}, std::string("/a\0b/c", 6)},
        {"/ /.", {" ", "."}, "/ /."},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.text);
        Path path;
        // A failed parse would make the comparisons below meaningless, so the test stops here.
        ASSERT_TRUE(path.parseString(c.text));
        EXPECT_EQ(texts(path), c.elements);
        EXPECT_EQ(path.toString(), c.printed);
        // A view over the whole path has to print exactly as the path does.
        EXPECT_EQ(PathView(path).toString(), c.printed);
        EXPECT_EQ(Path(c.text), path);
        // The printed form parses back to the same elements.
        EXPECT_EQ(Path(c.printed), path);
    }
}

TEST(PathParse, TextWithoutLeadingSlashFailsAndKeepsThePath) {
    // The empty text is not in this list because it parses, as the root.
    for (std::string_view text : {"a/b", "a", " /a", "*", "\\/a", "./a"}) {
        SCOPED_TRACE(text);
        Path path("/kept/1");
        EXPECT_FALSE(path.parseString(text));
        EXPECT_EQ(path.toString(), "/kept/1");
        // The constructor has no earlier elements to keep, so refused text leaves it at the root.
        EXPECT_EQ(Path(text).toString(), "/");
    }
}

TEST(PathParse, SuccessReplacesEveryElement) {
    Path path("/a/b/c");
    ASSERT_TRUE(path.parseString("/x"));
    EXPECT_EQ(texts(path), std::vector<std::string>{"x"});
    // Empty text is a success, so it clears the path instead of keeping "/x".
    ASSERT_TRUE(path.parseString(""));
    EXPECT_EQ(texts(path), std::vector<std::string>{});
}

TEST(PathBuild, ElementsFromCode) {
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ((Path{"players", 0, "feeds"}.toString()), "/players/0/feeds");
    EXPECT_EQ(PathElement(-5).text, "-5");
    // INT_MIN has no positive counterpart in int, so a conversion that negated the number first
    // would overflow.
    EXPECT_EQ(PathElement(INT_MIN).text, "-2147483648");
    // Code may make elements the parser never does; they print unchanged.
    EXPECT_EQ((Path{"", "a"}.toString()), "//a");
    EXPECT_EQ(Path(std::vector<PathElement>{"q", 7}).toString(), "/q/7");
}

TEST(PathBuild, ElementHoldingSlashStaysOneElement) {
    Path path;
    path /= PathElement("x/y");
    EXPECT_EQ(texts(path), std::vector<std::string>{"x/y"});
    EXPECT_EQ(path.toString(), "/x/y");
    // Printing cannot be undone for such an element: "/x/y" parses back as two elements.
    EXPECT_EQ(texts(Path(path.toString())), (std::vector<std::string>{"x", "y"}));
    // The text after the / operator is taken as one element and is not parsed as a path.
    EXPECT_EQ(texts(Path() / "x/y"), std::vector<std::string>{"x/y"});
}

TEST(PathJoin, AllForms) {
    const Path left("/a/b");
    const Path right("/c");
    EXPECT_EQ((left + right).toString(), "/a/b/c");
    EXPECT_EQ((left + PathElement(3)).toString(), "/a/b/3");
    EXPECT_EQ((Path() + Path()).toString(), "/");
    EXPECT_EQ(left.toString(), "/a/b"); // + leaves its operands alone

    Path built("/a");
    // A Path operand adds each of its elements, here two, while an element or an int adds one.
    built /= Path("/b/c");
    built /= PathElement("d");
    built /= 4;
    EXPECT_EQ(built.toString(), "/a/b/c/d/4");

    Path doubled("/x/y");
    // Source and destination are the same object, so the append must not read elements through
    // iterators that its own growth invalidates.
    doubled /= doubled;
    EXPECT_EQ(doubled.toString(), "/x/y/x/y");

    Path prepended("/b");
    // Each call inserts at the front, so the last one prepended comes first: a, then 0, gives
    // /0/a/b.
    prepended.prepend(PathElement("a"));
    prepended.prepend(PathElement(0));
    EXPECT_EQ(prepended.toString(), "/0/a/b");

    EXPECT_EQ((Path("/collections/3") / "slots").toString(), "/collections/3/slots");

    Path one("/1");
    Path two("/2/2");
    one.swap(two);
    EXPECT_EQ(one.toString(), "/2/2");
    EXPECT_EQ(two.toString(), "/1");
}

TEST(PathView, StretchesAndBounds) {
    const Path path("/a/b/c");
    const PathView all(path);
    EXPECT_EQ(all.size(), 3u);
    EXPECT_FALSE(all.empty());
    EXPECT_EQ(all.at(0)->text, "a");
    EXPECT_EQ(all.at(2)->text, "c");
    EXPECT_EQ(all.at(3), nullptr);
    // In unsigned int UINT_MAX + 1 wraps to 0, so a bounds check that added one first would let
    // this position through.
    EXPECT_EQ(all.at(UINT_MAX), nullptr);

    const PathView tail(path.begin() + 1, path.end());
    EXPECT_EQ(tail.toString(), "/b/c");
    EXPECT_EQ(Path(tail).toString(), "/b/c");
    // The end is exclusive: begin() + 2 leaves out c.
    const PathView head(path.begin(), path.begin() + 2);
    EXPECT_EQ(head.toString(), "/a/b");

    const PathView none;
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(none.size(), 0u);
    EXPECT_EQ(none.at(0), nullptr);
    EXPECT_EQ(none.toString(), "/");
    EXPECT_EQ(Path(none).toString(), "/");
    // The temporary Path lives until the end of the full expression, so it still exists when
    // empty() runs.
    EXPECT_TRUE(PathView(Path()).empty());
}

// The value counts only when isIndex is true; the zeros in the refused cases are never compared.
struct IndexCase {
    std::string text;
    bool isIndex;
    long long value;
};

// An index is an optional minus and then ASCII digits up to the end of the text. Leading zeros are
// allowed; a plus sign, spaces and a lone minus are not.
TEST(PathElementIndex, Forms) {
    const IndexCase cases[] = {
        {"0", true, 0},
        {"-0", true, 0},
        {"007", true, 7},
        {"-12", true, -12},
        {"9223372036854775807", true, LLONG_MAX},
        {"-9223372036854775808", true, LLONG_MIN},
        {"", false, 0},
        {"-", false, 0},
        {"+1", false, 0},
        {"1a", false, 0},
        {" 1", false, 0},
        {"1 ", false, 0},
        {"1.0", false, 0},
        {"--1", false, 0},
        {"0x1", false, 0},
        {"\xd9\xa1", false, 0}, // a non-ASCII digit
    };
    // One capture spans all cases: text that is no index is an ordinary answer and must not be
    // logged as an error.
    ErrorCapture errors{LogLevel::ERROR};
    for (const IndexCase& c : cases) {
        SCOPED_TRACE(c.text);
        const PathElement element(c.text);
        EXPECT_EQ(element.parseIndex(nullptr), c.isIndex);
        // No case has the value 4242, so a refused parse that wrote 0 would be noticed.
        long long value = 4242;
        EXPECT_EQ(element.parseIndex(&value), c.isIndex);
        EXPECT_EQ(value, c.isIndex ? c.value : 4242);
    }
    EXPECT_TRUE(errors.entries().empty());
}

// The two shorter numbers lie one step outside the long long range at either end. With a null
// pointer only the form is checked, so they count as indexes; asking for the value fails.
TEST(PathElementIndex, OutOfRangeIsLoggedOnlyWhenConverting) {
    for (std::string_view text : {"99999999999999999999", "9223372036854775808",
                                  "-9223372036854775809"}) {
        SCOPED_TRACE(text);
        const PathElement element(text);
        // A new capture for each text keeps the count of one entry below from including earlier
        // texts.
        ErrorCapture errors{LogLevel::ERROR};
        EXPECT_TRUE(element.parseIndex(nullptr));
        EXPECT_TRUE(errors.entries().empty());
        long long value = 1;
        EXPECT_FALSE(element.parseIndex(&value));
        EXPECT_EQ(value, 1);
        ASSERT_EQ(errors.entries().size(), 1u);
        EXPECT_EQ(errors.entries()[0].level, LogLevel::ERROR);
        EXPECT_EQ(errors.entries()[0].message, "String conversion failed, out of range");
        // The logged location is part of the check, so renaming the function or its source file
        // means changing these two lines.
        EXPECT_STREQ(errors.entries()[0].location.function, "parseIndex");
        EXPECT_STREQ(errors.entries()[0].location.file, "path.cpp");
    }
}

TEST(PathElementIndex, ByPosition) {
    const Path path("/cuegroups/12/x");
    long long value = 0;
    // Positions count from zero, so 1 is the element "12".
    EXPECT_TRUE(path.parseIndexAt(1, &value));
    EXPECT_EQ(value, 12);
    EXPECT_FALSE(path.parseIndexAt(2, value));
    EXPECT_TRUE(path.parseIndexAt(1, nullptr));
}

TEST(PathElementIndex, PositionsOutsideThePathAreRefused) {
    // Readers of patch paths ask for fixed positions of paths that peers sent, and those may
    // end early (/playlists/4/entries).
    const Path path("/playlists/4/entries");
    // 3 is the first position past the end. -1 needs care because it becomes a huge number once
    // converted to an unsigned type.
    for (int index : {3, 4, 1000, -1}) {
        long long value = 77;
        EXPECT_FALSE(path.parseIndexAt(index, &value)) << index;
        EXPECT_EQ(value, 77) << index;
    }
    EXPECT_FALSE(Path().parseIndexAt(0, nullptr));
}

TEST(PathHash, EqualPathsHashEquallyAndRootIsZero) {
    PathHash hash;
    EXPECT_EQ(hash(Path()), 0u);
    EXPECT_EQ(hash(Path("/a/0")), (hash(Path{"a", 0})));
    // The hash is taken over elements, so extra slashes in the source text have no effect.
    EXPECT_EQ(hash(Path("//a//0/")), hash(Path("/a/0")));
    // The mixing follows the element order.
    EXPECT_NE(hash(Path("/a/b")), hash(Path("/b/a")));

    // The repeated "/a/b" needs both equal hashes and operator== to be dropped, leaving two
    // entries.
    std::unordered_set<Path, PathHash> set{Path("/a"), Path("/a/b"), Path("/a/b")};
    EXPECT_EQ(set.size(), 2u);
    EXPECT_EQ(set.count(Path("/a/b")), 1u);
    EXPECT_EQ(set.count(Path("/b")), 0u);
}

// Repeats the mixing by hand, so a change to the constant, the shifts or the order of steps fails
// here.
TEST(PathHash, CombinesElementHashesInOrder) {
    // One element: 0 ^ (h + golden) == h + golden.
    const std::size_t h = std::hash<std::string>{}("players");
    EXPECT_EQ(PathHash{}(Path("/players")), static_cast<std::size_t>(h + 0x9e3779b9ULL));
    uint64_t seed = h + 0x9e3779b9ULL;
    const uint64_t h2 = std::hash<std::string>{}("0");
    // The right side is evaluated with the old seed, before the xor stores the new one.
    seed ^= h2 + 0x9e3779b9ULL + (seed << 6) + (seed >> 2);
    EXPECT_EQ(PathHash{}(Path("/players/0")), static_cast<std::size_t>(seed));
}

} // namespace
} // namespace tessarine
