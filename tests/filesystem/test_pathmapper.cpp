/*
 * Checks how PathMapper joins a relative path to a root, takes the root off again, and refuses
 * paths that end up elsewhere. One table pins exact results. Two more hold hostile inputs, where
 * std::filesystem's lexical view serves as an independent judge: it must first agree with the
 * table, and then the mapper must agree with it. The comparison is purely textual, so no folder
 * needs to exist and links play no part.
 */
#include "glimvane/filesystem/pathmapper.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace tessarine {
namespace {

namespace fs = std::filesystem;

enum class Op { Map, Unmap };

// An empty expected text has two meanings for unmap: the path is the root itself, or it lies
// outside. "/media" and "/mediax/a" under "/media/" both give it.
struct MappingCase {
    const char* root;
    Op op;
    const char* input;
    const char* expected;
};

// Lets one table hold both directions, chosen per row.
std::string apply(const PathMapper& mapper, Op op, const std::string& input) {
    return op == Op::Map ? mapper.map(input) : mapper.unmap(input);
}

TEST(PathMapper, MapsAndUnmapsUnderTheRoot) {
    const MappingCase cases[] = {
        // The root is kept without trailing separators.
        {"/media/", Op::Map, "a/b.mov", "/media/a/b.mov"},
        {"/media/", Op::Map, "", "/media"},
        {"/media//", Op::Map, "", "/media"},
        {"/media\\", Op::Map, "x", "/media/x"},
        {"/media/", Op::Unmap, "/media/a/b.mov", "a/b.mov"},
        {"/media/", Op::Unmap, "/mediax/a", ""},
        {"/media/", Op::Unmap, "/media", ""},
        {"/media/", Op::Unmap, "/media/", ""},
        {"/media", Op::Unmap, "media/a", ""},
        {"/media", Op::Unmap, "", ""},
        // "/" is kept as the empty string.
        {"/", Op::Map, "x", "/x"},
        {"/", Op::Map, "", ""},
        {"/", Op::Unmap, "/x", "x"},
        {"/", Op::Unmap, "/", ""},
        {"", Op::Map, "x", "/x"},
        // A relative root.
        {"media", Op::Map, "a", "media/a"},
        {"media", Op::Unmap, "media/a", "a"},
        {"media", Op::Unmap, "/media/a", ""},
        // Lexical normalisation keeps a trailing separator and the root as given.
        {"/media", Op::Map, "./a//b", "/media/a/b"},
        {"/media", Op::Map, "a/../b", "/media/b"},
        {"/media", Op::Map, "a/..", "/media"},
        {"/media", Op::Map, "a/", "/media/a/"},
        {"/media", Op::Map, "/a", "/media/a"},
        {"/srv//media", Op::Map, "a/./b", "/srv//media/a/b"},
        {"/media", Op::Unmap, "/media//a/./b", "a/b"},
        {"/media", Op::Unmap, "/media/a/../b", "b"},
        {"/media", Op::Unmap, "/media/a/", "a/"},
        {"/media", Op::Unmap, "/media/a/..", ""},
        // Names that only look like dot segments, and escapes that are not decoded.
        {"/media", Op::Map, "...", "/media/..."},
        {"/media", Op::Map, "..hidden/a..", "/media/..hidden/a.."},
        {"/media", Op::Map, "%2e%2e/x", "/media/%2e%2e/x"},
        {"/media", Op::Unmap, "/media/.../x", ".../x"},
    };
    for (const MappingCase& c : cases) {
        // A new mapper for each row, because the root is fixed at construction.
        const PathMapper mapper(c.root);
        EXPECT_EQ(apply(mapper, c.op, c.input), c.expected)
            << (c.op == Op::Map ? "map" : "unmap") << " of '" << c.input << "' under '" << c.root << "'";
    }
}

// Evens out a difference that does not change the place: the mapper keeps a trailing slash, so
// "a/" and "a" must compare equal.
std::string withoutTrailingSlashes(std::string text) {
    // Stops at one character, so "/" is not reduced to an empty text.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// The judge: std::filesystem's lexical view of where a path lands relative to the root.
// Empty when the path is not the root or below it; "." for the root itself.
std::optional<fs::path> landingBelow(const std::string& root, const std::string& path) {
    // The mapper keeps the root "/" as an empty string, which is turned back here to give an
    // absolute base.
    const fs::path base = fs::path(root.empty() ? "/" : root).lexically_normal();
    // Under "/media", "/media/a/../../etc" normalises to "/etc", which relative to the base is
    // "../etc" and so lies outside.
    const fs::path relative = fs::path(path).lexically_normal().lexically_relative(base);
    // The relative path is empty when only one side is absolute, as with "media" and "/media/a".
    // Comparing the whole first component keeps names such as "..a" acceptable.
    if (relative.empty() || *relative.begin() == "..")
        return std::nullopt;
    return relative;
}

struct HostileCase {
    const char* root;
    const char* input;
    bool refused; // what the table's author expects; the judge must agree
};

// Includes siblings that share the root's prefix ("../mediax/y"), paths that leave and return
// ("../media/x"), and ".." at "/", which has nowhere further up to go. Percent escapes and
// backslashes are ordinary characters in a POSIX path.
const HostileCase kMapCases[] = {
    {"/media", "..", true},
    {"/media", "../", true},
    {"/media", "../etc/passwd", true},
    {"/media", "../../../../../../etc/passwd", true},
    {"/media", "a/../../etc", true},
    {"/media", "./../x", true},
    {"/media", "a/b/../../..", true},
    {"/media", "/../x", true},
    {"/media", "//..//..//etc", true},
    {"/media", "a/./b/.././../../x", true},
    {"/media", "../mediax/y", true},
    {"/media", "../media2", true},
    {"/data", "../database/x", true},
    {"/data", "../data/../database", true},
    {"/srv/media", "../other/x", true},
    {"media", "../x", true},
    {"media", "../../x", true},
    {"/media", "../media", false},
    {"/media", "../media/x", false},
    {"/media", "a/./../../media/ok", false},
    {"/data", "../data/x", false},
    {"/media", "a/..", false},
    {"/media", ".", false},
    {"/media", "a/b/../c", false},
    {"/media", "...", false},
    {"/media", "..a/b", false},
    {"/media", "a../b", false},
    {"/media", "%2e%2e/%2e%2e/etc", false},
    {"/media", "..\\..\\etc", false},
    {"/", "../etc", false},
    {"/", "../../x/../y", false},
};

TEST(PathMapper, MapRefusesPathsThatLeaveTheRoot) {
    for (const HostileCase& c : kMapCases) {
        SCOPED_TRACE(::testing::Message() << "map of '" << c.input << "' under '" << c.root << "'");
        const PathMapper mapper(c.root);
        // Mapping the empty path yields the root in the form the mapper keeps, without trailing
        // separators.
        const std::string root = PathMapper(c.root).map("");
        // With the root "/" this is "" + "/" + "../etc", an absolute path that normalises to
        // "/etc" and is therefore accepted.
        const std::string joined = root + "/" + c.input;
        const auto landing = landingBelow(root, joined);
        // Comes before the mapper's own answer, so a wrong row is reported as a table error and
        // not as a mapper failure.
        ASSERT_EQ(!landing.has_value(), c.refused) << "the table disagrees with the judge";

        test::LogCapture capture(LogLevel::WARNING);
        const std::string mapped = mapper.map(c.input);
        if (c.refused) {
            EXPECT_EQ(mapped, "");
            // Exactly one warning, so a refusal is neither silent nor reported twice.
            EXPECT_EQ(capture.entries().size(), 1u);
            continue;
        }
        EXPECT_TRUE(capture.entries().empty());
        ASSERT_FALSE(mapped.empty());
        // Compares places, not spellings: both sides are normalised because the judge's path still
        // contains the dot segments of the input.
        EXPECT_EQ(withoutTrailingSlashes(fs::path(mapped).lexically_normal().generic_string()),
                  withoutTrailingSlashes(fs::path(joined).lexically_normal().generic_string()));
        // What map gives, unmap takes back to the same place.
        const auto back = landingBelow(root, mapped);
        // Ensures there is a value before it is dereferenced in the comparison below.
        ASSERT_TRUE(back.has_value());
        // For the root itself the judge says "." where unmap gives an empty text.
        EXPECT_EQ(withoutTrailingSlashes(mapper.unmap(mapped)),
                  *back == "." ? "" : withoutTrailingSlashes(back->generic_string()));
    }
}

// A NUL byte ends the path for every system call ("/media/..\0/x" is "/media/.."): refused,
// however harmless the text after it looks. Such a byte arrives as "\u0000" in JSON.
TEST(PathMapper, RefusesNulBytes) {
    using namespace std::string_literals;
    const PathMapper mapper("/media");
    // The s suffix makes the bytes after each NUL part of the input; plain literals would be cut
    // to "..", "..", "a" and "".
    for (const std::string& relative : {"..\0"s, "..\0/etc/passwd"s, "a\0b"s, "\0"s}) {
        // Created inside the loop, so the count of 1 applies to each input separately.
        test::LogCapture capture(LogLevel::WARNING);
        EXPECT_EQ(mapper.map(relative), "");
        EXPECT_EQ(capture.entries().size(), 1u);
    }
    // Cut at the NUL this would be "/media/a", a valid place below the root, yet it is still
    // refused.
    EXPECT_EQ(mapper.unmap("/media/a\0b"s), "");
    EXPECT_EQ(mapper.unmap("/media/..\0/x"s), "");
}

// Inputs here are whole paths, not relative ones. "/medi" is shorter than the root,
// "/data/../database/x" merely begins like it, and "/../media/a" is accepted because ".." at the
// top stays at the top.
const HostileCase kUnmapCases[] = {
    {"/media", "/media/..", true},
    {"/media", "/media/../etc/passwd", true},
    {"/media", "/media/a/../../etc", true},
    {"/media", "/media/./../x", true},
    {"/media", "/media//..//..//etc", true},
    {"/media", "/mediax/a", true},
    {"/media", "/medi", true},
    {"/media", "/", true},
    {"/media", "media/a", true},
    {"/media", "../media/a", true},
    {"/data", "/database/x", true},
    {"/data", "/data/../database/x", true},
    {"/srv/media", "/srv/media/../other", true},
    {"media", "media/../x", true},
    {"media", "/media/a", true},
    {"/media", "/media/a", false},
    {"/media", "/media/a/../b", false},
    {"/media", "/media//a/./b/", false},
    {"/media", "/../media/a", false},
    {"/media", "/media/../media/a", false},
    {"/media", "/media/.../x", false},
    {"/media", "/media/..\\..\\etc", false},
    {"/data", "/data/x", false},
    {"media", "./media/a", false},
    {"/", "/x/../y", false},
    {"/", "/../../etc", false},
};

TEST(PathMapper, UnmapRefusesPathsOutsideTheRoot) {
    for (const HostileCase& c : kUnmapCases) {
        SCOPED_TRACE(::testing::Message()
                     << "unmap of '" << c.input << "' under '" << c.root << "'");
        const PathMapper mapper(c.root);
        // Unlike the map test, nothing is joined: the input is judged exactly as it is passed to
        // unmap.
        const auto landing = landingBelow(PathMapper(c.root).map(""), c.input);
        ASSERT_EQ(!landing.has_value(), c.refused) << "the table disagrees with the judge";
        const std::string relative = mapper.unmap(c.input);
        if (c.refused) {
            EXPECT_EQ(relative, "");
            continue;
        }
        // The accepted result must name the same place the judge found: "/media/a/../b" gives "b"
        // on both sides.
        EXPECT_EQ(withoutTrailingSlashes(relative),
                  *landing == "." ? "" : withoutTrailingSlashes(landing->generic_string()));
    }
}

} // namespace
} // namespace tessarine
