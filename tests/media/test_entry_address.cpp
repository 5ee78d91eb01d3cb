/*
 * Checks how a major.minor address is read from text, written back, ordered and fetched from an
 * object's custom property. One rule links the cases: parseString answers refused text with false
 * and leaves its object as it was, while the text constructor and getEntryAddress answer it with
 * the default address (-1, -1), which is not valid. The hostile texts go through parseString
 * alone, where either a valid address or an untouched object is acceptable.
 */
#include "glimvane/core/object.h"
#include "glimvane/core/variant.h"
#include "glimvane/media/entry_address.h"
#include "hostile_texts.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace tessarine {
namespace {

struct ParseCase {
    std::string text;
    std::optional<EntryAddress> parsed; // none: refused
};

// Each part is read as a leading integer, so "12abc" gives 12 and "4. 5" skips the blank to give
// (4, 5). With a second point, as in "1.2.3", the minor becomes 0 rather than 2. A point with no
// number on one side of it refuses the whole text.
TEST(EntryAddress, ParsesTheTextForms) {
    const ParseCase cases[] = {
        {"7", EntryAddress(7, 0)},
        {"7.25", EntryAddress(7, 25)},
        {"7.0", EntryAddress(7, 0)},
        {"4. 5", EntryAddress(4, 5)},
        {"12abc", EntryAddress(12, 0)},
        {"1.2.3", EntryAddress(1, 0)},
        {"7.", std::nullopt},
        {".5", std::nullopt},
        {"-1", std::nullopt},
        {"3.-2", std::nullopt},
        {"", std::nullopt},
        {"3.5", EntryAddress(3, 5)},
        {"3", EntryAddress(3, 0)},
        {"0", EntryAddress(0, 0)},
        {"+3.+4", EntryAddress(3, 4)},
        {" \t3", EntryAddress(3, 0)},
        {"2147483647.2147483647", EntryAddress(2147483647, 2147483647)},
        {"2147483648", std::nullopt},
        {"1.2147483648", std::nullopt},
        // An escaped point does not split, so the whole text is read up to that backslash.
        {"4\\.5", EntryAddress(4, 0)},
        {"x.5", std::nullopt},
        // A lone trailing backslash is refused, not thrown.
        {"7\\", std::nullopt},
        {"7.2\\", std::nullopt},
    };
    for (const ParseCase& c : cases) {
        // No row parses to (9, 9), so finding it afterwards shows that a refused text wrote
        // nothing, not even a major that had already been read, as in "7.".
        EntryAddress address(9, 9);
        const bool parsed = address.parseString(c.text);
        EXPECT_EQ(parsed, c.parsed.has_value()) << c.text;
        EXPECT_EQ(address, c.parsed.value_or(EntryAddress(9, 9))) << c.text;
        EXPECT_EQ(EntryAddress(c.text), c.parsed.value_or(EntryAddress())) << c.text;
    }
}

TEST(EntryAddress, HostileTextsAreAnsweredWithoutThrowing) {
    for (const std::string& text : test::hostileTexts()) {
        EntryAddress address(5, 6);
        bool parsed = false;
        EXPECT_NO_THROW(parsed = address.parseString(text)) << text.substr(0, 40);
        if (parsed)
            EXPECT_TRUE(address.isValid()) << text.substr(0, 40);
        else
            EXPECT_EQ(address, EntryAddress(5, 6)) << text.substr(0, 40);
    }
}

// The flag matters only for a zero minor: (3, 0) is "3" without it and "3.0" with it. The text
// "-1.-1" cannot be parsed back, yet the round trip still holds because refused text gives that
// same default address.
TEST(EntryAddress, TextForm) {
    const struct {
        EntryAddress address;
        const char* plain;
        const char* withMinor;
    } cases[] = {
        {{3, 0}, "3", "3.0"},
        {{3, 25}, "3.25", "3.25"},
        {{0, 0}, "0", "0.0"},
        {{-1, -1}, "-1.-1", "-1.-1"},
        {{12, 300}, "12.300", "12.300"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.address.toString(false), c.plain);
        EXPECT_EQ(c.address.toString(true), c.withMinor);
        EXPECT_EQ(EntryAddress(c.address.toString(true)), c.address.isValid() ? c.address : EntryAddress());
    }
    EXPECT_EQ(EntryAddress(), EntryAddress(-1, -1));
    EXPECT_FALSE(EntryAddress().isValid());
    EXPECT_FALSE(EntryAddress(0, -1).isValid());
}

TEST(EntryAddress, OrdersByMajorThenMinorAsIntegers) {
    // The minor is a whole number, not a decimal fraction: 5 is less than 25, so 3.5 comes before
    // 3.25.
    EXPECT_LT(EntryAddress("3.5"), EntryAddress("3.25"));
    EXPECT_EQ(EntryAddress("3.0"), EntryAddress("3"));
    EXPECT_LT(EntryAddress(2, 900), EntryAddress(3, 0));
    EXPECT_GT(EntryAddress(3, 1), EntryAddress(3, 0));
    EXPECT_FALSE(EntryAddress(3, 1) < EntryAddress(3, 1));
    EXPECT_FALSE(EntryAddress(3, 1) == EntryAddress(3, 2));
}

TEST(EntryAddress, ReadFromTheObjectProperty) {
    Ref<Object> plain(new Object);
    Ref<Object> third(new Object);
    Ref<Object> second(new Object);
    Ref<Object> broken(new Object);
    ASSERT_TRUE(third->addCustomProperty("entry_address", Variant("3.25")));
    ASSERT_TRUE(second->addCustomProperty("entry_address", Variant("2")));
    // The C++ literal holds a 4 and one backslash, a text the parser refuses, so this object reads
    // the same as one without the property.
    ASSERT_TRUE(broken->addCustomProperty("entry_address", Variant("4\\")));
    EXPECT_EQ(EntryAddress::getEntryAddress(plain.get()), EntryAddress());
    EXPECT_EQ(EntryAddress::getEntryAddress(third.get()), EntryAddress(3, 25));
    EXPECT_EQ(EntryAddress::getEntryAddress(broken.get()), EntryAddress());
    // The comparison is checked in both directions because a sort needs a strict order: (2, 0)
    // comes before (3, 25) and not the other way round.
    EXPECT_TRUE(EntryAddress::objectCompare(second.get(), third.get()));
    EXPECT_FALSE(EntryAddress::objectCompare(third.get(), second.get()));
    // Missing addresses sort first.
    EXPECT_TRUE(EntryAddress::objectCompare(plain.get(), second.get()));
}

} // namespace
} // namespace tessarine
