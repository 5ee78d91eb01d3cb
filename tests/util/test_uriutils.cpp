// Media URL conventions. Encoding results marked as Python's were recorded once from
// Python 3.11.7 urllib.parse (quote, unquote_to_bytes) and are kept in the tables.
#include "glimvane/util/uriutils.h"

#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tessarine {
namespace {

// The tables spell this folder out in their expected paths, so changing it means changing them
// too.
constexpr char const* kRoot = "/data";

TEST(FileUrlToPath, MapsFileUrlsBelowTheRoot) {
    struct {
        char const* url;
        char const* path;
    } const cases[] = {
        {"file:///media/x.mp4", "/data/media/x.mp4"},
        {"file:///data/media/x.mp4", "/data/media/x.mp4"},   // already below the root
        {"file:///database/x", "/data/database/x"},          // "/data" is no prefix of it
        {"file:///data", "/data/"},
        {"file://host/media/x.mp4", "/data/media/x.mp4"},    // host ignored
        {"file:///media/clip%201.mp4", "/data/media/clip 1.mp4"},
        {"file:///media/./a/../x.mp4", "/data/media/x.mp4"},
        {"file:///media//x.mp4", "/data/media/x.mp4"},
        {"file:///media/dir/", "/data/media/dir/"},
        {"file:///", "/data/"},
        {"/media/x.mp4", "/data/media/x.mp4"},               // no scheme: a path as it is
        {"media/x.mp4", "/data/media/x.mp4"},
        {"/media/a%20b", "/data/media/a%20b"},               // ... and not decoded
        {"http://server/x", "http://server/x"},              // other schemes pass unchanged
        {"FILE:///x", "FILE:///x"},
        {"rtsp://camera.local/stream", "rtsp://camera.local/stream"},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(URIUtils::fileUrlToPath(c.url, kRoot), c.path) << c.url;
    }
}

// A refusal is an empty string. Escapes must be decoded before the dots are judged, or "%2e%2e"
// and "..%2f" would slip through as ordinary names. A ".." too many is refused instead of being
// dropped at the root, and "/data/../etc/passwd" counts as leaving because its "/data" is taken
// for the root itself.
TEST(FileUrlToPath, RefusesPathsThatLeaveTheRoot) {
    char const* const urls[] = {
        "file:///../etc/passwd",
        "file:///..",
        "file:///media/../../etc/passwd",
        "file:///%2e%2e/etc/passwd",
        "file:///%2E%2E/%2e%2e/etc/shadow",
        "file:///media/..%2f..%2fetc/passwd",
        "file:///data/../etc/passwd",
        "file:///data/media/../../../etc",
        "file://host/%2e%2e/%2e%2e/root/.ssh/id_rsa",
        "/../etc/passwd",
        "../x",
        "/media/../../x",
    };
    for (char const* url : urls) {
        EXPECT_EQ(URIUtils::fileUrlToPath(url, kRoot), "") << url;
    }
}

// Every system call would end the path at the NUL byte: "/data/..\0/etc" is "/data/..".
TEST(FileUrlToPath, RefusesNulBytes) {
    using namespace std::string_literals;
    // The s suffix keeps the bytes behind "\0", where a plain literal would end. In the "%00" rows
    // the NUL appears only after decoding, so looking at the raw URL would not find it.
    std::string const urls[] = {
        "file:///..%00/etc/passwd",
        "file:///media/x%00.mp4",
        "file:///media/x\0.mp4"s,
        "/media/..\0/etc"s,
    };
    for (std::string const& url : urls) {
        // A new capture for each URL, so the count below is one warning per refusal and not a
        // running total.
        test::LogCapture capture(LogLevel::WARNING);
        EXPECT_EQ(URIUtils::fileUrlToPath(url, kRoot), "") << url;
        EXPECT_EQ(capture.entries().size(), 1u) << url;
    }
    // The opposite direction refuses a NUL as well, with an empty URI.
    EXPECT_EQ(URIUtils::filePathToUrl("/data/..\0/etc"s, kRoot).toString(), "");
}

// A null root, "" and "/" all mean that the path stands alone. Any other root is itself normalised
// first, "/srv//media/." becoming "/srv/media", so its spelling does not decide whether a path is
// already below it. Without a root, climbing above "/" is still refused.
TEST(FileUrlToPath, RootFormsAndNoRoot) {
    EXPECT_EQ(URIUtils::fileUrlToPath("file:///a/b", nullptr), "/a/b");
    EXPECT_EQ(URIUtils::fileUrlToPath("file:///a/b", "/"), "/a/b");
    EXPECT_EQ(URIUtils::fileUrlToPath("file:///a/b", ""), "/a/b");
    EXPECT_EQ(URIUtils::fileUrlToPath("file:///a/b", "/data/"), "/data/a/b");
    EXPECT_EQ(URIUtils::fileUrlToPath("file:///a/b", "/srv//media/."), "/srv/media/a/b");
    EXPECT_EQ(URIUtils::fileUrlToPath("file:///../b", nullptr), "");
    EXPECT_EQ(URIUtils::fileUrlToPath("file:///srv/media/a", "/srv/media/"), "/srv/media/a");
}

// Whatever a remote client writes into a media URL, the path is below the root or refused.
// std::filesystem's lexical normalisation is the independent judge.
TEST(FileUrlToPath, HostileUrlsNeverNameAFileOutsideTheRoot) {
    // Eleven pieces in three places make 1331 URLs. They mix plain and escaped dots in both cases,
    // escaped slashes that become separators on decoding, empty pieces that make double slashes,
    // the root's own name, and "database", which merely begins like it.
    std::vector<std::string> const pieces = {"..", ".", "%2e%2e", "%2E%2e", ".%2e", "data",
                                             "a",  "",  "%2f",    "..%2f",  "database"};
    std::filesystem::path const root(kRoot);
    int refused = 0, accepted = 0;
    for (auto const& first : pieces) {
        for (auto const& second : pieces) {
            for (auto const& third : pieces) {
                std::string const url = "file:///" + first + "/" + second + "/" + third + "/x";
                std::string const path = URIUtils::fileUrlToPath(url, kRoot);
                // Refusing is a correct answer for any of these URLs, so there is nothing more to
                // check.
                if (path.empty()) {
                    ++refused;
                    continue;
                }
                ++accepted;
                std::filesystem::path const normal = std::filesystem::path(path).lexically_normal();
                // "/data/a/x" relative to "/data" is "a/x", whereas "/etc/x" gives "../etc/x", so
                // a first component of ".." betrays a path outside. An empty result means the path
                // was not absolute.
                std::filesystem::path const inside = normal.lexically_relative(root);
                EXPECT_FALSE(inside.empty()) << url << " -> " << path;
                EXPECT_NE(*inside.begin(), "..") << url << " -> " << path;
                // The result must already be in normal form, so that nobody has to resolve dots
                // again before using it.
                EXPECT_EQ(normal, std::filesystem::path(path)) << "not normalised: " << path;
            }
        }
    }
    // Both kinds must occur, or a function that refuses everything would pass: "../a/a" is refused
    // and "a/a/a" becomes "/data/a/a/a/x".
    EXPECT_GT(refused, 0);
    EXPECT_GT(accepted, 0);
}

TEST(FilePathToUrl, MakesUrlsRelativeToTheRoot) {
    struct {
        char const* path;
        char const* url;
    } const cases[] = {
        {"/data/media/x.mp4", "file:///media/x.mp4"},
        {"/data/media/../x.mp4", "file:///x.mp4"},
        {"/data", "file:///"},
        {"/data/", "file:///"},
        {"/database/x", "file:///database/x"},
        {"media/x.mp4", "file:///media/x.mp4"},
        {"", "file:///"},
        {"/data/a b/100%.mov", "file:///a%20b/100%25.mov"},
        {"/data/a?b#c", "file:///a%3Fb%23c"},
        {"http://server/x", "http://server/x"},
        {"rtsp://camera.local/stream", "rtsp://camera.local/stream"},
        // Leaving the root: refused.
        {"/data/../etc/passwd", ""},
        {"/../etc/passwd", ""},
        {"/data/media/../../../x", ""},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(URIUtils::filePathToUrl(c.path, kRoot).toString(), c.url) << c.path;
    }
    EXPECT_EQ(URIUtils::filePathToUrl("/a b", nullptr).toString(), "file:///a%20b");
}

TEST(FilePathToUrl, RoundTripsWithFileUrlToPath) {
    // These are all normal paths below the root, as an exact round trip requires:
    // "/data/media/../x.mp4" would come back as "/data/x.mp4". The second one breaks if "%", "#"
    // or "?" is left unescaped.
    char const* const paths[] = {"/data/media/x.mp4", "/data/a b/c%d/#1?.mov",
                                 "/data/caf\xc3\xa9/clip (1).mov", "/data/dir/"};
    for (char const* path : paths) {
        std::string const url = URIUtils::filePathToUrl(path, kRoot).toString();
        EXPECT_EQ(URIUtils::fileUrlToPath(url, kRoot), path) << url;
    }
}

TEST(FixMediaUrl, RewritesOldAbsoluteUrls) {
    struct {
        char const* url;
        char const* fixed;
    } const cases[] = {
        // Encoding of other bytes as Python's quote(rest, safe="!$&'()*+,/:;=@") gives it.
        {"file:///moravelle/media/show/clip 1.mp4", "file:///show/clip%201.mp4"},
        {"file:///home/user/a.mov", "file:///home/user/a.mov"},
        {"/moravelle/media/a.mov", "file:///moravelle/media/a.mov"},
        {"file:///x/caf\xc3\xa9.mov", "file:///x/caf%C3%A9.mov"},
        {"file:///x/a#b?c[1]", "file:///x/a%23b%3Fc%5B1%5D"},
        {"file:///x/it's (v2)+!$&*,;=:@~.mov", "file:///x/it's%20(v2)+!$&*,;=:@~.mov"},
        {"file:///x/\t\"<>\\^`{|}", "file:///x/%09%22%3C%3E%5C%5E%60%7B%7C%7D"},
        // Escapes already present stay as they are, also beside bytes that need encoding.
        {"file:///moravelle/media/a%41.mov", "file:///a%41.mov"},
        {"file:///moravelle/media/a%41 b.mov", "file:///a%41%20b.mov"},
        {"file:///moravelle/media/clip%20one x.mp4", "file:///clip%20one%20x.mp4"},
        {"file:///x/%2f%2F", "file:///x/%2f%2F"},
        // A "%" that starts no escape is itself encoded.
        {"file:///x/100%.mov", "file:///x/100%25.mov"},
        {"file:///x/%zz", "file:///x/%25zz"},
        {"file:///x/%4", "file:///x/%254"},
        // The old root counts only as a whole folder.
        {"file:///moravelle/media2/x.mov", "file:///moravelle/media2/x.mov"},
        {"file:///moravelle/media", "file://"},
        {"", "file://"},
        // Repetitions of the old root go at once, so that a second fix takes off no more.
        {"file:///moravelle/media/moravelle/media/x", "file:///x"},
        {"file:///moravelle/media/moravelle/media", "file://"},
        {"file:///moravelle/media/moravelle/media2/x", "file:///moravelle/media2/x"},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(URIUtils::fixMediaUrl(c.url), c.fixed) << c.url;
        // Fixing a URL twice changes nothing more (a path without scheme keeps the old root
        // the first time, so only URLs are fixed points).
        if (std::string_view(c.url).substr(0, 7) == "file://") {
            // The expected text goes in as input here, so each such row must itself be a finished
            // result.
            EXPECT_EQ(URIUtils::fixMediaUrl(c.fixed), c.fixed) << c.fixed;
        }
    }
}

// Apart from letters and digits, "-", ".", "_" and "~" are left alone, and escapes use upper-case
// hex digits. Slashes are encoded too, so this suits a single component and not a whole path.
TEST(UriEncoding, EncodeAgreesWithPythonQuote) {
    struct {
        char const* text;
        char const* python; // quote(text, safe="")
    } const cases[] = {
        {"a/b c~", "a%2Fb%20c~"},
        {"Intro Clip (1).MP4", "Intro%20Clip%20%281%29.MP4"},
        {"caf\xc3\xa9/na\xc3\xafve", "caf%C3%A9%2Fna%C3%AFve"},
        {"100%_done-v2.mov", "100%25_done-v2.mov"},
        {"a+b=c&d", "a%2Bb%3Dc%26d"},
        {"", ""},
        {"\x01\x7f", "%01%7F"},
        {"!*'();:@&=+$,/?#[]", "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%23%5B%5D"},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(URIUtils::uriEncode(c.text), c.python) << c.text;
        // The way back is exact although uriDecode() reads "+" as a space, because the encoder
        // writes a space as "%20" and a plus as "%2B".
        EXPECT_EQ(URIUtils::uriDecode(c.python), c.text) << c.python;
    }
}

// A "%" without two hex digits behind it is kept as text, as in "%4g". Each character is decoded
// once: "%2B" gives a plus that is not then turned into a space.
TEST(UriEncoding, DecodeAgreesWithPythonUnquotePlus) {
    struct {
        char const* text;
        // A std::string with a length, since the decoded "%00x" is two bytes and begins with NUL.
        std::string python; // unquote_to_bytes(text.replace("+", " "))
    } const cases[] = {
        {"a%2fb+c%zz", "a/b c%zz"},
        {"Intro%20Clip%20%281%29.MP4", "Intro Clip (1).MP4"},
        {"caf%C3%A9", "caf\xc3\xa9"},
        {"%", "%"},
        {"%4", "%4"},
        {"%4g", "%4g"},
        {"100%25", "100%"},
        {"a++b", "a  b"},
        {"%E2%9C%93%2B", "\xe2\x9c\x93+"},
        {"%00x", std::string("\0x", 2)},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(URIUtils::uriDecode(c.text), c.python) << c.text;
    }
}

// pathSegments() drops empty parts and returns the others encoded. uriEncodePath() keeps empty
// parts, which become double slashes, and escapes a slash inside a part so that it cannot pass for
// a separator: "a/b", "", "c" give "a%2Fb//c".
TEST(UriEncoding, SegmentsAndSlashes) {
    EXPECT_EQ(URIUtils::pathSegments("/a b//c/"), (std::vector<std::string>{"a%20b", "c"}));
    EXPECT_EQ(URIUtils::pathSegments(""), std::vector<std::string>{});
    EXPECT_EQ(URIUtils::pathSegments("x"), std::vector<std::string>{"x"});
    EXPECT_EQ(URIUtils::uriEncodePath({"a b", "c"}), "a%20b/c");
    EXPECT_EQ(URIUtils::uriEncodePath({"a/b", "", "c"}), "a%2Fb//c");
    EXPECT_EQ(URIUtils::uriEncodePath({}), "");
    EXPECT_FALSE(URIUtils::trailingSlash(""));
    EXPECT_TRUE(URIUtils::trailingSlash("/"));
    EXPECT_TRUE(URIUtils::trailingSlash("a/b/"));
    EXPECT_FALSE(URIUtils::trailingSlash("a/b"));
}

} // namespace
} // namespace tessarine
