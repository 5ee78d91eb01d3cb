// URI accessors on real-world URLs, checked against Boost.URL called directly as a peer and
// against Python's urllib.parse. Python's answers were recorded once (3.11.7: urlsplit's
// scheme, hostname and port, unquote_to_bytes of path and query, parse_qsl with blank
// values kept) and are kept in the table.
#include "glimvane/util/uri.h"
#include "glimvane/util/log.h"

#include <gtest/gtest.h>

#include "support/log_capture.h"

#include <boost/url.hpp>

#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace tessarine {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// One row serves both the Python and the Boost test, so a new URL must be one that Boost can
// parse: the peer's value() throws on text it refuses.
struct UrlCase {
    char const* text;
    char const* scheme;
    char const* host; // Python's hostname; IPv6 literals keep their brackets in ours
    int port;         // -1 where Python raises for an impossible port
    // Decoded as a whole, so "/a%2Fb/c%3Fd" is expected as "/a/b/c?d" and an encoded slash can no
    // longer be told from a separator.
    char const* path;
    // Escapes are decoded here but "+" stays a plus: "q=%E2%9C%93&r=a+b" keeps "r=a+b", while the
    // same field in params reads "a b".
    char const* query;
    // Fields in the order of the text, with repeated keys kept. A key without "=" gets an empty
    // value, so "empty=" and "flag" look alike.
    Pairs params;
};

std::vector<UrlCase> const kUrls = {
    {"http://192.168.1.20:8080/api/core/v1/library?filter=name%20asc&limit=10", "http", "192.168.1.20", 8080, "/api/core/v1/library", "filter=name asc&limit=10", {{"filter", "name asc"}, {"limit", "10"}}},
    {"https://www.example.com/media/Intro%20Clip.MP4?x=1#frag", "https", "www.example.com", 0, "/media/Intro Clip.MP4", "x=1", {{"x", "1"}}},
    {"rtsp://camera.local:554/stream1", "rtsp", "camera.local", 554, "/stream1", "", {}},
    {"file:///clips/Intro.MP4?x=1", "file", "", 0, "/clips/Intro.MP4", "x=1", {{"x", "1"}}},
    {"ws://10.0.0.5/api/core/v1/events", "ws", "10.0.0.5", 0, "/api/core/v1/events", "", {}},
    {"http://[::1]:11060/patch", "http", "::1", 11060, "/patch", "", {}},
    {"https://user:pw@host.example.org/a%2Fb/c%3Fd?q=%E2%9C%93&r=a+b", "https", "host.example.org", 0, "/a/b/c?d", "q=\xe2\x9c\x93&r=a+b", {{"q", "\xe2\x9c\x93"}, {"r", "a b"}}},
    {"http://example.com/search?q=caf%C3%A9&q=tea&empty=&flag", "http", "example.com", 0, "/search", "q=caf\xc3\xa9&q=tea&empty=&flag", {{"q", "caf\xc3\xa9"}, {"q", "tea"}, {"empty", ""}, {"flag", ""}}},
    {"file://server/share/movie%20(1).mov", "file", "server", 0, "/share/movie (1).mov", "", {}},
    {"http://example.com:65536/x", "http", "example.com", -1, "/x", "", {}},
    {"http://example.com/", "http", "example.com", 0, "/", "", {}},
    {"/api/core/v1/thumbnail?id=00ab-12cd-34ef-5678&size=256", "", "", 0, "/api/core/v1/thumbnail", "id=00ab-12cd-34ef-5678&size=256", {{"id", "00ab-12cd-34ef-5678"}, {"size", "256"}}},
    {"srt://203.0.113.7:9000?mode=caller&latency=120", "srt", "203.0.113.7", 9000, "", "mode=caller&latency=120", {{"mode", "caller"}, {"latency", "120"}}},
    {"udp://@239.255.0.1:1234", "udp", "239.255.0.1", 1234, "", "", {}},
    {"http://h/a.b/c", "http", "h", 0, "/a.b/c", "", {}},
    {"http://example.com/%7Euser/file.tar.GZ", "http", "example.com", 0, "/~user/file.tar.GZ", "", {}},
    {"http://example.com:/x", "http", "example.com", 0, "/x", "", {}},
    {"http://ex%61mple.com/a+b%2Bc?x=%2B+%20&y=1%3D2", "http", "example.com", 0, "/a+b+c", "x=++ &y=1=2", {{"x", "+  "}, {"y", "1=2"}}},
};

