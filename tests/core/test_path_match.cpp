/*
 * Matches paths against patterns element by element, with the pattern given either as text or as
 * an already built path. A table covers the wildcard rules and the splitting of pattern text.
 * Patterns built in code then cover elements that parsing cannot produce.
 */
#include <string>

#include <gtest/gtest.h>

#include "glimvane/core/path.h"

namespace tessarine {
namespace {

struct MatchCase {
    std::string path;
    std::string pattern;
    bool matches;
};

TEST(PathMatch, Wildcards) {
    const MatchCase cases[] = {
        {"/a/0/b", "/a/*/b", true},
        {"/a/0/b", "/a/**/b", true},
        {"/a/0/b", "/a/1/b", false},
        {"/a/0/b", "/a/0/b", true},
        {"/a", "/a/**", true},
        {"/a", "/a/*", false},
        {"/a/b/c", "/a/**", true},
        {"/a/b/c", "/a/*", false},
        {"/a/x/y/c", "/a/**/c", false},
        {"/a/x/c", "/a/**/c", true},
        {"/a", "/a/b/**", false},
        {"/a/b", "/a/b/**", true},
        {"/a/b", "/a/**/**", true},
        {"/a", "/a/**/**", false},
        {"/", "/", true},
        {"/", "", true},
        {"/", "/**", true},
        {"/", "/*", false},
        {"/a", "/", false},
        {"/a", "", false},
        {"/a", "/**", true},
        {"/a/b/c", "/**", true},
        {"/a/b", "/*/*", true},
        {"/b/x", "/a/**", false},
        {"/collections/3/slots", "/collections/*/slots/**", true},
        {"/collections/3/slots/5/x", "/collections/*/slots/**", true},
        {"/playlists", "/playlists/**", true},
        // Patterns are split as paths are: empty stretches add nothing.
        {"/a", "//a//**/", true},
        {"/", "//", true},
        {"/", "///**//", true},
        {"/a/b", "/a//*/", true},
        {"/a", "/a/b/c/**", false},
        {"/a", "/*/x/**", false},
        // Only the exact texts are wildcards.
        {"/ab", "/a*", false},
        {"/a", "/***", false},
        {"/***", "/***", true},
        {"/A", "/a", false},
        // A pattern that does not parse matches nothing, not even the root.
        {"/", "a", false},
        {"/a", "a", false},
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(c.path + " against " + c.pattern);
        const Path path(c.path);
        EXPECT_EQ(path.matches(c.pattern), c.matches);
        // Pattern text that fails to parse would become the root path here, and "/" against "a"
        // would then match although false is expected.
        if (c.pattern.empty() || c.pattern.front() == '/')
            EXPECT_EQ(path.matches(Path(c.pattern)), c.matches);
    }
}

TEST(PathMatch, PatternElementsMadeInCode) {
    // Pattern elements are compared byte for byte, a slash inside one included.
    EXPECT_TRUE((Path{"x/y", "1"}.matches(Path{"x/y", "*"})));
    // The path has two elements and the pattern one, although both print as "/x/y".
    EXPECT_FALSE(Path("/x/y").matches(Path{"x/y"}));
    // An empty element still counts as an element, so "*" takes it, while the root pattern below
    // has none to match it.
    EXPECT_TRUE(Path{""}.matches(Path{"*"}));
    EXPECT_TRUE(Path().matches(Path()));
    EXPECT_FALSE(Path{""}.matches(Path()));
}

} // namespace
} // namespace tessarine
