/*
 * Pins how a MediaThumbnail is read from and written to JSON, and how ThumbnailSize values map to
 * text. Reading updates an existing object: a key that is present replaces its field, an absent
 * one leaves it, and a source that is not an object is refused with a warning. Where a warning is
 * part of the result, the log capture has to exist before the call that logs.
 */
#include "glimvane/core/json.h"
#include "glimvane/media/thumbnail.h"
#include "support/json_text.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <limits>

namespace tessarine {
namespace {

using test::parsed;
using test::patchOf;

// The expected values follow from going through a signed 64-bit integer and keeping its low 32
// bits. So -1 has all bits set and gives 4294967295, 2^32 + 7 gives 7, and negative infinity
// saturates to -2^63, whose low 32 bits are 0.
TEST(MediaThumbnail, ReadsSizesTruncatedAndKeptIn32Bits) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        Json width;
        uint32_t expected;
    } cases[] = {
        {320.9, 320},
        {-1, 4294967295u},
        {-0.5, 0},
        {4294967296.0 + 7, 7},
        {"320", 0},
        {Json(), 0},
        {true, 0},
        // Undefined as a plain cast: NaN gives 0, infinities and values beyond 64 bits
        // saturate before being kept in 32 bits.
        {nan, 0},
        {inf, 4294967295u},
        {-inf, 0},
        {1e300, 4294967295u},
        {-1e300, 0},
    };
    for (const auto& c : cases) {
        // The sizes start at 5, so an expected 0 proves that the field was overwritten and not
        // skipped.
        MediaThumbnail thumbnail("u", 5, 5);
        Json json(JsonObject{{"width", c.width}, {"height", c.width}});
        ASSERT_TRUE(thumbnail.parseJson(json));
        EXPECT_EQ(thumbnail.getWidth(), c.expected) << c.width.toString();
        EXPECT_EQ(thumbnail.getHeight(), c.expected) << c.width.toString();
        EXPECT_EQ(thumbnail.getUrl(), "u");
    }
}

// The three reads act on one object in turn, so each expectation includes what the earlier reads
// left behind.
TEST(MediaThumbnail, ReadsPresentKeysOnly) {
    MediaThumbnail thumbnail("http://server/a.thumb", 10, 20);
    ASSERT_TRUE(thumbnail.parseJson(parsed(R"({"width": 320.9, "height": -1})")));
    EXPECT_EQ(thumbnail, MediaThumbnail("http://server/a.thumb", 320, 4294967295u));
    // A key of the wrong type still counts as present: the URL becomes empty instead of keeping
    // its old text.
    ASSERT_TRUE(thumbnail.parseJson(parsed(R"({"url": 5})")));
    EXPECT_EQ(thumbnail, MediaThumbnail("", 320, 4294967295u));
    ASSERT_TRUE(thumbnail.parseJson(parsed("{}")));
    EXPECT_EQ(thumbnail, MediaThumbnail("", 320, 4294967295u));
}

TEST(MediaThumbnail, RefusesNonObjects) {
    for (const char* text : {"[]", "null", "\"x\"", "3"}) {
        test::LogCapture capture;
        MediaThumbnail thumbnail("keep", 1, 2);
        EXPECT_FALSE(thumbnail.parseJson(parsed(text)));
        EXPECT_EQ(thumbnail, MediaThumbnail("keep", 1, 2));
        EXPECT_EQ(capture.messagesAt(LogLevel::WARNING),
                  std::vector<std::string>{"Invalid source JSON type, must be an object"});
    }
}

TEST(MediaThumbnail, RoundTrip) {
    const MediaThumbnail written("http://server/thumbs/0cc175b9.thumb", 4294967295u, 180);
    EXPECT_EQ(written.toJson().toString(),
              R"({"height":180,"url":"http://server/thumbs/0cc175b9.thumb","width":4294967295})");
    MediaThumbnail read;
    ASSERT_TRUE(read.parseJson(written.toJson()));
    EXPECT_EQ(read, written);
    EXPECT_EQ(MediaThumbnail(), MediaThumbnail("", 0, 0));
}

TEST(MediaThumbnail, SizeNames) {
    test::LogCapture capture;
    EXPECT_STREQ(toStr(ThumbnailSize::small), "small");
    EXPECT_STREQ(toStr(ThumbnailSize::medium), "medium");
    EXPECT_STREQ(toStr(ThumbnailSize::large), "large");
    EXPECT_TRUE(capture.messages().empty());
    // 3 has no name of its own, so it takes the fallback. The check just before shows that the
    // three named values log nothing.
    EXPECT_STREQ(toStr(ThumbnailSize(3)), "small");
    EXPECT_EQ(capture.messagesAt(LogLevel::WARNING),
              std::vector<std::string>{"Missing enum mapping. Defaulting to 'small'"});
    ThumbnailSize size{};
    EXPECT_FALSE(fromStr("Large", size));
    EXPECT_TRUE(fromStr("large", size));
    EXPECT_EQ(size, ThumbnailSize::large);
}

} // namespace
} // namespace tessarine