// Runs each accessor on each row. The query is read in four ways (vector, pairs, map and single
// field), which must agree with one another as well as with the table.
TEST(Uri, AccessorsAgreeWithPythonUrllib) {
    for (auto const& c : kUrls) {
        SCOPED_TRACE(c.text);
        URI const uri(c.text);
        EXPECT_EQ(uri.getScheme(), c.scheme);
        std::string const host = uri.getHost();
        if (host.size() > 1 && host.front() == '[') {
            EXPECT_EQ(host, "[" + std::string(c.host) + "]");
        } else {
            EXPECT_EQ(host, c.host);
        }
        // Python raises for port 65536, which the table marks as -1; getPort() reports it as 0,
        // the same as no port.
        EXPECT_EQ(uri.getPort(), c.port < 0 ? 0 : c.port);
        EXPECT_EQ(uri.getPath(), c.path);
        EXPECT_EQ(uri.getQuery(), c.query);
        EXPECT_EQ(uri.splitQueryVector(), c.params);
        EXPECT_EQ(uri.getQueryPairs(), c.params);
        // emplace() leaves an existing key alone, so the first value wins: "q=caf%C3%A9&q=tea"
        // yields the decoded "café" for "q", and "tea" is dropped. splitQuery() and
        // getQueryField() must choose the same one.
        std::map<std::string, std::string> firstValues;
        for (auto const& [key, value] : c.params) {
            firstValues.emplace(key, value);
        }
        EXPECT_EQ(uri.splitQuery(), firstValues);
        for (auto const& [key, value] : firstValues) {
            EXPECT_EQ(uri.getQueryField(key), value) << key;
        }
        // The text comes back as it was given, not rebuilt from decoded parts: "ex%61mple.com"
        // keeps its escape although getHost() says "example.com". The form with true throws for
        // unparsable text, so it also shows that the row was accepted.
        EXPECT_EQ(uri.toString(), c.text);
        EXPECT_EQ(uri.toString(true), c.text);
    }
}

TEST(Uri, AccessorsAgreeWithBoostUrl) {
    for (auto const& c : kUrls) {
        SCOPED_TRACE(c.text);
        URI const uri(c.text);
        // A URI reference, not a full URI, because one row starts at the path and has no scheme.
        // The peer is a view into c.text, a string literal that outlives it.
        boost::urls::url_view const peer = boost::urls::parse_uri_reference(c.text).value();
        EXPECT_EQ(uri.getScheme(), peer.scheme());
        // Boost keeps the brackets of an IPv6 literal too, so the two hosts compare directly.
        EXPECT_EQ(uri.getHost(), peer.host());
        // port_number() gives 0 for an empty port and for one beyond 65535, which matches our
        // convention without a special case.
        EXPECT_EQ(uri.getPort(), peer.has_port() ? peer.port_number() : 0);
        EXPECT_EQ(uri.getPath(), peer.path());
        std::vector<std::string> segments;
        // Segments are split at the literal slashes and decoded afterwards: "/a%2Fb/c%3Fd" has the
        // two segments "a/b" and "c?d". Splitting the decoded path would wrongly give three.
        for (auto const& segment : peer.segments()) {
            segments.push_back(segment);
        }
        EXPECT_EQ(uri.getPathSegments(), segments);
        EXPECT_EQ(uri.getQuery(), peer.query());
        Pairs params;
        for (auto const& param : peer.params()) {
            params.emplace_back(param.key, param.value);
        }
        EXPECT_EQ(uri.splitQueryVector(), params);
    }
}

