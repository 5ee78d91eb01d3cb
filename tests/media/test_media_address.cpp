/*
 * Checks how a collection/slot pair is read from text, written back and ordered. One table fixes
 * which texts parse and to what, a second test covers the written form and the comparison
 * operators, and the last runs a shared list of hostile texts through the parser. A refused text
 * must leave the address as it was, so the parsing checks start from a known value.
 */
#include "glimvane/media/media_address.h"
#include "hostile_texts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tessarine {
namespace {

TEST(MediaAddress, ParsesCollectionSlashSlot) {
    const struct {
        std::string text;
        std::optional<MediaAddress> parsed;
    } cases[] = {
        {"2/15", MediaAddress{2, 15}},
        {"0/0", MediaAddress{0, 0}},
        {" 7/+8", MediaAddress{7, 8}},
        {"12abc/3", MediaAddress{12, 3}},
        {"2147483647/2147483647", MediaAddress{2147483647, 2147483647}},
        {"-1/3", std::nullopt},
        {"3/-1", std::nullopt},
        {"3", std::nullopt},
        {"1/2/3", std::nullopt},
        {"/4", std::nullopt},
        {"4/", std::nullopt},
        {"", std::nullopt},
        {"1\\/2", std::nullopt},
        {"4294967296/1", std::nullopt},
        {"1/2147483648", std::nullopt},
        {"a/b", std::nullopt},
        // A lone trailing backslash is refused, not thrown.
        {"2/15\\", std::nullopt},
        {"\\", std::nullopt},
    };
    for (const auto& c : cases) {
        // No row parses to 9/9, so a parser that stored the 3 of "3/-1" before refusing the rest
        // would leave 3/9 and fail the comparison below.
        MediaAddress address{9, 9};
        EXPECT_EQ(address.parseString(c.text), c.parsed.has_value()) << c.text;
        EXPECT_EQ(address, c.parsed.value_or(MediaAddress{9, 9})) << c.text;
    }
}

TEST(MediaAddress, TextFormAndOrder) {
    EXPECT_EQ((MediaAddress{2, 15}).toString(), "2/15");
    // Writing does not check the range: -1 is printed, though the table above has "-1/3" refused
    // on reading.
    EXPECT_EQ((MediaAddress{-1, 3}).toString(), "-1/3");
    MediaAddress back;
    ASSERT_TRUE(back.parseString(MediaAddress{2, 15}.toString()));
    EXPECT_EQ(back, (MediaAddress{2, 15}));
    // The collection decides first, so 1/9 sorts before 2/0.
    EXPECT_LT((MediaAddress{1, 9}), (MediaAddress{2, 0}));
    EXPECT_LT((MediaAddress{2, 0}), (MediaAddress{2, 1}));
    EXPECT_GT((MediaAddress{2, 1}), (MediaAddress{1, 9}));
    EXPECT_EQ((MediaAddress{2, 1}), (MediaAddress{2, 1}));
    EXPECT_LT((MediaAddress{-1, 5}), (MediaAddress{0, 0}));
}

TEST(MediaAddress, HostileTextsAreAnsweredWithoutThrowing) {
    for (const std::string& text : test::hostileTexts()) {
        MediaAddress address{5, 6};
        bool parsed = false;
        EXPECT_NO_THROW(parsed = address.parseString(text)) << text.substr(0, 40);
        if (!parsed)
            EXPECT_EQ(address, (MediaAddress{5, 6})) << text.substr(0, 40);
    }
}

} // namespace
} // namespace tessarine