// Zero stands for no port, an empty one, one above 65535 and text that is no URL at all, so a
// caller cannot tell these apart by the port. Leading zeros do not matter: "008080" is 8080.
TEST(Uri, PortIsZeroWhenMissingOrImpossible) {
    struct {
        char const* text;
        int port;
    } const cases[] = {
        {"http://server:8080/x", 8080},
        {"http://server/x", 0},                 // no port at all
        {"http://server:/x", 0},                // empty port
        {"http://server:65535/x", 65535},
        {"http://server:65536/x", 0},
        {"http://server:99999999999999999999/x", 0}, // beyond int
        {"http://server:008080/x", 8080},
        {"not a url", 0},
        {"", 0},
    };
    for (auto const& c : cases) {
        // Starts at a value that no row expects, so a throw before the assignment cannot pass for
        // port 0.
        int port = -1;
        EXPECT_NO_THROW(port = URI(c.text).getPort()) << c.text;
        EXPECT_EQ(port, c.port) << c.text;
    }
}

// The extension comes without its dot and in lower case, "file.tar.GZ" giving "gz". It is looked
// up in the decoded path after the last slash, so a dot in a folder name does not count, and a
// leading dot does: ".hidden" gives "hidden". Text that does not parse has no path and therefore
// no extension.
TEST(Uri, ExtensionComesFromTheLastSegmentOnly) {
    struct {
        char const* text;
        char const* extension;
    } const cases[] = {
        {"file:///clips/Intro.MP4?x=1", "mp4"},
        {"/a.b/c", ""},
        {"rtsp://camera.local/stream", ""},
        {"http://example.com/%7Euser/file.tar.GZ", "gz"},
        {"file:///media/clip%2Emov", "mov"},   // decoded first
        {"file:///media/dir.d%2Fclip", ""},    // an encoded "/" still ends the name
        {"file:///media/clip.", ""},
        {"file:///media/dir.old/", ""},
        {"file:///media/.hidden", "hidden"},
        {"http://example.com", ""},
        {"not a url.mp4", ""},
    };
    for (auto const& c : cases) {
        EXPECT_EQ(URI(c.text).getPathExtension(), c.extension) << c.text;
    }
}


// The raw space makes the text invalid. The constructor still keeps it for toString(), but its
// parts read as empty; fromString() answers with an empty URI, and fromStringEx() and
// toString(true) throw.
TEST(Uri, UnparsableTextIsKeptButNotAccepted) {
    char const* const text = "http://example.com/a b";
    URI const kept(text);
    EXPECT_EQ(kept.toString(), text);
    EXPECT_THROW(kept.toString(true), std::runtime_error);
    EXPECT_EQ(URI::fromString(text), URI());
    EXPECT_THROW(URI::fromStringEx(text), std::runtime_error);
    EXPECT_EQ(kept.getScheme(), "");
    EXPECT_EQ(kept.getPath(), "");

    std::vector<std::string> warnings;
    URI target("http://old/");
    {
        test::LogCapture capture(LogLevel::WARNING);
        EXPECT_FALSE(target.parseString(text));
        EXPECT_TRUE(target.parseString("http://new/"));
        // Copied out because the capture ends with this block and the checks come after it.
        warnings = capture.messages();
    }
    EXPECT_EQ(target.toString(), "http://new/");
    // One failed and one successful parse give a single warning, so success logs nothing. The
    // assertion stops the test before warnings[0] is read from an empty list.
    ASSERT_EQ(warnings.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so a result of 0 means the
    // message begins with this prefix.
    EXPECT_EQ(warnings[0].rfind("Could not parse url: ", 0), 0u) << warnings[0];
    EXPECT_GT(warnings[0].size(), std::string("Could not parse url: ").size());

    EXPECT_EQ(URI::fromString("http://new/").toString(), "http://new/");
    EXPECT_EQ(URI::fromStringEx("http://new/").toString(), "http://new/");
}

// Nothing is normalised before comparing: neither the case of the scheme nor an escape such as
// "%7E" for "~", although these pairs name the same resource.
TEST(Uri, EqualityIsByteForByte) {
    EXPECT_EQ(URI("http://a/b"), URI("http://a/b"));
    EXPECT_NE(URI("HTTP://a/b"), URI("http://a/b"));
    EXPECT_NE(URI("http://a/%7E"), URI("http://a/~"));
}

TEST(Uri, QueryFieldIsCaseSensitiveAndTakesTheFirst) {
    URI const uri("?a=1&b=x+y&a=2");
    EXPECT_EQ(uri.getQuery(), "a=1&b=x+y&a=2");
    EXPECT_EQ(uri.getQueryField("a"), "1");
    // A missing field and an empty one both read as ""; splitQueryVector() tells them apart.
    EXPECT_EQ(uri.getQueryField("A"), "");
    EXPECT_EQ(uri.getQueryField("b"), "x y");
    EXPECT_EQ(uri.splitQuery(), (std::map<std::string, std::string>{{"a", "1"}, {"b", "x y"}}));
    EXPECT_EQ(uri.splitQueryVector(), (Pairs{{"a", "1"}, {"b", "x y"}, {"a", "2"}}));
}

// An empty query before a fragment once led the query walk past the end of the text (found
// by fuzz/fuzz_uri.cpp). Fields are split at "&" and the first "=", escapes and "+" decoded.
TEST(Uri, QueryFieldsBesideFragmentsAndEmptyQueries) {
    // A "?" with nothing behind it still makes one empty field, while no "?" makes none, and a "?"
    // inside the fragment does not count. "a&=b&c=d=e&&" gives five fields: "a" without value, "b"
    // without key, "c" with "d=e", and two empty ones from the last two "&".
    const struct {
        const char* text;
        Pairs fields;
    } cases[] = {
        {"x?#f", {{"", ""}}},
        {"http://h/a?#", {{"", ""}}},
        {"http://h/a?", {{"", ""}}},
        {"http://h/a", {}},
        {"http://h/a#?b=1", {}},
        {"x?a=1#b=2", {{"a", "1"}}},
        {"x?a&=b&c=d=e&&", {{"a", ""}, {"", "b"}, {"c", "d=e"}, {"", ""}, {"", ""}}},
        {"x?k%20ey=v%2Bal+ue%26", {{"k ey", "v+al ue&"}}},
        {"file://8%2e%6a/a//4=bxp.m?#fss", {{"", ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const URI uri(c.text);
        EXPECT_EQ(uri.splitQueryVector(), c.fields);
        EXPECT_EQ(uri.getQueryPairs(), c.fields);
        // The expected value is taken from the first field alone, so a row that contains "a" must
        // have it in front. The empty list is tested first because fields[0] would not exist.
        EXPECT_EQ(uri.getQueryField("a"), c.fields.empty() || c.fields[0].first != "a"
                                              ? ""
                                              : c.fields[0].second);
    }
}

// The arguments are plain text, so a "%" is data and becomes "%25", and a space becomes "%20" in
// path and query alike. An empty query adds no "?", but an empty host still leaves its "//": no
// scheme, no host and "/x" make "///x".
TEST(Uri, ComponentConstructorEncodesWhatComponentsMayNotHold) {
    struct {
        char const* scheme;
        char const* host;
        char const* path;
        char const* query;
        char const* text;
    } const cases[] = {
        {"file", "", "/media/x.mp4", "", "file:///media/x.mp4"},
        {"file", "", "/a b/100%.mov", "", "file:///a%20b/100%25.mov"},
        {"http", "example.com", "/search", "q=a b", "http://example.com/search?q=a%20b"},
        {"http", "example.com", "", "", "http://example.com"},
        {"file", "", "/", "", "file:///"},
        {"http", "example.com", "/", "a=1", "http://example.com/?a=1"},
        {"", "", "/x", "", "///x"},
    };
    for (auto const& c : cases) {
        URI const uri(c.scheme, c.host, c.path, c.query);
        EXPECT_EQ(uri.toString(), c.text);
        // Reading the path back undoes the encoding, which shows that it was applied exactly once.
        EXPECT_EQ(uri.getPath(), c.path) << c.text;
    }
    // A scheme must begin with a letter. The type of the exception is left open.
    EXPECT_ANY_THROW(URI("1nvalid", "", "/x", ""));
}

} // namespace
} // namespace tessarine
